// Channels on the sound device, driven step by step: the headless output advances the play cursors,
// the test ticks the channels as the sound thread would every 200 ms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/headless_audio.h"
#include "platform/platform.h"
#include "source/dsound/direct_sound.h"
#include "source/dsound/sound_channel.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

namespace headless = platform::headless;

constexpr uint32_t kStepFrames = 8820; // 200 ms at 44100 Hz

// Stereo frames whose left sample is the frame number (wrapping) and right its negation.
std::vector<int16_t> Counting(int frames, int start = 1) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        int16_t v = static_cast<int16_t>((start + i) % 30000);
        out.push_back(v);
        out.push_back(static_cast<int16_t>(-v));
    }
    return out;
}

// Played samples equal to the expected ones, or where the first difference is.
::testing::AssertionResult SameSamples(const std::vector<int16_t>& played,
                                       const std::vector<int16_t>& expected) {
    if (played.size() != expected.size())
        return ::testing::AssertionFailure()
               << played.size() << " samples played, " << expected.size() << " expected";
    auto difference = std::mismatch(played.begin(), played.end(), expected.begin());
    if (difference.first != played.end())
        return ::testing::AssertionFailure()
               << "first difference at sample " << (difference.first - played.begin());
    return ::testing::AssertionSuccess();
}

std::string WavOf(const std::vector<int16_t>& samples, uint16_t channels = 2, uint32_t rate = 44100) {
    test::sWavSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    return test::MakeWav(spec, test::Pcm16(samples));
}

class SoundChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        headless::ResetAudio();
        device.reset(new cDirectSound());
        ASSERT_TRUE(device->IsReady());
    }
    void TearDown() override {
        for (cSoundChannel* channel : channels)
            device->DeleteChannel(channel);
        device.reset();
        sounds.Clear();
        SingletoneBase::DestroyAll();
        headless::ResetAudio();
    }

    cSoundChannel* Channel(cSoundResource* sound, bool loop) {
        cSoundChannel* channel = device->CreateChannel(sound->GetDecoder(), sound);
        if (channel)
            channels.push_back(channel);
        if (channel)
            channel->SetLoop(loop);
        return channel;
    }

    // Plays the output in 200 ms steps, ticking the channels after each as the sound thread does.
    std::vector<int16_t> Run(uint32_t steps, float dt = 0.0f) {
        headless::ClearAudioOutput();
        for (uint32_t i = 0; i < steps; ++i) {
            headless::AdvanceAudio(kStepFrames);
            for (cSoundChannel* channel : channels)
                channel->Tick(dt);
        }
        return headless::GetAudioOutput();
    }

    int32_t VolumeOf(cSoundChannel* channel) { return channel->GetBuffer()->GetVolume(); }

    std::unique_ptr<cDirectSound> device;
    test::cSoundResources sounds;
    std::vector<cSoundChannel*> channels;
};

TEST(SoundVolumeTest, VolumeMapsToHundredthsOfDecibel) {
    struct sCase {
        float volume;
        int32_t attenuation;
    } cases[] = {{1.0f, 0},       {0.75f, -750},  {0.5f, -1500},   {0.25f, -2250},
                 {0.2f, -2399},   {0.05f, -2849}, {0.04f, -10000}, {0.0f, -10000},
                 {-1.0f, -10000}, {2.0f, 0},      {NAN, -10000}};
    for (const sCase& c : cases)
        EXPECT_EQ(cSoundChannel::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(SoundChannelTest, OneSecondSoundPlaysOnceThenSilenceAndFinishes) {
    std::vector<int16_t> samples = Counting(44100);
    cSoundResource* sound = sounds.Make("one_second", WavOf(samples));
    cSoundChannel* channel = Channel(sound, false);
    ASSERT_TRUE(channel && channel->HasBuffer());
    channel->Start(false);
    EXPECT_EQ(channel->GetState(), cSoundChannel::kPlaying);
    EXPECT_EQ(channel->GetQueuedBytes(), 176400u); // one second of data, the rest silence
    EXPECT_TRUE(channel->GetDecodeState().finished);

    std::vector<int16_t> out = Run(4);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples.begin()));
    EXPECT_FALSE(channel->IsFinished());
    out = Run(1);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples.begin() + 4 * kStepFrames * 2));
    // 176400 bytes have played: finished and stopped.
    EXPECT_TRUE(channel->IsFinished());
    EXPECT_EQ(channel->GetPlayedBytes(), 176400u);
    EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    out = Run(2);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
}

TEST_F(SoundChannelTest, LongSoundStreamsAcrossTheRingWrap) {
    std::vector<int16_t> samples = Counting(44100 * 5);
    cSoundResource* sound = sounds.Make("five_seconds", WavOf(samples));
    cSoundChannel* channel = Channel(sound, false);
    channel->Start(false);
    // One refused lock on the way: that refill is skipped and the next one covers its bytes.
    std::vector<int16_t> out = Run(7);
    headless::FailBufferLocks(1);
    std::vector<int16_t> more = Run(18);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_TRUE(SameSamples(out, samples));
    Run(1);
    EXPECT_TRUE(channel->IsFinished());
}

// A source that hands out at most a few hundred bytes per read, as a source read in pieces does.
class cPiecewiseStream : public cMemoryStream {
public:
    explicit cPiecewiseStream(const std::string& bytes) {
        Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Seek(0, kStreamBegin);
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        return cMemoryStream::Read(buffer, std::min(count, 700u));
    }
};

TEST_F(SoundChannelTest, ASourceReadInPiecesPlaysWithoutGaps) {
    // Every read of the decoder comes back short without the sound having ended: the refill reads on
    // into the rest of the locked range, on both sides of the ring's wrap.
    std::vector<int16_t> samples = Counting(44100 * 5);
    cSoundResource* sound = sounds.Make("pieces", new cPiecewiseStream(WavOf(samples)));
    cSoundChannel* channel = Channel(sound, false);
    ASSERT_TRUE(channel && channel->HasBuffer());
    channel->Start(false);
    EXPECT_EQ(channel->GetQueuedBytes(), channel->GetBuffer()->GetSize()) << "the first fill is whole";
    std::vector<int16_t> out = Run(25);
    EXPECT_TRUE(SameSamples(out, samples));
    Run(1);
    EXPECT_TRUE(channel->IsFinished());
}

TEST_F(SoundChannelTest, LoopingSoundRepeatsAndNeverFinishes) {
    std::vector<int16_t> samples = Counting(22050 + 7);
    cSoundResource* sound = sounds.Make("loop", WavOf(samples));
    cSoundChannel* channel = Channel(sound, true);
    channel->Start(false);
    std::vector<int16_t> out = Run(30); // six seconds: two passes of the ring
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != samples[i % samples.size()]) {
            ADD_FAILURE() << "first difference at sample " << i;
            break;
        }
    }
    EXPECT_EQ(channel->GetState(), cSoundChannel::kPlaying);
    EXPECT_FALSE(channel->GetDecodeState().finished);
}

TEST_F(SoundChannelTest, OggSoundsOfOtherRatesGetTheirOwnBuffer) {
    std::vector<int16_t> tone = test::Tone(1, 22050, 22050, 441, 0.5);
    cSoundResource* sound = sounds.Make("mono", test::EncodeOgg(1, 22050, tone));
    cSoundChannel* channel = Channel(sound, false);
    ASSERT_TRUE(channel->HasBuffer());
    EXPECT_EQ(channel->GetBuffer()->GetSize(), 22050u * 2 * 3);
    channel->Start(false);
    std::vector<int16_t> out = Run(6);
    EXPECT_TRUE(channel->IsFinished());
    // The output runs at 44100 Hz: every source frame appears on both sides, about twice.
    int16_t peak = 0;
    for (size_t i = 0; i < 44100 * 2; ++i)
        peak = std::max<int16_t>(peak, out[i]);
    EXPECT_NEAR(peak, 16383, 1500);
    EXPECT_EQ(out[2 * 1000], out[2 * 1000 + 1]);
}

TEST_F(SoundChannelTest, ASoundThatFailsToDecodeStopsLoopedOrNot) {
    // A page damaged in the middle leaves a hole in the packets: the sound stops there for good, and a
    // loop does not run into the same damage again and again.
    std::string damaged = test::EncodeOgg(2, 44100, test::Tone(2, 44100, 4 * 44100, 330, 0.4));
    damaged[damaged.size() * 6 / 10] ^= 0x55;
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        cSoundResource* sound = sounds.Make(loop ? "looped" : "once", damaged);
        ASSERT_NE(sound->GetDecoder(), nullptr);
        testing::internal::CaptureStderr();
        cSoundChannel* channel = Channel(sound, loop);
        ASSERT_TRUE(channel && channel->HasBuffer());
        channel->Start(false);
        Run(20);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(channel->IsFinished());
        EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
        size_t first = log.find("cannot be decoded");
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find("cannot be decoded", first + 1), std::string::npos) << "logged once: " << log;
    }
}

TEST_F(SoundChannelTest, EightBitSoundEndsInTrueSilence) {
    test::sWavSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    std::string data(4 + 4410, '\xC0');
    cSoundResource* sound = sounds.Make("bytes", test::MakeWav(spec, data));
    cSoundChannel* channel = Channel(sound, false);
    channel->Start(false);
    std::vector<int16_t> out = Run(1);
    EXPECT_EQ(out[0], 16384);
    // Past the data the buffer holds the unsigned midpoint, not a full negative swing.
    EXPECT_EQ(out[2 * 5000], 0);
    EXPECT_EQ(out.back(), 0);
}

TEST_F(SoundChannelTest, FadeInRampsAndOnlyLoopingSoundsFadeIn) {
    cSoundResource* sound = sounds.Make("music", WavOf(Counting(44100)));
    cSoundChannel* looping = Channel(sound, true);
    looping->SetVolume(1.0f);
    looping->Start(true);
    EXPECT_EQ(looping->GetState(), cSoundChannel::kFadingIn);
    EXPECT_EQ(VolumeOf(looping), -10000);
    std::vector<int32_t> ramp;
    for (int i = 0; i < 12; ++i) {
        looping->Tick(0.1f);
        ramp.push_back(VolumeOf(looping));
    }
    // (1.1 - timer) / 1.1 after each 0.1 s step, then full volume.
    std::vector<int32_t> expected;
    for (int i = 1; i <= 11; ++i)
        expected.push_back(
            cSoundChannel::VolumeToAttenuation(std::clamp((1.1f - (1.1f - 0.1f * i)) / 1.1f, 0.f, 1.f)));
    expected.push_back(expected.back());
    for (size_t i = 0; i < 11; ++i)
        EXPECT_NEAR(ramp[i], expected[i], 1) << i;
    EXPECT_EQ(ramp.back(), 0);
    EXPECT_EQ(looping->GetState(), cSoundChannel::kPlaying);

    cSoundChannel* once = Channel(sound, false);
    once->SetVolume(0.5f);
    once->Start(true);
    EXPECT_EQ(once->GetState(), cSoundChannel::kPlaying);
    EXPECT_EQ(VolumeOf(once), -1500);
}

TEST_F(SoundChannelTest, FadeOutEndsTheChannel) {
    cSoundResource* sound = sounds.Make("music", WavOf(Counting(44100)));
    cSoundChannel* channel = Channel(sound, true);
    channel->SetVolume(0.8f);
    channel->Start(false);
    channel->FadeOut(1.0f);
    std::vector<int32_t> volumes;
    for (int i = 0; i < 4; ++i) {
        channel->Tick(0.25f);
        volumes.push_back(VolumeOf(channel));
    }
    // timer x volume / length after each quarter second: 0.6, 0.4, 0.2, then silence.
    EXPECT_EQ(volumes, (std::vector<int32_t>{cSoundChannel::VolumeToAttenuation(0.75f * 0.8f),
                                             cSoundChannel::VolumeToAttenuation(0.5f * 0.8f),
                                             cSoundChannel::VolumeToAttenuation(0.25f * 0.8f), -10000}));
    EXPECT_EQ(volumes[1], -1799); // 0.4 in single precision is slightly more than 0.4
    EXPECT_TRUE(channel->IsFinished());
    EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    // A zero-length fade goes straight to silence.
    cSoundChannel* other = Channel(sound, true);
    other->Start(false);
    other->FadeOut(0.0f);
    other->Tick(0.0f);
    EXPECT_TRUE(other->IsFinished());
    EXPECT_EQ(VolumeOf(other), -10000);
}

TEST_F(SoundChannelTest, DisablingMutesLoopsAndEndsOthers) {
    cSoundResource* sound = sounds.Make("fx", WavOf(Counting(44100)));
    cSoundChannel* loop = Channel(sound, true);
    cSoundChannel* once = Channel(sound, false);
    loop->Start(false);
    once->Start(false);
    loop->SetEnabled(false);
    once->SetEnabled(false);
    EXPECT_EQ(loop->GetState(), cSoundChannel::kMuted);
    EXPECT_TRUE(once->IsFinished());
    Run(2);
    EXPECT_EQ(loop->GetState(), cSoundChannel::kMuted); // muted channels are not refilled
    loop->SetEnabled(true);
    once->SetEnabled(true);
    EXPECT_EQ(loop->GetState(), cSoundChannel::kPlaying);
    EXPECT_TRUE(loop->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    EXPECT_TRUE(once->IsFinished());
    EXPECT_FALSE(once->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
}

TEST_F(SoundChannelTest, PausedChannelsCountAsPlayingUntilResumed) {
    cSoundResource* sound = sounds.Make("fx", WavOf(Counting(4410)));
    cSoundChannel* channel = Channel(sound, false);
    channel->Start(false);
    channel->Pause();
    EXPECT_TRUE(channel->IsPaused());
    EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    // Owners must not drop it while the game is inactive, and the frame check must not end it.
    EXPECT_TRUE(channel->IsBufferPlaying());
    EXPECT_TRUE(channel->IsPlaying());
    channel->CheckFinished(0.5f);
    EXPECT_EQ(channel->GetState(), cSoundChannel::kPlaying);
    std::vector<int16_t> silent = Run(3);
    EXPECT_EQ(silent, std::vector<int16_t>(silent.size(), 0));
    channel->Resume();
    std::vector<int16_t> out = Run(1);
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE(channel->IsFinished());
    EXPECT_FALSE(channel->IsBufferPlaying());
    // A finished channel that is paused and resumed does not replay its buffer.
    channel->Pause();
    EXPECT_FALSE(channel->IsBufferPlaying());
    channel->Resume();
    EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    EXPECT_GT(channel->GetElapsedTime(), 0.4f);
}

TEST_F(SoundChannelTest, CheckFinishedEndsAChannelWhoseBufferStopped) {
    cSoundResource* sound = sounds.Make("fx", WavOf(Counting(4410)));
    cSoundChannel* channel = Channel(sound, false);
    channel->Start(false);
    channel->CheckFinished(0.016f);
    EXPECT_EQ(channel->GetState(), cSoundChannel::kPlaying);
    channel->GetBuffer()->Stop();
    channel->CheckFinished(0.016f);
    EXPECT_TRUE(channel->IsFinished());
}

// The buffers the device has made so far.
size_t BuffersCreated() {
    std::vector<headless::sAudioEvent> events = headless::GetAudioEvents();
    return std::count_if(events.begin(), events.end(),
                         [](const headless::sAudioEvent& e) { return e.kind == headless::eAudioEvent::Create; });
}

TEST_F(SoundChannelTest, FortyPoolBuffersAtOnceAndOwnBuffersForOtherFormats) {
    cSoundResource* stereo = sounds.Make("stereo", WavOf(Counting(100)));
    cSoundResource* mono = sounds.Make("mono", WavOf(std::vector<int16_t>(100, 5), 1, 22050));
    // The pool's buffers are made as sounds need them, not when the device opens.
    EXPECT_EQ(BuffersCreated(), 0u);
    std::vector<platform::AudioBuffer*> seen;
    for (uint32_t i = 0; i < cDirectSound::kPoolBuffers; ++i) {
        cSoundChannel* channel = Channel(stereo, false);
        ASSERT_TRUE(channel->HasBuffer()) << i;
        EXPECT_EQ(channel->GetBuffer()->GetSize(), cDirectSound::kPoolBufferBytes);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), channel->GetBuffer()), 0);
        seen.push_back(channel->GetBuffer());
        EXPECT_EQ(BuffersCreated(), i + 1);
    }
    cSoundChannel* extra = Channel(stereo, false);
    EXPECT_FALSE(extra->HasBuffer());
    cSoundChannel* other = Channel(mono, false);
    EXPECT_TRUE(other->HasBuffer());
    EXPECT_EQ(other->GetBuffer()->GetSize(), 22050u * 2 * 3);
    // Freeing one pool channel lets the next sound play, on the buffer it gave back.
    platform::AudioBuffer* returned = channels[5]->GetBuffer();
    device->DeleteChannel(channels[5]);
    channels.erase(channels.begin() + 5);
    cSoundChannel* next = Channel(stereo, false);
    ASSERT_TRUE(next->HasBuffer());
    EXPECT_EQ(next->GetBuffer(), returned);
    EXPECT_EQ(BuffersCreated(), cDirectSound::kPoolBuffers + 1); // the forty and the mono sound's own
    uint32_t play = 1, write = 0;
    next->GetBuffer()->GetPlayPosition(play, write);
    EXPECT_EQ(play, 0u);
}

TEST_F(SoundChannelTest, APoolBufferTheDeviceRefusedIsMadeForALaterSound) {
    cSoundResource* stereo = sounds.Make("stereo", WavOf(Counting(100)));
    headless::FailBufferCreates(1);
    EXPECT_FALSE(Channel(stereo, false)->HasBuffer());
    cSoundChannel* later = Channel(stereo, false);
    ASSERT_TRUE(later->HasBuffer());
    later->Start(false);
    headless::ClearAudioOutput();
    headless::AdvanceAudio(100);
    EXPECT_TRUE(SameSamples(headless::GetAudioOutput(), Counting(100)));
}

TEST_F(SoundChannelTest, ABufferOfAnotherFormatGivenBackServesTheNextSoundOfItsFormat) {
    cSoundResource* mono = sounds.Make("mono", WavOf(std::vector<int16_t>(100, 5), 1, 22050));
    cSoundResource* other = sounds.Make("other", WavOf(std::vector<int16_t>(100, 7), 1, 11025));
    cSoundChannel* first = Channel(mono, false);
    ASSERT_TRUE(first->HasBuffer());
    platform::AudioBuffer* buffer = first->GetBuffer();
    first->Start(false);
    headless::AdvanceAudio(50);
    device->DeleteChannel(first);
    channels.clear();
    // Another format gets a buffer of its own; the same format takes the one given back, rewound and
    // refilled with its own sound.
    EXPECT_NE(Channel(other, false)->GetBuffer(), buffer);
    cSoundChannel* again = Channel(mono, false);
    ASSERT_EQ(again->GetBuffer(), buffer);
    EXPECT_EQ(BuffersCreated(), 2u);
    again->Start(false);
    uint32_t play = 1, write = 0;
    again->GetBuffer()->GetPlayPosition(play, write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(again->GetBuffer()->GetSize(), 22050u * 2 * 3);
}

TEST(SoundDeviceTest, NoSoundDeviceMeansNoChannels) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    headless::ResetAudio();
    headless::FailNextAudioOpen();
    testing::internal::CaptureStderr();
    cDirectSound device;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(device.IsReady());
    EXPECT_NE(log.find("Sound manager initialize failed..."), std::string::npos) << log;
    test::cSoundResources sounds;
    cSoundResource* sound = sounds.Make("fx", test::MakeWav(test::sWavSpec(), std::string(100, '\0')));
    EXPECT_EQ(device.CreateChannel(sound->GetDecoder(), sound), nullptr);
    EXPECT_EQ(device.GetBuffer(sound->GetDecoder()->GetFormat()), nullptr);
    sounds.Clear();
    SingletoneBase::DestroyAll();
}

} // namespace
