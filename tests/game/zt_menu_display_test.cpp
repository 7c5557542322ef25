// labels: display
// The real client on a first start, driven only as a player drives it: the program on the bundled content, on
// an X display, with SDL's disk audio and an empty per-user data folder (no settings, no profiles), worked
// through xdotool's pointer and keys on its window. The logos are clicked away; the main menu asks for a name,
// which is typed and confirmed with a picture picked; the welcome story is clicked through; the player list
// shows the player with that picture; the options lower the music volume with their minus and plus buttons
// and are closed; the main menu's quit button and the Yes/No box's yes end the
// program with 0. Every step is photographed (PNG pictures in the test output folder) and each picture is
// drawn. Afterwards the settings file holds the chosen music volume and every other setting at its default,
// and "profiles.data" names the typed player as the current one. Escape on the quit question answers no, and
// the options' "Main menu" button closes them when the main menu opened them.
//
// Where to click comes from the screens' own scene files: an object's place on the 1024 x 768 interface
// screen, scaled to the window, which a first start shows full screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "source/xml.h"
#include "sources/win32/file_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;

using namespace zt_player;

// The little-endian 32-bit number at `at`, moving on; false past the end.
bool ReadU32(const std::string& bytes, size_t& at, uint32_t& value) {
    if (at + 4 > bytes.size())
        return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    at += 4;
    return true;
}

// A wide string of the profile index (a count of UTF-16 units, then the units), as UTF-8 for ASCII names.
bool ReadWide(const std::string& bytes, size_t& at, std::string& text) {
    uint32_t count = 0;
    if (!ReadU32(bytes, at, count) || at + 2ull * count > bytes.size())
        return false;
    text.clear();
    for (uint32_t i = 0; i < count; ++i, at += 2)
        text += static_cast<char>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    return true;
}

// The settings file's items by id; false when it is not the settings document.
bool ReadSettings(const std::string& path, std::map<std::string, std::string>& items) {
    cFileStream stream(path, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    cXmlDocument document;
    if (!stream.IsOpen() || !document.Load(stream) || document.GetRoot().name != "config")
        return false;
    const cXmlNode* inner = document.GetRoot().FindChildByPath("config");
    if (!inner)
        return false;
    for (const cXmlNode* item = inner->GetFirstChild(); item; item = item->GetNext())
        items[GetXmlAttribute(item, "id", "")] = GetXmlAttribute(item, "value", "");
    return true;
}

TEST(ZtMenu, APlayersFirstStartNamesTheProfileSetsTheMusicAndQuits) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();

    // Every place the player clicks, from the scene files.
    const std::map<std::string, sTarget> targets = {
        {"name ok", {"messages", "edit_box/window_profile_small_q/ok"}},
        {"document ok", {"story", "document_welcome/back/ok"}},
        {"options", {"mainmenu", "mainmenu/main_menu_back/options"}},
        {"quit", {"mainmenu", "mainmenu/main_menu_back/quit"}},
        {"music minus", {"options", "options/window_options/music/minus"}},
        {"music plus", {"options", "options/window_options/music/plus"}},
        {"options close", {"options", "options/window_options/close"}},
        {"yes", {"messages", "mb_yn/window_profile_small/yes"}},
        {"picture next", {"messages", "edit_box/window_profile_small_q/logo/next"}},
        {"change player", {"mainmenu", "mainmenu/text_parent/text_profile_select"}},
        {"players ok", {"profiles", "profile_menu/window_users/ok"}},
    };
    std::map<std::string, sPoint> at;
    std::string missing;
    ASSERT_TRUE(ScreenPointsOf(scenes, targets, at, missing)) << missing;

    cTempFolder root;
    const std::string work = root / "work";
    const std::string settings = root / "data_home/Kestrow/zt";
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGame(zt, root, display, true, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);

    // Each step is photographed once it is drawn and differs from the step before.
    cPhotographer photograph(player);
    const sScreenshot& previous = photograph.previous;

    // The logos, each clicked away once it stands (a click in its first moments is not taken; a logo also
    // leaves by itself after a while).
    for (const char* logo : {"portal_logo", "miravel_logo_splash", "kestrow_logo"}) {
        SCOPED_TRACE(logo);
        ASSERT_TRUE(trace.Wait(std::string("screen: ") + logo + " working drawn")) << zt.Describe();
        photograph(logo);
        if (std::string(logo) == "portal_logo") {
            // The first start shows full screen: the window covers the display, and the interface screen the
            // window.
            std::istringstream size(test::Shell("DISPLAY=" + std::string(display) + " xdotool getdisplaygeometry"));
            int width = 0, height = 0;
            size >> width >> height;
            EXPECT_EQ(previous.width, width);
            EXPECT_EQ(previous.height, height);
            player.SetWindowSize(previous.width, previous.height);
        }
        // A logo leaves through disappearing to closed; on slow frames both can pass within one frame, and then
        // only the closed state shows. One that left by itself while it was photographed (slowly, on a loaded
        // machine) is not clicked: the click would take the next logo away in its first moments.
        bool left = trace.Came(std::string("screen: ") + logo + " disappearing", 0s) ||
                    trace.Came(std::string("screen: ") + logo + " closed", 0s);
        for (int attempt = 0; attempt < 20 && !left; ++attempt) {
            ASSERT_TRUE(player.Click(kQuietCorner)) << zt.Describe();
            left = trace.Came(std::string("screen: ") + logo + " disappearing", 5s) ||
                   trace.Came(std::string("screen: ") + logo + " closed", 0s);
        }
        EXPECT_TRUE(left) << "the logo did not leave\n" << zt.Describe();
    }

    // The loading ends; with no player yet the main menu asks for a name.
    ASSERT_TRUE(trace.Wait("screen: loading disappearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Edit Box working drawn")) << zt.Describe();
    photograph("name_question");
    const std::string name = "Mira";
    // The player picks the second picture, the palm, with the question's "next".
    ASSERT_TRUE(player.Click(at["picture next"])) << zt.Describe();
    ASSERT_TRUE(player.Type(name)) << zt.Describe();
    photograph("name_typed");
    ASSERT_TRUE(player.Click(at["name ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Edit Box disappearing")) << zt.Describe();

    // The new player's welcome: the story dialog, clicked on line by line, then the document, closed by its
    // button.
    ASSERT_TRUE(trace.Wait("screen: dialog_welcome working drawn")) << zt.Describe();
    photograph("welcome_dialog");
    ASSERT_TRUE(ClickUntil(player, trace, kQuietCorner, "screen: dialog_welcome disappearing", 40, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: document_welcome working drawn")) << zt.Describe();
    photograph("welcome_document");
    ASSERT_TRUE(player.Click(at["document ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: document_welcome closed drawn")) << zt.Describe();
    photograph("main_menu");

    // The player list, as "Not you? Change player" opens it: the player's entry with the picture chosen.
    ASSERT_TRUE(player.Click(at["change player"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Profile Menu working drawn")) << zt.Describe();
    photograph("player_list");
    ASSERT_TRUE(player.Click(at["players ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Profile Menu disappearing")) << zt.Describe();

    // The options: the music from 100 down three steps of ten and up one.
    ASSERT_TRUE(player.Click(at["options"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu working drawn")) << zt.Describe();
    photograph("options");
    for (const char* button : {"music minus", "music minus", "music minus", "music plus"})
        ASSERT_TRUE(player.Click(at[button])) << button << "\n" << zt.Describe();
    photograph("options_music_lowered");
    ASSERT_TRUE(player.Click(at["options close"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu closed drawn")) << zt.Describe();

    // Quit asks first; yes ends the program.
    ASSERT_TRUE(player.Click(at["quit"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Message Box (Yes/No ) working drawn")) << zt.Describe();
    photograph("quit_question");
    ASSERT_TRUE(player.Click(at["yes"])) << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();

    // The settings: the music as chosen, everything else as a first start has it.
    std::map<std::string, std::string> items;
    ASSERT_TRUE(ReadSettings(settings + "/zt.xml", items)) << cTempFolder::ReadFile(settings + "/zt.xml");
    const std::map<std::string, std::string> defaults = {
        {"video.x", "0"},      {"video.y", "0"},          {"video.width", "1024"},   {"video.height", "768"},
        {"video.bpp", "32"},   {"video.window", "false"}, {"system_cursor", "false"},
    };
    for (const auto& entry : defaults)
        EXPECT_EQ(items[entry.first], entry.second) << entry.first;
    EXPECT_NEAR(std::strtof(items["music_volume"].c_str(), nullptr), 0.8f, 1e-6f) << items["music_volume"];
    EXPECT_NEAR(std::strtof(items["sound_volume"].c_str(), nullptr), 1.0f, 1e-6f) << items["sound_volume"];
    EXPECT_EQ(items.size(), defaults.size() + 2) << "only the persisted settings are written";

    // The profile index: the typed name is the one player and the current one; the player's own file is there.
    const std::string index = cTempFolder::ReadFile(settings + "/profiles.data");
    size_t offset = 0;
    uint32_t version = 0, count = 0;
    std::string listed, current;
    ASSERT_EQ(index.substr(0, 4), "PRFL");
    offset = 4;
    ASSERT_TRUE(ReadU32(index, offset, version));
    EXPECT_EQ(version, 8u) << "the game's data version";
    ASSERT_TRUE(ReadU32(index, offset, count));
    ASSERT_EQ(count, 1u);
    ASSERT_TRUE(ReadWide(index, offset, listed));
    ASSERT_TRUE(ReadWide(index, offset, current));
    EXPECT_EQ(listed, name);
    EXPECT_EQ(current, name);
    EXPECT_EQ(offset, index.size());
    std::string fileName;
    for (char c : name)
        fileName += std::to_string(static_cast<unsigned char>(c));
    EXPECT_TRUE(platform::PathExists(settings + "/" + fileName + ".profile")) << fileName;

    // The music went through SDL's audio. A first start finds no settings file, which is no error: none is
    // written, neither in the output (where the lines before the log opens go) nor in the log.
    struct stat info {};
    EXPECT_EQ(stat((root / "audio.raw").c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
    std::istringstream output(zt.Output());
    for (std::string line; std::getline(output, line);)
        EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

// The name of the current player in "profiles.data" of the settings folder, or empty.
std::string CurrentPlayer(const std::string& settings) {
    const std::string index = cTempFolder::ReadFile(settings + "/profiles.data");
    size_t offset = 4;
    uint32_t version = 0, count = 0;
    std::string listed, current;
    if (index.substr(0, 4) != "PRFL" || !ReadU32(index, offset, version) || !ReadU32(index, offset, count))
        return std::string();
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadWide(index, offset, listed))
            return std::string();
    return ReadWide(index, offset, current) ? current : std::string();
}

TEST(ZtMenu, ANameTypedFastOnSlowFramesArrivesWholeAndOnce) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;

    cTempFolder root;
    const std::string settings = root / "data_home/Kestrow/zt";
    test::cChildProcess zt;
    // Ten frames a second, as on a loaded machine drawing in software.
    zt.SetEnv("ZT_TRACE_FRAME_MS", "100");
    std::string error;
    const unsigned long window = test::StartBundledGame(zt, root, display, true, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    std::istringstream size(test::Shell(xdotool + "getdisplaygeometry"));
    int width = 0, height = 0;
    size >> width >> height;
    player.SetWindowSize(width, height);

    // The logos are clicked away (or leave by themselves) until the name question stands.
    ASSERT_TRUE(trace.Wait("screen: portal_logo working drawn")) << zt.Describe();
    bool asked = false;
    for (int attempt = 0; attempt < 60 && !asked; ++attempt) {
        ASSERT_TRUE(player.Click(kQuietCorner)) << zt.Describe();
        asked = trace.Came("screen: Edit Box working drawn", 3s);
    }
    ASSERT_TRUE(asked) << zt.Describe();
    // The first letter through the player, who makes sure the window has the keyboard; the next nineteen
    // at twenty keys a second, two of them with Shift, and the last held for 300 ms: shorter than the
    // wait before a held key repeats.
    const std::string name = "MarinaTesterRoberta";
    ASSERT_TRUE(player.Type(name.substr(0, 1))) << zt.Describe();
    test::Shell(xdotool + "type --delay 50 '" + name.substr(1) + "'");
    test::Shell(xdotool + "keydown s sleep 0.3 keyup s");
    const std::string typed = name + "s";
    ASSERT_EQ(typed.size(), 20u);
    test::Shell(xdotool + "sleep 0.5 key Return");
    ASSERT_TRUE(trace.Wait("screen: Edit Box disappearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: dialog_welcome working drawn")) << zt.Describe();
    sScreenshot shot;
    if (player.Grab(shot, error))
        SaveScreenshot(shot, CurrentTestName() + "_welcome");
    EXPECT_EQ(CurrentPlayer(settings), typed);
}

TEST(ZtMenu, EscapeAnswersTheQuitQuestionNoAndTheOptionsMainMenuButtonClosesThem) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();
    const std::map<std::string, sTarget> targets = {
        {"options", {"mainmenu", "mainmenu/main_menu_back/options"}},
        {"quit", {"mainmenu", "mainmenu/main_menu_back/quit"}},
        {"options main menu", {"options", "options/window_options/to_main_menu"}},
        {"yes", {"messages", "mb_yn/window_profile_small/yes"}},
    };
    std::map<std::string, sPoint> at;
    std::string missing;
    ASSERT_TRUE(ScreenPointsOf(scenes, targets, at, missing)) << missing;

    cTempFolder root;
    test::cChildProcess zt;
    std::string error;
    // A returning player (the first start is the test above): the logos clicked away to the main menu.
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    ASSERT_TRUE(StartToMainMenu(player, trace)) << zt.Describe();

    // Escape on the quit question says no: the box closes and the program runs on.
    ASSERT_TRUE(player.Click(at["quit"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Message Box (Yes/No ) working drawn")) << zt.Describe();
    test::Shell(xdotool + "keydown Escape");
    ASSERT_TRUE(trace.Wait("input: key 0x01 down")) << zt.Describe();
    test::Shell(xdotool + "keyup Escape");
    ASSERT_TRUE(trace.Wait("screen: Message Box (Yes/No ) closed drawn")) << zt.Describe();

    // The options opened from the main menu close by their "Main menu" button.
    ASSERT_TRUE(player.Click(at["options"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["options main menu"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu closed drawn")) << zt.Describe();

    // The main menu still works: quit and yes end the program.
    ASSERT_TRUE(player.Click(at["quit"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Message Box (Yes/No ) working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["yes"])) << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
}

} // namespace
