// Sound resources through resource groups: a folder of plain files is read in place, an archive entry
// packed with a method is unpacked into memory; either way the bytes, not the extension, choose the
// decoder.

#include <gtest/gtest.h>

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

    testing::internal::CaptureStderr();
    cSoundResource* broken = manager->Find<cSoundResource>("broken");
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(broken, nullptr); // found, but nothing to play
    EXPECT_EQ(broken->GetDecoder(), nullptr);
    EXPECT_NE(log.find("Warning: sound broken: no decoder accepts its bytes"), std::string::npos) << log;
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
