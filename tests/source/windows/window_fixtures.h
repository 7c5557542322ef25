#pragma once
// What the window tests share: the headless scene with scene content and sounds made in the test, windows
// whose own motion carries the "appear", "working" and "disappear" clips, and objects that record the
// input they are given.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_audio.h"
#include "source/scene/motion_player.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scene_content.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"

namespace window_fixtures {

// Counts the input steps the walk gives it.
class cInputProbe : public cGameObject {
public:
    using cGameObject::cGameObject;
    bool HandleInput() override {
        ++inputs;
        return false;
    }
    int inputs = 0;
};

struct sClipSpec {
    const char* name;
    float length;
    bool loop;
};

class cWindowTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        platform::headless::ResetAudio();
        cHeadlessSceneTest::SetUp();
        test::sMotionKeys keys;
        keys.times = {0, 10};
        keys.positions = {{0, 0, 0, 0}, {10, 0, 0, 0}};
        content.AddMotion("clips", test::MotionBytes(keys));
    }
    void TearDown() override {
        cHeadlessSceneTest::TearDown();
        // After the tree: the windows and players held references into these.
        content.Clear();
        sounds.reset();
        platform::headless::ResetAudio();
    }

    // Gives the object a motion holding the clips, each running over the whole motion ("clips" unless the
    // test names another of its motions).
    static void GiveClips(cGameObject* object, const std::vector<sClipSpec>& specs,
                          const std::string& motion = "clips") {
        object->motions->SetMotion(motion);
        ASSERT_NE(object->motions->player, nullptr);
        std::vector<sMotionClip> clips;
        for (const sClipSpec& spec : specs) {
            sMotionClip clip;
            clip.name = spec.name;
            clip.last = 10;
            clip.length = spec.length;
            clip.loop = spec.loop;
            clips.push_back(clip);
        }
        object->motions->player->AddClips(clips);
    }
    // One frame of the scene.
    void Frame(float dt = 0.25f) { manager->Update(dt); }
    // A sound resource of that name (a short tone), for the window's sound references.
    void MakeSound(const std::string& name) {
        if (!sounds)
            sounds.reset(new test::cSoundResources());
        test::sWavSpec spec;
        sounds->Make(name, test::MakeWav(spec, test::Pcm16(std::vector<int16_t>(4410 * 2, 1000))));
    }

    test::cSceneContent content;
    std::unique_ptr<test::cSoundResources> sounds;
};

} // namespace window_fixtures
