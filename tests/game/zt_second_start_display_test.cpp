// labels: display
// A second start while the first copy runs full screen (the default) and does not answer (stopped): the box
// that tells the player so stands in front of the full-screen window, not behind it where it would hold the
// keyboard unseen. Under openbox on a display of the test's own; the stacking is read from the X server, and
// Enter, pressed as the player presses it, closes the box and ends the second start. And a second start
// while the first copy's last saves are slow waits for it, says so on the screen, and then runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/own_display.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/window_facts.h"

namespace {

using namespace std::chrono_literals;

constexpr int kBoxDisplayWidth = 1280;
constexpr int kBoxDisplayHeight = 1024;

// The windows the manager stacks, bottom to top, as the X server tells them.
std::vector<unsigned long> StackingOf(const std::string& display) {
    const std::string said = test::Shell("DISPLAY=" + display + " xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> windows;
    const size_t hash = said.find('#');
    if (hash == std::string::npos)
        return windows;
    std::istringstream ids(said.substr(hash + 1));
    for (std::string id; std::getline(ids, id, ',');)
        windows.push_back(std::strtoul(id.c_str(), nullptr, 16));
    return windows;
}

std::string WindowNameOf(const std::string& display, unsigned long window) {
    return test::Shell("DISPLAY=" + display + " xprop -id " + std::to_string(window) + " WM_NAME");
}

std::string DescribeStacking(const std::string& display, const std::vector<unsigned long>& windows) {
    std::string text = "stacking, bottom to top:\n";
    for (unsigned long window : windows)
        text += "  " + std::to_string(window) + " " + WindowNameOf(display, window);
    return text;
}

// The whole screen as a PNG picture in the test output, named after the test and `what`.
void SaveScreen(const std::string& display, const std::string& what) {
    const unsigned long root = std::strtoul(
        test::Shell("DISPLAY=" + display + " xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'")
            .c_str(),
        nullptr, 16);
    sScreenshot shot;
    std::string error;
    if (GrabWindow(display, root, shot, error))
        SaveScreenshot(shot, CurrentTestName() + "_" + what);
}

// Whether a window of that title stands on the display.
bool WindowTitled(const std::string& display, const std::string& title) {
    return test::Shell("DISPLAY=" + display + " xwininfo -root -tree").find("\"" + title + "\"") !=
           std::string::npos;
}

// Starts the game a second time on the first copy's data folder and work folder, with its input trace on.
bool StartSecondCopy(test::cChildProcess& second, const cTempFolder& root, const std::string& display) {
    second.SetEnv("DISPLAY", display.c_str());
    second.SetEnv("XDG_RUNTIME_DIR", root.Path().c_str());
    second.SetEnv("XDG_DATA_HOME", (root / "data_home").c_str());
    second.SetEnv("ZT_PLATFORM", nullptr);
    second.SetEnv("SDL_AUDIODRIVER", "dummy");
    second.SetEnv("ZT_INPUT_TRACE", "1");
    return second.Start(std::string(std::getenv("ZT_BINARY_DIR")) + "/zt", {}, root / "work");
}

TEST(ZtSecondStartDisplay, TheBoxOfASecondStartStandsInFrontOfAFullScreenCopyThatDoesNotAnswer) {
    std::string unavailable;
    if (test::BundledGameDisplay(unavailable).empty())
        GTEST_SKIP() << unavailable;
    if (test::Shell("command -v openbox").empty() || test::Shell("command -v xprop").empty())
        GTEST_SKIP() << "openbox or xprop is not installed";
    test::cOwnDisplay own;
    std::string error;
    const std::string display = own.Start(kBoxDisplayWidth, kBoxDisplayHeight, error);
    ASSERT_FALSE(display.empty()) << error;
    ASSERT_TRUE(own.StartWindowManager("openbox", error)) << error;

    // The first copy with the default settings: full screen.
    cTempFolder root;
    test::cChildProcess first;
    const unsigned long game = test::StartBundledGameWithSettings(
        first, root, display, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n\t<config/>\n</config>\n",
        error);
    ASSERT_NE(game, 0u) << error;
    sWindowFacts facts;
    ASSERT_TRUE(first.WaitFor([&] {
        return ReadWindowFacts(display, game, facts, error) && facts.HasState("_NET_WM_STATE_FULLSCREEN") &&
               facts.width == kBoxDisplayWidth;
    })) << "the first copy goes full screen: "
        << facts.Describe() << "\n"
        << first.Describe();
    ASSERT_TRUE(first.WaitForLine("input: ready")) << first.Describe();
    ASSERT_EQ(kill(first.GetPid(), SIGSTOP), 0);

    test::cChildProcess second;
    ASSERT_TRUE(StartSecondCopy(second, root, display)) << second.Describe();

    // The box, once it is up, stands above the game's window and stays there.
    const std::string title = "\"The game is already running\"";
    std::vector<unsigned long> stacking;
    size_t gameAt = 0, boxAt = 0;
    const auto boxOnTop = [&] {
        stacking = StackingOf(display);
        gameAt = boxAt = stacking.size();
        for (size_t i = 0; i < stacking.size(); ++i) {
            if (stacking[i] == game)
                gameAt = i;
            else if (WindowNameOf(display, stacking[i]).find(title) != std::string::npos)
                boxAt = i;
        }
        return boxAt < stacking.size() && gameAt < boxAt;
    };
    const bool onTop = second.WaitFor(boxOnTop, 60s);
    SaveScreen(display, "second_start");
    EXPECT_TRUE(onTop) << DescribeStacking(display, stacking) << second.Describe();

    // Enter, as the player presses it once the box has the keyboard, closes the box; the second start leaves
    // and the first is untouched. (Pressed before the manager has made the box active, the key goes
    // elsewhere.)
    const auto boxActive = [&] {
        const std::string said = test::Shell("DISPLAY=" + display + " xprop -root _NET_ACTIVE_WINDOW");
        const size_t hash = said.find('#');
        return onTop && hash != std::string::npos &&
               std::strtoul(said.c_str() + hash + 1, nullptr, 16) == stacking[boxAt];
    };
    EXPECT_TRUE(second.WaitFor(boxActive, 60s)) << second.Describe();
    test::Shell("DISPLAY=" + display + " xdotool key Return");
    EXPECT_EQ(second.WaitExit(30s), 0) << second.Describe();
    EXPECT_NE(second.Output().find("it did not answer"), std::string::npos) << second.Describe();
    ASSERT_EQ(kill(first.GetPid(), SIGCONT), 0);
    EXPECT_EQ(first.Stop(), 0) << first.Describe();
}

// A start during the first copy's last saves, each held up as a slow disk holds it: the first copy, asked to
// end, says it is leaving, so the second start shows a notice that it waits for the other copy to close; once
// that copy has let the data folder go, the notice goes and the second start opens its window and draws.
TEST(ZtSecondStartDisplay, AStartDuringTheFirstCopysSlowLastSavesSaysItWaitsThenRuns) {
    std::string error;
    const std::string display = test::BundledGameDisplay(error);
    if (display.empty())
        GTEST_SKIP() << error;
    cTempFolder root;
    test::cChildProcess first;
    first.SetEnv("ZT_TEST_SLOW_FINAL_SAVE_MS", "4000");
    ASSERT_NE(test::StartBundledGame(first, root, display, false, error), 0u) << error;
    ASSERT_TRUE(first.WaitForLine("input: ready")) << first.Describe();
    // Ended as the desktop ends it: the loop ends, and the last saves begin.
    ASSERT_EQ(kill(first.GetPid(), SIGTERM), 0);
    ASSERT_TRUE(first.WaitForLine("final save: held 4000 ms")) << first.Describe();

    test::cChildProcess second;
    ASSERT_TRUE(StartSecondCopy(second, root, display)) << second.Describe();
    const std::string notice = "The game is starting";
    const bool told = second.WaitFor([&] { return WindowTitled(display, notice); }, 60s);
    SaveScreen(display, "waiting");
    EXPECT_TRUE(told) << "the wait is told on the screen\n" << second.Describe();

    EXPECT_EQ(first.WaitExit(), 0) << first.Describe();
    EXPECT_TRUE(second.WaitFor([&] { return second.Output().find(" drawn\n") != std::string::npos; }))
        << "the second start runs and draws\n"
        << second.Describe();
    EXPECT_FALSE(WindowTitled(display, notice)) << "the notice has gone";
    SaveScreen(display, "running");
    EXPECT_EQ(second.Output().find("already runs"), std::string::npos) << second.Describe();
    EXPECT_EQ(second.Stop(), 0) << second.Describe();
}

} // namespace
