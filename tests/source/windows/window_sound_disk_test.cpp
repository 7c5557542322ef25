// labels: threads
// A real run of a window's open sound on SDL's disk audio driver: showing the window plays the sound, and
// the driver's output file holds the tone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "source/dsound/sound_manager.h"
#include "source/windows/game_window.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/wait.h"

namespace {

using namespace window_fixtures;

using test::FileSize;

class WindowSoundDisk : public cWindowTest {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        output = folder + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        cWindowTest::SetUp();
        platform::SetAudioBackendForTests(platform::eBackend::Sdl);
    }
    void TearDown() override {
        cWindowTest::TearDown();
        platform::ResetAudioBackendForTests();
        test::RemoveFolder(folder);
    }
    std::string folder, output;
};

TEST_F(WindowSoundDisk, ShowingAWindowPlaysItsOpenSound) {
    cWin32Application* app = cWin32Application::Instance();
    app->WndProc(app->GetWindow(), platform::eMsg::ActivateApp, 1, 0);
    cSoundManager* sound = cSoundManager::Create();
    ASSERT_TRUE(sound->GetDevice().IsReady()) << "SDL's disk audio driver is unavailable";

    // Half a second of a 441 Hz square wave, amplitude 16000.
    std::vector<int16_t> samples;
    for (int i = 0; i < 22050; ++i) {
        const int16_t v = (i % 100) < 50 ? 16000 : -16000;
        samples.push_back(v);
        samples.push_back(v);
    }
    if (!sounds)
        sounds.reset(new test::cSoundResources());
    test::sWavSpec spec;
    sounds->Make("chime", test::MakeWav(spec, test::Pcm16(samples)));
    cGameWindow* window = new cGameWindow("w", nullptr, true);
    window->openSound.SetByName("chime");
    ASSERT_TRUE(window->openSound);
    const long started = FileSize(output);
    window->Show();

    // One second of output after the show: the whole sound and some silence after it.
    const long wanted = started + 176400L;
    EXPECT_TRUE(test::WaitUntil([&] { return FileSize(output) >= wanted; }));
    SingletoneBase::DestroyAll();

    const std::vector<int16_t> out = test::ReadPcm16File(output);
    ASSERT_GE(out.size() * 2, static_cast<size_t>(wanted));
    // Full volume by default: the tone comes out unchanged, as many samples as it holds (give or take the
    // start of the ring), and nothing else is heard.
    long tone = 0, other = 0;
    for (int16_t v : out) {
        if (std::abs(std::abs(v) - 16000) <= 2)
            ++tone;
        else if (v != 0)
            ++other;
    }
    EXPECT_EQ(other, 0);
    EXPECT_NEAR(tone, 44100L, 2000L);
}

} // namespace
