#include "source/particles/emitter_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "source/directx/camera.h"
#include "source/particles/particle_resources.h"
#include "source/random.h"
#include "tests/source/particles/particle_fixtures.h"

using namespace particle_fixtures;

namespace {

class EmitterSetTest : public testing::Test {
protected:
    void SetUp() override { RandomSeedWith(1234); }
    void TearDown() override {
        SetBillboardFallbackCamera(nullptr);
        SingletoneBase::DestroyAll();
    }

    // Adds an emitter read from its two lists to the record.
    void AddEmitter(const std::vector<sTrackSpec>& emitterTracks, const std::vector<sTrackSpec>& particleTracks) {
        auto emitter = MakeEmitter(emitterTracks, particleTracks);
        ASSERT_NE(emitter, nullptr);
        record.emitters.push_back(emitter.release());
    }
    // A cycle of `seconds` from a track that changes nothing.
    static sTrackSpec Cycle(float seconds) { return sTrackSpec{kPropAngle, kKindCurve, 0, {{seconds, 0.0f}}}; }

    void Run(cEmitterSet& set, int frames, float dt) {
        for (int i = 0; i < frames; ++i)
            set.Update(dt, sColor());
    }

    sEmitterResourceData record;
};

TEST_F(EmitterSetTest, DefaultEmissionIsAHundredParticlesASecondWhileTheCycleRuns) {
    AddEmitter({Cycle(1.0f), sTrackSpec{kPropLifeTime, kKindCurve, 0, {{0.0f, 10.0f}}}}, {});
    cEmitterSet set(&record);
    EXPECT_EQ(set.duration, 1.0f);
    EXPECT_FALSE(set.playing);
    Run(set, 3, 0.1f); // stopped: nothing happens
    EXPECT_EQ(set.time, 0.0f);
    set.Play();
    Run(set, 5, 0.1f);
    // Each frame emits what the frames before it owed: 4 x 10.
    EXPECT_EQ(set.particleCount, 40);
    Run(set, 10, 0.1f);
    // The cycle is over (time 1.5 >= 1): what the instance owes is dropped every frame, nothing more comes.
    const int32_t afterCycle = set.particleCount;
    EXPECT_GE(afterCycle, 80);
    EXPECT_LE(afterCycle, 90);
    Run(set, 5, 0.1f);
    EXPECT_EQ(set.particleCount, afterCycle);
    EXPECT_TRUE(set.playing); // its particles still live
}

TEST_F(EmitterSetTest, NonLoopingSetStopsOnceFinishedAndEmptyLoopingSetWraps) {
    AddEmitter({Cycle(0.5f)}, {}); // particles live 1 s by default
    cEmitterSet set(&record);
    set.Play();
    Run(set, 10, 0.1f);
    EXPECT_TRUE(set.playing);
    EXPECT_TRUE(set.active);
    Run(set, 10, 0.1f);
    EXPECT_FALSE(set.playing);
    EXPECT_EQ(set.time, 0.0f);
    EXPECT_EQ(set.particleCount, 0);
    EXPECT_EQ(set.instances[0]->time, 0.0f);

    set.looping = true;
    set.Play();
    Run(set, 7, 0.1f); // wraps at 0.5
    EXPECT_TRUE(set.playing);
    EXPECT_NEAR(set.instances[0]->time, 0.2f, 1e-5f);
    EXPECT_GT(set.particleCount, 0);
}

TEST_F(EmitterSetTest, LoopingZeroCycleRestartsAtTheStepAndEmitsEveryFrame) {
    AddEmitter({sTrackSpec{kPropEmit, kKindCurve, 0, {{0.0f, 20.0f}}}}, {});
    cEmitterSet set(&record);
    set.looping = true;
    set.Play();
    Run(set, 1, 0.1f);
    cEmitterInstance* instance = set.instances[0];
    EXPECT_FLOAT_EQ(instance->step, 0.1f); // wrapped: the step is the new time, dt
    EXPECT_FLOAT_EQ(instance->emitAccumulator, 2.0f);
    EXPECT_EQ(instance->time, 0.0f); // every instance finished: the looping set restarts them
    Run(set, 1, 0.1f);
    EXPECT_EQ(instance->particles.size(), 2u);
    Run(set, 1, 0.1f);
    EXPECT_EQ(instance->particles.size(), 4u);
}

TEST_F(EmitterSetTest, SpeedScalesTimeStepsAndAgeing) {
    AddEmitter({Cycle(10.0f)}, {});
    cEmitterSet set(&record);
    set.speed = 2.0f;
    EXPECT_EQ(set.GetLength(), 20.0f);
    set.Play();
    Run(set, 2, 0.05f);
    EXPECT_FLOAT_EQ(set.time, 0.2f);
    EXPECT_FLOAT_EQ(set.instances[0]->time, 0.2f);
    EXPECT_FLOAT_EQ(set.instances[0]->step, 0.1f);
    ASSERT_FALSE(set.instances[0]->particles.empty());
    EXPECT_FLOAT_EQ(set.instances[0]->particles[0]->age, 0.1f);
}

TEST_F(EmitterSetTest, SpawnedParticlesGetSlotsChoicesAndBoxPositions) {
    // 40 tracks in all (more than the 32 slots), two Scale alternatives, and a box of half extents (1, 0, 2).
    std::vector<sTrackSpec> emitterTracks(38, Cycle(1.0f));
    emitterTracks.push_back(sTrackSpec{kPropBoundingBox, kKindCurve, 0, {{0.0f, -1.0f, 0.0f, 2.0f}}});
    AddEmitter(emitterTracks, {sTrackSpec{kPropScale, kKindParticleCurve, 1, {{0.0f, 1.0f}}},
                               sTrackSpec{kPropScale, kKindParticleCurve, 1, {{0.0f, 2.0f}}}});
    cEmitterSet set(&record);
    set.position = cVector3d(10.0f, 20.0f, 30.0f);
    set.Play();
    Run(set, 3, 0.2f);
    cEmitterInstance* instance = set.instances[0];
    ASSERT_GE(instance->particles.size(), 20u);
    bool seen[2] = {false, false};
    for (const sParticle* p : instance->particles) {
        EXPECT_GE(p->randoms[31], 0.0f);
        EXPECT_LE(p->randoms[31], 1.0f);
        ASSERT_TRUE(p->choice[kPropScale] == 0 || p->choice[kPropScale] == 1);
        seen[p->choice[kPropScale]] = true;
        EXPECT_EQ(p->scale, p->choice[kPropScale] == 0 ? 1.0f : 2.0f);
        EXPECT_EQ(p->choice[kPropMass], -1);
        EXPECT_GE(p->origin.x, 9.0f);
        EXPECT_LE(p->origin.x, 11.0f);
        EXPECT_EQ(p->origin.y, 20.0f);
        EXPECT_GE(p->origin.z, 28.0f);
        EXPECT_LE(p->origin.z, 32.0f);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(EmitterSetTest, ParticlesWithoutLifeGoAtOnceAndHugeBurstsAreBounded) {
    AddEmitter({Cycle(1.0f), sTrackSpec{kPropLifeTime, kKindCurve, 0, {{0.0f, 0.0f}}}}, {});
    AddEmitter({Cycle(1.0f), sTrackSpec{kPropEmit, kKindEvent, 0, {{0.05f, 1e30f}}},
                sTrackSpec{kPropEmit, kKindEvent, 0, {{0.15f, std::numeric_limits<float>::infinity()}}}},
               {});
    cEmitterSet set(&record);
    set.Play();
    Run(set, 2, 0.1f);
    EXPECT_TRUE(set.instances[0]->particles.empty()); // lifetime 0: removed in the first update
    EXPECT_EQ(set.instances[1]->particles.size(), kMaxNewParticles);
    Run(set, 3, 0.1f);
    EXPECT_LE(set.instances[1]->particles.size(), 2 * kMaxNewParticles);
    EXPECT_TRUE(std::isfinite(set.instances[1]->emitAccumulator));
    EXPECT_LT(set.instances[1]->emitAccumulator, 1.0f);
}

TEST_F(EmitterSetTest, RebindKeepsInstancesWherePossible) {
    AddEmitter({Cycle(1.0f)}, {});
    AddEmitter({Cycle(3.0f)}, {});
    cEmitterSet set(&record);
    ASSERT_EQ(set.instances.size(), 2u);
    EXPECT_EQ(set.duration, 3.0f);
    cEmitterInstance* first = set.instances[0];
    first->time = 0.7f;
    sEmitterResourceData shorter;
    shorter.emitters.push_back(MakeEmitter({Cycle(2.0f)}, {}).release());
    set.Bind(&shorter);
    ASSERT_EQ(set.instances.size(), 1u);
    EXPECT_EQ(set.instances[0], first);
    EXPECT_EQ(first->time, 0.7f);
    EXPECT_EQ(first->duration, 2.0f);
    EXPECT_EQ(set.duration, 2.0f);
    set.Bind(&record);
    EXPECT_EQ(set.instances.size(), 2u);
    set.Bind(nullptr);
    EXPECT_TRUE(set.instances.empty());
    set.Play();
    set.Update(0.1f, sColor()); // nothing bound: the set runs out at once
    EXPECT_FALSE(set.playing);
}

// One frame with every step over the whole list in turn: the particles cleared, the tracks of both lists in
// order, the particles updated, the dead dropped (kept aside for the instance to free) and the rest sorted
// by depth.
void FrameStepByStep(cEmitterInstance& e, const sBillboardFrame& frame, float dt, std::vector<sParticle*>& dead) {
    e.step = dt;
    e.time += dt;
    if (e.time < e.duration)
        e.Emit(cVector3d());
    else
        e.emitAccumulator = 0.0f;
    e.data->ResetFrame(e.state, e.emitAccumulator, e.step, sColor());
    for (sParticle* p : e.particles)
        p->ClearFrame();
    for (const cTrackBase* track : e.data->emitterTracks)
        track->Apply(&e);
    for (const cTrackBase* track : e.data->particleTracks)
        track->Apply(&e);
    std::vector<sParticle*> kept;
    for (sParticle* p : e.particles) {
        if (p->Update(e.state, frame, dt))
            kept.push_back(p);
        else
            dead.push_back(p);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const sParticle* a, const sParticle* b) { return a->depth < b->depth; });
    e.particles = kept;
}

// What a frame leaves: every particle's quad, depth and fields in draw order, bit for bit.
std::vector<std::vector<uint32_t>> Snapshot(const cEmitterInstance& e) {
    std::vector<std::vector<uint32_t>> out;
    for (const sParticle* p : e.particles) {
        const float more[] = {p->depth, p->scale, p->mass, p->color.r, p->color.a, p->position.x, p->age};
        std::vector<uint32_t> bits(sizeof p->vertices / 4 + sizeof more / 4);
        std::memcpy(bits.data(), p->vertices, sizeof p->vertices);
        std::memcpy(bits.data() + sizeof p->vertices / 4, more, sizeof more);
        out.push_back(bits);
    }
    return out;
}

TEST_F(EmitterSetTest, ParticlesUpdatedInBatchesOrInMemoryOrderEndAsWithEveryStepOverTheWholeList) {
    // Hundreds of particles dying at different ages, so that batches hold living and dying ones; tracks
    // drawing fresh values once a frame and once a particle, in orders that allow batches and in orders that
    // do not (two per-particle draws, or a per-frame draw after a per-particle one); without per-particle
    // draws the particles are updated in memory order, unless most of the instance's slots stand empty once
    // the emission has ended.
    const sTrackSpec emit{kPropEmit, kKindCurve, 0, {{0.0f, 3000.0f}}};
    // Born all over a box: no two particles at one depth, whose order a sort would leave open.
    const sTrackSpec box{kPropBoundingBox, kKindCurve, 0, {{0.0f, 3.0f, 2.0f, 1.0f}}};
    const sTrackSpec life{kPropLifeTime, kKindRange, 0, {{0.0f, 0.05f}, {0.0f, 0.4f}}};
    const sTrackSpec freshVelocity{kPropVelocity, kKindRangeFresh, 0, {{0.0f, -1, 0, 0}, {0.0f, 1, 2, 3}}};
    const sTrackSpec freshScale{kPropScale, kKindParticleRangeFresh, 0, {{0.0f, 1.0f}, {0.0f, 4.0f}}};
    const sTrackSpec freshMass{kPropMass, kKindParticleRangeFresh, 0, {{0.0f, 0.5f}, {0.0f, 2.0f}}};
    const sTrackSpec storedX{kPropPositionX, kKindParticleRange, 0, {{0.0f, -5.0f}, {0.0f, 5.0f}}};
    const sTrackSpec fade{kPropColor, kKindParticleCurve, 0, {{0.0f, 1, 1, 1, 1}, {1.0f, 0, 1, 0.5f, 0}}};
    const sTrackSpec turn{kPropAngle, kKindParticleCurve, 0, {{0.0f, 0.0f}, {1.0f, 3.0f}}};
    const struct {
        const char* what;
        std::vector<sTrackSpec> emitterTracks, particleTracks;
    } cases[] = {
        {"batches", {Cycle(10.0f), box, emit, life, freshVelocity, turn}, {freshScale, storedX, fade}},
        {"two per-particle draws", {Cycle(10.0f), box, emit, life}, {freshScale, freshMass, fade}},
        {"a per-frame draw after a per-particle one", {Cycle(10.0f), box, emit, life, freshScale}, {freshVelocity, fade}},
        {"no tracks of particles", {Cycle(10.0f), box, emit, life, freshVelocity}, {}},
        {"in memory order", {Cycle(10.0f), box, emit, life, freshVelocity, turn}, {storedX, fade}},
        {"emission ending", {Cycle(0.3f), box, emit, life, turn}, {storedX, fade}},
    };
    const sBillboardFrame frame(cMatrix().RotationY(0.4f));
    for (const auto& c : cases) {
        auto data = MakeEmitter(c.emitterTracks, c.particleTracks);
        ASSERT_NE(data, nullptr) << c.what;
        std::vector<std::vector<std::vector<uint32_t>>> batched, stepped;
        size_t most = 0;
        // Each list also holds a particle made elsewhere, which the instance takes over.
        const auto addStranger = [](cEmitterInstance& instance) {
            auto* stranger = new sParticle();
            stranger->Init(cVector3d(1.0f, 2.0f, 3.0f), kRandomSlots, 0.45f);
            instance.particles.push_back(stranger);
        };
        RandomSeedWith(99);
        {
            cEmitterInstance instance(data.get());
            addStranger(instance);
            int32_t counter = 0;
            for (int f = 0; f < 12; ++f) {
                instance.Update(cVector3d(), frame, 0.05f, counter, false, sColor());
                batched.push_back(Snapshot(instance));
                most = std::max(most, instance.particles.size());
            }
        }
        const float nextBatched = RandomFloat();
        RandomSeedWith(99);
        {
            cEmitterInstance instance(data.get());
            addStranger(instance);
            std::vector<sParticle*> dead;
            for (int f = 0; f < 12; ++f) {
                FrameStepByStep(instance, frame, 0.05f, dead);
                stepped.push_back(Snapshot(instance));
            }
            instance.particles.insert(instance.particles.end(), dead.begin(), dead.end());
        }
        EXPECT_GT(most, 100u) << c.what;
        EXPECT_EQ(batched, stepped) << c.what;
        EXPECT_EQ(nextBatched, RandomFloat()) << c.what;
    }
}

TEST(ParticleQuad, FacesTheFallbackCameraWhenNoneIsCurrent) {
    // A camera turned a quarter about Y: its right axis is world -Z... whatever it is, the quad's corners
    // must lie in the camera's right/up plane, centred on the particle.
    cCamera camera;
    cMatrix world;
    world.RotationY(1.5707964f);
    world.SetTranslation(cVector3d(0.0f, 0.0f, -50.0f));
    camera.SetTransform(world);
    SetBillboardFallbackCamera(&camera);
    const sBillboardFrame frame(GetBillboardView());
    SetBillboardFallbackCamera(nullptr);
    EXPECT_NEAR(std::fabs(frame.F.x), 1.0f, 1e-5f);

    sParticle state;
    state.Init(cVector3d(), kRandomSlots, 1.0f);
    state.scale = 2.0f;
    state.velocity = cVector3d(0.0f, 1.0f, 0.0f);
    state.color = sColor(0.5f, 1.0f, 1.0f, 1.0f);
    sParticle p;
    p.Init(cVector3d(1.0f, 2.0f, 3.0f), 0, 1.0f);
    p.color = sColor(1.0f, 0.25f, 1.0f, 1.0f);
    EXPECT_TRUE(p.Update(state, frame, 0.5f));
    const cVector3d centre(1.0f, 2.5f, 3.0f);
    for (int k = 0; k < 4; ++k) {
        const cVector3d corner(p.vertices[k].x, p.vertices[k].y, p.vertices[k].z);
        const cVector3d offset = corner - centre;
        EXPECT_NEAR(cVector3d::Dot(offset, frame.F), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(offset.Length(), std::sqrt(2.0f), 1e-5f) << k;
        EXPECT_EQ(p.vertices[k].diffuse, 0xFF7F3FFFu) << k; // the smaller of each channel
    }
    EXPECT_NEAR(p.vertices[0].x - centre.x, (frame.offsets[0]).x, 1e-5f);
    EXPECT_FALSE(p.Update(state, frame, 0.5f)); // age 1 = lifetime
}

} // namespace
