// labels: threads
// A real run of the content's sounds on SDL's disk audio driver: the menu music from the mounted content
// fades in through the sound manager and a click plays through the sound player, and the written output
// holds audible sound for longer than the music's first ring fill.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "source/config.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_manager.h"
#include "tests/support/disk_audio.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/wait.h"

namespace {

TEST(ContentSoundDisk, MenuMusicAndClickComeOut) {
    std::string folder, path;
    ASSERT_TRUE(test::OpenDiskAudio(folder, path));
    cConfig::Instance()->SetValue("music_volume", "1.0");
    cConfig::Instance()->SetValue("sound_volume", "1.0");
    cSoundManager* manager = cSoundManager::Create();
    ASSERT_TRUE(manager->GetDevice().IsReady()) << "SDL's disk audio driver is unavailable";
    cSoundPlayer* player = cSoundPlayer::Create();
    RegisterSoundResources(cResourceManager::Instance());
    const char* source = std::getenv("ZT_SOURCE_DIR");
    cResourceManager::Instance()->GetGroup(std::string(source ? source : "..") + "/content/data");

    cSoundResource* music = FindResource<cSoundResource>("track01menu");
    cSoundResource* click = FindResource<cSoundResource>("button_click");
    ASSERT_TRUE(music && click);
    long started = test::FileSize(path);
    manager->PlayMusic(music);
    player->Play(click);
    // Six seconds of output: more than the first fill of the ring, so the refills are heard too.
    const long wanted = started + 176400L * 6;
    // The headless clock follows the real one, so the music's fade-in runs as it does in a game.
    const auto begin = std::chrono::steady_clock::now();
    test::WaitUntil([&] {
        platform::headless::SetCounter(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now() - begin)
                                           .count());
        return test::FileSize(path) >= wanted;
    });
    ReleaseResource(click);
    ReleaseResource(music);
    SingletoneBase::DestroyAll();
    platform::ResetAudioBackendForTests();

    const std::vector<int16_t> out = test::ReadPcm16File(path);
    ASSERT_GE(out.size() * 2, static_cast<size_t>(wanted));
    // Count the output frames that are audible: the music plays throughout, so most of them are.
    long audible = 0;
    for (size_t i = size_t(started / 2); i + 1 < out.size(); i += 2)
        if (std::abs(out[i]) > 200 || std::abs(out[i + 1]) > 200)
            ++audible;
    EXPECT_GT(audible, 44100L * 3) << "less than three seconds of audible sound";
    test::RemoveFolder(folder);
}

} // namespace
