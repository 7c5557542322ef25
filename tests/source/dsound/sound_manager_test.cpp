// labels: threads
// The sound manager and player on the headless sound device. Most tests stop the sound thread and take
// its steps themselves, with the application clock scripted; one runs the real thread.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/dsound/sound_channel.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/string_utils.h"
#include "sources/win32/application.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"

namespace {

namespace headless = platform::headless;
using platform::eMsg;

constexpr int64_t kMs = headless::kFrequency / 1000;

std::string Wav(int frames, bool stereo = true) {
    test::sWavSpec spec;
    spec.channels = stereo ? 2 : 1;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * spec.channels + 2, 3000);
    return test::MakeWav(spec, test::Pcm16(samples));
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        headless::Reset();
        headless::ResetAudio();
        config = cConfig::Instance();
        app = cWin32Application::Create();
        sStartupInfo info;
        ASSERT_TRUE(app->CreateAppWindow(info, "zt", "zt"));
        SetActive(true);
        sounds.reset(new test::cSoundResources());
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        sounds.reset();
        headless::ResetAudio();
    }

    // The manager with its thread stopped, so the test takes the sound thread's steps.
    cSoundManager* MakeManager() {
        manager = cSoundManager::Create();
        manager->GetDevice().StopThread();
        player = cSoundPlayer::Create();
        return manager;
    }

    void SetActive(bool active) {
        headless::SetFocused(active);
        app->WndProc(app->GetWindow(), eMsg::ActivateApp, active ? 1 : 0, 0);
    }

    // One sound-thread step after the clock moved on by the given time.
    void Step(int64_t milliseconds) {
        now += milliseconds;
        headless::SetCounter(now * kMs);
        manager->Update(true);
    }

    static int32_t VolumeOf(cSoundChannel* channel) { return channel->GetBuffer()->GetVolume(); }

    cConfig* config = nullptr;
    cWin32Application* app = nullptr;
    cSoundManager* manager = nullptr;
    cSoundPlayer* player = nullptr;
    std::unique_ptr<test::cSoundResources> sounds;
    int64_t now = 0;
};

TEST_F(SoundManagerTest, VolumesComeFromTheSettingsAndFollowThem) {
    config->SetValue("music_volume", "0.3");
    MakeManager();
    EXPECT_FLOAT_EQ(manager->GetMusicChannelVolume(), 0.3f);
    EXPECT_FLOAT_EQ(manager->GetSoundChannelVolume(), 1.0f);
    const auto& persisted = config->GetPersisted();
    EXPECT_NE(std::find(persisted.begin(), persisted.end(), "music_volume"), persisted.end());
    EXPECT_NE(std::find(persisted.begin(), persisted.end(), "sound_volume"), persisted.end());

    cSoundResource* fx = sounds->Make("fx", Wav(44100));
    cSoundResource* music = sounds->Make("music", Wav(44100));
    player->Play(fx, true);
    manager->PlayMusic(music);
    cSoundChannel* effect = manager->GetSoundChannels().at(0);
    cSoundChannel* tune = manager->GetMusicChannels().at(0);
    int32_t tuneVolume = VolumeOf(tune);

    config->SetValue("sound_volume", "0.5");
    EXPECT_FLOAT_EQ(effect->GetVolume(), 0.5f);
    EXPECT_EQ(VolumeOf(effect), -1500);
    EXPECT_EQ(VolumeOf(tune), tuneVolume);
    EXPECT_FLOAT_EQ(tune->GetVolume(), 0.3f);
    // Whole percent only.
    config->SetValue("sound_volume", "0.555");
    EXPECT_FLOAT_EQ(manager->GetSoundVolume(), 0.55f);
    EXPECT_EQ(config->GetValue("sound_volume"), "0.550000");
    config->SetValue("music_volume", "0.8");
    EXPECT_FLOAT_EQ(tune->GetVolume(), 0.8f);
}

TEST_F(SoundManagerTest, EveryWholePercentReadsBackAsWritten) {
    MakeManager();
    for (int percent = 0; percent <= 100; ++percent) {
        SCOPED_TRACE(percent);
        const std::string text = FloatToString(static_cast<float>(percent) / 100.0f);
        config->SetValue("music_volume", text);
        EXPECT_EQ(config->GetValue("music_volume"), text);
        EXPECT_FLOAT_EQ(manager->GetMusicChannelVolume(), static_cast<float>(percent) / 100.0f);
    }
}

TEST_F(SoundManagerTest, VolumeSettingsAreHeldToZeroToOne) {
    const struct {
        const char* text;
        float volume;
    } cases[] = {{"1e30", 1.0f}, {"-1e30", 0.0f}, {"inf", 1.0f}, {"-inf", 0.0f},
                 {"nan", 0.0f},  {"2", 1.0f},     {"-0.5", 0.0f}, {"0.25", 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Read from the settings file at start-up, and set while the game runs.
        config->SetValue("music_volume", c.text);
        config->SetValue("sound_volume", "0.5");
        manager = cSoundManager::Create();
        manager->GetDevice().StopThread();
        EXPECT_FLOAT_EQ(manager->GetMusicVolume(), c.volume);
        config->SetValue("sound_volume", c.text);
        EXPECT_FLOAT_EQ(manager->GetSoundVolume(), c.volume);
        EXPECT_FLOAT_EQ(manager->GetSoundChannelVolume(), c.volume);
        delete cSoundManager::Peek();
        manager = nullptr;
    }
}

TEST_F(SoundManagerTest, MusicCrossFadesAndEndedMusicIsRemoved) {
    MakeManager();
    cSoundResource* a = sounds->Make("a", Wav(44100));
    cSoundResource* b = sounds->Make("b", Wav(44100));
    manager->PlayMusic(a);
    ASSERT_EQ(manager->GetMusicChannels().size(), 1u);
    cSoundChannel* first = manager->GetMusicChannels()[0];
    EXPECT_EQ(first->GetState(), cSoundChannel::kFadingIn);
    EXPECT_TRUE(first->GetDecodeState().loop);
    // Steps are capped at 0.1 s: 200 ms steps take 11 steps through the 1.1 s fade.
    for (int i = 0; i < 12; ++i)
        Step(200);
    EXPECT_EQ(first->GetState(), cSoundChannel::kPlaying);
    EXPECT_EQ(VolumeOf(first), 0);

    manager->PlayMusic(b);
    ASSERT_EQ(manager->GetMusicChannels().size(), 2u);
    cSoundChannel* second = manager->GetMusicChannels()[1];
    EXPECT_EQ(first->GetState(), cSoundChannel::kFadingOut);
    EXPECT_EQ(second->GetState(), cSoundChannel::kFadingIn);
    Step(100);
    EXPECT_LT(VolumeOf(first), 0);
    EXPECT_GT(VolumeOf(second), -10000);
    for (int i = 0; i < 10; ++i)
        Step(100);
    EXPECT_TRUE(first->IsFinished());
    EXPECT_EQ(manager->GetMusicChannels().size(), 2u); // until the main thread's step
    manager->UpdateChannels(0.016f);
    ASSERT_EQ(manager->GetMusicChannels().size(), 1u);
    EXPECT_EQ(manager->GetMusicChannels()[0], second);
    Step(100);
    EXPECT_EQ(second->GetState(), cSoundChannel::kPlaying);
}

TEST_F(SoundManagerTest, AskingForThePlayingMusicAgain) {
    MakeManager();
    cSoundResource* a = sounds->Make("a", Wav(44100));
    manager->PlayMusic(a);
    cSoundChannel* first = manager->GetMusicChannels()[0];
    // During its own fade-in: a second copy starts and the first fades out.
    manager->PlayMusic(a);
    ASSERT_EQ(manager->GetMusicChannels().size(), 2u);
    EXPECT_EQ(first->GetState(), cSoundChannel::kFadingOut);
    cSoundChannel* second = manager->GetMusicChannels()[1];
    for (int i = 0; i < 13; ++i)
        Step(100);
    manager->UpdateChannels(0.016f);
    ASSERT_EQ(manager->GetMusicChannels().size(), 1u);
    EXPECT_EQ(second->GetState(), cSoundChannel::kPlaying);
    // At full volume: nothing changes.
    manager->PlayMusic(a);
    ASSERT_EQ(manager->GetMusicChannels().size(), 1u);
    EXPECT_EQ(second->GetState(), cSoundChannel::kPlaying);
    manager->PlayMusic(nullptr);
    EXPECT_EQ(manager->GetMusicChannels().size(), 1u);
}

TEST_F(SoundManagerTest, PlayerStopsBySoundAndDropsEndedHandles) {
    MakeManager();
    cSoundResource* fx = sounds->Make("fx", Wav(4410));
    cSoundResource* other = sounds->Make("other", Wav(4410));
    player->Play(fx, true);
    player->Play(other, true);
    EXPECT_TRUE(player->IsPlaying(fx));
    player->Stop(fx);
    // Stopped, yet listed until the next update.
    EXPECT_TRUE(player->IsPlaying(fx));
    EXPECT_EQ(manager->GetSoundChannels().size(), 1u);
    player->Update();
    EXPECT_FALSE(player->IsPlaying(fx));
    EXPECT_TRUE(player->IsPlaying(other));
    EXPECT_EQ(player->GetHandleCount(), 1u);
    EXPECT_FALSE(player->IsPlaying(nullptr));
    player->Play(nullptr);
    EXPECT_EQ(player->GetHandleCount(), 1u);
}

TEST_F(SoundManagerTest, ShortEffectEndsAndItsHandleGoes) {
    MakeManager();
    cSoundResource* fx = sounds->Make("fx", Wav(4410)); // 0.1 s
    player->Play(fx);
    ASSERT_EQ(player->GetHandleCount(), 1u);
    cSoundChannel* channel = manager->GetSoundChannels().at(0);
    EXPECT_EQ(channel->GetState(), cSoundChannel::kPlaying);
    headless::AdvanceAudioMs(200);
    Step(200);
    EXPECT_TRUE(channel->IsFinished());
    player->Update();
    EXPECT_EQ(player->GetHandleCount(), 0u);
    EXPECT_TRUE(manager->GetSoundChannels().empty());
    EXPECT_FALSE(player->IsPlaying(fx));
}

TEST_F(SoundManagerTest, TwoHandlesOfOneSoundShareItsDecoder) {
    MakeManager();
    cSoundResource* fx = sounds->Make("fx", Wav(44100 * 4));
    player->Play(fx);
    headless::AdvanceAudioMs(200);
    Step(200);
    player->Play(fx);
    std::vector<cSoundChannel*> channels = manager->GetSoundChannels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0]->GetSoundKey(), channels[1]->GetSoundKey());
    EXPECT_EQ(channels[0]->GetSoundKey(), fx->GetDecoder());
    EXPECT_NE(channels[0]->GetBuffer(), channels[1]->GetBuffer());
    // The first has read 200 ms further.
    EXPECT_EQ(channels[0]->GetDecodeState().position - channels[1]->GetDecodeState().position, 35280u);
    EXPECT_EQ(fx->GetRefCount(), 1 + 2 + 2); // this test, two handles, two channels
    player->Clear();
    EXPECT_EQ(fx->GetRefCount(), 1);
    EXPECT_TRUE(manager->GetSoundChannels().empty());
}

TEST_F(SoundManagerTest, InactiveApplicationPausesEverythingAndKeepsNewEffects) {
    MakeManager();
    cSoundResource* fx = sounds->Make("fx", Wav(4410));
    cSoundResource* music = sounds->Make("music", Wav(44100));
    manager->PlayMusic(music);
    player->Play(fx, true);
    for (int i = 0; i < 12; ++i)
        Step(100); // the music reaches full volume
    ASSERT_EQ(manager->GetMusicChannels().at(0)->GetState(), cSoundChannel::kPlaying);
    SetActive(false);
    manager->PauseAll(false);
    cSoundResource* late = sounds->Make("late", Wav(4410));
    player->Play(late); // started in the background: paused at once
    for (cSoundChannel* channel : manager->GetSoundChannels()) {
        EXPECT_TRUE(channel->IsPaused());
        EXPECT_FALSE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    }
    EXPECT_TRUE(manager->GetMusicChannels().at(0)->IsPaused());
    // Inactive frames go on: nothing paused may end or be dropped.
    for (int i = 0; i < 5; ++i) {
        headless::AdvanceAudioMs(200);
        Step(200);
        manager->UpdateChannels(0.2f);
        player->Update();
    }
    EXPECT_EQ(player->GetHandleCount(), 2u);
    EXPECT_TRUE(player->IsPlaying(late));
    std::vector<int16_t> out = headless::GetAudioOutput();
    headless::ClearAudioOutput();
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
    // Asking for the paused music keeps it as it is.
    manager->PlayMusic(music);
    EXPECT_EQ(manager->GetMusicChannels().size(), 1u);
    EXPECT_TRUE(manager->GetMusicChannels().at(0)->IsPaused());

    SetActive(true);
    manager->PauseAll(true);
    for (cSoundChannel* channel : manager->GetSoundChannels())
        EXPECT_TRUE(channel->GetBuffer()->GetStatus() & platform::kAudioStatusPlaying);
    headless::AdvanceAudioMs(50);
    out = headless::GetAudioOutput();
    EXPECT_NE(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

TEST_F(SoundManagerTest, AnOggEffectSetsUpItsDecoderAtItsFirstPlayAndSoundsAsItsPcm) {
    // An Ogg sound builds its codebooks only when it is first read: its first play through the player
    // must come out of the device exactly as the same samples do from a plain WAV.
    MakeManager();
    const std::string ogg = test::EncodeOgg(1, 22050, test::Tone(1, 22050, 11025, 440, 0.5));
    cSoundResource* reference = sounds->Make("reference", ogg);
    ASSERT_NE(reference->GetDecoder(), nullptr);
    sDecodeState whole;
    reference->GetDecoder()->Rewind(whole);
    std::vector<int16_t> pcm(11025);
    ASSERT_EQ(reference->GetDecoder()->Read(whole, pcm.data(), 11025 * 2), 11025u * 2);
    test::sWavSpec mono;
    mono.channels = 1;
    mono.rate = 22050;
    cSoundResource* wav = sounds->Make("wav", test::MakeWav(mono, test::Pcm16(pcm)));

    auto playAlone = [&](cSoundResource* sound) {
        headless::ClearAudioOutput();
        player->Play(sound);
        headless::AdvanceAudioMs(200);
        std::vector<int16_t> out = headless::GetAudioOutput();
        player->Clear();
        return out;
    };
    cSoundResource* fx = sounds->Make("fx", ogg);
    std::vector<int16_t> fromOgg = playAlone(fx);
    std::vector<int16_t> fromWav = playAlone(wav);
    ASSERT_FALSE(fromOgg.empty());
    EXPECT_NE(std::count(fromOgg.begin(), fromOgg.end(), 0), static_cast<long>(fromOgg.size()));
    EXPECT_EQ(fromOgg, fromWav);
    // Played again from the start, the set-up decoder gives the same.
    EXPECT_EQ(playAlone(fx), fromWav);
}

TEST_F(SoundManagerTest, MusicStartsOnALeadAndTheSoundThreadDecodesTheRestInTime) {
    // A looping sound's start decodes only its lead; the sound thread's steps decode the rest, a little
    // ahead of the play cursor. What comes out is the music, sample for sample, without a gap,
    // over more than the ring's length and across the loop.
    MakeManager();
    const int frames = 44100 * 2 + 777;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>(i * 7919 % 30000) - 15000);
    cSoundResource* music = sounds->Make("music", test::MakeWav(test::sWavSpec(), test::Pcm16(samples)));
    cSoundChannel* channel = manager->Play(music, true);
    ASSERT_NE(channel, nullptr);
    channel->SetVolume(1.0f);
    headless::ClearAudioOutput();
    channel->Start(false);
    // The start decoded the lead; the rest of the ring is silence until the thread's first step.
    const uint32_t lead = static_cast<uint32_t>(176400 * cSoundChannel::kStartLeadSeconds);
    EXPECT_EQ(channel->GetQueuedBytes(), lead - lead % 4);
    // Each step then keeps a little more than a step's worth decoded ahead, never the whole ring at once:
    // the first decodes 0.6 s more, the next ones what played since.
    const uint32_t ahead = static_cast<uint32_t>(176400 * cSoundChannel::kFillAheadSeconds);
    for (int step = 0; step < 25; ++step) {
        headless::AdvanceAudioMs(200);
        Step(200);
        EXPECT_EQ(channel->GetQueuedBytes(), ahead - ahead % 4) << step;
    }
    std::vector<int16_t> out = headless::GetAudioOutput();
    ASSERT_EQ(out.size(), 44100u * 5 * 2);
    size_t wrong = 0;
    for (size_t i = 0; i < out.size(); ++i)
        wrong += out[i] != samples[i % samples.size()];
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SoundManagerTest, MusicOnAReusedBufferHearsSilenceNotTheOldSoundPastItsLead) {
    // A buffer that played before holds old samples: a music started on it plays its lead, then silence
    // until the sound thread's step writes the rest, never what the buffer held.
    MakeManager();
    std::vector<int16_t> loud(44100 * 2 * 3, 12000);
    cSoundResource* old = sounds->Make("old", test::MakeWav(test::sWavSpec(), test::Pcm16(loud)));
    player->Play(old, true);
    for (int step = 0; step < 20; ++step) {
        headless::AdvanceAudioMs(200);
        Step(200);
    }
    player->Clear();
    std::vector<int16_t> quiet(44100 * 2 * 2, 500);
    cSoundResource* music = sounds->Make("music", test::MakeWav(test::sWavSpec(), test::Pcm16(quiet)));
    cSoundChannel* channel = manager->Play(music, true);
    ASSERT_NE(channel, nullptr);
    ASSERT_FALSE(channel->GetBuffer()->IsUnwritten());
    channel->SetVolume(1.0f);
    headless::ClearAudioOutput();
    channel->Start(false);
    headless::AdvanceAudioMs(1000); // no step of the sound thread meanwhile
    std::vector<int16_t> out = headless::GetAudioOutput();
    ASSERT_EQ(out.size(), 44100u * 2);
    const size_t lead = static_cast<size_t>(44100 * cSoundChannel::kStartLeadSeconds) * 2;
    EXPECT_EQ(std::count(out.begin(), out.begin() + lead, int16_t(500)), static_cast<long>(lead));
    EXPECT_EQ(std::count(out.begin() + lead, out.end(), int16_t(0)), static_cast<long>(out.size() - lead));
}

TEST_F(SoundManagerTest, AnEffectOnANewBufferPlaysThenSilenceAndLeavesThePagesAfterItUntouched) {
    // The game's effects are short sounds in buffers of three seconds. A new buffer is silence already: the
    // effect's start writes the sound only, so the pages after it take no memory, and silence plays there.
    MakeManager();
    test::sWavSpec spec;
    spec.channels = 1;
    spec.rate = 22050;
    std::vector<int16_t> samples(2205, 3000); // 0.1 s
    cSoundResource* fx = sounds->Make("fx", test::MakeWav(spec, test::Pcm16(samples)));
    headless::ClearAudioOutput();
    player->Play(fx);
    ASSERT_EQ(manager->GetSoundChannels().size(), 1u);
    platform::AudioBuffer* buffer = manager->GetSoundChannels()[0]->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    platform::sAudioLock whole;
    ASSERT_TRUE(buffer->Lock(0, buffer->GetSize(), whole));
    buffer->Unlock(platform::sAudioLock{});
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(whole.part1) % page, 0u);
    std::vector<unsigned char> state((whole.size1 + page - 1) / page);
    ASSERT_EQ(mincore(whole.part1, whole.size1, state.data()), 0);
    std::vector<bool> present(state.size()), expected(state.size());
    const size_t soundPages = (samples.size() * 2 + page - 1) / page;
    for (size_t i = 0; i < state.size(); ++i) {
        present[i] = state[i] & 1;
        expected[i] = i < soundPages;
    }
    EXPECT_EQ(present, expected);

    headless::AdvanceAudioMs(400);
    std::vector<int16_t> out = headless::GetAudioOutput();
    ASSERT_EQ(out.size(), 44100u * 2 * 4 / 10);
    const size_t soundEnd = 44100 * 2 / 10;
    EXPECT_EQ(std::count(out.begin(), out.begin() + soundEnd - 4, int16_t(0)), 0);
    EXPECT_EQ(std::count(out.begin() + soundEnd + 4, out.end(), int16_t(0)),
              static_cast<long>(out.size() - soundEnd - 4));
    Step(400);
    EXPECT_TRUE(manager->GetSoundChannels()[0]->IsFinished());
}

TEST_F(SoundManagerTest, UnplayableSoundsLeaveHandlesWithoutChannels) {
    MakeManager();
    // Its bytes are probed at its first use.
    testing::internal::CaptureStderr();
    cSoundResource* junk = sounds->Make("junk", "not a sound at all");
    EXPECT_EQ(junk->GetDecoder(), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no decoder"), std::string::npos) << log;
    EXPECT_EQ(manager->Play(junk, false), nullptr);
    player->Play(junk);
    EXPECT_EQ(player->GetHandleCount(), 1u);
    EXPECT_EQ(player->GetHandles()[0]->GetChannel(), nullptr);
    player->Update();
    EXPECT_EQ(player->GetHandleCount(), 0u);
    manager->PlayMusic(junk);
    EXPECT_TRUE(manager->GetMusicChannels().empty());
}

TEST_F(SoundManagerTest, WithoutASoundDeviceTheGameRunsSilent) {
    headless::FailNextAudioOpen();
    testing::internal::CaptureStderr();
    MakeManager();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Sound manager initialize failed..."), std::string::npos) << log;
    cSoundResource* fx = sounds->Make("fx", Wav(4410));
    EXPECT_EQ(manager->Play(fx, false), nullptr);
    player->Play(fx);
    manager->PlayMusic(fx);
    player->Update();
    EXPECT_EQ(player->GetHandleCount(), 0u);
    EXPECT_TRUE(manager->GetMusicChannels().empty());
}

TEST_F(SoundManagerTest, SoundResourceTypeIsRegistered) {
    MakeManager();
    cResourceManager* resources = cResourceManager::Instance();
    cResource* created = resources->CreateResource("sound", "x", cResourceFile());
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeName(), "sound");
    // A resource with no bytes at all loads as nothing.
    EXPECT_FALSE(created->Load());
    EXPECT_EQ(static_cast<cSoundResource*>(created)->GetDecoder(), nullptr);
    delete created;
}

TEST_F(SoundManagerTest, TheSoundThreadRefillsWhileTheGamePlays) {
    manager = cSoundManager::Create();
    player = cSoundPlayer::Create();
    cSoundResource* music = sounds->Make("music", Wav(44100 * 2));
    cSoundResource* fx = sounds->Make("fx", Wav(2205));
    manager->PlayMusic(music);
    // The game's frames on this thread, the sound thread refilling meanwhile: music keeps coming out
    // of the ring far past its first fill.
    for (int frame = 0; frame < 40; ++frame) {
        now += 100;
        headless::SetCounter(now * kMs);
        headless::AdvanceAudioMs(100);
        if (frame % 10 == 0)
            player->Play(fx);
        manager->UpdateChannels(0.1f);
        player->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    headless::ClearAudioOutput();
    headless::AdvanceAudioMs(100);
    std::vector<int16_t> out = headless::GetAudioOutput();
    EXPECT_NE(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
    ASSERT_EQ(manager->GetMusicChannels().size(), 1u);
    EXPECT_LT(manager->GetMusicChannels()[0]->GetFadeTimer(), cSoundChannel::kFadeInSeconds);
    // Deleting the manager stops the thread first.
    SingletoneBase::DestroyAll();
    manager = nullptr;
    player = nullptr;
    EXPECT_FALSE(cSoundManager::Exists());
}

} // namespace
