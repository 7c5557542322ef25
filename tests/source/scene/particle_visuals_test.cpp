// The visuals that answer most slots with the defaults: the depth-clearing visual, and the particle-system
// and emitter visuals with and without a usable resource (missing, damaged, empty), their first skipped
// frame, the parent's model as emission source, the ancestor an emitter simulates over and its time scale.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/particles/particle_resources.h"
#include "source/resource/resource_manager.h"
#include "source/scene/clear_z_object.h"
#include "source/scene/emitter_visual.h"
#include "source/scene/particle_system_visual.h"
#include "tests/source/particles/particle_fixtures.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/temp_folder.h"

using namespace particle_fixtures;

namespace {

// The stream dies with this function, so its bytes are copied out. The explicit size keeps the
// copy whole where the packed data contains zero bytes.
std::string SystemBytes() {
    cMemoryStream stream;
    WriteParticleSystemData(stream, PlainSystem());
    return std::string(stream.GetBuffer(), stream.GetSize());
}

// Emitters: one whose cycle lasts 1.5 s; the file's own name is "fire".
std::string EmitterBytes(uint32_t emitters, const std::string& name) {
    cByteBuilder b;
    // The count stands in front of the emitters it announces. With a count of 0 the loop writes
    // nothing and the names and the last byte still follow, which gives a readable file without
    // emitters rather than a damaged one.
    b.U32(emitters);
    for (uint32_t i = 0; i < emitters; ++i)
        Emitter(b, {sTrackSpec{kPropScale, kKindCurve, 0, {{1.5f, 10.0f}}}}, {});
    b.Str("spark").Str(name).Byte(1);
    return b.Bytes();
}

class ParticleVisualsTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        cHeadlessSceneTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before anything is built on a scene that was not set up.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "smoke.psys", SystemBytes()));
        // Just four bytes, too few for a system, so the resource is found by name but fails when
        // its content is read.
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "broken.psys", "PSYS"));
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "fire.emitter", EmitterBytes(1, "fire")));
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "empty.emitter", EmitterBytes(0, "empty")));
        // Nine bytes keep the four-byte emitter count and five bytes of the first emitter. The
        // file therefore promises an emitter that it does not hold.
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "cut.emitter", EmitterBytes(1, "cut").substr(0, 9)));
        // The group is opened after the last file is written, so that all five are there when the
        // folder is taken in.
        cResourceManager::Instance()->GetGroup(folder.Path());
    }

    cTempFolder folder;
};

// Every question a visual without anything to show answers.
void ExpectDefaults(cObjectVisual& visual, const char* what) {
    SCOPED_TRACE(what);
    // A visual without a resource has no animation name of its own and answers with this one, so
    // it must differ from "fire", the name used in the calls below.
    visual.name = "own name";
    visual.PlayAnimation("fire");
    visual.SetAnimationLooped("fire", true);
    visual.SetAnimationSpeed("fire", 4.0f);
    visual.StopAnimation();
    // Two steps, because the particle visuals skip their first frame. A single update would not
    // get past that skip.
    visual.Update(0.5f);
    visual.Update(0.5f);
    visual.Draw();
    EXPECT_EQ(visual.GetAnimationLength(), 0.0f);
    EXPECT_EQ(visual.GetAnimationTime(), 0.0f);
    EXPECT_FALSE(visual.IsAnimationPlaying());
    EXPECT_FALSE(visual.IsAnimationPlaying("fire"));
    EXPECT_FALSE(visual.IsCurrentAnimation("fire"));
    EXPECT_FALSE(visual.IsAnimationLooped());
    EXPECT_EQ(visual.GetAnimationName(), "own name");
    cVector3d point;
    EXPECT_FALSE(visual.HitTest(sRay(), point));
    EXPECT_FALSE(visual.HitTestRay(sRay()));
    EXPECT_EQ(visual.GetModelInstance(), nullptr);
    EXPECT_EQ(visual.GetInstance(), nullptr);
    EXPECT_EQ(visual.GetParticleSystem(), nullptr);
    EXPECT_EQ(visual.GetTextLayout(), nullptr);
    EXPECT_EQ(visual.GetEmitterSet(), nullptr);
    EXPECT_TRUE(visual.GetBounds().IsEmpty());
    ExpectMatrixNear(visual.GetLocalMatrix(), cMatrix::Identity(), 0.0f);
}

TEST_F(ParticleVisualsTest, WithoutAUsableResourceEverySlotAnswersTheDefault) {
    cGameObject* owner = new cGameObject("owner", manager->GetRoot());
    {
        // The visuals of this test live on the stack and are never passed to SetVisual. Each one
        // goes out of scope before its owner does, and the owner never refers to them.
        cClearZVisual clear(owner);
        ExpectDefaults(clear, "depth clearing");
    }
    struct sCase {
        const char* resource;
        const char* log; // "" for none
    } cases[] = {
        {"", ""},
        {"nowhere", ""},
        {"broken", "could not be loaded"},
        {"cut", "could not be loaded"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.resource);
        // One capture covers both visuals: "broken" was written only as a particle system and
        // "cut" only as an emitter, so the expected text needs to appear just once in the joint
        // output. The capture ends before ExpectDefaults runs.
        testing::internal::CaptureStderr();
        cParticleSystemVisual system(owner);
        system.SetModel(c.resource);
        EXPECT_EQ(system.GetParticleSystem(), nullptr);
        cEmitterVisual emitter(owner);
        emitter.SetEmitterResource(c.resource);
        EXPECT_EQ(emitter.GetEmitterSet(), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        // For an empty text nothing is checked, so those rows do not claim that the log stays
        // silent.
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        ExpectDefaults(system, "particle system");
        ExpectDefaults(emitter, "emitter");
    }
}

TEST_F(ParticleVisualsTest, DepthClearingClearsOnlyTheDepthToOne) {
    cClearZObject* clear = static_cast<cClearZObject*>(cClearZObject::Create("clear", manager->GetRoot()));
    // Creating the object may already have left records. Emptying them here means that whatever is
    // found below comes from this one Draw.
    platform::headless::ClearGpuRecords();
    clear->visual->Draw();
    std::vector<platform::headless::sGpuRecord> clears;
    for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
        if (record.call == platform::headless::eGpuCall::Clear)
            clears.push_back(record);
    ASSERT_EQ(clears.size(), 1u);
    // The flags are compared as a whole instead of testing one bit, so a call that cleared the
    // colour along with the depth would fail.
    EXPECT_EQ(clears[0].args[0], platform::kClearDepth);
    EXPECT_EQ(clears[0].z, 1.0f);
}

TEST_F(ParticleVisualsTest, ParticleSystemPlaysLoopsStopsAndRunsAfterItsFirstFrame) {
    cGameObject* owner = new cGameObject("smoke", manager->GetRoot());
    cParticleSystemVisual* visual = new cParticleSystemVisual(owner);
    owner->SetVisual(visual);
    visual->SetModel("smoke");
    cParticleSystem* system = visual->GetParticleSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(visual->GetResource()->GetNameString(), "smoke");

    // The call goes through the owner's animations and reaches the visual from there, which is why
    // SetVisual has to come first.
    owner->animations->PlayAnimation("loop");
    EXPECT_TRUE(visual->IsAnimationPlaying());
    EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 2.0f);
    EXPECT_TRUE(visual->IsAnimationLooped()) << "the sequence loops";
    // The particle-system visual takes any name here, whereas the emitter visual acts only on its
    // resource's own name.
    visual->SetAnimationLooped("anything", false);
    EXPECT_FALSE(visual->IsAnimationLooped());
    visual->SetAnimationLooped("anything", true);

    cMatrix placed;
    placed.SetTranslation(cVector3d(5, 0, 0));
    owner->transform.SetLocal(placed);
    // No frame of the manager runs in this test, so the world matrix is brought up to date by hand
    // before the visual reads the owner's place.
    cGameObject::UpdateTransformsFrom(owner);
    // This step is longer than the 0.15 s that yields a particle below. An empty list therefore
    // shows that the frame was dropped, not that too little time had passed.
    visual->Update(0.5f);
    EXPECT_EQ(system->GetParticles().size(), 0u) << "the first frame is skipped";
    EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 2.0f);
    visual->Update(0.15f);
    ASSERT_EQ(system->GetParticles().size(), 1u);
    EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 2.0f) << "a looping play has its whole cycle left";

    // The "speed" is the wanted length of a cycle in seconds, not a factor: 7 turns the cycle of 2
    // s into one of 7 s.
    visual->SetAnimationSpeed("anything", 7.0f);
    EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 7.0f);
    EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 7.0f);
    // Stopping only ends the looping. The cycle of 7 s goes on: 0.5 s leaves 6.5, and the next
    // step of 7 s is longer than that, so play ends there.
    visual->StopAnimation();
    EXPECT_FALSE(visual->IsAnimationLooped()) << "the current cycle runs out";
    visual->Update(0.5f);
    EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 6.5f);
    EXPECT_TRUE(visual->IsAnimationPlaying());
    visual->Update(7.0f);
    EXPECT_FALSE(visual->IsAnimationPlaying());

    // A new resource replaces the system; a name of none leaves none.
    visual->SetModel("smoke");
    EXPECT_NE(visual->GetParticleSystem(), nullptr);
    EXPECT_FALSE(visual->IsAnimationPlaying());
    visual->SetModel("nowhere");
    EXPECT_EQ(visual->GetParticleSystem(), nullptr);
}

TEST_F(ParticleVisualsTest, EmittingFromTheParentsModelNeedsAParentThatShowsOne) {
    struct sCase {
        const char* what;
        bool parent;
        bool parentVisual;
    } cases[] = {
        {"detached owner", false, false},
        {"parent without a visual", true, false},
        {"parent whose visual has no model", true, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The parent stays null for the detached case, and no row asks for a parent's visual
        // without also asking for a parent.
        cGameObject* parent = c.parent ? new cGameObject("parent", manager->GetRoot()) : nullptr;
        if (c.parentVisual)
            parent->SetVisual(new cClearZVisual(parent));
        // An owner without a parent belongs to no tree that would delete it, so this pointer holds
        // it. In the other cases it goes with its parent.
        std::unique_ptr<cGameObject> detached;
        cGameObject* owner = new cGameObject("sparks", parent);
        if (!parent)
            detached.reset(owner);
        cParticleSystemVisual* visual = new cParticleSystemVisual(owner);
        owner->SetVisual(visual);
        visual->SetModel("smoke");
        visual->SetUseParentSource(true);
        // The source is looked for when play begins, not when the flag is set, so the capture
        // surrounds PlayAnimation alone.
        testing::internal::CaptureStderr();
        visual->PlayAnimation("loop");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("parent shows none"), std::string::npos) << log;
        EXPECT_EQ(visual->GetParticleSystem()->GetEmissionModel(), nullptr);
        EXPECT_TRUE(visual->IsAnimationPlaying()) << "it emits from its own place";
        // A step of no length uses up the skipped first frame, so the following 0.15 s counts in
        // full and gives one particle.
        visual->Update(0.0f);
        visual->Update(0.15f);
        EXPECT_EQ(visual->GetParticleSystem()->GetParticles().size(), 1u);
        // In each case just one of these two lines deletes something: either the pointer is empty
        // or the parent is null.
        detached.reset();
        delete parent;
    }
}

TEST_F(ParticleVisualsTest, EmitterAnswersToItsResourcesNameAndScalesItsTime) {
    cGameObject* owner = new cGameObject("owner", manager->GetRoot());
    cEmitterVisual* visual = new cEmitterVisual(owner);
    owner->SetVisual(visual);
    EXPECT_EQ(visual->GetShader(), "default_color_attr");
    visual->SetEmitterResource("fire");
    cEmitterSet* set = visual->GetEmitterSet();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(visual->IsAnimationLooped()) << "as the file says";
    EXPECT_EQ(set->GetEffectName(), "default_color_attr");
    // The shader name set earlier was handed to the set on loading. A later change has to reach
    // the set that already exists.
    visual->SetShader("glow");
    EXPECT_EQ(set->GetEffectName(), "glow");

    EXPECT_EQ(visual->GetAnimationName(), "fire");
    EXPECT_TRUE(visual->IsCurrentAnimation("fire"));
    EXPECT_FALSE(visual->IsCurrentAnimation("smoke"));
    visual->PlayAnimation("smoke");
    EXPECT_FALSE(visual->IsAnimationPlaying()) << "another name plays nothing";
    visual->PlayAnimation("fire");
    EXPECT_TRUE(visual->IsAnimationPlaying());
    EXPECT_TRUE(visual->IsAnimationPlaying("fire"));
    EXPECT_FALSE(visual->IsAnimationPlaying("smoke"));
    visual->SetAnimationLooped("smoke", false);
    EXPECT_TRUE(visual->IsAnimationLooped());
    visual->SetAnimationLooped("fire", false);
    EXPECT_FALSE(visual->IsAnimationLooped());

    EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 1.5f);
    // The time scale is the wanted length divided by the file's own: 3 / 1.5 = 2. The reported
    // length is 1.5 x 2 = 3 again.
    visual->SetAnimationSpeed("fire", 3.0f);
    EXPECT_FLOAT_EQ(set->speed, 2.0f);
    EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 3.0f);
    // A length that is negative, infinite or not a number is ignored and the scale of the last
    // good call stays.
    for (float bad : {-1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        visual->SetAnimationSpeed("fire", bad);
        EXPECT_FLOAT_EQ(set->speed, 2.0f) << bad;
    }
    visual->SetAnimationSpeed("smoke", 9.0f);
    EXPECT_FLOAT_EQ(set->speed, 2.0f);

    visual->Update(0.25f);
    EXPECT_EQ(visual->GetAnimationTime(), 0.0f) << "the first frame is skipped";
    // With the scale of 2, a step of 0.25 s moves the set on by 0.5.
    visual->Update(0.25f);
    EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 0.5f) << "dt x the time scale";
    visual->StopAnimation();
    EXPECT_FALSE(visual->IsAnimationPlaying());

    // Without a duration the time scale stays: there is nothing to divide by.
    visual->SetEmitterResource("empty");
    ASSERT_NE(visual->GetEmitterSet(), nullptr);
    EXPECT_EQ(visual->GetEmitterSet()->duration, 0.0f);
    // The name matches the new resource, so it is the zero duration and not a foreign name that
    // leaves the scale at 1. The 2 set on the previous set is not carried over.
    visual->SetAnimationSpeed("empty", 3.0f);
    EXPECT_FLOAT_EQ(visual->GetEmitterSet()->speed, 1.0f);
    EXPECT_EQ(visual->GetAnimationLength(), 0.0f);
}

TEST_F(ParticleVisualsTest, EmitterOverAnAncestorKeepsItsPlaceRelativeToIt) {
    cGameObject* grand = new cGameObject("grand", manager->GetRoot());
    cGameObject* parent = new cGameObject("parent", grand);
    cGameObject* owner = new cGameObject("owner", parent);
    // Each level moves along an axis of its own, so every coordinate of a position tells whether
    // that level was counted. All three together put the owner at (100, 10, 1) in the world.
    cMatrix m;
    m.SetTranslation(cVector3d(100, 0, 0));
    grand->transform.SetLocal(m);
    m.SetTranslation(cVector3d(0, 10, 0));
    parent->transform.SetLocal(m);
    m.SetTranslation(cVector3d(0, 0, 1));
    owner->transform.SetLocal(m);
    cGameObject::UpdateTransformsFrom(grand);
    cEmitterVisual* visual = new cEmitterVisual(owner);
    owner->SetVisual(visual);
    visual->SetEmitterResource("fire");
    visual->PlayAnimation("fire");
    // Uses up the skipped first frame, so the updates in the loop take effect.
    visual->Update(0.0f);

    struct sCase {
        int levels;
        bool over;
        cVector3d position;  // of the set after an update
        const char* drawnAt; // the object whose world matrix draws
        const char* log;
    } cases[] = {
        {-3, false, {100, 10, 1}, nullptr, "cannot simulate over -3 levels"},
        {0, true, {0, 0, 0}, "owner", ""},
        {1, true, {0, 0, 1}, "parent", ""},
        {2, true, {0, 10, 1}, "grand", ""},
        {40, true, {100, 10, 1}, "", "levels of parents but has only"},
    };
    // One visual runs through all rows in turn, so each SetOverParent must also undo what the row
    // before it left. With 1 level the owner's place relative to the parent is (0, 0, 1); with 2
    // levels the parent's own shift joins in, giving (0, 10, 1).
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.levels);
        testing::internal::CaptureStderr();
        visual->SetOverParent(c.levels);
        // The message must come from a single occasion and not from every frame, hence two updates
        // and a draw inside the capture.
        visual->Update(0.01f);
        visual->Draw();
        visual->Update(0.01f);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(visual->IsOverParent(), c.over);
        EXPECT_VEC3_NEAR(visual->GetEmitterSet()->position, c.position.x, c.position.y, c.position.z, 1e-4f);
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_EQ(log.find(c.log), log.rfind(c.log)) << "logged once";
        }
        // Null expects the identity, an empty string means that the matrix is not checked, and any
        // other text names an object. The null test must come first because the next one reads the
        // first character.
        if (!c.drawnAt)
            ExpectMatrixNear(visual->GetDrawMatrix(), cMatrix::Identity(), 0.0f);
        else if (*c.drawnAt)
            ExpectMatrixNear(visual->GetDrawMatrix(),
                             c.drawnAt == std::string("owner")    ? owner->transform.world
                             : c.drawnAt == std::string("parent") ? parent->transform.world
                                                                  : grand->transform.world,
                             0.0f);
    }
}

} // namespace
