// labels: display
// The real program under a window manager, as a player's desktop has one: a display of the test's own
// (1280 x 1024, the 5:4 shape that once stretched the picture) with openbox managing it, the bundled content,
// and only xdotool's pointer and keys. A returning player reaches the main menu in a window, opens the options and
// ticks full screen: the window covers the display, and the 4:3 picture keeps its shape with black bars
// above and below it. Unticking it gives an ordinary window again: the client area of the mode's size in the
// manager's frame, with its decorations, not kept above other windows, and moved where the player drags it.
// A window destroyed under the game, or the program's connection cut by the display, ends the run the normal
// way (the log's end line, the settings and the profile written). The pictures are left in the test output
// folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/profile_manager.h"
#include "tests/support/own_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/window_facts.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

constexpr int kDisplayWidth = 1280;
constexpr int kDisplayHeight = 1024;

// Whether every pixel of the rows [first, last) is black.
bool RowsBlack(const sScreenshot& shot, int first, int last) {
    for (int y = first; y < last; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)] != 0)
                return false;
    return true;
}

// How many rows from the top (or, with `fromBottom`, the bottom) are black throughout.
int BlackRows(const sScreenshot& shot, bool fromBottom) {
    int rows = 0;
    while (rows < shot.height) {
        const int y = fromBottom ? shot.height - 1 - rows : rows;
        if (!RowsBlack(shot, y, y + 1))
            break;
        ++rows;
    }
    return rows;
}

// How many pixels of the row are not black.
int DrawnInRow(const sScreenshot& shot, int y) {
    int drawn = 0;
    for (int x = 0; x < shot.width; ++x)
        drawn += shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)] != 0;
    return drawn;
}

// How many pixels of the column are not black.
int DrawnInColumn(const sScreenshot& shot, int x) {
    int drawn = 0;
    for (int y = 0; y < shot.height; ++y)
        drawn += shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)] != 0;
    return drawn;
}

// The game on a display of its own with openbox managing it, at the main menu in a window, the options open.
class ZtWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        std::string unavailable;
        if (test::BundledGameDisplay(unavailable).empty())
            GTEST_SKIP() << unavailable;
        if (test::Shell("command -v openbox").empty())
            GTEST_SKIP() << "openbox is not installed: no window manager to run the game under";
        const std::string scenes = BundledScenes();
        std::string error;
        ASSERT_TRUE(ScreenPointsOf(
            scenes,
            {{"options", {"mainmenu", "mainmenu/main_menu_back/options"}},
             {"full_screen", {"options", "options/window_options/fullscreen"}},
             {"help", {"options", "options/window_options/help"}},
             {"close", {"options", "options/window_options/close"}}},
            at, error))
            << error;
        display = own.Start(kDisplayWidth, kDisplayHeight, error);
        ASSERT_FALSE(display.empty()) << error;
        ASSERT_TRUE(own.StartWindowManager("openbox", error)) << error;

        window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
        ASSERT_NE(window, 0u) << error;
        trace = std::make_unique<cTrace>(zt);
        player = std::make_unique<zt_player::cPlayer>(*trace, display, window);
        ASSERT_TRUE(StartToMainMenu(*player, *trace)) << zt.Describe();
    }

    // Waits until the window's facts satisfy `wanted`; the last ones read are left in `facts`.
    template <typename Wanted>
    bool WaitForFacts(Wanted wanted, sWindowFacts& facts, std::chrono::milliseconds wait = 60s) {
        std::string error;
        return zt.WaitFor([&] { return ReadWindowFacts(display, window, facts, error) && wanted(facts); },
                          wait);
    }

    // The run's end the normal way: exit code 0, the log's end line, the settings and the player's profile
    // written again (both are taken away before the run is ended).
    void ExpectANormalEnd() {
        EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
        EXPECT_NE(cTempFolder::ReadFile(root / "work/zt_0.txt").find(" Log end: "), std::string::npos)
            << zt.Describe();
        EXPECT_NE(cTempFolder::ReadFile(m_settings).find("video.window"), std::string::npos)
            << "no settings saved";
        EXPECT_FALSE(cTempFolder::ReadFile(m_profile).empty()) << "no profile saved";
        EXPECT_EQ(zt.Output().find("X Error"), std::string::npos) << zt.Output();
    }
    // The settings are there since the start; the new player's profile is written first on the way out.
    void TakeAwayWhatTheEndWrites() {
        ASSERT_EQ(unlink(m_settings.c_str()), 0);
        ASSERT_TRUE(unlink(m_profile.c_str()) == 0 || errno == ENOENT);
    }

    test::cOwnDisplay own;
    std::string display;
    cTempFolder root;
    test::cChildProcess zt;
    unsigned long window = 0;
    std::unique_ptr<cTrace> trace;
    std::unique_ptr<zt_player::cPlayer> player;
    std::map<std::string, sPoint> at;

private:
    const std::string m_settings = root / "data_home/Kestrow/zt/zt.xml";
    const std::string m_profile =
        root / ("data_home/Kestrow/zt/" + cProfileManager::GetProfileFileName(u"kim"));
};

TEST_F(ZtWindowManager, FullScreenKeepsThePicturesShapeAndLeavingItGivesADecoratedMovableWindow) {
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    sWindowFacts facts;
    ASSERT_TRUE(WaitForFacts([](const sWindowFacts& now) { return now.framed && now.HasFrame(); }, facts))
        << "the window starts in the manager's frame: " << facts.Describe();

    ASSERT_TRUE(player->Click(at["options"])) << zt.Describe();
    ASSERT_TRUE(trace->Wait("screen: Options Menu working drawn")) << zt.Describe();
    ASSERT_TRUE(player->Click(at["full_screen"])) << zt.Describe();

    // Full screen: the window covers the display; the 4:3 picture is 1280 x 960 between bars of 32 rows (the
    // picture's own edge row may come out black where the scale is not one to one).
    ASSERT_TRUE(WaitForFacts(
        [](const sWindowFacts& now) {
            return now.width == kDisplayWidth && now.height == kDisplayHeight && now.x == 0 && now.y == 0 &&
                   now.HasState("_NET_WM_STATE_FULLSCREEN");
        },
        facts))
        << "full screen: " << facts.Describe() << "\n"
        << zt.Describe();
    const int bar = (kDisplayHeight - kDisplayWidth * 3 / 4) / 2;
    sScreenshot shot;
    std::string error;
    const bool barred = zt.WaitFor(
        [&] {
            return player->Grab(shot, error) && shot.width == kDisplayWidth &&
                   shot.height == kDisplayHeight && std::abs(BlackRows(shot, false) - bar) <= 1 &&
                   std::abs(BlackRows(shot, true) - bar) <= 1 &&
                   DrawnInRow(shot, bar + 1) > kDisplayWidth / 2 &&
                   DrawnInRow(shot, kDisplayHeight - bar - 2) > kDisplayWidth / 2;
        },
        60s);
    SaveScreenshot(shot, CurrentTestName() + "_full_screen");
    EXPECT_TRUE(barred) << "the picture fills " << kDisplayWidth << " x " << kDisplayHeight - 2 * bar
                        << " between black bars of " << bar << " rows; the bars are "
                        << BlackRows(shot, false) << " and " << BlackRows(shot, true)
                        << " rows, the rows inside them hold " << DrawnInRow(shot, bar + 1) << " and "
                        << DrawnInRow(shot, kDisplayHeight - bar - 2) << " drawn pixels " << error;

    const sScreenshot fullScreen = shot;
    // Plain places of the options window: the panel below the music slider, the buttons left of their words.
    const sPoint places[] = {
        {512.0f, 348.0f}, {at["help"].x - 72.0f, at["help"].y}, {at["close"].x - 72.0f, at["close"].y}};
    player->SetWindowSize(kDisplayWidth, kDisplayHeight);
    std::vector<uint32_t> shown;
    for (const sPoint& place : places)
        shown.push_back(PixelAt(fullScreen, *player, place));

    // The box again: a window of the mode's size, decorated by the manager, not above other windows.
    ASSERT_TRUE(player->Click(at["full_screen"])) << zt.Describe();
    player->SetWindowSize(1024, 768);
    const bool windowed = WaitForFacts(
        [](const sWindowFacts& now) {
            return now.width == 1024 && now.height == 768 && now.framed && now.HasFrame() &&
                   !now.HasState("_NET_WM_STATE_FULLSCREEN") && !now.HasState("_NET_WM_STATE_ABOVE");
        },
        facts);
    EXPECT_TRUE(windowed) << "an ordinary window: " << facts.Describe() << "\n" << zt.Describe();
    // The picture's own top row may come out black (where the menu's background meets the edge).
    const bool drawn = zt.WaitFor(
        [&] {
            return player->Grab(shot, error) && shot.width == 1024 && shot.height == 768 &&
                   DrawnInRow(shot, 1) == 1024 && DrawnInRow(shot, 766) == 1024 &&
                   DrawnInColumn(shot, 0) >= 766 && DrawnInColumn(shot, 1023) >= 766;
        },
        60s);
    SaveScreenshot(shot, CurrentTestName() + "_window");
    // The same picture one to one: the options window stands where it stood, at its own size.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_LE(Difference(PixelAt(shot, *player, places[i]), shown[i]), 40)
            << "at " << places[i].x << " " << places[i].y << " the window shows " << std::hex
            << PixelAt(shot, *player, places[i]) << ", full screen showed " << shown[i];
    EXPECT_TRUE(drawn) << "the picture fills the window, no bars " << error;

    // The player drags it elsewhere: the manager moves it, and it stays there.
    const sWindowFacts before = facts;
    const int left = before.x > 100 ? 20 : 200, top = before.y > 100 ? 30 : 200;
    test::Shell(xdotool + "windowmove " + std::to_string(window) + " " + std::to_string(left) + " " +
                std::to_string(top));
    const bool moved = WaitForFacts(
        [&](const sWindowFacts& now) {
            // The client area lands at the place or inside the frame put there.
            return now.x >= left && now.x <= left + now.frame[0] && now.y >= top &&
                   now.y <= top + now.frame[2];
        },
        facts);
    EXPECT_TRUE(moved) << "moved to " << left << " " << top << " from " << before.Describe() << ": "
                       << facts.Describe();
    // Whatever the move made the program do has been done once it has drawn the pointer's next move.
    ASSERT_TRUE(player->MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(ReadWindowFacts(display, window, facts, error)) << error;
    EXPECT_TRUE(moved && facts.x >= left && facts.y >= top && facts.x <= left + 10 && facts.y <= top + 40)
        << "the window stays where it was moved: " << facts.Describe();

    // Destroyed by another client under the manager: the run ends as a quit does.
    TakeAwayWhatTheEndWrites();
    test::Shell(xdotool + "windowclose " + std::to_string(window));
    ExpectANormalEnd();
}

// The display cuts the program's connection (xkill, xdotool's windowkill): nothing of X works any more, yet
// the run ends the normal way, with what it must write on the way out.
TEST_F(ZtWindowManager, AConnectionCutByTheDisplayEndsTheRunNormally) {
    TakeAwayWhatTheEndWrites();
    test::Shell("DISPLAY=" + display + " xdotool windowkill " + std::to_string(window));
    ExpectANormalEnd();
}

} // namespace
