/*
 * Checks how emitter data is read from a byte stream and how it then prepares a particle state for
 * each frame. Reading yields two track lists, one for the emitter and one for its particles, from
 * which the random slots, the alternatives, the duration and the set of tracked properties are
 * derived. ApplyDefaults and ResetFrame consult that set to decide which values they may
 * overwrite. Damaged bytes fail the read, while odd but readable tracks are kept and only counted.
 */
#include "source/particles/emitter_data.h"

#include <gtest/gtest.h>

#include "source/particles/track.h"
#include "tests/source/particles/particle_fixtures.h"

using namespace particle_fixtures;

namespace {

class EmitterDataTest : public testing::Test {
protected:
    // Singletons are destroyed after each test, so none that a test brought to life carries its
    // state into the next.
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

// In each key the first number is the time and the rest are the values, so {0.5f, 1} is the value
// 1 at time 0.5.
sTrackSpec Scalar(uint32_t property, uint32_t kind, uint8_t flag, std::vector<tKey> keys) {
    return sTrackSpec{property, kind, flag, std::move(keys)};
}

TEST_F(EmitterDataTest, ReadKeepsFileOrderAndNumbersSlotsAndAlternatives) {
    auto data = MakeEmitter(
        {Scalar(kPropScale, kKindRange, 0, {{0.5f, 1}, {0.5f, 2}}), Scalar(kPropMass, kKindEventRange, 0, {{2.0f, 1}, {2.0f, 2}}),
         Scalar(kPropAngle, kKindCurve, 0, {{1.0f, 0}}), Scalar(kPropScale, kKindRange, 0, {{0.0f, 1}, {0.0f, 2}})},
        {Scalar(kPropScale, kKindParticleCurve, 1, {{9.0f, 1}}), Scalar(kPropScale, kKindParticleRange, 1, {{0, 1}, {0, 2}}),
         Scalar(kPropScale, kKindParticleCurve, 0, {{0, 1}}), Scalar(kPropMass, kKindParticleRange, 0, {{0, 1}, {0, 2}})});
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->emitterTracks.size(), 4u);
    ASSERT_EQ(data->particleTracks.size(), 4u);
    EXPECT_EQ(data->emitterTracks[2]->property, kPropAngle);
    // Emitter tracks of kinds 1 and 4 count their own slots; the long particle track does not lengthen the cycle.
    EXPECT_EQ(data->emitterTracks[0]->randomSlot, 0u);
    EXPECT_EQ(data->emitterTracks[1]->randomSlot, 1u);
    // A curve takes no slot: its 0 is not a claim on the first one, and the range after it
    // continues with 2.
    EXPECT_EQ(data->emitterTracks[2]->randomSlot, 0u);
    EXPECT_EQ(data->emitterTracks[3]->randomSlot, 2u);
    EXPECT_EQ(data->duration, 2.0f);
    // Flagged particle tracks are the alternatives of their property, numbered in list order.
    EXPECT_EQ(data->particleTracks[0]->ownerId, 0);
    EXPECT_EQ(data->particleTracks[1]->ownerId, 1);
    EXPECT_EQ(data->particleTracks[2]->ownerId, -1);
    // An alternative's ownerId is its index in this list, whatever its kind: the curve is 0 and
    // the range 1. The unflagged scale track has -1 and is left out.
    ASSERT_EQ(data->choiceTracks[kPropScale].size(), 2u);
    EXPECT_EQ(data->choiceTracks[kPropScale][1], data->particleTracks[1]);
    EXPECT_TRUE(data->choiceTracks[kPropMass].empty());
    // Particle tracks are numbered from 0 again, apart from the emitter's, and the curves between
    // them are passed over.
    EXPECT_EQ(data->particleTracks[1]->randomSlot, 0u);
    EXPECT_EQ(data->particleTracks[3]->randomSlot, 1u);
    EXPECT_TRUE(data->HasTrack(kPropScale) && data->HasTrack(kPropMass) && data->HasTrack(kPropAngle));
    EXPECT_FALSE(data->HasTrack(kPropColor));

    // Only emitter tracks set the duration, so a particle key at time 5 leaves it at 0; nor can a
    // key at -2 pull it below 0.
    auto empty = MakeEmitter({}, {Scalar(kPropScale, kKindParticleCurve, 0, {{5.0f, 1}})});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->duration, 0.0f);
    auto negative = MakeEmitter({Scalar(kPropScale, kKindCurve, 0, {{-2.0f, 1}})}, {});
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->duration, 0.0f);
}

TEST_F(EmitterDataTest, DamagedListsFailTheReadWithALogLine) {
    // Each list is a track count followed by its tracks: property, kind, a flag byte, a key count
    // and the keys as floats. The emitter's list comes first. In the cut case 4 + 6 bytes remain
    // of a header that needs 4 + 4 + 1 + 4 = 13. The huge counts must be refused by comparing them
    // with the bytes left.
    struct {
        const char* what;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"property 21", cByteBuilder().U32(1).U32(21).U32(0).Byte(0).U32(1).F32(0).F32(0).U32(0).Bytes(),
         "no such track"},
        {"kind 9", cByteBuilder().U32(1).U32(0).U32(9).Byte(0).U32(0).U32(0).Bytes(), "no such track"},
        {"track count beyond the bytes", cByteBuilder().U32(1000000).U32(0).Bytes(), "does not fit"},
        {"key count beyond the bytes", cByteBuilder().U32(1).U32(6).U32(0).Byte(0).U32(5000).F32(0).U32(0).Bytes(),
         "does not fit"},
        {"cut inside a header", cByteBuilder().U32(0).U32(1).U32(6).Bytes() + std::string(6, '\0'), "does not fit"},
        {"no particle list", cByteBuilder().U32(0).Bytes(), "particle track count"},
    };
    for (const auto& c : cases) {
        cMemoryStream stream;
        Fill(stream, c.bytes);
        cEmitterData data;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(data.ReadTracks(stream)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        // A failed read leaves the object empty, with no tracks and no tracked properties, so no
        // caller meets a half-read emitter.
        EXPECT_TRUE(data.emitterTracks.empty() && data.particleTracks.empty()) << c.what;
        EXPECT_FALSE(data.hasTrack.any()) << c.what;
    }
}

TEST_F(EmitterDataTest, KeysThatDoNotFitTheKindAndTracksPastTheSlotsAreKeptAndCounted) {
    const sTrackSpec eventPair = Scalar(kPropScale, kKindEventRange, 0, {{0, 1}, {0, 2}});
    const sTrackSpec particlePair = Scalar(kPropScale, kKindParticleRange, 0, {{0, 1}, {0, 2}});
    auto odd = MakeEmitter({Scalar(kPropAngle, kKindCurve, 0, {}), Scalar(kPropMass, kKindRange, 0, {{1, 1}}),
                            Scalar(kPropScale, kKindRange, 0, {{0, 1}, {0, 2}, {3, 5}})},
                           {Scalar(kPropScale, kKindParticleCurve, 0, {{0, 1}})});
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->emitterTracks.size(), 3u);
    // The curve without keys, the range with one key and the range with three each count as
    // irregular. They still work as tracks: the surplus key at time 3 sets the duration, and the
    // empty curve marks its property as tracked.
    EXPECT_EQ(odd->irregularTracks, 3u);
    EXPECT_EQ(odd->unslottedTracks, 0u);
    EXPECT_EQ(odd->duration, 3.0f);
    EXPECT_TRUE(odd->HasTrack(kPropAngle));

    // 32 of each fit the slots; the 33rd and 34th of a list are numbered on, past them.
    auto full = MakeEmitter(std::vector<sTrackSpec>(32, eventPair), std::vector<sTrackSpec>(32, particlePair));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->unslottedTracks, 0u);
    auto over = MakeEmitter(std::vector<sTrackSpec>(34, eventPair), std::vector<sTrackSpec>(33, particlePair));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->emitterTracks.size(), 34u);
    EXPECT_EQ(over->emitterTracks[33]->randomSlot, 33u);
    EXPECT_EQ(over->particleTracks[32]->randomSlot, 32u);
    // Two emitter tracks and one particle track lie past the 32 slots, 2 + 1 = 3. Their numbers,
    // 32 and up, are no valid slot index.
    EXPECT_EQ(over->unslottedTracks, 3u);
    EXPECT_EQ(over->irregularTracks, 0u);
}

TEST_F(EmitterDataTest, DefaultsAndFrameResetFollowTheTrackedProperties) {
    sParticle state;
    state.Init(cVector3d(7, 8, 9), kRandomSlots, 3.0f);
    // These values differ from the defaults, so a property that ApplyDefaults skips would show.
    state.mass = state.scale = 5.0f;
    float owed = 0.0f;

    auto none = MakeEmitter({}, {});
    none->ApplyDefaults(state);
    EXPECT_EQ(state.mass, 1.0f);
    EXPECT_EQ(state.scale, 100.0f);
    EXPECT_EQ(state.lifeTime, 1.0f);
    EXPECT_EQ(state.position, cVector3d());
    // Half a second at the default rate adds 0.5 * 100 = 50 owed particles, and the colour passed
    // in becomes the state's colour.
    none->ResetFrame(state, owed, 0.5f, sColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(owed, 50.0f); // the default 100 particles a second
    EXPECT_EQ(state.color, sColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(state.scale, 100.0f);

    // PositionX alone: the default keeps x for the track and zeroes y and z; the reset clears all three.
    auto componentOnly = MakeEmitter({Scalar(kPropPositionX, kKindCurve, 0, {{0, 4}})}, {});
    state.position = cVector3d(7, 8, 9);
    componentOnly->ApplyDefaults(state);
    EXPECT_EQ(state.position, cVector3d(7, 0, 0));
    state.position = cVector3d(7, 8, 9);
    // A time step of 0 keeps emission out of this check, which concerns the position alone.
    componentOnly->ResetFrame(state, owed, 0.0f, sColor());
    EXPECT_EQ(state.position, cVector3d());

    auto whole = MakeEmitter({Scalar(kPropPosition, kKindCurve, 0, {{0, 1, 2, 3}})}, {});
    state.position = cVector3d(7, 8, 9);
    // A track for the whole position protects all three components from the default.
    whole->ApplyDefaults(state);
    EXPECT_EQ(state.position, cVector3d(7, 8, 9));

    // An emitter-scope Emit track takes over the emission; an emitter-scope LifeTime track the lifetime.
    auto emitting = MakeEmitter({Scalar(kPropEmit, kKindCurve, 0, {{0, 1}}), Scalar(kPropLifeTime, kKindCurve, 0, {{0, 2}})},
                                {});
    owed = 0.0f;
    state.lifeTime = 3.0f;
    // A full second would owe 100 particles by default; with the Emit track none are added. The
    // lifetime of 3 is cleared to 0, not set to the default of 1.
    emitting->ResetFrame(state, owed, 1.0f, sColor());
    EXPECT_EQ(owed, 0.0f);
    EXPECT_EQ(state.lifeTime, 0.0f);

    // Per-particle LifeTime and Emit tracks change nothing on the emitter: they neither stop the default
    // emission nor give new particles a lifetime of 0.
    auto perParticle = MakeEmitter({}, {Scalar(kPropEmit, kKindParticleCurve, 0, {{0, 1}}),
                                        Scalar(kPropLifeTime, kKindParticleRangeFresh, 0, {{0, 1}, {0, 2}})});
    state.lifeTime = 3.0f;
    perParticle->ApplyDefaults(state);
    EXPECT_EQ(state.lifeTime, 1.0f);
    owed = 0.0f;
    // Only emitter-scope tracks count for this decision, so the same step now adds 1.0 * 100 and
    // the lifetime keeps its default of 1.
    perParticle->ResetFrame(state, owed, 1.0f, sColor());
    EXPECT_EQ(owed, 100.0f);
    EXPECT_EQ(state.lifeTime, 1.0f);
}

} // namespace
