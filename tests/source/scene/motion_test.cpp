// Motions: the motion file and its resource, the keyframe player (interpolation, clips, loops, seeks, the
// rest pose) and the subtree operations of the motion facade.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/resource/resource_group.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/motion_resource.h"
#include "source/scene/object_motions.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scene_content.h"
#include "tests/support/math_expect.h"
#include "tests/support/temp_folder.h"

namespace {

using test::MemoryOf;

using Key = test::MotionKey;
using sKeys = test::sMotionKeys;
using test::MotionBytes;

// first and last are key times in frames, length is in seconds, so a clip runs at (last - first) /
// length frames per second: 10 to 30 over 4 s gives 5. Tests below derive their expected x from
// this rate.
sMotionClip Clip(const std::string& name, float first, float last, float length, bool loop) {
    sMotionClip clip;
    clip.name = name;
    clip.first = first;
    clip.last = last;
    clip.length = length;
    clip.loop = loop;
    return clip;
}

// Positions whose x is the key's own time: the x an object stands at is the frame the player reached.
sKeys FrameRuler(const std::vector<float>& times) {
    // One position per key time and no rotation, scale or colour keys, so a pose made from these
    // keys changes the object's translation alone. Tests that need another track add it to the
    // returned keys.
    sKeys keys;
    keys.times = times;
    for (float t : times)
        keys.positions.push_back(Key{t, 0, 0, 0});
    return keys;
}

class MotionTest : public cHeadlessSceneTest {
protected:
    // The group is made anew for every test, so motion names such as "ruler" can be used again
    // from test to test without meeting an earlier resource.
    void SetUp() override {
        cHeadlessSceneTest::SetUp();
        group.reset(new cResourceGroup(""));
    }
    void TearDown() override {
        cHeadlessSceneTest::TearDown();
        // The players released their references with the tree; the resources go with their group.
        group.reset();
    }

    // A motion resource named name holding the bytes, as an archive would deliver it.
    void AddMotion(const std::string& name, const std::string& bytes) {
        // Call this before Moving with the same name: the object looks its motion up by name when
        // SetMotion runs, and a name that is not found leaves it with a player that does not play.
        // The test keeps no pointer to the resource, which goes with the group.
        group->Add(new cMotionResource(name, cResourceFile(MemoryOf(bytes), "")));
    }
    // An object below the root with the motion and the clips, as a scene description would make it.
    cGameObject* Moving(const std::string& motion, const std::vector<sMotionClip>& clips,
                        cGameObject* parent = nullptr, const cMatrix& local = cMatrix()) {
        // The order of these steps matters. The local matrix is set first because the player takes
        // its rest pose from it when SetMotion creates the player, and the clips come last because
        // they are stored in that player. The parent owns the object, so tests do not delete it
        // themselves unless the deletion is what they check.
        cGameObject* object = new cGameObject("mover", parent ? parent : manager->GetRoot());
        object->transform.SetLocal(local);
        object->motions->SetMotion(motion);
        object->motions->player->AddClips(clips);
        return object;
    }
    // Translation sits in the fourth row of the matrix. Reading local rather than the world matrix
    // lets a test see the pose straight after a play or a seek, with no tree update in between.
    static float X(cGameObject* object) { return object->transform.local.m[3][0]; }

    std::unique_ptr<cResourceGroup> group;
};

// ---- the file ----

TEST_F(MotionTest, FileReadsEveryTrackAndDropsTheReservedFloats) {
    sKeys keys;
    // The fourth float of a position or scale key is reserved. The 99 makes it visible if the
    // reader let it through; the expected keys below hold 0 there, while a colour keeps its fourth
    // component, 0.75.
    keys.positions = {{1, 2, 3, 99}};
    keys.rotations = {{0, 0, 0, 1}, {0, 0, 1, 0}};
    keys.scales = {{0.5f, 0.5f, 0.5f, 99}};
    keys.colours = {{1, 0.5f, 0.25f, 0.75f}};
    keys.times = {0, 10, 20};
    cMemoryStream stream;
    const std::string bytes = MotionBytes(keys);
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing left the stream at its end, so the reader needs it back at the start.
    stream.Seek(0, kStreamBegin);
    sMotionData data;
    ASSERT_TRUE(ReadMotionData(stream, data));
    EXPECT_EQ(data.positions, (std::vector<sMotionKey>{{1, 2, 3, 0}}));
    EXPECT_EQ(data.rotations.size(), 2u);
    EXPECT_EQ(data.scales, (std::vector<sMotionKey>{{0.5f, 0.5f, 0.5f, 0}}));
    EXPECT_EQ(data.colours, (std::vector<sMotionKey>{{1, 0.5f, 0.25f, 0.75f}}));
    EXPECT_EQ(data.times, (std::vector<float>{0, 10, 20}));
}

TEST_F(MotionTest, EveryTruncationAndOversizedCountFailsTheLoadWithALogLine) {
    sKeys keys = FrameRuler({0, 1});
    // With two positions, one rotation, no scales, two colours and two times, the tracks have
    // different sizes, so the cuts fall inside counts and keys of several tracks and also on the
    // borders between them.
    keys.rotations = {{0, 0, 0, 1}};
    keys.colours = {{1, 1, 1, 1}, {0, 0, 0, 0}};
    const std::string whole = MotionBytes(keys);
    std::vector<std::string> damaged;
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.push_back(whole.substr(0, cut));
    // Each count in turn claims more keys than the bytes hold.
    const size_t countAt[] = {0, 4 + 32, 4 + 32 + 4 + 16, 4 + 32 + 4 + 16 + 4, whole.size() - 12};
    // The offsets step over each count (4 bytes) and its keys (16 bytes apiece): two positions put
    // the rotation count at 36, one rotation puts the scale count at 56, and the empty scale track
    // puts the colour count right behind it at 60. The time count is 12 bytes from the end, ahead
    // of two 4-byte times. Changing the keys above means changing these offsets.
    for (size_t at : countAt) {
        std::string bytes = whole;
        // This sets the top byte of a little-endian count, so 2 becomes 0x40000002. At 16 bytes a
        // key the product taken in 32 bits wraps back to 32, the true size of two keys, so a
        // bounds check done in 32 bits would accept this count.
        bytes[at + 3] = '\x40';
        damaged.push_back(bytes);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of " + std::to_string(damaged.size()));
        cMotionResource motion("cut", cResourceFile(MemoryOf(damaged[i]), ""));
        // The capture starts before Load, which writes the log lines, and has to be collected
        // before the next round, since gtest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(motion.Load());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Motion damaged at byte"), std::string::npos) << log;
        EXPECT_NE(log.find("Motion cut is damaged"), std::string::npos) << log;
        EXPECT_EQ(motion.GetData(), nullptr);
    }
    // The undamaged bytes must load, which shows that the failures above come from the damage and
    // not from the way the bytes are built.
    cMotionResource intact("intact", cResourceFile(MemoryOf(whole), ""));
    EXPECT_TRUE(intact.Load());
    ASSERT_NE(intact.GetData(), nullptr);
}

TEST_F(MotionTest, FolderFilesBecomeMotionResourcesThatLoadAndUnload) {
    cTempFolder folder;
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "Walk.motion", MotionBytes(FrameRuler({0, 10}))));
    // These bytes are shorter than a single four-byte count, so the read fails at the very first
    // field.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "broken.motion", "\x05\x00"));
    cResourceManager::Instance()->GetGroup(folder.Path());

    // Find ignores the case of the file name and leaves off its extension, so Walk.motion answers
    // to "walk". It also takes a reference and loads the resource, which is why each successful
    // Find here is paired with a ReleaseResource.
    cMotionResource* walk = cResourceManager::Instance()->Find<cMotionResource>("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->GetTypeName(), "motion_resource");
    ASSERT_NE(walk->GetData(), nullptr);
    EXPECT_EQ(walk->GetData()->times.size(), 2u);
    // Releasing the last reference drops the data but not the resource object, which its group
    // still holds, so walk may be read on the next line.
    ReleaseResource(walk);
    EXPECT_EQ(walk->GetData(), nullptr) << "the last release unloads a resource with a file";

    // Loading happens inside Find, so the capture has to begin before it. A resource that fails to
    // load is still returned, with null data, and its reference must be released like any other.
    testing::internal::CaptureStderr();
    cMotionResource* broken = cResourceManager::Instance()->Find<cMotionResource>("broken");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetData(), nullptr);
    EXPECT_NE(log.find("Could not load motion_resource resource broken"), std::string::npos) << log;
    ReleaseResource(broken);

    // A file that vanished after mounting cannot be read: a failure, not an empty motion.
    cMotionResource gone("gone", cResourceFile(folder / "gone.motion"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gone.Load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Motion gone: its bytes could not be read"),
              std::string::npos);
}

// ---- the player ----

TEST_F(MotionTest, SeeksInterpolateAtKeysAndBetweenThemAndClampOrWrapPastTheEnd) {
    sKeys keys;
    keys.times = {0, 10, 20};
    // The first segment moves along x and the second along y, so the position tells which pair of
    // keys was used as well as the weight between them.
    keys.positions = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 20, 0, 0}};
    AddMotion("walk", MotionBytes(keys));
    cGameObject* once = Moving("walk", {Clip("go", 0, 20, 2, false)});
    cGameObject* looped = Moving("walk", {Clip("go", 0, 20, 2, true)});
    // A seek applies to the clip the player has selected, so both clips are started before the
    // first SetMotionTime.
    once->motions->PlayMotion("go");
    looped->motions->PlayMotion("go");
    struct sCase {
        float seconds;
        cVector3d once, looped;
    } cases[] = {
        {0.0f, {0, 0, 0}, {0, 0, 0}},      {0.5f, {5, 0, 0}, {5, 0, 0}},   {1.0f, {10, 0, 0}, {10, 0, 0}},
        {1.5f, {10, 10, 0}, {10, 10, 0}},  {2.0f, {10, 20, 0}, {0, 0, 0}}, {2.5f, {10, 20, 0}, {5, 0, 0}},
        {-1.0f, {0, 0, 0}, {0, 0, 0}},
    };
    // The clip covers 20 frames in 2 s, so 1.5 s is frame 15, half way from (10, 0, 0) to (10, 20,
    // 0), which gives (10, 10, 0). At 2.5 s the single run stays on its last key while the loop
    // wraps to 0.5 s and x 5. A negative time goes to the start in both; the loop does not wrap
    // backwards.
    for (const sCase& c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.seconds));
        once->motions->SetMotionTime("go", c.seconds);
        looped->motions->SetMotionTime("go", c.seconds);
        EXPECT_VEC3_NEAR(once->transform.local.GetTranslation(), c.once.x, c.once.y, c.once.z, 1e-4f);
        EXPECT_VEC3_NEAR(looped->transform.local.GetTranslation(), c.looped.x, c.looped.y, c.looped.z, 1e-4f);
        EXPECT_TRUE(once->transform.worldDirty);
    }
}

TEST_F(MotionTest, ClipsCutTheKeysInFramesAndPlayOverTheirLengthInSeconds) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 10, 20, 30, 40})));
    // Frames 10..30 over 4 s: the frame advances 5 per second from the key at 10.
    cGameObject* object = Moving("ruler", {Clip("middle", 10, 30, 4, false), Clip("all", 0, 40, 1, false)});
    object->motions->PlayMotion("middle");
    // No update has run yet: starting a clip applies its first pose at once.
    EXPECT_FLOAT_EQ(X(object), 10);
    manager->Update(1.0f);
    EXPECT_NEAR(X(object), 15, 1e-4f);
    manager->Update(2.0f);
    EXPECT_NEAR(X(object), 25, 1e-4f);
    EXPECT_TRUE(object->motions->IsNamedMotionPlaying("middle"));
    // The end stops a clip that does not loop exactly on its last key.
    manager->Update(1.5f);
    EXPECT_FLOAT_EQ(X(object), 30);
    // The updates add up to 4.5 s, but the time is held at the clip's length, so code that reads
    // it sees 4 and no overshoot.
    EXPECT_FLOAT_EQ(object->motions->player->time, 4);
    EXPECT_FALSE(object->motions->IsNamedMotionPlaying("middle"));
    EXPECT_FALSE(object->motions->IsMotionPlaying());
    // Another clip of the same player.
    object->motions->PlayMotion("all");
    // This clip runs 40 frames in 1 s, so 0.25 s is frame 10. That lies before the keys the first
    // clip ended on, so the new start must not go on from the old key position.
    manager->Update(0.25f);
    EXPECT_NEAR(X(object), 10, 1e-4f);
}

TEST_F(MotionTest, ALoopWrapsItsTimeAndRestartsItsKeyCursor) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 5, 10, 15, 20})));
    cGameObject* object = Moving("ruler", {Clip("spin", 0, 20, 2, true)});
    object->motions->PlayMotion("spin");
    // At 10 frames per second, 1.9 s is frame 19, between the keys at 15 and 20, hence prevKey 3.
    manager->Update(1.9f);
    EXPECT_NEAR(X(object), 19, 1e-3f);
    EXPECT_EQ(object->motions->player->prevKey, 3);
    // The time passes 2 s and wraps from 2.2 to 0.2, which is frame 2, between keys 0 and 1. A
    // cursor that moved forward alone would stay at key 3 and blend the wrong pair.
    manager->Update(0.3f);
    EXPECT_NEAR(object->motions->player->time, 0.2f, 1e-5f);
    EXPECT_NEAR(X(object), 2, 1e-3f);
    EXPECT_EQ(object->motions->player->prevKey, 0);
    EXPECT_EQ(object->motions->player->nextKey, 1);
    EXPECT_TRUE(object->motions->IsMotionPlaying());
}

// A still object in still holders is passed by in the frames: a clip started on it plays in them all the same,
// to its end, and again when started again.
TEST_F(MotionTest, AClipStartedOnAStillObjectInStillHoldersPlaysInTheFrames) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 10})));
    cGameObject* holder = cGameObject::CreateHolder("holder", manager->GetRoot());
    cGameObject* object = Moving("ruler", {Clip("go", 0, 10, 1, false)}, cGameObject::CreateHolder("inner", holder));
    object->SetUpdateIdle(true);
    // This update runs while nothing plays, so the object is already being passed by when its clip
    // starts. PlayMotion has to bring it back into the walk through both holders.
    manager->Update(0.5f);
    EXPECT_NEAR(X(object), 0, 1e-3f);

    object->motions->PlayMotion("go");
    manager->Update(0.5f);
    EXPECT_NEAR(X(object), 5, 1e-3f);
    // The total of 1.25 s is past the clip's single second, so the clip ends here and the object
    // may be passed by again. The second PlayMotion must wake it once more, and starts from 0:
    // 0.25 s gives 2.5.
    manager->Update(0.75f);
    EXPECT_NEAR(X(object), 10, 1e-3f);
    EXPECT_FALSE(object->motions->IsMotionPlaying());

    object->motions->PlayMotion("go");
    manager->Update(0.25f);
    EXPECT_NEAR(X(object), 2.5f, 1e-3f);
}

TEST_F(MotionTest, PlayLeavesARunningLoopAloneAndRestartsAClipThatDoesNotLoop) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 10})));
    cGameObject* looped = Moving("ruler", {Clip("working", 0, 10, 1, true)});
    cGameObject* once = Moving("ruler", {Clip("working", 0, 10, 1, false)});
    // Playing on the root reaches the players of both children, and the shared clip name lets one
    // call drive the looping and the single clip side by side.
    manager->GetRoot()->motions->PlayMotion("working");
    manager->Update(0.5f);
    manager->GetRoot()->motions->PlayMotion("working");
    EXPECT_FLOAT_EQ(looped->motions->player->time, 0.5f);
    EXPECT_FLOAT_EQ(once->motions->player->time, 0.0f);
    EXPECT_FLOAT_EQ(X(once), 0.0f);
    // A clip name the player does not know changes nothing.
    manager->GetRoot()->motions->PlayMotion("unknown");
    EXPECT_EQ(looped->motions->player->currentName, "working");
    EXPECT_TRUE(looped->motions->IsMotionPlaying());
}

TEST_F(MotionTest, SeekingKeepsThePlayingStateAndAppliesThePoseAtOnce) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 10})));
    cGameObject* object = Moving("ruler", {Clip("fill", 0, 10, 2, false)});
    // Playing and then stopping selects "fill" without leaving it running, so the seek has a
    // current clip to act on.
    object->motions->PlayMotion("fill");
    object->motions->StopMotions();
    object->motions->SetMotionTime("fill", 1.0f);
    EXPECT_FLOAT_EQ(X(object), 5);
    EXPECT_FALSE(object->motions->IsMotionPlaying());
    // The frames' walk leaves a stopped player where the seek put it, and moves a resumed one on.
    manager->Update(0.5f);
    EXPECT_FLOAT_EQ(X(object), 5);
    object->motions->ResumeMotion("fill");
    // The player goes on from the 1.0 s the seek left, not from where it was stopped: 1.5 s at 5
    // frames per second is 7.5.
    manager->Update(0.5f);
    EXPECT_NEAR(X(object), 7.5f, 1e-4f);
    object->motions->SetMotionTime("fill", 0.5f);
    EXPECT_FLOAT_EQ(X(object), 2.5f);
    EXPECT_TRUE(object->motions->IsMotionPlaying());
    // A seek to the end stops a clip that does not loop.
    object->motions->SetMotionTime("fill", 2.0f);
    EXPECT_FALSE(object->motions->IsMotionPlaying());
    // Seeking another clip's name leaves this player alone.
    object->motions->SetMotionTime("other", 0.0f);
    // Had the seek to "other" been taken, x would be 0; it stays at 10, where the end of "fill"
    // put it.
    EXPECT_FLOAT_EQ(X(object), 10);
}

TEST_F(MotionTest, TheRestPoseKeepsRotationAndScaleUnderTheKeys) {
    sKeys keys;
    keys.times = {0, 10};
    keys.scales = {{0.5f, 0.5f, 0.5f, 0}, {1, 1, 1, 0}};
    keys.positions = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    AddMotion("grow", MotionBytes(keys));
    // Rest: scale 2, a quarter turn about z, a translation the player does not keep.
    cMatrix rest = cMatrix().Scaling(cVector3d(2, 2, 2)) * cMatrix().RotationZ(float(M_PI / 2));
    rest.SetTranslation(cVector3d(50, 50, 50));
    // The parts of the rest pose combine differently. The key's scale is added to the rest scale
    // (2 + 0.5 = 2.5), the key's position is turned by the rest rotation but not stretched by the
    // scale, and the rest translation of 50 is dropped in favour of the key.
    cGameObject* object = Moving("grow", {Clip("grow", 0, 10, 1, false)}, nullptr, rest);
    object->motions->PlayMotion("grow");
    // A reference, so the checks further down see every later pose without fetching the matrix
    // again.
    const cMatrix& local = object->transform.local;
    cMatrix expected = cMatrix().Scaling(cVector3d(2.5f, 2.5f, 2.5f)) * cMatrix().RotationZ(float(M_PI / 2));
    expected.SetTranslation(cVector3d(0, 1, 0)); // the key's (1, 0, 0) turned by the rest rotation
    ExpectMatrixNear(local, expected, 1e-5f, "scale 2 + 0.5");
    manager->Update(0.5f);
    // Half way the key scale is 0.75, giving 2 + 0.75. The length of the first row is the x scale,
    // whatever the rotation.
    EXPECT_NEAR(cVector3d(local.m[0][0], local.m[0][1], local.m[0][2]).Length(), 2.75f, 1e-5f);

    // A captured rest pose replaces the one taken at creation.
    object->motions->StopMotions();
    object->transform.SetLocal(cMatrix());
    object->motions->CaptureRestPose(false);
    // The capture took the identity set just above, so the scale is now 1 + 0.5 and the key's (1,
    // 0, 0) is no longer turned. A seek is enough to pose the stopped player.
    object->motions->SetMotionTime("grow", 0.0f);
    ExpectMatrixNear(local, cMatrix().Scaling(cVector3d(1.5f, 1.5f, 1.5f)) * cMatrix().Translation({1, 0, 0}),
                     1e-5f, "scale 1 + 0.5");

    // A rest matrix with a row of zero length has no rotation to keep.
    object->transform.SetLocal(cMatrix().Scaling(cVector3d(0, 3, 3)));
    object->motions->CaptureRestPose(false);
    // Getting a rotation out of the matrix means dividing its rows by their lengths, which cannot
    // be done for a zero row. The scale is kept as measured, (0, 3, 3), and the whole rotation
    // becomes exactly the identity, hence the tolerance of 0.
    EXPECT_VEC3_NEAR(object->motions->player->restScale, 0, 3, 3, 1e-6f);
    ExpectMatrixNear(object->motions->player->restRotation, cMatrix(), 0, "identity rest rotation");
}

TEST_F(MotionTest, RotationsTurnBySphericalInterpolationAndColoursBlendPerComponent) {
    // The square root of a half is both the sine and the cosine of 45 degrees, half the angle of a
    // quarter turn, as a quaternion stores it. The scalar part comes last.
    const float s = std::sqrt(0.5f);
    sKeys keys;
    keys.times = {0, 1};
    keys.rotations = {{0, 0, 0, 1}, {0, 0, s, s}}; // none, then a quarter turn about z
    keys.colours = {{1, 1, 1, 1}, {0, 0.5f, 1, 0}};
    AddMotion("turn", MotionBytes(keys));
    cGameObject* object = Moving("turn", {Clip("turn", 0, 1, 1, false)});
    object->motions->PlayMotion("turn");
    // The weight is 0.5: the turn is 45 degrees, and green, for one, goes from 1 towards 0.5 and
    // reads 0.75.
    manager->Update(0.5f);
    ExpectMatrixNear(object->transform.local, cMatrix().RotationZ(float(M_PI / 4)), 1e-5f, "half way");
    EXPECT_EQ(object->transform.colour, sColor(0.5f, 0.75f, 1, 0.5f));
    EXPECT_EQ(object->transform.worldColour, sColor(0.5f, 0.75f, 1, 0.5f)) << "the tree pass took it";
}

TEST_F(MotionTest, ATrackShorterThanTheKeyTimesStopsContributingWhereItEnds) {
    sKeys keys = FrameRuler({0, 10, 20});
    // Three key times now face two positions and one colour, so the tracks run out at different
    // keys.
    keys.positions.pop_back();
    keys.colours = {{1, 0, 0, 1}};
    AddMotion("short", MotionBytes(keys));
    cGameObject* object = Moving("short", {Clip("go", 0, 20, 2, false)});
    object->motions->PlayMotion("go");
    EXPECT_EQ(object->transform.colour, sColor(1, 0, 0, 1));
    // A colour set by hand between the frames shows whether the player writes one: at frame 5 the
    // next key has no colour, so green must survive.
    object->transform.SetColour(sColor(0, 1, 0, 1));
    manager->Update(0.5f);
    EXPECT_NEAR(X(object), 5, 1e-4f);
    EXPECT_EQ(object->transform.colour, sColor(0, 1, 0, 1)) << "no colour key at the next key: left alone";
    // The time is 1.5 s, frame 15, between keys 1 and 2. There is no third position, so x keeps
    // the 5 of the last pose and does not move on to the 10 of the last position key.
    manager->Update(1.0f);
    EXPECT_NEAR(X(object), 5, 1e-4f) << "no position key at the next key: the matrix stays";
}

// The divisions of the player: none may produce a value that is not a number, and the weight between two
// keys stays within 0..1 whatever the key times.
TEST_F(MotionTest, DegenerateClipsAndKeyTimesGiveDefinedPoses) {
    // A length of zero or less counts as already over, looping or not: those cases expect time 0,
    // a stopped player and x 10, the clip's last key.
    struct sCase {
        const char* what;
        std::vector<float> times;
        sMotionClip clip;
        float seekTo;    // SetTime, or < -100 for none
        float advance;   // one update after the play (and seek)
        float expectX;
        float expectTime;
        bool playing;
    } cases[] = {
        {"equal last key times", {0, 10, 10}, Clip("c", 0, 20, 2, false), 1.5f, 0.0f, 7.5f, 1.5f, true},
        {"all key times equal", {5, 5, 5}, Clip("c", 0, 20, 2, false), 1.5f, 0.0f, 5, 1.5f, true},
        {"looping clip of length 0", {0, 10}, Clip("c", 0, 10, 0, true), 3.0f, 0.0f, 10, 0.0f, false},
        {"clip of length 0", {0, 10}, Clip("c", 0, 10, 0, false), -200, 0.1f, 10, 0.0f, false},
        {"negative length", {0, 10}, Clip("c", 0, 10, -1, true), 0.5f, 0.0f, 10, 0.0f, false},
        {"descending key times", {20, 10, 0}, Clip("c", 0, 20, 2, false), 1.0f, 0.0f, 20, 1.0f, true},
        {"seek and update disagree on the frame", {0, 10, 19, 20, 30}, Clip("c", 5, 29, 1, false), 0.8f,
         0.0f, 18, 0.8f, true},
        {"infinite seek on a loop", {0, 10}, Clip("c", 0, 10, 1, true), INFINITY, 0.0f, 0, 0.0f, true},
        {"seek to not a number", {0, 10}, Clip("c", 0, 10, 1, false), NAN, 0.0f, 0, 0.0f, true},
    };
    int n = 0;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The group keeps every motion added during the test, so each case needs a name of its
        // own.
        const std::string name = "m" + std::to_string(n++);
        AddMotion(name, MotionBytes(FrameRuler(c.times)));
        cGameObject* object = Moving(name, {c.clip});
        object->motions->PlayMotion("c");
        if (c.seekTo > -100)
            object->motions->SetMotionTime("c", c.seekTo);
        // The player is updated directly, without the walk over the tree. An advance of 0 works
        // the pose out again at the time already reached, so it must hold in the update as well as
        // in the seek.
        object->motions->player->Update(c.advance);
        cMotionPlayer* player = object->motions->player;
        EXPECT_NEAR(X(object), c.expectX, 1e-4f);
        EXPECT_FLOAT_EQ(player->time, c.expectTime);
        EXPECT_EQ(player->IsPlaying(), c.playing);
        EXPECT_LE(player->prevKey, player->nextKey);
        // The x check covers one element; this looks at all sixteen, since a bad weight could
        // spoil any part of the matrix.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_FALSE(std::isnan(object->transform.local.m[r][col]));
    }
}

TEST_F(MotionTest, AMotionWithoutKeysPlaysItsClipsWithoutTouchingTheObject) {
    sKeys noTimes;
    noTimes.positions = {{5, 5, 5, 0}}; // keys, but no key times to place them
    AddMotion("no_times", MotionBytes(noTimes));
    // The length is given because the string holds zero bytes, at which a plain literal would end.
    AddMotion("damaged", std::string("\x01\x00\x00", 3));
    const cMatrix local = cMatrix().Translation(cVector3d(7, 0, 0));
    for (const char* motion : {"no_times", "damaged"}) {
        SCOPED_TRACE(motion);
        // Setting the damaged motion loads it and logs the failure. The capture keeps that
        // expected output out of the test log, and its text is dropped on purpose.
        testing::internal::CaptureStderr();
        cGameObject* object = Moving(motion, {Clip("go", 0, 10, 1, false)}, nullptr, local);
        testing::internal::GetCapturedStderr();
        object->motions->PlayMotion("go");
        EXPECT_TRUE(object->motions->IsMotionPlaying());
        manager->Update(0.5f);
        object->motions->SetMotionTime("go", 0.75f);
        EXPECT_EQ(object->transform.local, local);
        // The seek put the time at 0.75 s, so another 0.5 s passes the clip's length of 1 s and
        // the player stops, although no key was ever applied.
        manager->Update(0.5f);
        EXPECT_FALSE(object->motions->IsMotionPlaying()) << "its time still runs out";
    }
    // No resource of that name: a player that never plays.
    cGameObject* none = Moving("missing", {Clip("go", 0, 10, 1, false)});
    // Unlike a damaged motion, whose resource exists without data, a missing one gives the player
    // nothing to play: the clip is not even selected, and the name stays empty.
    none->motions->PlayMotion("go");
    EXPECT_FALSE(none->motions->IsMotionPlaying());
    EXPECT_TRUE(none->motions->player->currentName.empty());
}

// ---- the facade over a subtree ----

TEST_F(MotionTest, SubtreeOperationsAndQueriesFollowClipNamesAndVisibleChildren) {
    AddMotion("ruler", MotionBytes(FrameRuler({0, 10})));
    cGameObject* window = Moving("ruler", {Clip("appear", 0, 10, 1, false), Clip("working", 0, 10, 3, true)});
    cGameObject* panel = Moving("ruler", {Clip("appear", 0, 10, 2, false)}, window);
    cGameObject* hidden = Moving("ruler", {Clip("working", 0, 10, 5, true)}, window);
    hidden->properties.visible = false;
    new cGameObject("plain", window); // no player: contributes nothing

    window->motions->PlayMotion("appear");
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("appear"));
    // The greatest length is taken over the clips now selected: 1 s in the window and 2 s in the
    // panel. The hidden child has started nothing, so its 5 s do not count yet.
    EXPECT_FLOAT_EQ(window->motions->GetMaxMotionLength(), 2);
    // Asked by name, the length comes from any player in the subtree that has the clip, so the
    // invisible child's 5 wins over the window's own 3.
    EXPECT_FLOAT_EQ(window->motions->GetMotionLength("working"), 5) << "selected or not";
    manager->Update(1.5f);
    EXPECT_FALSE(window->motions->player->IsPlaying());
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("appear")) << "the panel's clip is longer";
    // The window's time stopped at 1, its clip's length, so the 1.5 comes from the panel, still
    // running towards 2.
    EXPECT_FLOAT_EQ(window->motions->GetMaxMotionTime(), 1.5f);

    // StopMotion stops a player whose clip already ended too, and only those of that clip.
    hidden->motions->PlayMotion("working");
    // The stop is matched by clip name, so the child playing "working" goes on. Queries about
    // playing skip it while it is invisible, and count it as soon as it is shown.
    window->motions->StopMotion("appear");
    EXPECT_FALSE(panel->motions->player->IsPlaying());
    EXPECT_TRUE(hidden->motions->player->IsPlaying());
    EXPECT_FALSE(window->motions->IsMotionPlaying()) << "the playing child is hidden";
    hidden->properties.visible = true;
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("working"));

    window->motions->ResumeMotion("appear");
    EXPECT_TRUE(panel->motions->player->IsPlaying());
    window->motions->SetClipLength("appear", 4);
    EXPECT_FLOAT_EQ(panel->motions->player->GetClipLength("appear"), 4);
    // Both "appear" clips are now 4 s long, but the child has "working" selected since it was
    // played, and its 5 s are the greatest.
    EXPECT_FLOAT_EQ(window->motions->GetMaxMotionLength(), 5);
    window->motions->StopMotions();
    EXPECT_FALSE(window->motions->IsMotionPlaying());
    window->motions->ResumeMotions();
    EXPECT_TRUE(panel->motions->player->IsPlaying());

    // Capturing the rest pose of the subtree.
    panel->transform.SetLocal(cMatrix().Scaling(cVector3d(3, 3, 3)));
    // With false the capture covers the window alone, so the panel keeps the scale of 1 from its
    // creation; with true it goes down to the children and the panel takes its 3.
    window->motions->CaptureRestPose(false);
    EXPECT_VEC3_NEAR(panel->motions->player->restScale, 1, 1, 1, 1e-6f);
    window->motions->CaptureRestPose(true);
    EXPECT_VEC3_NEAR(panel->motions->player->restScale, 3, 3, 3, 1e-6f);
}

TEST_F(MotionTest, ANewMotionReplacesThePlayerAndTheResourceStaysLoadedWhileHeld) {
    cTempFolder folder;
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "a.motion", MotionBytes(FrameRuler({0, 10}))));
    cResourceManager::Instance()->GetGroup(folder.Path());
    // Find and the release that follows are there to get a pointer without keeping a reference.
    // The resource object stays with its group, so the counts below come from the players alone.
    cMotionResource* a = cResourceManager::Instance()->Find<cMotionResource>("a");
    ASSERT_NE(a, nullptr);
    ReleaseResource(a);
    cGameObject* object = Moving("a", {Clip("go", 0, 10, 1, false)});
    EXPECT_EQ(a->GetRefCount(), 1);
    cGameObject* other = Moving("a", {});
    EXPECT_EQ(a->GetRefCount(), 2);
    // Even a name that is not found replaces the player, and the old one gives its reference back:
    // the count goes from 2 to 1. Deleting the other object brings it to 0, and the data is
    // unloaded.
    object->motions->SetMotion("missing");
    EXPECT_EQ(a->GetRefCount(), 1);
    delete other;
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(a->GetData(), nullptr);
}

} // namespace
