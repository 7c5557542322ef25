// A level entered from the map and left for it again and again leaves nothing behind: after each run the
// textures, sounds and scenes still loaded, the sound channels and handles, the scene objects and the
// device's objects are what they were after the first. The real run function on the bundled content,
// headless, with the sound device played and the sound thread stepped in time with the frames (as a real run
// plays them), so that music faded out and sounds played out really end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "source/directx/graphics_resources.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_manager.h"
#include "source/scene/scene_resource.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

struct sLiveCounts {
    size_t textures = 0, sounds = 0, scenes = 0;
    size_t musicChannels = 0, soundChannels = 0, soundHandles = 0;
    size_t sceneObjects = 0, deviceObjects = 0;

    static sLiveCounts Now() {
        sLiveCounts counts;
        cResourceManager* resources = cResourceManager::Instance();
        counts.textures = resources->CountReferenced<cTextureResource>();
        counts.sounds = resources->CountReferenced<cSoundResource>();
        counts.scenes = resources->CountReferenced<cSceneResource>();
        counts.musicChannels = cSoundManager::Instance()->GetMusicChannels().size();
        counts.soundChannels = cSoundManager::Instance()->GetSoundChannels().size();
        counts.soundHandles = cSoundPlayer::Instance()->GetHandleCount();
        std::vector<cGameObject*> walk{cGameObjectManager::Instance()->GetCamera()};
        while (!walk.empty()) {
            cGameObject* at = walk.back();
            walk.pop_back();
            ++counts.sceneObjects;
            for (cGameObject* child : at->GetChildren())
                walk.push_back(child);
        }
        counts.deviceObjects = platform::headless::CountLiveGpuObjects();
        return counts;
    }
    std::string Describe() const {
        return "textures " + std::to_string(textures) + ", sounds " + std::to_string(sounds) + ", scenes " +
               std::to_string(scenes) + ", music channels " + std::to_string(musicChannels) +
               ", sound channels " + std::to_string(soundChannels) + ", sound handles " +
               std::to_string(soundHandles) + ", scene objects " + std::to_string(sceneObjects) +
               ", device objects " + std::to_string(deviceObjects);
    }
    bool operator==(const sLiveCounts& other) const { return Describe() == other.Describe(); }
};

class LevelRestarts : public cPlayThroughTest {
protected:
    // The sound card plays the frame's thirtieth of a second and the sound thread takes its step by the
    // scripted clock, as both do in real time in a real run.
    static void PlaySound() {
        platform::headless::AdvanceAudioMs(33);
        platform::headless::ClearAudioOutput();
        platform::headless::ClearAudioEvents();
        cSoundManager::Instance()->Update(true);
    }
    // Frames of game time with the sound going on.
    void Play(const std::string& what, float seconds) {
        auto left = std::make_shared<int>(static_cast<int>(seconds * 30.0f));
        player.Then(what, [left] {
            PlaySound();
            return --*left <= 0;
        });
    }
};

TEST_F(LevelRestarts, PalmCoveEnteredAndLeftSixTimesLeavesWhatTheFirstRunLeft) {
    constexpr int kRuns = 6;
    NewPlayer("rae");
    StartGame();
    auto first = std::make_shared<sLiveCounts>();
    for (int run = 1; run <= kRuns; ++run) {
        const std::string at = " (run " + std::to_string(run) + ")";
        player.Do("entering Palm Cove" + at, [] { Game()->RunLevel("location1"); });
        player.Then("waiting for the goals" + at, [] {
            PlaySound();
            return Level() && Working(Level()) && Panel() && Working(Panel()->goals.window);
        });
        player.Click("the goals' ok" + at, [] {
            return Panel() && Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok")
                                                              : nullptr;
        });
        Play("playing" + at, 3.0f);
        // The in-game options' "map".
        player.Do("leaving for the map" + at, [] { Level()->OnMap(nullptr); });
        player.Then("waiting for the level to go" + at, [] {
            PlaySound();
            return !cGameLevel::GetCurrent() && Working(Map());
        });
        // The level's music fades out meanwhile.
        Play("staying on the map" + at, 3.0f);
        player.Do("counting what stays" + at, [first, run] {
            const sLiveCounts now = sLiveCounts::Now();
            if (run == 1) {
                *first = now;
                EXPECT_GT(now.textures, 0u);
                EXPECT_EQ(now.musicChannels, 1u) << "the map's music alone";
                return;
            }
            EXPECT_EQ(now, *first) << "after run " << run << ": " << now.Describe() << "\nafter the first: "
                                   << first->Describe();
        });
    }
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished());
}

} // namespace
