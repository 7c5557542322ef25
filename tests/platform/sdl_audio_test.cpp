// labels: threads
// The SDL output with SDL's disk driver: the real mixer runs on SDL's audio thread and its output lands
// in a file, so a known tone at a known volume can be checked without a sound card.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/support/wait.h"

namespace {

std::string MakeTempDir() {
    char pattern[] = "/tmp/zt_sdl_audio_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

TEST(SdlAudioTest, DiskDriverWritesTheMixedToneAtItsVolume) {
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    platform::SetBackendForTests(platform::eBackend::Sdl);

    auto device = platform::AudioDevice::Open();
    ASSERT_TRUE(device) << "SDL's disk audio driver is unavailable";

    // A 441 Hz square wave of amplitude 16000 in a 100-frame loop, at -600 (about half amplitude).
    platform::sAudioFormat format;
    platform::AudioBuffer* buffer = device->CreateBuffer(format, 400);
    ASSERT_NE(buffer, nullptr);
    platform::sAudioLock lock;
    ASSERT_TRUE(buffer->Lock(0, 400, lock));
    int16_t* samples = reinterpret_cast<int16_t*>(lock.part1);
    for (int i = 0; i < 100; ++i)
        samples[2 * i] = samples[2 * i + 1] = i < 50 ? 16000 : -16000;
    ASSERT_TRUE(buffer->Unlock(lock));
    ASSERT_TRUE(buffer->SetVolume(-600));
    ASSERT_TRUE(buffer->Play(true));

    // Half a second of output is plenty; the wait ends early as soon as it is there.
    const long wanted = 44100 * 4 / 2;
    test::WaitUntil([&] { return FileSize(path) >= wanted; });
    device.reset();
    platform::SetBackendForTests(platform::eBackend::Headless);

    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), static_cast<size_t>(wanted));
    size_t count = bytes.size() / 2;
    std::vector<int16_t> out(count);
    std::memcpy(out.data(), bytes.data(), count * 2);

    const int level = 8018; // 16000 x 10^(-600/2000), as the mixer rounds it
    int positive = 0, negative = 0, other = 0;
    for (int16_t s : out) {
        if (std::abs(s - level) <= 2)
            ++positive;
        else if (std::abs(s + level) <= 2)
            ++negative;
        else if (s != 0)
            ++other;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(positive, 10000);
    EXPECT_NEAR(positive, negative, 400);

    std::remove(path.c_str());
    rmdir(dir.c_str());
}

} // namespace
