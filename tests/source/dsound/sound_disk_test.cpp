// labels: threads
// A real run of the sound service on SDL's disk audio driver: the sound thread refills the ring, SDL's
// audio thread mixes it, and the written output must hold the tone at the volume the settings ask for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "source/config.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "tests/support/disk_audio.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/wait.h"

namespace {

using test::FileSize;

TEST(SoundDiskTest, LoopingToneComesOutAtTheSoundVolume) {
    std::string folder, path;
    ASSERT_TRUE(test::OpenDiskAudio(folder, path));
    cConfig::Instance()->SetValue("sound_volume", "0.5"); // -1500: a factor of 10^(-0.75)
    cSoundManager* manager = cSoundManager::Create();
    ASSERT_TRUE(manager->GetDevice().IsReady()) << "SDL's disk audio driver is unavailable";
    cSoundPlayer* player = cSoundPlayer::Create();

    // A 441 Hz square wave of amplitude 16000, one second, looping.
    std::vector<int16_t> samples;
    for (int i = 0; i < 44100; ++i) {
        int16_t v = (i % 100) < 50 ? 16000 : -16000;
        samples.push_back(v);
        samples.push_back(v);
    }
    auto sounds = std::make_unique<test::cSoundResources>();
    test::sWavSpec spec;
    cSoundResource* tone =
        sounds->Make("tone", test::MakeWav(spec, test::Pcm16(samples)));
    long started = FileSize(path);
    player->Play(tone, true);

    // Four seconds of output after the start: past the first fill of the 3-second ring, so refills are
    // heard too.
    const long wanted = started + 176400L * 4;
    test::WaitUntil([&] { return FileSize(path) >= wanted; });
    EXPECT_TRUE(player->IsPlaying(tone));
    SingletoneBase::DestroyAll();
    sounds.reset();
    platform::ResetAudioBackendForTests();

    const std::vector<int16_t> out = test::ReadPcm16File(path);
    ASSERT_GE(out.size() * 2, static_cast<size_t>(wanted));
    // Silence before the start and after the end; in between nothing but the tone, without a gap.
    size_t first = 0;
    while (first < out.size() && out[first] == 0)
        ++first;
    size_t last = out.size();
    while (last > first && out[last - 1] == 0)
        --last;
    const int level = 2845; // 16000 x 10^(-1500 / 2000)
    long positive = 0, negative = 0, other = 0;
    for (size_t i = first; i < last; ++i) {
        if (std::abs(out[i] - level) <= 2)
            ++positive;
        else if (std::abs(out[i] + level) <= 2)
            ++negative;
        else
            ++other;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(positive + negative, 88200L * 32 / 10); // more than the first fill of the ring
    EXPECT_NEAR(positive, negative, 400);
    test::RemoveFolder(folder);
}

} // namespace
