/*
 * Checks the animation tracks of an emitter from key lists up to their effect on an instance. The
 * first tests call the evaluation functions directly on hand-made keys, the next ones create
 * tracks through the factory and compare what they read, write and convert from the legacy
 * layouts, and the last ones apply tracks to an instance. An applied track reads the clock, step
 * and stored random numbers of the instance and changes its state, its emission or its particles.
 * Tests that use the factory derive from TrackTest, which destroys the singletons after each one.
 */
#include "source/particles/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "source/particles/emitter_set.h"
#include "source/particles/track_factory.h"
#include "source/particles/track_properties.h"
#include "source/random.h"
#include "tests/source/particles/particle_fixtures.h"

using namespace particle_fixtures;

namespace {

// Tests write a key as time first and value second, while sFloatKey stores the value first. The
// swap happens here, so a key written directly as an sFloatKey needs the opposite order.
std::vector<sFloatKey> FloatKeys(std::initializer_list<std::pair<float, float>> timeValue) {
    std::vector<sFloatKey> keys;
    for (const auto& [time, value] : timeValue)
        keys.push_back({value, time});
    return keys;
}

class TrackTest : public testing::Test {
protected:
    // The factory is created on first use and would otherwise live on into the next test. Tracks
    // held by a test's local pointers are already gone when this runs. TrackApplyTest inherits it,
    // since it overrides only SetUp.
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

TEST(TrackEvaluate, CurveHoldsEndsInterpolatesAndJumps) {
    // Two keys share time 1 to form a jump. At exactly 1 the later key wins and gives 20, while
    // 1.5 lies halfway between 20 and 40 and gives 30.
    const auto keys = FloatKeys({{0.0f, 0.0f}, {1.0f, 10.0f}, {1.0f, 20.0f}, {2.0f, 40.0f}});
    struct {
        float t;
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 20.0f}, {1.5f, 30.0f}, {2.0f, 40.0f}, {9.0f, 40.0f}};
    for (const auto& c : cases) {
        float v = -1.0f;
        ASSERT_TRUE(Evaluate(keys, c.t, v));
        EXPECT_FLOAT_EQ(v, c.expected) << "t = " << c.t;
    }
    // Just before the jump the curve approaches the first of the two keys.
    float before = 0.0f;
    Evaluate(keys, 0.9999f, before);
    EXPECT_NEAR(before, 10.0f, 0.01f);

    float single = 0.0f;
    // A single key holds its value at any time, here well before its own.
    ASSERT_TRUE(Evaluate(FloatKeys({{3.0f, 7.0f}}), -5.0f, single));
    EXPECT_EQ(single, 7.0f);
    float none = 1.5f;
    // With no keys there is no value to give: the call reports false and leaves the output as it
    // was, so a caller's previous value survives.
    EXPECT_FALSE(Evaluate(std::vector<sFloatKey>(), 0.0f, none));
    EXPECT_EQ(none, 1.5f);
}

TEST(TrackEvaluate, RangeFollowsMinimumAndMaximumCurves) {
    // Pairs (min, max): t=0 (0, 10), t=1 (10, 30), t=2 (20, 50).
    const auto keys = FloatKeys({{0, 0}, {0, 10}, {1, 10}, {1, 30}, {2, 20}, {2, 50}});
    // Here r chooses a point between the two curves after each has been interpolated in time. At t
    // = 0.5 the minimum is 5 and the maximum 20, so r = 0.5 gives 12.5. Outside the key times the
    // first or last pair is held.
    struct {
        float t, r, expected;
    } cases[] = {
        {0.5f, 0.0f, 5.0f},   {0.5f, 1.0f, 20.0f}, {0.5f, 0.5f, 12.5f}, {1.5f, 0.0f, 15.0f},
        {1.5f, 1.0f, 40.0f},  {-1.0f, 1.0f, 10.0f}, {-1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 20.0f},
        {7.0f, 1.0f, 50.0f},  {1.0f, 0.0f, 10.0f},
    };
    for (const auto& c : cases) {
        float v = -1.0f;
        ASSERT_TRUE(EvaluateRange(keys, c.t, c.r, v));
        EXPECT_FLOAT_EQ(v, c.expected) << "t = " << c.t << ", r = " << c.r;
    }
    float v = 0.0f;
    ASSERT_TRUE(EvaluateRange(FloatKeys({{5, 2}, {5, 4}}), 0.0f, 0.5f, v));
    EXPECT_FLOAT_EQ(v, 3.0f);
    // A lone key or an odd trailing key is no pair: nothing read past the list.
    EXPECT_FALSE(EvaluateRange(FloatKeys({{0, 1}}), 0.0f, 0.5f, v));
    // The third key has no partner and is ignored, although the time asked for lies beyond it. The
    // only full pair is held and r = 1 gives its maximum, 4, not 100.
    ASSERT_TRUE(EvaluateRange(FloatKeys({{0, 2}, {0, 4}, {1, 100}}), 5.0f, 1.0f, v));
    EXPECT_FLOAT_EQ(v, 4.0f);
}

TEST(TrackEvaluate, EventsFireOncePerWindowOnItsFirstKey) {
    const auto keys = FloatKeys({{0.0f, 1.0f}, {0.5f, 5.0f}, {0.7f, 7.0f}, {2.0f, 9.0f}});
    // The window is open at its start and closed at its end. Consecutive steps therefore share no
    // instant, and a key on the border fires in exactly one of them.
    struct {
        float t, step;
        bool fires;
        float value;
    } cases[] = {
        {0.6f, 0.2f, true, 5.0f},  // (0.4, 0.6]
        {0.8f, 0.2f, true, 7.0f},  // (0.6, 0.8]
        {0.8f, 0.5f, true, 5.0f},  // both in (0.3, 0.8]: the earlier only
        {0.7f, 0.2f, true, 7.0f},  // the key at t - step belongs to the window before
        {0.5f, 0.0f, false, 0.0f}, // a zero step fires nothing
        {1.5f, 0.5f, false, 0.0f},
        {0.0f, 0.0f, false, 0.0f}, // a key at 0 lies in no window of a clock that starts at 0
        {2.5f, 1.0f, true, 9.0f},
        {3.0f, 1.0f, false, 0.0f}, // (2, 3]: the key at 2 fired in the window before
    };
    for (const auto& c : cases) {
        float v = 0.0f;
        EXPECT_EQ(FindEvent(keys, c.t, c.step, v), c.fires) << "t = " << c.t << ", step = " << c.step;
        // The output is compared only where an event is expected, since a window without a key
        // gives no value.
        if (c.fires) {
            EXPECT_EQ(v, c.value);
        }
    }
    float v = 0.0f;
    EXPECT_FALSE(FindEvent(std::vector<sFloatKey>(), 1.0f, 1.0f, v));

    const auto pairs = FloatKeys({{0.5f, 0.0f}, {0.5f, 10.0f}, {1.0f, 100.0f}, {1.0f, 200.0f}});
    // The window (0.4, 0.6] holds the pair at 0.5, and the random number 0.25 picks a quarter of
    // the way from 0 to 10, so 2.5.
    ASSERT_TRUE(FindEventRange(pairs, 0.6f, 0.2f, 0.25f, v));
    EXPECT_FLOAT_EQ(v, 2.5f);
    ASSERT_TRUE(FindEventRange(pairs, 1.0f, 0.1f, 1.0f, v));
    EXPECT_FLOAT_EQ(v, 200.0f);
    // A key with no partner after it fires nothing.
    EXPECT_FALSE(FindEventRange(FloatKeys({{0.5f, 3.0f}}), 0.6f, 0.2f, 0.5f, v));
}

TEST(TrackEvaluate, ColoursInterpolateThroughThePackedForm) {
    // Red is 0.3 in the first two keys to expose the 8-bit steps: 0.3 * 255 = 76.5 is cut to 76. A
    // result of 76/255 shows that the colour went through the packed form, while an untouched 0.3
    // shows that the key was held.
    const std::vector<sColorKey> keys = {{sColor(0.3f, 0.0f, 1.0f, 1.0f), 0.0f},
                                         {sColor(0.3f, 1.0f, 0.0f, 1.0f), 1.0f},
                                         {sColor(0.0f, 0.0f, 0.0f, 0.0f), 2.0f}};
    sColor c;
    ASSERT_TRUE(Evaluate(keys, -1.0f, c)); // held: unchanged
    EXPECT_EQ(c, sColor(0.3f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Evaluate(keys, 0.5f, c));
    EXPECT_EQ(c.g, 127.0f / 255.0f);
    EXPECT_EQ(c.b, 127.0f / 255.0f);
    EXPECT_EQ(c.r, 76.0f / 255.0f);
    ASSERT_TRUE(Evaluate(keys, 1.0f, c)); // an interior key, quantised
    EXPECT_EQ(c.r, 76.0f / 255.0f);
    EXPECT_EQ(c.g, 1.0f);
    ASSERT_TRUE(Evaluate(keys, 5.0f, c));
    EXPECT_EQ(c, sColor(0.0f, 0.0f, 0.0f, 0.0f));
    // Out-of-range channels are clamped in the packed form, never spilled into a neighbour.
    const std::vector<sColorKey> wild = {{sColor(2.0f, -1.0f, 0.0f, 1.0f), 0.0f},
                                         {sColor(2.0f, -1.0f, 0.0f, 1.0f), 1.0f},
                                         {sColor(0.0f, 0.0f, 0.0f, 1.0f), 2.0f}};
    // Red 2.0 must saturate to 1 and green -1.0 to 0. Unclamped, either number would spill into
    // other bits of the packed colour.
    ASSERT_TRUE(Evaluate(wild, 0.5f, c));
    EXPECT_EQ(c, sColor(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(TrackEvaluate, DurationIsTheLargestKeyTime) {
    EXPECT_EQ(KeysDuration(std::vector<sFloatKey>()), 0.0f);
    // The largest time is in the middle of the list, so taking the last key's time would give 1
    // instead of 2.
    EXPECT_EQ(KeysDuration(FloatKeys({{0.5f, 0}, {2.0f, 0}, {1.0f, 0}})), 2.0f);
    // Negative times show that the search for the maximum does not start from 0, which would win
    // over -0.5.
    EXPECT_EQ(KeysDuration(FloatKeys({{-3.0f, 0}, {-0.5f, 0}})), -0.5f);
}

TEST_F(TrackTest, FactoryMakesEveryPairAndTheirKeysRoundTrip) {
    cTrackFactory* factory = cTrackFactory::Instance();
    EXPECT_EQ(factory, cTrackFactory::Instance());
    for (uint32_t kind = 0; kind < kTrackKindCount; ++kind) {
        for (uint32_t property = 0; property < kTrackPropertyCount; ++property) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", property " << property);
            // The caller owns the track that Create returns, hence the unique_ptr. The flag
            // alternates with the sum of kind and property, so a flag that was ignored or fixed
            // would fail for half of the pairs.
            std::unique_ptr<cTrackBase> track(factory->Create(kind, property, (kind + property) % 2 == 1));
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(track->kind, kind);
            EXPECT_EQ(track->property, property);
            EXPECT_EQ(track->flag, (kind + property) % 2 == 1);
            EXPECT_EQ(track->ownerId, -1);
            EXPECT_EQ(track->randomSlot, 0u);
            EXPECT_EQ(track->GetKeyCount(), 0u);

            // Two keys fit every kind; the values are distinct so a swapped field shows.
            std::vector<tKey> keys;
            for (int k = 0; k < 2; ++k) {
                // A tKey is a plain list of floats, the time followed by as many values as the
                // property takes. The second key has time 1.25 and values 10.5, 11.5 and so on.
                tKey key = {0.25f + k};
                for (int v = 0; v < ValueFloats(property); ++v)
                    key.push_back(float(10 * k + v) + 0.5f);
                keys.push_back(key);
            }
            cByteBuilder b;
            Keys(b, keys);
            cMemoryStream in;
            Fill(in, b.Bytes());
            ASSERT_TRUE(track->Read(in));
            // Nothing may be left over: a key read with too few fields would leave bytes behind
            // here, and the writer could repeat the same mistake unnoticed.
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(track->GetKeyCount(), 2u);
            EXPECT_EQ(track->GetDuration(), 1.25f);
            cMemoryStream out;
            ASSERT_TRUE(track->Write(out));
            EXPECT_EQ(std::string(out.GetBuffer(), out.GetSize()), b.Bytes());
        }
    }
    // A kind or property number that is not known gives null, which callers have to check when the
    // numbers come from a file.
    EXPECT_EQ(factory->Create(9, 0, false), nullptr);
    EXPECT_EQ(factory->Create(0, 21, false), nullptr);
    EXPECT_EQ(factory->Create(0xFFFFFFFFu, 0xFFFFFFFFu, true), nullptr);
}

TEST_F(TrackTest, KeyBytesPerValueType) {
    // A colour key takes 20 bytes (time, alpha, red, green, blue), a position key 16, a mass key 8.
    struct {
        uint32_t property;
        uint32_t keyBytes;
    } cases[] = {{kPropColor, 20}, {kPropPosition, 16}, {kPropBoundingBox, 16}, {kPropMass, 8}};
    for (const auto& c : cases) {
        std::unique_ptr<cTrackBase> track(cTrackFactory::Instance()->Create(kKindCurve, c.property, false));
        cByteBuilder b;
        b.U32(1);
        // Fills one key with 4-byte floats. If the key size differs from the expected one, the
        // read either fails or leaves bytes over.
        for (uint32_t i = 0; i < c.keyBytes / 4; ++i)
            b.F32(float(i + 1) / 10.0f);
        cMemoryStream in;
        Fill(in, b.Bytes());
        ASSERT_TRUE(track->Read(in));
        EXPECT_EQ(in.GetBytesLeft(), 0u) << c.property;
    }
    auto colour = MakeTrack(kKindCurve, kPropColor, {{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}});
    ASSERT_NE(colour, nullptr);
    // GetKeys belongs to the concrete track type, so the base pointer is cast. The cast is not
    // checked at run time: kind and property in it must be the ones the track was created with.
    const auto& keys = static_cast<tTrackOf<kKindCurve, kPropColor>*>(colour.get())->GetKeys();
    // The file gives time 0.0 and then 0.1, 0.2, 0.3, 0.4. The first of the four is alpha, while
    // the constructor takes it last.
    EXPECT_EQ(keys[0].value, sColor(0.2f, 0.3f, 0.4f, 0.1f)); // alpha first in the file
}

TEST_F(TrackTest, ReadKeepsKeysThatDoNotFitTheKindAndRefusesThoseBeyondTheBytes) {
    // The layout rule differs by kind: curves need at least one key, event tracks may be empty,
    // and the kinds that work on minimum and maximum pairs refuse an odd count. A plain range also
    // refuses an empty list.
    struct {
        uint32_t kind;
        uint32_t count;
        bool ok;
    } layouts[] = {
        {kKindCurve, 0, false},     {kKindCurve, 1, true},          {kKindParticleCurve, 0, false},
        {kKindEvent, 0, true},      {kKindEvent, 3, true},          {kKindRange, 0, false},
        {kKindRange, 1, false},     {kKindRange, 3, false},         {kKindRange, 4, true},
        {kKindEventRange, 2, true}, {kKindEventRangeFresh, 5, false}, {kKindParticleRangeFresh, 2, true},
    };
    for (const auto& c : layouts) {
        std::vector<tKey> keys(c.count, tKey{0.0f, 1.0f});
        testing::internal::CaptureStderr();
        // Reading and judging the layout are separate steps. MakeTrack must hand back a track with
        // all the keys even for a layout that the kind cannot use, and it must log nothing.
        auto track = MakeTrack(c.kind, kPropScale, keys);
        const std::string log = testing::internal::GetCapturedStderr();
        // The track keeps what it read; the emitter's reader counts it and the file's reader logs it.
        ASSERT_NE(track, nullptr) << "kind " << c.kind << ", " << c.count << " keys";
        EXPECT_EQ(track->GetKeyCount(), c.count);
        EXPECT_TRUE(log.empty()) << log;
        EXPECT_EQ(IsKeyLayoutValid(c.kind, c.count), c.ok) << "kind " << c.kind << ", " << c.count << " keys";
    }

    // A count beyond the bytes left is refused before anything is sized to it; so is a short key.
    std::unique_ptr<cTrackBase> track(cTrackFactory::Instance()->Create(kKindCurve, kPropColor, false));
    // The first image claims a huge count with no keys behind it. The second claims two colour
    // keys, 40 bytes, and holds 24. The third ends inside the count itself; its length is given
    // explicitly because the text contains a zero byte.
    for (const std::string& bytes : {cByteBuilder().U32(0xFFFFFFFFu).Bytes(),
                                     cByteBuilder().U32(2).F32(0).F32(1).F32(1).F32(1).F32(1).F32(2).Bytes(),
                                     std::string("\x01\x00", 2)}) {
        cMemoryStream in;
        Fill(in, bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(track->Read(in));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Emitter track"), std::string::npos);
        // The same track takes all three failing reads in turn and must stay empty after each,
        // including the one where a complete first key was present.
        EXPECT_EQ(track->GetKeyCount(), 0u);
    }
}

TEST_F(TrackTest, LegacyLayouts) {
    // Angles in degrees become radians; their times stay.
    std::unique_ptr<cTrackBase> angle(cTrackFactory::Instance()->Create(kKindCurve, kPropAngle, false));
    cByteBuilder b;
    Keys(b, {{0.5f, 180.0f}, {1.0f, 90.0f}});
    cMemoryStream in;
    Fill(in, b.Bytes());
    // Only the value is converted: 180 becomes pi and 90 half of it, while the time 1.0 of the
    // second key must stay unscaled.
    ASSERT_TRUE(angle->LoadLegacy(in));
    const auto& angleKeys = static_cast<tTrackOf<kKindCurve, kPropAngle>*>(angle.get())->GetKeys();
    EXPECT_FLOAT_EQ(angleKeys[0].value, 3.1415927f);
    EXPECT_FLOAT_EQ(angleKeys[1].value, 1.5707964f);
    EXPECT_EQ(angleKeys[1].time, 1.0f);

    // Packed colours.
    std::unique_ptr<cTrackBase> colour(cTrackFactory::Instance()->Create(kKindCurve, kPropColor, false));
    // A legacy colour key is a time and one 32-bit number with alpha in the top byte. 0x80FF0000
    // is alpha 128, red 255, green 0, blue 0.
    Fill(in, cByteBuilder().U32(1).F32(0.25f).U32(0x80FF0000u).Bytes());
    ASSERT_TRUE(colour->LoadLegacy(in));
    const auto& colourKeys = static_cast<tTrackOf<kKindCurve, kPropColor>*>(colour.get())->GetKeys();
    EXPECT_EQ(colourKeys[0].value, sColor(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    EXPECT_EQ(colourKeys[0].time, 0.25f);

    // Three float lists merged at their common times; 1.000001 lies within 1e-5 of 1.
    std::unique_ptr<cTrackBase> curve(cTrackFactory::Instance()->Create(kKindCurve, kPropPosition, false));
    // The lists hold x, y and z in turn, each with its own count and its own times. The merged
    // track gets one key per distinct time, here 0, 0.5 and 1, and a component without a key at
    // that time is evaluated from its own list.
    cByteBuilder v;
    Keys(v, {{0.0f, 1.0f}, {1.0f, 2.0f}});
    Keys(v, {{0.5f, 7.0f}});
    Keys(v, {{0.0f, 3.0f}, {1.000001f, 4.0f}});
    Fill(in, v.Bytes());
    ASSERT_TRUE(curve->LoadLegacy(in));
    const auto& merged = static_cast<tTrackOf<kKindCurve, kPropPosition>*>(curve.get())->GetKeys();
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].time, 0.0f);
    EXPECT_EQ(merged[1].time, 0.5f);
    EXPECT_EQ(merged[2].time, 1.0f);
    EXPECT_EQ(merged[0].value, cVector3d(1.0f, 7.0f, 3.0f));
    // At 0.5 neither x nor z has a key: x is halfway from 1 to 2, and z about halfway from 3 to 4.
    // The y list has a single key at 0.5, which is held and gives 7 at time 0 as well.
    EXPECT_FLOAT_EQ(merged[1].value.x, 1.5f);
    EXPECT_FLOAT_EQ(merged[1].value.z, 3.5f);
    EXPECT_FLOAT_EQ(merged[2].value.x, 2.0f);
    // The merged key keeps the time 1.0, so z is sampled just short of its own key at 1.000001.
    // That is why this one needs a tolerance.
    EXPECT_NEAR(merged[2].value.z, 4.0f, 1e-5f);

    // Pair kinds split each list into its minimum and maximum halves.
    std::unique_ptr<cTrackBase> range(cTrackFactory::Instance()->Create(kKindRange, kPropVelocity, false));
    cByteBuilder r;
    // Within a list the first key of a pair is the minimum and the second the maximum. The x
    // minimum 1 and the z minimum 5 therefore meet in the first merged key, and the maxima 2 and 6
    // in the second.
    Keys(r, {{0.0f, 1.0f}, {0.0f, 2.0f}});
    Keys(r, {});
    Keys(r, {{0.0f, 5.0f}, {0.0f, 6.0f}});
    Fill(in, r.Bytes());
    ASSERT_TRUE(range->LoadLegacy(in));
    const auto& pairs = static_cast<tTrackOf<kKindRange, kPropVelocity>*>(range.get())->GetKeys();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].value, cVector3d(1.0f, 0.0f, 5.0f)); // an empty list contributes 0
    EXPECT_EQ(pairs[1].value, cVector3d(2.0f, 0.0f, 6.0f));

    // Cut short: refused, nothing kept.
    Fill(in, cByteBuilder().U32(5).F32(0.0f).Bytes());
    testing::internal::CaptureStderr();
    // This track still holds the three merged keys from above. The failed load must drop them, so
    // the count goes to 0 and the old curve does not linger.
    EXPECT_FALSE(curve->LoadLegacy(in));
    // Called to end the capture and keep the expected error out of the test output; the text
    // itself is not compared.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(curve->GetKeyCount(), 0u);
}

// Applying tracks of each kind to an instance and its particles.
class TrackApplyTest : public TrackTest {
protected:
    void SetUp() override { RandomSeedWith(7); }
    // Adds a particle at a given point of its life. The instance takes the raw pointer and the
    // tests never delete it. The age is written after Init, so the starting values set there
    // cannot replace it.
    sParticle* AddParticle(float age, float lifeTime) {
        sParticle* p = new sParticle();
        p->Init(cVector3d(), kRandomSlots, lifeTime);
        p->age = age;
        instance.particles.push_back(p);
        return p;
    }
    cEmitterInstance instance{nullptr};
};

TEST_F(TrackApplyTest, EmitterKindsReadTheInstanceClockAndStoredRandoms) {
    // Time 0.5 with step 0.5 makes the event window (0, 0.5], which contains the keys at 0.25.
    instance.time = 0.5f;
    instance.step = 0.5f;
    instance.state.randoms[3] = 0.25f;
    auto curve = MakeTrack(kKindCurve, kPropScale, {{0.0f, 0.0f}, {1.0f, 10.0f}});
    auto range = MakeTrack(kKindRange, kPropMass, {{0.0f, 0.0f}, {0.0f, 8.0f}});
    // Ties the range to stored random number 3, which is 0.25: the mass becomes a quarter of 0 to
    // 8, that is 2. The event range below uses the same slot and gets a quarter of 0 to 4, that is
    // 1.
    range->randomSlot = 3;
    auto event = MakeTrack(kKindEvent, kPropAngle, {{0.25f, 2.0f}});
    auto eventRange = MakeTrack(kKindEventRange, kPropAngularVelocity, {{0.25f, 0.0f}, {0.25f, 4.0f}});
    eventRange->randomSlot = 3;
    for (auto* track : {curve.get(), range.get(), event.get(), eventRange.get()})
        track->Apply(&instance);
    EXPECT_FLOAT_EQ(instance.state.scale, 5.0f);
    EXPECT_FLOAT_EQ(instance.state.mass, 2.0f);
    EXPECT_FLOAT_EQ(instance.state.angle, 2.0f);
    EXPECT_FLOAT_EQ(instance.state.angularVelocity, 1.0f);
    // The same window again: the event fires again only because the clock did not move on.
    instance.time = 1.0f;
    // With time 1.0 and step 0.5 the window is (0.5, 1.0]. The key at 0.25 lies outside it, so the
    // angle keeps the 2.0 set by the first apply.
    event->Apply(&instance);
    EXPECT_FLOAT_EQ(instance.state.angle, 2.0f);

    // Fresh ranges draw on every apply, and kind 5 draws even when nothing fires.
    auto fresh = MakeTrack(kKindEventRangeFresh, kPropScale, {{9.0f, 0.0f}, {9.0f, 1.0f}});
    // Counts the draws by replaying the generator. After seed 11 the apply uses up one number and
    // Random gives the second; with the same seed, one discarded call must lead to that same
    // number. The keys at 9.0 are far outside the window, so nothing fires meanwhile.
    RandomSeedWith(11);
    fresh->Apply(&instance);
    const int afterOne = Random();
    RandomSeedWith(11);
    Random();
    EXPECT_EQ(Random(), afterOne);
}

TEST_F(TrackApplyTest, ParticleKindsGovernByChoiceAndSkipLifelessParticles) {
    sParticle* young = AddParticle(0.25f, 1.0f);
    sParticle* old = AddParticle(0.75f, 1.0f);
    sParticle* lifeless = AddParticle(0.5f, 0.0f);
    sParticle* chosen = AddParticle(0.5f, 1.0f);
    // Says that this particle's scale is governed by alternative 0. From then on a track acts on
    // its scale only if it is flagged and its ownerId is 0.
    chosen->choice[kPropScale] = 0;
    old->randoms[2] = 1.0f;
    young->randoms[2] = 0.0f;

    auto curve = MakeTrack(kKindParticleCurve, kPropScale, {{0.0f, 0.0f}, {1.0f, 100.0f}});
    curve->Apply(&instance);
    EXPECT_FLOAT_EQ(young->scale, 25.0f);
    EXPECT_FLOAT_EQ(old->scale, 75.0f);
    // Particle tracks are read at age divided by lifetime. A lifetime of 0 has no such quotient,
    // so the particle is skipped and keeps its scale.
    EXPECT_EQ(lifeless->scale, 0.0f);
    EXPECT_EQ(chosen->scale, 0.0f); // chose alternative 0; the unflagged track is no alternative

    auto alternative = MakeTrack(kKindParticleCurve, kPropScale, {{0.0f, 1.0f}}, true);
    alternative->ownerId = 0;
    alternative->Apply(&instance);
    EXPECT_EQ(chosen->scale, 1.0f);
    // The reverse must hold too: a flagged track leaves alone a particle that has made no choice,
    // so this one still has 25 from the plain curve.
    EXPECT_FLOAT_EQ(young->scale, 25.0f);

    auto range = MakeTrack(kKindParticleRange, kPropMass, {{0.0f, 0.0f}, {0.0f, 4.0f}});
    // The random number comes from each particle's own slot 2, not from the instance: 0 gives the
    // minimum 0 and 1 gives the maximum 4.
    range->randomSlot = 2;
    range->Apply(&instance);
    EXPECT_EQ(young->mass, 0.0f);
    EXPECT_EQ(old->mass, 4.0f);

    // Emit, LifeTime and BoundingBox tracks of the particle kinds change nothing.
    instance.emitAccumulator = 0.0f;
    for (uint32_t kind : {kKindParticleCurve, kKindParticleRange, kKindParticleRangeFresh}) {
        for (uint32_t property : {kPropEmit, kPropLifeTime, kPropBoundingBox}) {
            // Each key is a list of one time and the property's values, all 5.0. Two keys suit
            // both the curve and the pair kinds, so a missing effect cannot be put down to a bad
            // layout.
            std::vector<tKey> keys(2, tKey(1 + ValueFloats(property), 5.0f));
            auto track = MakeTrack(kind, property, keys);
            ASSERT_NE(track, nullptr);
            track->Apply(&instance);
        }
    }
    EXPECT_EQ(instance.emitAccumulator, 0.0f);
    EXPECT_EQ(instance.emitShape, 0);
    EXPECT_EQ(young->lifeTime, 1.0f);
}

TEST_F(TrackApplyTest, TwoKeyParticleCurveGivesWhatTheKeySearchGives) {
    // A particle curve of two keys is read once per run of particles; each particle must still get the
    // value of the search over the keys: held before the first and from the second on, linear between
    // (from the first key on), and keys out of order or at one time read as the search reads them. A colour
    // between keys goes through the packed form; a held one is the key's own.
    const struct {
        // The expected values agree with looking at the second key first. Out of order at age 0.6,
        // the age is already past 0.4, so the second value 30 is held although the first key lies
        // at 0.8; at 0.1 neither key is reached and the first value holds.
        const char* what;
        float t0, v0, t1, v1;
        float age; // of a lifetime of 1
        float expected;
        bool between;
    } cases[] = {
        {"before the first key", 0.2f, 10.0f, 0.6f, 30.0f, 0.1f, 10.0f, false},
        {"on the first key", 0.2f, 10.0f, 0.6f, 30.0f, 0.2f, 10.0f, true},
        {"between", 0.2f, 10.0f, 0.6f, 30.0f, 0.3f, 15.0f, true},
        {"on the second key", 0.2f, 10.0f, 0.6f, 30.0f, 0.6f, 30.0f, false},
        {"past the lifetime", 0.2f, 10.0f, 0.6f, 30.0f, 1.5f, 30.0f, false},
        {"out of order, before both", 0.8f, 10.0f, 0.4f, 30.0f, 0.1f, 10.0f, false},
        {"out of order, between", 0.8f, 10.0f, 0.4f, 30.0f, 0.6f, 30.0f, false},
        {"out of order, after both", 0.8f, 10.0f, 0.4f, 30.0f, 0.9f, 30.0f, false},
        {"one time, before", 0.5f, 10.0f, 0.5f, 30.0f, 0.4f, 10.0f, false},
        {"one time, on it", 0.5f, 10.0f, 0.5f, 30.0f, 0.5f, 30.0f, false},
    };
    for (const auto& c : cases) {
        // Each row starts with an empty instance, so the tracks act on the one particle added
        // next.
        instance.ClearParticles();
        sParticle* p = AddParticle(c.age, 1.0f);
        auto scale = MakeTrack(kKindParticleCurve, kPropScale, {{c.t0, c.v0}, {c.t1, c.v1}});
        // The blue channel carries the scale values divided by 40, which keeps them between 0 and
        // 1: 10 becomes 0.25 and 30 becomes 0.75. Both tracks can then be checked against the same
        // expected number.
        auto fade = MakeTrack(kKindParticleCurve, kPropColor,
                              {{c.t0, 1, 1, 1, c.v0 / 40.0f}, {c.t1, 1, 1, 1, c.v1 / 40.0f}});
        scale->Apply(&instance);
        fade->Apply(&instance);
        EXPECT_FLOAT_EQ(p->scale, c.expected) << c.what;
        sColor expected(1.0f, 1.0f, c.expected / 40.0f, 1.0f);
        // Between the keys the expected colour takes the same trip through 8 bits as the track's
        // result. A held colour must equal the key exactly, so it is compared without rounding.
        if (c.between)
            expected.FromARGB(PackParticleColor(expected));
        EXPECT_EQ(p->color, expected) << c.what;
    }
}

TEST_F(TrackApplyTest, PropertiesAddSetAndShapeTheEmission) {
    instance.time = 1.0f;
    instance.step = 0.5f;
    auto position = MakeTrack(kKindCurve, kPropPosition, {{0.0f, 1.0f, 2.0f, 3.0f}});
    auto positionX = MakeTrack(kKindCurve, kPropPositionX, {{0.0f, 4.0f}});
    position->Apply(&instance);
    positionX->Apply(&instance);
    // Position tracks add up: x is 1 from the vector track plus 4 from the single-axis track. The
    // colour tracks below replace each other instead, and the one applied last remains.
    EXPECT_EQ(instance.state.position, cVector3d(5.0f, 2.0f, 3.0f));

    auto first = MakeTrack(kKindCurve, kPropColor, {{0.0f, 1.0f, 1.0f, 0.0f, 0.0f}});
    auto second = MakeTrack(kKindCurve, kPropColor, {{0.0f, 0.5f, 0.0f, 0.0f, 0.0f}});
    first->Apply(&instance);
    second->Apply(&instance);
    EXPECT_EQ(instance.state.color, sColor(0.0f, 0.0f, 0.0f, 0.5f));

    auto rate = MakeTrack(kKindCurve, kPropEmit, {{0.0f, 10.0f}});
    auto burst = MakeTrack(kKindEvent, kPropEmit, {{0.75f, 5.0f}});
    // A curve gives a rate per second, so 10 over a step of 0.5 adds 5. An event adds its whole
    // value regardless of the step: the key at 0.75 lies in (0.5, 1.0] and brings the total to 10.
    rate->Apply(&instance);
    EXPECT_FLOAT_EQ(instance.emitAccumulator, 5.0f);
    burst->Apply(&instance);
    EXPECT_FLOAT_EQ(instance.emitAccumulator, 10.0f);

    auto box = MakeTrack(kKindCurve, kPropBoundingBox, {{0.0f, -2.0f, 0.0f, 3.0f}});
    box->Apply(&instance);
    EXPECT_EQ(instance.emitShape, 1);
    // The box is stored as half extents and the sign is dropped, so -2 becomes 2. An x of 0 or
    // below is no reason to refuse it.
    EXPECT_EQ(instance.boxHalfExtent, cVector3d(2.0f, 0.0f, 3.0f));

    auto life = MakeTrack(kKindCurve, kPropLifeTime, {{0.0f, 2.5f}});
    life->Apply(&instance);
    EXPECT_EQ(instance.state.lifeTime, 2.5f);
}

} // namespace
