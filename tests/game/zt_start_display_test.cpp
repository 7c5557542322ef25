// labels: display
// The game as a player starts it: the real program on the bundled content, on an X display with SDL's real
// audio path (its disk driver), shows its logos, the loading screen and the main menu; each stage is
// photographed (PNG pictures in the test output folder), and each picture is drawn and differs from the one
// before. Closing the window at the main menu asks first; answering yes ends the program with 0 and the
// settings saved. A plain start logs nothing at the error level.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

TEST(ZtStart, LogosLoadingAndMainMenuOnTheBundledContent) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;

    cTempFolder root;
    const std::string work = root / "work";
    const std::string settings = root / "data_home/Kestrow/zt";
    test::cChildProcess zt;
    std::string error;
    // The log and the audio go into the test's folder.
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    ASSERT_NE(window, 0u) << error;

    // Each stage once its first frame is drawn; the loading screen only shows while it leaves when the
    // loading ended before the logos (as on any machine that loads this content quickly).
    const std::vector<std::string> stages = {"portal_logo working", "miravel_logo_splash working",
                                             "kestrow_logo working", "loading disappearing", "Main Menu working"};
    sScreenshot previous;
    for (const std::string& stage : stages) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(zt.WaitForLine("screen: " + stage + " drawn")) << zt.Describe();
        sScreenshot shot;
        ASSERT_TRUE(GrabWindow(display, window, shot, error)) << error;
        EXPECT_EQ(shot.width, 1024);
        EXPECT_EQ(shot.height, 768);
        std::string name = CurrentTestName() + "_" + stage.substr(0, stage.find(' '));
        SaveScreenshot(shot, name);
        EXPECT_GT(DrawnShare(shot), 0.05) << "the stage is drawn: " << name;
        EXPECT_GT(DifferentPixels(shot, previous), shot.rgb.size() / 100) << "differs from the stage before";
        previous = shot;
    }

    // The menu music plays from the first logo on, though nobody gave the window the focus (no window
    // manager here): what SDL's disk driver wrote holds sound, not only silence.
    bool heard = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        const std::string samples = cTempFolder::ReadFile(root / "audio.raw");
        size_t loud = 0;
        for (size_t at = 0; at + 1 < samples.size(); at += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(samples[at]) |
                                                        static_cast<unsigned char>(samples[at + 1]) << 8);
            loud += sample > 1000 || sample < -1000;
        }
        heard = loud > 1000;
        if (!heard)
            usleep(200000);
    }
    EXPECT_TRUE(heard) << "the music is silent";

    // The player's close button at the main menu asks; yes (Enter) ends the program.
    ASSERT_TRUE(RequestClose(display, window, error)) << error;
    ASSERT_TRUE(zt.WaitForLine("screen: Message Box (Yes/No ) working")) << zt.Describe();
    // Keys go to the focused window; without a window manager the test gives it the focus, and holds the
    // key until the program has seen it (a loaded machine may take longer for a frame than a quick press).
    const std::string xdotool = "DISPLAY=" + std::string(display) + " xdotool ";
    bool pressed = false;
    for (int attempt = 0; attempt < 10 && !pressed; ++attempt) {
        test::Shell(xdotool + "windowfocus --sync " + std::to_string(window));
        test::Shell(xdotool + "keydown Return");
        pressed = zt.WaitForLine("input: key 0x1c down", std::chrono::seconds(10));
        test::Shell(xdotool + "keyup Return");
    }
    ASSERT_TRUE(pressed) << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();

    const std::string saved = cTempFolder::ReadFile(settings + "/zt.xml");
    EXPECT_NE(saved.find("\"music_volume\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"system_cursor\""), std::string::npos) << saved;
    struct stat info {};
    EXPECT_EQ(stat((root / "audio.raw").c_str(), &info), 0) << "the sound went through SDL's audio";
    EXPECT_GT(info.st_size, 0);

    EXPECT_EQ(zt_player::LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
