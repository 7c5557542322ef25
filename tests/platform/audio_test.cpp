// The mixer and buffers of the sound device, driven by the headless output clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/headless_audio.h"
#include "platform/platform.h"

namespace {

using platform::AudioBuffer;
using platform::AudioDevice;
using platform::sAudioFormat;
using platform::sAudioLock;
namespace headless = platform::headless;

// Drives the audio mixer by hand: the headless backend has no clock of its own here, so samples
// come out only when a test calls AdvanceAudio with a number of 44100 Hz output frames. Tests
// create a buffer on the open device, fill it through a lock and unlock, play it, advance, then
// compare the collected output, which is interleaved 16-bit stereo whatever the source format.
// Output, recorded events and injected failures belong to the headless backend rather than to a
// device, so they are reset around tests and cleared before a measurement that must stand alone.
sAudioFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
    sAudioFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

// The offset is in bytes while the samples are 16-bit, so four samples lock 8 bytes. A range that
// runs past the buffer's end comes back in two parts, and both must be filled before the unlock.
void Write16(AudioBuffer* buffer, uint32_t offset, const std::vector<int16_t>& samples) {
    sAudioLock lock;
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    ASSERT_TRUE(buffer->Lock(offset, bytes, lock));
    std::memcpy(lock.part1, samples.data(), lock.size1);
    // The second part is null when the range does not wrap. Its source starts size1 bytes into the
    // samples, hence the byte pointer.
    if (lock.part2)
        std::memcpy(lock.part2, reinterpret_cast<const uint8_t*>(samples.data()) + lock.size1, lock.size2);
    ASSERT_TRUE(buffer->Unlock(lock));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the device opens, as Open takes no argument to select it.
        platform::SetBackendForTests(platform::eBackend::Headless);
        headless::ResetAudio();
        device = AudioDevice::Open();
        ASSERT_TRUE(device);
    }
    void TearDown() override {
        // The device closes first, so the reset never happens under an open output.
        device.reset();
        headless::ResetAudio();
    }

    std::unique_ptr<AudioDevice> device;
};

TEST(AudioFormatTest, OnlyPlainPcmOfSupportedShapesPlays) {
    struct sCase {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t align, bits;
        bool playable;
    } cases[] = {
        {1, 2, 44100, 4, 16, true},  {1, 1, 22050, 2, 16, true},    {1, 1, 8000, 1, 8, true},
        {1, 2, 11025, 2, 8, true},   {2, 2, 44100, 4, 16, false},   {1, 3, 44100, 6, 16, false},
        {1, 0, 44100, 0, 16, false}, {1, 2, 0, 4, 16, false},       {1, 2, 44100, 4, 24, false},
        {1, 2, 44100, 2, 16, false}, {1, 2, 4000000, 4, 16, false},
    };
    // A row such as 2 channels, 16 bits, align 2 is refused because a frame would need 2 * 16 / 8
    // = 4 bytes.
    for (const sCase& c : cases) {
        sAudioFormat format;
        format.formatTag = c.tag;
        format.channels = c.channels;
        format.samplesPerSec = c.rate;
        format.blockAlign = c.align;
        format.bitsPerSample = c.bits;
        EXPECT_EQ(platform::IsPlayableFormat(format), c.playable)
            << c.tag << " " << c.channels << " " << c.rate << " " << c.align << " " << c.bits;
    }
}

TEST_F(AudioTest, BufferCreationChecksFormatAndSize) {
    EXPECT_EQ(device->CreateBuffer(Format(2, 44100, 24), 4000), nullptr);
    // Three bytes hold less than one 4-byte frame, so nothing would be left after rounding down to
    // whole frames.
    EXPECT_EQ(device->CreateBuffer(Format(2, 44100, 16), 3), nullptr);
    EXPECT_EQ(device->CreateBuffer(Format(2, 44100, 16), platform::kAudioMaxBufferBytes + 4), nullptr);
    AudioBuffer* buffer = device->CreateBuffer(Format(2, 44100, 16), 4003);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetSize(), 4000u); // whole frames only
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // The injected failure is used up by one creation: the next call fails and the one after it
    // succeeds.
    headless::FailBufferCreates(1);
    EXPECT_EQ(device->CreateBuffer(Format(2, 44100, 16), 4000), nullptr);
    EXPECT_NE(device->CreateBuffer(Format(2, 44100, 16), 4000), nullptr);
}

TEST_F(AudioTest, LoopingBufferPlaysItsSamplesAndWraps) {
    AudioBuffer* buffer = device->CreateBuffer(Format(2, 44100, 16), 40); // 10 frames
    std::vector<int16_t> samples;
    // Left samples are positive or zero and right ones negative, all different, so swapped
    // channels or a shifted frame would show.
    for (int i = 0; i < 20; ++i)
        samples.push_back(static_cast<int16_t>(i % 2 ? -100 * i : 100 * i));
    Write16(buffer, 0, samples);
    ASSERT_TRUE(buffer->Play(true));
    EXPECT_EQ(buffer->GetStatus(), platform::kAudioStatusPlaying | platform::kAudioStatusLooping);
    ASSERT_TRUE(headless::AdvanceAudio(25));
    std::vector<int16_t> out = headless::GetAudioOutput();
    ASSERT_EQ(out.size(), 50u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], samples[i % 20]) << i;
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(buffer->GetPlayPosition(play, write));
    // The cursor is a byte offset: 25 frames modulo 10 leave 5, times 4 bytes is 20.
    EXPECT_EQ(play, 20u); // 25 frames = two and a half passes
    EXPECT_TRUE(buffer->Stop());
    headless::ClearAudioOutput();
    headless::AdvanceAudio(4);
    EXPECT_EQ(headless::GetAudioOutput(), std::vector<int16_t>(8, 0));
    buffer->GetPlayPosition(play, write);
    EXPECT_EQ(play, 20u); // a stopped buffer keeps its cursor
}

TEST_F(AudioTest, NonLoopingBufferStopsAtItsEnd) {
    AudioBuffer* buffer = device->CreateBuffer(Format(1, 44100, 16), 8); // 4 frames
    Write16(buffer, 0, {1000, 2000, 3000, 4000});
    buffer->Play(false);
    headless::AdvanceAudio(6);
    std::vector<int16_t> out = headless::GetAudioOutput();
    // Each mono sample goes to both channels, and the two frames past the end are silence rather
    // than a second pass.
    std::vector<int16_t> expected = {1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(buffer->GetStatus(), 0u);
}

TEST_F(AudioTest, LockRangesWrapAndBadRangesAreRefused) {
    AudioBuffer* buffer = device->CreateBuffer(Format(2, 44100, 16), 400);
    sAudioLock lock;
    ASSERT_TRUE(buffer->Lock(300, 200, lock));
    // From byte 300 of 400 only 100 bytes remain, so the other 100 start again at the buffer's
    // beginning.
    EXPECT_EQ(lock.size1, 100u);
    EXPECT_EQ(lock.size2, 100u);
    EXPECT_NE(lock.part2, nullptr);
    EXPECT_EQ(lock.part1 - lock.part2, 300);
    EXPECT_TRUE(buffer->Unlock(lock));
    ASSERT_TRUE(buffer->Lock(0, 400, lock));
    EXPECT_EQ(lock.size1, 400u);
    EXPECT_EQ(lock.part2, nullptr);
    // Refused in turn: an empty range, one longer than the buffer, and one starting at its end.
    EXPECT_FALSE(buffer->Lock(0, 0, lock));
    EXPECT_FALSE(buffer->Lock(0, 401, lock));
    EXPECT_FALSE(buffer->Lock(400, 4, lock));
    // The struct still held the pointer of the successful lock above, so a refusal must clear it.
    EXPECT_EQ(lock.part1, nullptr);
    headless::FailBufferLocks(1);
    EXPECT_FALSE(buffer->Lock(0, 4, lock));
    EXPECT_EQ(lock.part1, nullptr);
    EXPECT_TRUE(buffer->Lock(0, 4, lock));
}

TEST_F(AudioTest, TheMixerPlaysSilenceWhereAWriteIsUnderWayAndTheSamplesOnceItEnds) {
    // A writer that fell behind: the play cursor runs into the range it holds. The mixer never reads those
    // bytes while they are written (on the sound thread, beside the output's own thread).
    AudioBuffer* buffer = device->CreateBuffer(Format(1, 44100, 16), 16); // 8 frames
    Write16(buffer, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(buffer->Play(true));
    sAudioLock held;
    ASSERT_TRUE(buffer->Lock(12, 8, held)); // frames 6, 7, 0 and 1, wrapping
    ASSERT_TRUE(headless::AdvanceAudio(8));
    // Frames 0 and 1 are held and silent, 2 to 5 sound, 6 and 7 are held again. The cursor moves
    // on through held frames, so the buffer keeps its timing.
    std::vector<int16_t> expected = {0, 0, 0, 0, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0, 0};
    EXPECT_EQ(headless::GetAudioOutput(), expected);
    ASSERT_TRUE(buffer->Unlock(held));
    headless::ClearAudioOutput();
    // Eight frames brought the cursor round to 0, so this pass starts with the first sample.
    ASSERT_TRUE(headless::AdvanceAudio(8));
    expected = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
    EXPECT_EQ(headless::GetAudioOutput(), expected);
}

TEST_F(AudioTest, VolumeAttenuatesInHundredthsOfDecibel) {
    // A single looping frame gives the same sample at every step, so only the volume changes the
    // output.
    AudioBuffer* buffer = device->CreateBuffer(Format(1, 44100, 16), 2);
    Write16(buffer, 0, {20000});
    buffer->Play(true);
    struct sCase {
        int32_t volume;
        // The gain is 10^(volume / 2000): -600 gives 0.501, so 20000 becomes 10024, and -9999
        // leaves 0.2, which rounds to silence.
        int expected;
    } cases[] = {{0, 20000}, {-600, 10024}, {-2000, 2000}, {-9999, 0}, {-10000, 0}};
    for (const sCase& c : cases) {
        ASSERT_TRUE(buffer->SetVolume(c.volume));
        headless::ClearAudioOutput();
        headless::AdvanceAudio(1);
        EXPECT_NEAR(headless::GetAudioOutput()[0], c.expected, 2) << c.volume;
        EXPECT_EQ(buffer->GetVolume(), c.volume);
    }
    // Volumes outside -10000 to 0 are refused and leave the last accepted one, the table's final
    // -10000, in force.
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_EQ(buffer->GetVolume(), -10000);
}

TEST_F(AudioTest, OtherRatesAdvanceAtTheirOwnPaceWithInterpolation) {
    AudioBuffer* buffer = device->CreateBuffer(Format(1, 22050, 16), 22050 * 2);
    std::vector<int16_t> ramp(22050);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>((i % 100) * 100);
    Write16(buffer, 0, ramp);
    buffer->Play(true);
    headless::AdvanceAudio(44100);
    uint32_t play = 0, write = 0;
    buffer->GetPlayPosition(play, write);
    EXPECT_EQ(play, 0u); // one second of a one-second buffer
    // Output frame n sits at indices 2n and 2n + 1. At half the output rate, frame 2 is source
    // frame 1, worth 100.
    std::vector<int16_t> out = headless::GetAudioOutput();
    // Frame 3 of the output lies halfway between source frames 1 and 2.
    EXPECT_EQ(out[2 * 2], 100);
    EXPECT_EQ(out[3 * 2], 150);
    EXPECT_EQ(out[3 * 2 + 1], 150);
    headless::AdvanceAudio(441);
    buffer->GetPlayPosition(play, write);
    // The half frame is not reported: the position is 220 whole frames of 2 bytes, 440.
    EXPECT_EQ(play, 220u * 2 + 0); // 441 output frames are 220.5 source frames
}

TEST_F(AudioTest, EightBitAndMultipleBuffersMixWithClipping) {
    AudioBuffer* bytes = device->CreateBuffer(Format(2, 44100, 8), 2);
    sAudioLock lock;
    ASSERT_TRUE(bytes->Lock(0, 2, lock));
    // Eight-bit samples are unsigned around 128 and scaled by 256: 0xC0 is 192, so (192 - 128) *
    // 256 = 16384.
    lock.part1[0] = 0xC0; // +64 -> 16384
    lock.part1[1] = 0x00; // -128 -> -32768
    bytes->Unlock(lock);
    AudioBuffer* words = device->CreateBuffer(Format(2, 44100, 16), 4);
    Write16(words, 0, {20000, -20000});
    bytes->Play(true);
    words->Play(true);
    headless::AdvanceAudio(1);
    std::vector<int16_t> out = headless::GetAudioOutput();
    // The sums are 16384 + 20000 = 36384 and -32768 - 20000 = -52768. Both are clamped to the
    // 16-bit range, where wrapping would flip their sign.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    // Destroying a playing buffer takes it out of the mix at once, and the 8-bit one is heard
    // alone, unclipped.
    device->DestroyBuffer(words);
    headless::ClearAudioOutput();
    headless::AdvanceAudio(1);
    EXPECT_EQ(headless::GetAudioOutput()[0], 16384);
}

TEST_F(AudioTest, OperationsAreRecordedAndPositionsRoundToFrames) {
    headless::ClearAudioEvents();
    AudioBuffer* buffer = device->CreateBuffer(Format(2, 44100, 16), 400);
    // Byte 102 lies inside the frame that starts at 100, so the position rounds down; 400 is the
    // buffer's size and already out of range.
    EXPECT_TRUE(buffer->SetPlayPosition(102));
    EXPECT_FALSE(buffer->SetPlayPosition(400));
    buffer->Play(true);
    buffer->SetVolume(-1500);
    buffer->Stop();
    device->DestroyBuffer(buffer);
    using E = headless::eAudioEvent;
    std::vector<headless::sAudioEvent> events = headless::GetAudioEvents();
    // The refused position leaves no event, so six remain from the seven calls.
    ASSERT_EQ(events.size(), 6u);
    int id = events[0].buffer;
    EXPECT_EQ(events[0].kind, E::Create);
    EXPECT_EQ(events[0].value, 400);
    EXPECT_EQ(events[1].kind, E::Position);
    EXPECT_EQ(events[1].value, 100);
    EXPECT_EQ(events[2].kind, E::Play);
    EXPECT_EQ(events[2].value, 1);
    EXPECT_EQ(events[3].kind, E::Volume);
    EXPECT_EQ(events[3].value, -1500);
    EXPECT_EQ(events[4].kind, E::Stop);
    EXPECT_EQ(events[5].kind, E::Destroy);
    for (const auto& event : events)
        EXPECT_EQ(event.buffer, id);
}

TEST(AudioDeviceTest, OpenFailureAndOneOutputAtATime) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    headless::ResetAudio();
    headless::FailNextAudioOpen();
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(headless::IsAudioOpen());
    auto first = AudioDevice::Open();
    ASSERT_TRUE(first);
    // The first device still holds the output, so a second open fails until that one is released.
    EXPECT_FALSE(AudioDevice::Open());
    first.reset();
    EXPECT_FALSE(headless::IsAudioOpen());
    // With no device open there is nothing to advance, and the call reports it.
    EXPECT_FALSE(headless::AdvanceAudio(10));
    EXPECT_TRUE(AudioDevice::Open());
}

} // namespace
