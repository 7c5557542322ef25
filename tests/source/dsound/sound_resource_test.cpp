// labels: threads
// Sound resources through resource groups: a folder of plain files is read in place, an archive entry
// packed with a method is unpacked into memory; either way the bytes, not the extension, choose the
// decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "source/Archiver/archiver.h"
#include "source/dsound/ogg_decoder.h"
#include "source/dsound/sound_resource.h"
#include "source/dsound/wave_decoder.h"
#include "source/resource/resource_group.h"
#include "tests/support/sound_fixtures.h"

namespace {

class SoundResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        folder = test::MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        RegisterSoundResources(cResourceManager::Instance());
        wav = test::MakeWav(test::sWavSpec(),
                            test::Pcm16(test::Tone(2, 44100, 4410, 440, 0.5)));
        ogg = test::EncodeOgg(1, 22050, test::Tone(1, 22050, 11025, 440, 0.5));
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        test::RemoveFolder(folder);
    }

    std::string folder;
    std::string wav;
    std::string ogg;
};

TEST_F(SoundResourceTest, FolderSoundsAreProbedByContent) {
    std::string group = folder + "/sounds";
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteFile(group + "/Click.ogg", wav)); // a WAV named ogg
    ASSERT_TRUE(test::WriteFile(group + "/theme.wav", ogg)); // Ogg Vorbis named wav
    ASSERT_TRUE(test::WriteFile(group + "/broken.wav", "RIFF....WAVEnothing here"));
    ASSERT_TRUE(
        test::WriteFile(group + "/long.wav", test::MakeWav(test::sWavSpec(), std::string(500000, '\0'))));
    cResourceManager* manager = cResourceManager::Instance();
    manager->GetGroup(group);

    cSoundResource* click = manager->Find<cSoundResource>("click");
    ASSERT_NE(click, nullptr);
    EXPECT_STREQ(click->GetTypeName(), "sound");
    EXPECT_TRUE(dynamic_cast<cWaveDecoder*>(click->GetDecoder()));
    EXPECT_EQ(click->GetDecoder()->GetSize(), 4410u * 4);
    EXPECT_TRUE(click->IsCompressible());

    cSoundResource* theme = manager->Find<cSoundResource>("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(dynamic_cast<cOggDecoder*>(theme->GetDecoder()));
    EXPECT_EQ(theme->GetDecoder()->GetFormat()->samplesPerSec, 22050u);

    // The bytes are probed when the sound is first asked for its decoder: that is when a damaged one says so.
    // It names the user that loaded it, whose scope has ended by then.
    testing::internal::CaptureStderr();
    cSoundResource* broken = nullptr;
    {
        cResourceUser user("level isle (music)");
        broken = manager->Find<cSoundResource>("broken");
    }
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(broken, nullptr); // found, but nothing to play
    EXPECT_EQ(log.find("no decoder accepts"), std::string::npos) << log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(broken->GetDecoder(), nullptr);
    EXPECT_EQ(broken->GetDecoder(), nullptr);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Warning: Sound broken (" + broken->GetFile().GetPath() +
                       "): no decoder accepts its bytes, used by level isle (music)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("no decoder accepts"), log.rfind("no decoder accepts")) << "probed once\n" << log;
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;

    // The last release unloads the decoder; the next reference probes again.
    EXPECT_EQ(ReleaseResource(click), 0);
    EXPECT_EQ(click->GetDecoder(), nullptr);
    ASSERT_EQ(manager->Find<cSoundResource>("click"), click);
    EXPECT_NE(click->GetDecoder(), nullptr);
    ReleaseResource(click);
    ReleaseResource(theme);
    ReleaseResource(broken);

    // Archives pack only sounds below 500000 bytes; larger ones are stored as they are.
    cSoundResource* longer = manager->Find<cSoundResource>("long");
    ASSERT_NE(longer, nullptr);
    EXPECT_FALSE(longer->IsCompressible());
    ReleaseResource(longer);
}

// A sound that is loaded reads its file only when it is first used: what lies in the file then is what
// plays, the bytes it held when it was loaded were never read.
TEST_F(SoundResourceTest, ASoundReadsItsBytesAtItsFirstUse) {
    std::string group = folder + "/later";
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteFile(group + "/effect.ogg", "not a sound yet"));
    cResourceManager* manager = cResourceManager::Instance();
    manager->GetGroup(group);
    cSoundResource* effect = manager->Find<cSoundResource>("effect");
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(test::WriteFile(group + "/effect.ogg", ogg));
    cSoundDecoder* decoder = effect->GetDecoder();
    ASSERT_TRUE(dynamic_cast<cOggDecoder*>(decoder));
    EXPECT_EQ(effect->GetDecoder(), decoder) << "one decoder for the sound's life";
    std::vector<int16_t> pcm(11025);
    sDecodeState state;
    decoder->Rewind(state);
    EXPECT_EQ(decoder->Read(state, pcm.data(), 11025 * 2), 11025u * 2);
    int peak = 0;
    for (int16_t sample : pcm)
        peak = std::max(peak, std::abs(int(sample)));
    EXPECT_GT(peak, 8000) << "the tone at half the full scale, not silence";
    ReleaseResource(effect);
}

// A file cut short plays what it holds, and is named once at its first use, with its file and its user; a
// whole one beside it says nothing.
TEST_F(SoundResourceTest, ASoundCutShortIsNamedOnceWithItsFileAndUser) {
    std::string group = folder + "/cut";
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    const std::string longer = test::EncodeOgg(1, 22050, test::Tone(1, 22050, 66150, 440, 0.5));
    ASSERT_TRUE(test::WriteFile(group + "/halved.ogg", longer.substr(0, longer.size() / 2)));
    ASSERT_TRUE(test::WriteFile(group + "/whole.ogg", longer));
    cResourceManager* manager = cResourceManager::Instance();
    manager->GetGroup(group);
    cSoundResource* halved = nullptr;
    cSoundResource* whole = nullptr;
    {
        cResourceUser user("level isle (music)");
        halved = manager->Find<cSoundResource>("halved");
        whole = manager->Find<cSoundResource>("whole");
    }
    ASSERT_NE(halved, nullptr);
    ASSERT_NE(whole, nullptr);
    testing::internal::CaptureStderr();
    for (int use = 0; use < 3; ++use) {
        EXPECT_TRUE(dynamic_cast<cOggDecoder*>(halved->GetDecoder()));
        EXPECT_TRUE(dynamic_cast<cOggDecoder*>(whole->GetDecoder()));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string told =
        "Warning: Sound halved (" + halved->GetFile().GetPath() +
        ") is cut short: its stream ends before its last page, used by level isle (music)\n";
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find("cut short"), log.rfind("cut short")) << "told once\n" << log;
    EXPECT_EQ(log.find("Sound whole"), std::string::npos) << log;
    ReleaseResource(halved);
    ReleaseResource(whole);
}

// The first use may come from two threads at once (a level's script and the sound of a window): one probe,
// one decoder, the same for both.
TEST_F(SoundResourceTest, TwoThreadsAskingFirstGetOneDecoder) {
    std::string group = folder + "/shared";
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteFile(group + "/theme.ogg", ogg));
    cResourceManager* manager = cResourceManager::Instance();
    manager->GetGroup(group);
    for (int round = 0; round < 8; ++round) {
        cSoundResource* theme = manager->Find<cSoundResource>("theme");
        ASSERT_NE(theme, nullptr);
        cSoundDecoder* other = nullptr;
        std::thread second([&] { other = theme->GetDecoder(); });
        cSoundDecoder* mine = theme->GetDecoder();
        second.join();
        ASSERT_TRUE(dynamic_cast<cOggDecoder*>(mine));
        EXPECT_EQ(mine, other);
        EXPECT_EQ(mine->GetSize(), 11025u * 2);
        EXPECT_EQ(ReleaseResource(theme), 0) << "the last release unloads it; the next round loads it again";
    }
}

TEST_F(SoundResourceTest, PackedArchiveEntriesDecodeFromMemory) {
    std::string group = folder + "/packed";
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteFile(group + "/click.wav", wav));
    ASSERT_TRUE(test::WriteFile(group + "/theme.ogg", ogg));
    cResourceManager* manager = cResourceManager::Instance();
    manager->GetGroup(group);
    std::string archive = folder + "/sounds.dat";
    ASSERT_TRUE(manager->PackGroupToFile(group, archive, kPackDefault));
    SingletoneBase::DestroyAll();

    RegisterSoundResources(cResourceManager::Instance());
    cResourceManager::Instance()->GetGroup(archive);
    cSoundResource* click = cResourceManager::Instance()->Find<cSoundResource>("click");
    ASSERT_NE(click, nullptr);
    ASSERT_NE(click->GetDecoder(), nullptr);
    EXPECT_FALSE(click->GetFile().GetMethod().empty()); // packed by the default mode
    sDecodeState state;
    click->GetDecoder()->Rewind(state);
    std::string out(4410 * 4, '\0');
    EXPECT_EQ(click->GetDecoder()->Read(state, out.data(), 4410 * 4), 4410u * 4);
    EXPECT_TRUE(out == wav.substr(wav.size() - 4410 * 4));
    cSoundResource* theme = cResourceManager::Instance()->Find<cSoundResource>("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->GetDecoder()->GetSize(), 11025u * 2);
    ReleaseResource(click);
    ReleaseResource(theme);
}

} // namespace
