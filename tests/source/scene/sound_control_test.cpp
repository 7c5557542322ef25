// The "sound_control" object: its key texts, the keys read from a scene description, and the rule that a
// key plays in the update in which the current key time of the object's motion first reaches or passes
// it: previous < key time <= current, nothing in the first update, nothing while no motion plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/dsound/sound_player.h"
#include "source/scene/motion_player.h"
#include "source/scene/sound_control_object.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scene_content.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"

namespace {

class SoundControlTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        cHeadlessSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        sounds.reset(new test::cSoundResources());
        test::sWavSpec spec;
        const std::string wav = test::MakeWav(spec, test::Pcm16(std::vector<int16_t>(64, 1000)));
        click = sounds->Make("click", wav);
        hum = sounds->Make("hum", wav);
        // Key times in frames 0, 0.5, ..., 2; the clip "go" runs frames 0 to 2 in 2 s.
        test::sMotionKeys keys;
        keys.times = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
        for (float t : keys.times)
            keys.positions.push_back({t, 0, 0, 0});
        content.AddMotion("ruler", test::MotionBytes(keys));
        content.AddMotion("broken", "xx");
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        content.Clear();
        SingletoneBase::DestroyAll();
        sounds.reset();
        cHeadlessSceneTest::TearDown();
    }

    // A sound control built from a description under the root, with its motion's clip "go".
    cSoundControlObject* Build(const std::string& attributes) {
        const std::string name = "scene" + std::to_string(++scenes);
        content.DeclareScene(name, "<sound_control name=\"sc\" " + attributes +
                                          "><add_motion name=\"go\" first=\"0\" last=\"2\" length=\"2\"/>"
                                          "</sound_control>");
        cResourceRef<cSceneResource> scene(name);
        EXPECT_TRUE(scene);
        if (!scene || !manager->GetRoot()->CreateChildren(scene->GetRoot()))
            return nullptr;
        return dynamic_cast<cSoundControlObject*>(manager->GetRoot()->node->FindChild("sc"));
    }

    // The sounds the player started since the last call, as "name" or "name loop".
    std::vector<std::string> Started() {
        std::vector<std::string> names;
        const std::vector<cSoundHandle*>& handles = cSoundPlayer::Instance()->GetHandles();
        for (size_t i = seen; i < handles.size(); ++i)
            names.push_back(std::string(handles[i]->GetResource()->GetName()) + (handles[i]->IsLooped() ? " loop" : ""));
        seen = handles.size();
        return names;
    }

    std::unique_ptr<test::cSoundResources> sounds;
    cSoundResource* click = nullptr;
    cSoundResource* hum = nullptr;
    test::cSceneContent content;
    size_t seen = 0;
    int scenes = 0;
};

TEST_F(SoundControlTest, KeyTextsGiveTimeSoundAndLoop) {
    struct sCase {
        const char* text;
        float time;
        const char* sound; // "" for none
        bool loop;
    } cases[] = {
        {"0.5, click", 0.5f, "click", false},
        {"1.0, hum, loop", 1.0f, "hum", true},
        {"1,hum,loop \t", 1.0f, "hum", true},
        {" 1.5e0 ,  click  ", 1.5f, "click", false},
        // The name before the second comma is not trimmed again: "hum " names no sound.
        {"1.0, hum , loop", 1.0f, "", true},
        {"2, hum, Loop", 2.0f, "hum", false},
        {"2, hum, loop, again", 2.0f, "hum", false},
        {"3, hum, once", 3.0f, "hum", false},
        {"1,, loop", 1.0f, "", true},
        {"abc, click", 0.0f, "click", false},
        {"4, nowhere", 4.0f, "", false},
        // Without a comma: time 0 and no sound.
        {"click", 0.0f, "", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        const cSoundControlObject::sKey key = cSoundControlObject::ParseKey(c.text);
        EXPECT_FLOAT_EQ(key.time, c.time);
        EXPECT_EQ(key.loop, c.loop);
        EXPECT_EQ(key.sound ? std::string(key.sound->GetName()) : std::string(), c.sound);
    }
}

TEST_F(SoundControlTest, KeysPlayOnceWhenTheCurrentKeyTimeFirstReachesThem) {
    // "sound4" after a missing "sound3" is not read.
    cSoundControlObject* control =
        Build("motion=\"ruler\" sound1=\"0.5, click\" sound2=\"1.0, hum, loop\" sound4=\"1.5, click\"");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->keys.size(), 2u);
    control->motions->PlayMotion("go");

    // The key the cursor stands on (the first at or after the frame): 0.5 up to 0.5 s, 1.0 up to 1 s, ...
    // The first update plays nothing, although its key time already passes 0.
    const std::vector<std::vector<std::string>> expected = {
        {},           // 0.25 s: the first update
        {"click"},    // 0.5 s: current key 0.5
        {"hum loop"}, // 0.75 s: current key 1.0
        {}, {}, {}, {},
        {}, // 2 s: the clip ends and stops
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        manager->Update(0.25f);
        EXPECT_EQ(Started(), expected[i]) << "update " << i + 1;
    }
    EXPECT_FALSE(control->motions->IsMotionPlaying());

    // Stopped: nothing plays; started again the current time falls back below the last one, and keys play
    // again once it rises past them.
    manager->Update(0.25f);
    EXPECT_TRUE(Started().empty());
    control->motions->PlayMotion("go");
    std::vector<std::string> replayed;
    for (int i = 0; i < 10; ++i) {
        manager->Update(0.25f);
        for (const std::string& name : Started())
            replayed.push_back(name);
    }
    EXPECT_EQ(replayed, (std::vector<std::string>{"hum loop"}))
        << "the first replayed update goes from 2 down to 0.5: (2, 0.5] holds no key";
}

TEST_F(SoundControlTest, NothingPlaysWithoutKeysToReadOrAMotionOfItsOwn) {
    struct sCase {
        const char* attributes;
        const char* what;
        float last; // the current key time of the last update
    } cases[] = {
        {"motion=\"broken\" sound1=\"0.5, click\"", "a motion without data", 0.0f},
        {"motion=\"nowhere\" sound1=\"0.5, click\"", "a motion of no resource", 0.0f},
        {"sound1=\"0, click\" sound2=\"0.5, click\"", "a child's motion only: the time stays 0", 0.0f},
        {"motion=\"ruler\" sound1=\"0, click\" sound2=\"-1, hum\"", "keys at or before 0", 2.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cSoundControlObject* control = Build(c.attributes);
        ASSERT_NE(control, nullptr);
        cGameObject* child = new cGameObject("child", control);
        child->motions->SetMotion("ruler");
        child->motions->player->AddClips({sMotionClip{"go", 0.0f, 2.0f, 2.0f, "", 0}});
        control->motions->PlayMotion("go");
        ASSERT_TRUE(control->motions->IsMotionPlaying());
        for (int i = 0; i < 12; ++i)
            manager->Update(0.2f);
        EXPECT_TRUE(Started().empty());
        EXPECT_EQ(control->lastTime, c.last);
        delete control;
    }
}

} // namespace
