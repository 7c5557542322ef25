/*
 * Checks the particle system record in both directions, as bytes and as a running effect. The file
 * tests build byte images on top of FixedFields, read them into a record and compare fields,
 * rewritten bytes or error text. The runtime tests share a fixture that seeds the random generator
 * and holds one record. A cParticleSystem keeps a pointer to that record, so edits made after
 * construction act on the next Update. Each runtime test goes through the same order: adjust the
 * record, construct, Play, step with Update, then inspect the live particles.
 */
#include "source/particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/random.h"
#include "tests/source/particles/particle_fixtures.h"

using namespace particle_fixtures;

namespace {

// The fixed part of a record, field by field at the offsets of the file.
cByteBuilder FixedFields() {
    cByteBuilder b;
    b.I32(3).U32(0xDEADBEEF).F32(0.25f).F32(1.5f).F32(0.5f).F32(2.0f); // 0x00 .. 0x14
    b.F32(1.0f).F32(0.1f).F32(2.0f).F32(0.2f).F32(3.0f).F32(0.3f);   // 0x18 life, 0x20 speed, 0x28 size
    b.I32(4).F32(0.4f).F32(0.6f).F32(0.7f).I32(2);                    // 0x30 spin, 0x38 angle, 0x40 mode
    // Six floats from 100 to 105 fill 0x44 to 0x5B. Distinct values make a shifted read visible:
    // unusedPairs[2][1] is the sixth float, so it must read 105.
    for (int i = 0; i < 6; ++i)
        b.F32(100.0f + i); // 0x44 .. 0x58 unused pairs
    b.F32(0.8f).F32(0.9f).F32(1.1f).F32(1.2f);                     // 0x5C polar, 0x64 azimuth
    b.F32(0).F32(1).F32(0).F32(0).F32(-9.8f).F32(0).F32(15.0f);   // 0x6C direction, 0x78 gravity, 0x84 cone
    b.F32(0.05f).F32(0.3f);                                        // 0x88 fade in, 0x8C fade out
    return b;
}

TEST(ParticleSystemFile, FieldsSitAtTheirOffsets) {
    cByteBuilder b = FixedFields();
    // The fixed part is 36 fields of 4 bytes, 144 in all, or 0x90. The variable part starts there,
    // so a field added or dropped in FixedFields stops the test before the offsets mislead.
    ASSERT_EQ(b.Size(), 0x90u);
    // After the texture name comes a count and then five floats per colour key in the order time,
    // red, green, blue, alpha. The first key's fourth float, 0.25, is therefore its blue.
    b.Str("smoke").U32(2).F32(0).F32(1).F32(0.5f).F32(0.25f).F32(1).F32(1).F32(0).F32(0).F32(0).F32(0);
    // Each sequence is a name, a duration and a loop byte. The byte 2 is deliberate: a nonzero
    // value must read back as 1.
    b.U32(2).Str("puff").F32(1.5f).Byte(2).Str("once").F32(0.5f).Byte(0);
    cMemoryStream stream;
    Fill(stream, b.Bytes());
    sParticleSystemData d;
    ASSERT_TRUE(ReadParticleSystemData(stream, d, "smoke"));
    EXPECT_EQ(d.emitCount, 3);
    EXPECT_EQ(d.reserved, 0xDEADBEEFu);
    EXPECT_EQ(d.emitPeriod, 0.25f);
    EXPECT_EQ(d.spinPeriodScale, 1.5f);
    EXPECT_EQ(d.emitLength, 2.0f);
    EXPECT_EQ(d.lifeTimeVariation, 0.1f);
    EXPECT_EQ(d.sizeVariation, 0.3f);
    EXPECT_EQ(d.spinCount, 4);
    EXPECT_EQ(d.spinCountVariation, 0.4f);
    EXPECT_EQ(d.directionMode, 2);
    EXPECT_EQ(d.unusedPairs[2][1], 105.0f);
    EXPECT_EQ(d.polarAngle, 0.8f);
    EXPECT_EQ(d.azimuthVariation, 1.2f);
    EXPECT_EQ(d.direction, cVector3d(0, 1, 0));
    EXPECT_EQ(d.gravity, cVector3d(0, -9.8f, 0));
    EXPECT_EQ(d.coneAngle, 15.0f);
    EXPECT_EQ(d.fadeOut, 0.3f);
    EXPECT_EQ(d.textureName, "smoke");
    ASSERT_EQ(d.colorKeys.size(), 2u);
    EXPECT_EQ(d.colorKeys[0].b, 0.25f);
    EXPECT_EQ(d.colorKeys[1].time, 1.0f);
    ASSERT_EQ(d.sequences.size(), 2u);
    EXPECT_EQ(d.sequences[0].name, "puff");
    EXPECT_EQ(d.sequences[0].looping, 1); // loop byte 2
    EXPECT_EQ(d.sequences[1].looping, 0);

    cMemoryStream written;
    ASSERT_TRUE(WriteParticleSystemData(written, d));
    // The written bytes must match the input except for the one loop byte that reading normalised.
    // The tail after it is a 4-byte length, the 4 letters of "once", a 4-byte duration and its own
    // loop byte, 13 bytes in all.
    std::string expected = b.Bytes();
    expected[expected.size() - 14] = 1; // the loop byte is written as 1 (13 bytes of "once" follow)
    EXPECT_EQ(std::string(written.GetBuffer(), written.GetSize()), expected);

    // No colour keys and no sequences: the file ends right after the texture name's two counts.
    cByteBuilder bare = FixedFields();
    bare.Str("").U32(0).U32(0);
    Fill(stream, bare.Bytes());
    // The record still holds two keys and two sequences from the first read, so empty lists here
    // also show that a read replaces the old content and does not append to it.
    ASSERT_TRUE(ReadParticleSystemData(stream, d, "bare"));
    EXPECT_TRUE(d.colorKeys.empty() && d.sequences.empty() && d.textureName.empty());
}

TEST(ParticleSystemFile, EveryCutAndOversizedCountFailsAndKeepsTheRecord) {
    cByteBuilder b = FixedFields();
    b.Str("tex").U32(1).F32(0).F32(1).F32(1).F32(1).F32(1).U32(1).Str("seq").F32(1.0f).Byte(1);
    const std::string whole = b.Bytes();
    sParticleSystemData kept = PlainSystem();
    // Cuts at each length from 0 to one byte short of the whole, so the end of the data falls
    // inside fixed fields, counts, strings and list entries alike.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        cMemoryStream stream;
        Fill(stream, whole.substr(0, cut));
        // The capture has to be closed by GetCapturedStderr in the same pass, because the test
        // library does not allow a second capture while one is open.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadParticleSystemData(stream, kept, "cut")) << cut;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Particle system \"cut\" is damaged"), std::string::npos) << cut;
    }
    // The record was passed to each failing read, and its texture name is still the one
    // PlainSystem gave it: a failed read must not leave half-read fields behind.
    EXPECT_EQ(kept.textureName, "spark");
    // The oversized numbers are, in turn, the name length, the colour key count and the sequence
    // count. At 20 bytes a key, 0x10000000 keys need 5,368,709,120 bytes, which no longer fits in
    // 32 bits, so a size check done in 32-bit arithmetic could wrap and accept it.
    for (const std::string& bytes : {FixedFields().U32(0x7FFFFFFF).Bytes(), FixedFields().Str("").U32(0x10000000).U32(0).Bytes(),
                                     FixedFields().Str("").U32(0).U32(0xFFFFFFFF).Bytes()}) {
        cMemoryStream stream;
        Fill(stream, bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadParticleSystemData(stream, kept, "huge"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit"), std::string::npos);
    }
}

class ParticleSystemTest : public testing::Test {
protected:
    // Bursts draw random numbers for their variations. The fixed seed makes each test repeat the
    // same particles whatever ran before it.
    void SetUp() override { RandomSeedWith(99); }
    void Run(cParticleSystem& system, int steps, float dt) {
        for (int i = 0; i < steps; ++i)
            system.Update(dt);
    }
    // The test library builds a new fixture object per test, so edits to this record do not leak
    // between tests. It also outlives the systems that are local to the test bodies and point at
    // it.
    sParticleSystemData data = PlainSystem();
};

TEST_F(ParticleSystemTest, PlayEmitsOneBurstPerPeriodInsideTheWindow) {
    cParticleSystem system(&data);
    // An unknown sequence name leaves the system stopped, and the three updates that follow must
    // then emit nothing.
    system.Play("missing");
    EXPECT_FALSE(system.IsPlaying());
    Run(system, 3, 0.1f);
    EXPECT_TRUE(system.GetParticles().empty());
    system.Play("loop");
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.IsLooping());
    EXPECT_EQ(system.GetDuration(), 2.0f);
    Run(system, 5, 0.1f);
    EXPECT_EQ(system.GetParticles().size(), 5u);
    // A step longer than the period still gives one burst: the gathered time restarts at 0.
    data.emitCount = 4;
    // The count was raised to 4 in the shared record, so one burst takes the total from 5 to 9.
    // Two or more bursts for the long step would give 13 or above.
    system.Update(0.35f);
    EXPECT_EQ(system.GetParticles().size(), 9u);
    EXPECT_EQ(system.GetAccumulator(), 0.0f);
    // Particles are sorted by the depth of their first corner.
    for (size_t i = 1; i < system.GetParticles().size(); ++i)
        EXPECT_LE(system.GetParticles()[i - 1]->corners[0].z, system.GetParticles()[i]->corners[0].z);
}

TEST_F(ParticleSystemTest, WindowBetweenStepsIsStillHit) {
    // Steps of 0.2 land on 0.4 and 0.6, on either side of the window, and the period makes a burst
    // due only at 1.0. The emitter must compare the window with the whole stretch gathered since
    // the last burst, not with the current time.
    data.emitStart = 0.52f;
    data.emitLength = 0.01f;
    data.emitPeriod = 1.0f;
    cParticleSystem system(&data);
    system.Play("loop");
    Run(system, 5, 0.2f); // time 1.0; gathered 1.0 spans the window [0.52, 0.53]
    EXPECT_EQ(system.GetParticles().size(), 1u);
}

TEST_F(ParticleSystemTest, NonLoopingPlayStopsEmittingEarlyAndEndsBelowZero) {
    data.sequences = {{"short", 1.0f, 0}, {"long", 0.5f, 0}};
    cParticleSystem shortPlay(&data);
    shortPlay.Play("short"); // not longer than the lifetime: remaining - lifeTime is never > 0
    Run(shortPlay, 5, 0.1f);
    EXPECT_TRUE(shortPlay.GetParticles().empty());

    data.sequences = {{"play", 2.0f, 0}};
    // Without variation each particle lives exactly 1.0, which makes the counts below predictable.
    // The step 0.125 is exact in binary, so the remaining time can be compared with 0 without a
    // tolerance.
    data.lifeTimeVariation = 0.0f;
    cParticleSystem system(&data);
    system.Play("play");
    // The remaining time is reduced before the burst is decided: after seven steps it is 2.0 -
    // 0.875 = 1.125, still above the lifetime of 1.0, so all seven steps emit.
    Run(system, 7, 0.125f);
    EXPECT_EQ(system.GetParticles().size(), 7u);
    system.Update(0.125f); // remaining 1.0 no longer exceeds the lifetime: no burst, the first one dies
    EXPECT_EQ(system.GetParticles().size(), 6u);
    // A particle is also aged by the step that emits it, so the one from step 1 reaches 1.0 in
    // step 8. Steps 9 to 11 remove one more each, from 6 down to 3.
    Run(system, 3, 0.125f);
    EXPECT_EQ(system.GetParticles().size(), 3u);
    Run(system, 5, 0.125f); // remaining exactly 0: still playing
    EXPECT_EQ(system.GetRemaining(), 0.0f);
    EXPECT_TRUE(system.IsPlaying());
    system.Update(0.125f);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.GetParticles().empty());
    system.Update(0.125f); // stopped: nothing moves
    EXPECT_TRUE(system.GetParticles().empty());
}

TEST_F(ParticleSystemTest, StopLoopingRunsOneMoreDuration) {
    cParticleSystem system(&data);
    system.Play("loop");
    Run(system, 3, 0.5f);
    // The loop has run 1.5 of its 2.0 seconds, yet the remaining time becomes the full duration,
    // not the 0.5 left in the cycle. Four steps of 0.5 bring it to exactly 0, which still counts
    // as playing, and the fifth ends it.
    system.StopLooping();
    EXPECT_FALSE(system.IsLooping());
    EXPECT_EQ(system.GetRemaining(), 2.0f);
    Run(system, 4, 0.5f);
    EXPECT_TRUE(system.IsPlaying());
    system.Update(0.5f);
    EXPECT_FALSE(system.IsPlaying());
    system.StopLooping(); // not looping: the remaining time stays
    EXPECT_LT(system.GetRemaining(), 0.0f);
}

TEST_F(ParticleSystemTest, ParticleLifeSizeSpinAndColour) {
    data.colorKeys = {{0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
    data.fadeIn = 0.25f;
    data.fadeOut = 0.25f;
    data.spinCount = 0;
    cParticleSystem system(&data);
    system.Play("loop");
    system.Update(0.1f);
    ASSERT_EQ(system.GetParticles().size(), 1u);
    const sSystemParticle* p = system.GetParticles()[0];
    EXPECT_EQ(p->spin, 0.0f); // spin count 0: no division
    // The argument is the share of life already spent. During the fade in the factor is 0.125 /
    // 0.25 = 0.5, during the fade out (1 - 0.875) / 0.25 = 0.5, and past the end of life it stays
    // at 0 and does not go negative.
    EXPECT_FLOAT_EQ(p->SizeFade(0.125f), 0.5f);
    EXPECT_EQ(p->SizeFade(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(p->SizeFade(0.875f), 0.5f);
    EXPECT_EQ(p->SizeFade(2.0f), 0.0f);
    // The first particle is emitted at rest: its direction never points down.
    EXPECT_GE(p->velocity.y, 0.0f);
    // Halfway through its life the colour is halfway between the keys (packed with truncation).
    sSystemParticle probe = *p;
    probe.age = 0.5f;
    probe.lifeTime = 1.0f;
    // The key indexes are kept in the particle between colour updates, so they go back to the
    // first key whenever the probe's age, life or record is changed by hand.
    probe.nextKey = probe.previousKey = 0;
    probe.UpdateColour();
    // Half of 255 is 127.5, cut to 0x7F. Alpha and red fall from 1, blue rises from 0 and green is
    // 0 in both keys, which gives 7F, 7F, 00, 7F in alpha, red, green, blue order.
    EXPECT_EQ(probe.colour, 0x7F7F007Fu);
    // No positive life anywhere: the colour is the last key's, not a NaN blend.
    sParticleSystemData lifeless = data;
    lifeless.lifeTime = 0.0f;
    probe.data = &lifeless;
    probe.lifeTime = 0.0f;
    probe.nextKey = probe.previousKey = 0;
    probe.UpdateColour();
    EXPECT_EQ(probe.colour, 0x000000FFu);

    data.colorKeys.clear();
    cParticleSystem white(&data);
    white.Play("loop");
    white.Update(0.1f);
    ASSERT_EQ(white.GetParticles().size(), 1u);
    EXPECT_EQ(white.GetParticles()[0]->corners[2].diffuse, 0xFFFFFFFFu);
}

TEST_F(ParticleSystemTest, ParticleAtItsLifetimeIsRemoved) {
    data.lifeTimeVariation = 0.0f;
    data.emitLength = 0.0f; // one burst, at the start of the cycle
    data.emitPeriod = 0.4f;
    cParticleSystem system(&data);
    system.Play("loop");
    system.Update(0.4f);
    ASSERT_EQ(system.GetParticles().size(), 1u);
    // The particle was born in a step of 0.4 and is already that old, so this step brings it to
    // 0.7 and the next to 1.0. Reaching the lifetime is enough for removal.
    system.Update(0.3f);
    EXPECT_EQ(system.GetParticles().size(), 1u);
    system.Update(0.3f); // age 1.0 = lifetime
    EXPECT_TRUE(system.GetParticles().empty());
}

TEST_F(ParticleSystemTest, DegenerateRecordsGiveNoNaNAndBoundedParticles) {
    struct {
        const char* what;
        float period;
        int32_t count;
        float life;
        float duration;
    } cases[] = {
        {"zero period", 0.0f, 2, 1.0f, 1.0f},          {"negative period", -1.0f, 2, 1.0f, 1.0f},
        {"negative count", 0.1f, -5, 1.0f, 1.0f},      {"negative life", 0.1f, 2, -1.0f, 1.0f},
        {"zero duration", 0.1f, 2, 1.0f, 0.0f},        {"huge count", 0.0f, 0x7FFFFFFF, 100.0f, 1.0f},
        {"NaN period", std::nanf(""), 2, 1.0f, 1.0f},
    };
    // A new system is built for each row after the record is changed, so no particles or clock
    // carry over. The zero-duration row matters for the looping clock, since a remainder by 0
    // would turn the time into NaN.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.emitPeriod = c.period;
        data.emitCount = c.count;
        data.lifeTime = c.life;
        data.sequences = {{"loop", c.duration, 1}};
        EXPECT_LE(cParticleSystem::EstimateCapacity(data), kMaxLiveParticles);
        cParticleSystem system(&data);
        system.Play("loop");
        Run(system, 6, 0.1f);
        EXPECT_TRUE(std::isfinite(system.GetTime()));
        EXPECT_GE(system.GetTime(), 0.0f);
        EXPECT_LE(system.GetParticles().size(), kMaxLiveParticles);
        // Corners must be finite for the rows with a finite period. The NaN row is held to the
        // time and particle count checks above.
        for (const sSystemParticle* p : system.GetParticles())
            ASSERT_TRUE(std::isfinite(p->corners[0].x) || !std::isfinite(c.period));
    }
    data = PlainSystem();
    data.emitCount = 10;
    data.emitPeriod = 0.5f;
    data.lifeTime = 2.0f;
    data.lifeTimeVariation = 0.5f;
    // The estimate takes the longest life, 2.0 + 0.5 = 2.5, which spans five periods of 0.5; with
    // ten particles a burst that makes 50.
    EXPECT_EQ(cParticleSystem::EstimateCapacity(data), 50u);

    cParticleSystem nothing(nullptr);
    nothing.Play("loop");
    nothing.Update(1.0f);
    EXPECT_FALSE(nothing.IsPlaying());
}

// A model that answers picks in a predictable way: it counts the rays, remembers how far from the
// origin the latest one started, and reports either a hit halfway back to the origin or a miss.
// The box is 6 by 8 in x and y, so its half diagonal there is 5.
class RingModel : public cEmissionModel {
public:
    cBoundingBox GetEmissionBounds() override { return cBoundingBox(cVector3d(-3, -4, 0), cVector3d(3, 4, 1)); }
    bool Pick(const sRay& ray, cVector3d& point) override {
        ++picks;
        reach = ray.origin.Length();
        if (!hits)
            return false;
        point = ray.origin * 0.5f;
        return true;
    }
    int picks = 0;
    float reach = 0.0f;
    bool hits = true;
};

TEST_F(ParticleSystemTest, ModelModeSpawnsAlongRaysCastAtTheModel) {
    RingModel model;
    data.emitCount = 8;
    data.speed = 0.0f;
    cParticleSystem system(&data);
    cMatrix world;
    // The emitter stands far from the origin so that the two spaces cannot be confused. Rays must
    // start 5 from the origin in the model's own space, and the hits must come out around x = 100
    // in the world.
    world.Translation(cVector3d(100.0f, 0.0f, 0.0f));
    system.SetTransform(world);
    system.SetEmissionModel(&model);
    system.Play("loop");
    system.Update(0.1f);
    EXPECT_EQ(model.picks, 8);
    EXPECT_FLOAT_EQ(model.reach, 5.0f); // half the diagonal of the 6 x 8 box
    ASSERT_EQ(system.GetParticles().size(), 8u);
    for (const sSystemParticle* p : system.GetParticles()) {
        const cVector3d offset = p->position - cVector3d(100.0f, 0.0f, 0.0f);
        EXPECT_LE(offset.Length(), 2.5f + 1e-4f); // between the origin and the hit, halfway out
        EXPECT_EQ(offset.z, 0.0f);
    }
    // With no hit to spawn between, a particle falls back to the emitter's own position.
    model.hits = false;
    system.Update(0.1f);
    for (size_t i = 8; i < system.GetParticles().size(); ++i)
        EXPECT_EQ(system.GetParticles()[i]->position, cVector3d(100.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemTest, MovingEmitterAddsItsTravelToTheDirection) {
    data.emitCount = 1;
    data.polarAngle = 3.1415927f; // straight down when still
    data.speed = 1.0f;
    cParticleSystem system(&data);
    system.Play("loop");
    system.Update(0.1f);
    ASSERT_EQ(system.GetParticles().size(), 1u);
    EXPECT_GE(system.GetParticles()[0]->velocity.y, 0.0f); // a still emitter never sends downwards
    cMatrix moved;
    moved.Translation(cVector3d(5.0f, 0.0f, 0.0f));
    // The transform changes between two updates, so the second one sees 5 units of travel along x.
    // That travel pushes the new particle sideways, and its downward direction is kept, unlike
    // that of a still emitter.
    system.SetTransform(moved);
    system.Update(0.1f);
    const sSystemParticle* last = nullptr;
    // Looks for the particle emitted by the second update. It is 0.1 old while the first one is
    // 0.2, and 0.15 separates them whatever order the list was sorted into.
    for (const sSystemParticle* p : system.GetParticles())
        if (p->age < 0.15f)
            last = p;
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->velocity.x, 0.0f);
    EXPECT_LT(last->velocity.y, 0.0f);
}

} // namespace
