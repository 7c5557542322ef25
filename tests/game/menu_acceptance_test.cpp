// labels: threads
// The game as a player meets it on the bundled content, run by the real run function on the headless
// platform with an empty settings folder, and driven only by the player's moves: the pointer moved onto a
// widget (its place found from the scene, as it is drawn), clicks and key presses, one frame of scripted
// time at a time. First start: the logos are clicked away, the loading ends, the main menu asks for a name
// that is typed and confirmed, and greets the new player. Then the options (opening them changes no setting
// and switches no mode; the volumes are moved and stepped and read back as chosen; their Help shows the help
// page), the players (a second one with a picture of its own, each entry of the list showing its player's,
// a name that is taken, a rename, a delete that selects the next), the
// console's debug word, and "start", which plays "game_start" before the level map comes. What the run saved
// is read back after it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/game_state.h"
#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/profile_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/editbox_object.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/help_window.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"
#include "source/windows/profile_menu.h"
#include "sources/win32/application.h"
#include "tests/game/play_fixtures.h"
#include "tests/support/profile_names.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace play;

cOptionsMenu* Options() {
    return Menu() ? Menu()->optionsWindow : nullptr;
}
cProfileMenu* Profiles() {
    return Menu() ? Menu()->profileWindow : nullptr;
}
class MenuAcceptance : public cBundledGameTest {};

TEST_F(MenuAcceptance, FirstStartOptionsProfilesConsoleAndStartOnTheBundledContent) {
    // ---- First start: the logos, the loading, the name question ----
    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    // Each logo is clicked away as it comes in; the main menu comes after the loading. The clicks go where
    // the menu has no button.
    auto logos = std::make_shared<std::set<std::string>>();
    player.ClickUntil("clicking the logos away", 900, 700, [logos] {
        for (const char* name : {"portal_logo", "miravel_logo_splash", "kestrow_logo"})
            if (Screen(name) && Screen(name)->IsUp())
                logos->insert(name);
        return Working(Menu());
    }, true);
    player.Do("checking the logos came", [logos] {
        EXPECT_EQ(*logos, (std::set<std::string>{"portal_logo", "miravel_logo_splash", "kestrow_logo"}));
    });
    player.Then("waiting for the name question", [] { return Answering(GetEditBoxDialog()) != nullptr; });
    player.Do("reading the question", [this] {
        EXPECT_TRUE(ProfileNames().empty());
        EXPECT_EQ(TextOf(GetEditBoxDialog(), "window_profile_small_q/text_title"), Text("enter_title"));
        EXPECT_EQ(TextOf(GetEditBoxDialog(), "window_profile_small_q/text_window"), Text("enter_your_name"));
        EXPECT_EQ(Text("enter_title"), "New player");
        EXPECT_FALSE(Game()->loadingWindow) << "the loading window is gone";
    });
    const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
    player.Type("mira");
    player.Then("seeing the typed name", [edit] {
        return TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box") == "mira";
    });
    player.Click("the male choice", In(edit, "window_profile_small_q/male"));
    player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") == Text("profile_welcome_0") + " mira" +
                                                                         Text("profile_welcome_1");
    });
    // The choice shows: the menu fades the male sign in and the female one out.
    player.Then("seeing the player's gender", [] {
        const cGameObject* male = Menu()->node->FindChild("gender_male");
        const cGameObject* female = Menu()->node->FindChild("gender_female");
        return male && female && male->transform.worldColour.a > 0.99f && female->transform.worldColour.a < 0.01f;
    });
    player.Do("checking the new player", [this] {
        EXPECT_EQ(ProfileNames(), Strings{"mira"});
        EXPECT_EQ(CurrentProfileName(), "mira");
        EXPECT_EQ(TextOf(Menu(), "text_parent/text_profile_welcome"), "Welcome, mira!");
        EXPECT_FALSE(cTempFolder::ReadFile(m_settings + "/profiles.data").empty()) << "the index is written at once";
    });
    // A new player is welcomed by the story: a dialog, clicked through line by line, then a document
    // closed with its ok.
    const auto welcome = [&] { ReadTheWelcome(); };
    welcome();

    // ---- Options: opening changes nothing; the volumes moved and stepped read back as chosen ----
    auto before = std::make_shared<std::map<std::string, std::string>>();
    auto resetsBefore = std::make_shared<int>(0);
    const char* const watched[] = {"music_volume", "sound_volume", "video.window", "video.width", "video.height",
                                   "system_cursor"};
    player.Do("noting the settings", [this, before, resetsBefore, watched] {
        for (const char* key : watched)
            (*before)[key] = Setting(key);
        (*before)["<file>"] = cTempFolder::ReadFile(m_settings + "/zt.xml");
        *resetsBefore = player.DeviceResets();
        EXPECT_NE((*before)["music_volume"], "") << "the sound binds its volumes to the settings";
    });
    const auto menu = [] { return static_cast<cGameObject*>(Working(Menu()) ? Menu() : nullptr); };
    const auto options = [] { return static_cast<cGameObject*>(Working(Options()) ? Options() : nullptr); };
    // Opening (twice: once as the first start finds them, once after they were changed) writes nothing and
    // switches no mode; the sliders show the volumes to the percent.
    auto chosen = std::make_shared<std::map<std::string, int>>();
    const auto openOptions = [&, before, resetsBefore, watched, chosen](const char* when) {
        player.Click(std::string("the options button ") + when, In(menu, "main_menu_back/options"));
        player.Then(std::string("waiting for the options ") + when, [options] { return options() != nullptr; });
        player.Wait("looking at the options", 0.5f);
        player.Do(std::string("checking that opening the options changed nothing ") + when,
                  [this, before, resetsBefore, watched, chosen] {
                      for (const char* key : watched)
                          EXPECT_EQ(Setting(key), (*before)[key]) << key;
                      EXPECT_EQ(cTempFolder::ReadFile(m_settings + "/zt.xml"), (*before)["<file>"]);
                      EXPECT_EQ(player.DeviceResets(), *resetsBefore) << "no mode was switched";
                      for (const char* slider : {"music", "sound"}) {
                          const std::string key = std::string(slider) + "_volume";
                          const int percent = static_cast<int>(std::lround(std::stof(Setting(key.c_str())) * 100));
                          EXPECT_EQ(TextOf(Options(), std::string("window_options/") + slider),
                                    std::string()) << "a slider has no text";
                          EXPECT_EQ(Child(Options(), std::string("window_options/") + slider)
                                        ->properties.GetProperty("cur"),
                                    std::to_string(chosen->count(key) ? (*chosen)[key] : percent))
                              << slider;
                      }
                      EXPECT_EQ(Child(Options(), "window_options/fullscreen")->properties.GetProperty("checked"),
                                Setting("video.window") == "true" ? "false" : "true");
                  });
    };
    openOptions("at first");
    // Each volume dragged and stepped (minus and plus take ten off and on). Both end on a volume that a
    // float read as a percent and cut would show one lower.
    const auto slider = [](const char* name) {
        return [name] { return Working(Options()) ? Child(Options(), std::string("window_options/") + name) : nullptr; };
    };
    player.Drag("the music", slider("music"), 63);
    player.Click("the music's minus", In(options, "window_options/music/minus"));
    player.Click("the sound's minus", In(options, "window_options/sound/minus"));
    player.Drag("the sound", slider("sound"), 59);
    player.Do("noting the volumes", [chosen] {
        (*chosen)["music_volume"] = 53;
        (*chosen)["sound_volume"] = 59;
    });
    const auto expectChosen = [chosen] {
        for (const char* key : {"music_volume", "sound_volume"}) {
            const std::string slider = std::string(key).substr(0, std::string(key).find('_'));
            EXPECT_EQ(Child(Options(), "window_options/" + slider)->properties.GetProperty("cur"),
                      std::to_string((*chosen)[key]))
                << key;
            EXPECT_FLOAT_EQ(std::stof(Setting(key)), static_cast<float>((*chosen)[key]) / 100.0f) << key;
        }
    };
    player.Do("checking the chosen volumes", expectChosen);
    player.Click("the options' close", In(options, "window_options/close"));
    player.Then("waiting for the options to go", [] { return Gone(Options()); });
    player.Do("reading the volumes back", [before, resetsBefore, watched, expectChosen, this] {
        expectChosen();
        for (const char* key : watched) {
            if (std::string(key).find("volume") == std::string::npos) {
                EXPECT_EQ(Setting(key), (*before)[key]) << key;
            }
        }
        EXPECT_EQ(player.DeviceResets(), *resetsBefore);
        for (const char* key : watched)
            (*before)[key] = Setting(key);
    });
    openOptions("again");
    // Their Help opens the help page over them; a click closes it and leaves the options open.
    player.Click("the options' help", In(options, "window_options/help"));
    player.Then("waiting for the help page", [] { return Working(GetHelpWindow()); });
    player.Do("reading the help page", [] {
        EXPECT_EQ(TextOf(GetHelpWindow(), "window_help/title"), "Help");
        EXPECT_EQ(TextOf(GetHelpWindow(), "window_help/play_title"), "How to play");
        EXPECT_EQ(TextOf(GetHelpWindow(), "window_help/keys_title"), "Keys and mouse");
        EXPECT_GT(GetHelpWindow()->showOrder, Options()->showOrder) << "drawn over the options";
    });
    player.ClickUntil("clicking the help page away", 512, 700, [] { return Gone(GetHelpWindow()); });
    player.Wait("looking at the options again", 0.5f);
    player.Do("seeing the options still open", [options] { EXPECT_NE(options(), nullptr); });
    player.Click("the options' close", In(options, "window_options/close"));
    player.Then("waiting for the options to go", [] { return Gone(Options()); });

    // ---- Players: a second one, a taken name, a rename, a delete that selects the next ----
    const auto profiles = [] { return static_cast<cGameObject*>(Working(Profiles()) ? Profiles() : nullptr); };
    const auto okBox = [] { return static_cast<cGameObject*>(Answering(GetMessageBoxOk())); };
    const auto yesNo = [] { return static_cast<cGameObject*>(Answering(GetMessageBoxYesNo())); };
    const auto entryText = [](int i) {
        return TextOf(Profiles(), "window_users/user_text_" + std::to_string(i));
    };
    const auto entryChecked = [](int i) {
        return Child(Profiles(), "window_users/user_text_" + std::to_string(i))->properties.GetProperty("checked");
    };
    player.Click("the profile button", In(menu, "text_parent/text_profile_select"));
    player.Then("waiting for the players", [profiles] { return profiles() != nullptr; });
    player.Do("reading the list", [entryText, entryChecked] {
        EXPECT_EQ(entryText(0), "mira");
        EXPECT_EQ(entryChecked(0), "true");
        EXPECT_EQ(entryText(1), "");
    });
    const auto typeName = [&, edit](const std::string& what, const std::string& name) {
        player.Then("waiting for the name question (" + what + ")", [edit] { return edit() != nullptr; });
        // Whatever the field holds goes first: a backspace per character.
        auto down = std::make_shared<bool>(false);
        player.Then("emptying the field (" + what + ")", [down] {
            *down = !*down;
            if (*down && TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box").empty()) {
                *down = false;
                return true;
            }
            platform::headless::SetKey(platform::kKeyBackspace, *down);
            return false;
        });
        player.Type(name);
        player.Then("seeing " + name + " typed", [name] {
            return TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box") == name;
        });
        player.Click("the name's ok (" + what + ")", In(edit, "window_profile_small_q/ok"));
    };
    // The picture an entry shows: the one of its "logo_1".."logo_4" that is shown.
    const auto entryPicture = [](int i) {
        cGameObject* logo = Child(Profiles(), "window_users/user_text_" + std::to_string(i) + "/logo");
        if (!logo)
            return std::string("(none)");
        std::string shown;
        for (cGameObject* picture : logo->GetChildren())
            if (picture->properties.visible)
                shown += (shown.empty() ? "" : " ") + picture->name;
        return shown;
    };
    player.Click("create", In(profiles, "window_users/create"));
    // The second player picks the third picture with the question's "next", twice.
    player.Then("waiting for the name question (a picture)", [edit] { return edit() != nullptr; });
    player.Click("the picture's next", In(edit, "window_profile_small_q/logo/next"));
    player.Click("the picture's next again", In(edit, "window_profile_small_q/logo/next"));
    typeName("a second player", "tom");
    player.Then("waiting for the second player", [] { return ProfileNames().size() == 2; });
    welcome();
    player.Do("checking the second player", [entryText, entryChecked, entryPicture] {
        EXPECT_EQ(ProfileNames(), (Strings{"mira", "tom"}));
        EXPECT_EQ(CurrentProfileName(), "tom");
        EXPECT_EQ(entryText(1), "tom");
        EXPECT_EQ(entryChecked(1), "true");
        EXPECT_EQ(entryChecked(0), "false");
        // Each entry shows its own player's picture: the first one's, and the third one tom picked.
        EXPECT_EQ(entryPicture(0), "logo_1");
        EXPECT_EQ(entryPicture(1), "logo_3");
    });
    // A taken name: the conflict box, in the game's own words; its ok asks again with the name kept.
    const auto conflict = [&, okBox](const std::string& what) {
        player.Then("waiting for the conflict message (" + what + ")", [okBox] { return okBox() != nullptr; });
        player.Do("reading the conflict message (" + what + ")", [] {
            EXPECT_EQ(TextOf(GetMessageBoxOk(), "window_profile_small/text_title"), "Name taken");
            EXPECT_EQ(TextOf(GetMessageBoxOk(), "window_profile_small/text_window"), Text("name_conflict_text"));
            EXPECT_EQ(Text("name_conflict_text").find("A player with this name exists already."), 0u);
        });
        player.Click("the conflict's ok (" + what + ")", In(okBox, "window_profile_small/ok"));
        player.Then("waiting for the name question again (" + what + ")", [] {
            return Answering(GetEditBoxDialog()) != nullptr;
        });
        player.Do("seeing the name kept (" + what + ")", [] {
            EXPECT_EQ(TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box"), "mira");
        });
    };
    player.Click("create", In(profiles, "window_users/create"));
    typeName("a taken name", "mira");
    conflict("create");
    player.Click("the name's cancel", In(edit, "window_profile_small_q/cancel"));
    player.Then("waiting for the question to go", [] { return Gone(GetEditBoxDialog()); });
    player.Do("checking nothing was made", [] {
        EXPECT_EQ(ProfileNames(), (Strings{"mira", "tom"}));
        EXPECT_EQ(CurrentProfileName(), "tom");
    });
    player.Click("rename", In(profiles, "window_users/rename"));
    player.Then("waiting for the rename question", [edit] { return edit() != nullptr; });
    player.Do("seeing the current name offered", [] {
        EXPECT_EQ(TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box"), "tom");
        EXPECT_EQ(TextOf(GetEditBoxDialog(), "window_profile_small_q/text_title"), "Rename player")
            << "the question says what it is for";
    });
    typeName("a rename to a taken name", "mira");
    conflict("rename");
    typeName("a rename", "kai");
    player.Then("waiting for the rename", [] { return CurrentProfileName() == "kai"; });
    // The list is in the order of the names.
    player.Do("checking the rename", [entryText, entryChecked] {
        EXPECT_EQ(ProfileNames(), (Strings{"kai", "mira"}));
        EXPECT_EQ(entryText(0), "kai");
        EXPECT_EQ(entryChecked(0), "true");
    });
    // Players picked from the list; the current one deleted: the next one is selected.
    player.Click("the second entry", In(profiles, "window_users/user_text_1"));
    player.Then("waiting for the second player to be current", [] { return CurrentProfileName() == "mira"; });
    player.Click("the first entry", In(profiles, "window_users/user_text_0"));
    player.Then("waiting for the first player to be current", [] { return CurrentProfileName() == "kai"; });
    player.Click("delete", In(profiles, "window_users/delete"));
    player.Then("waiting for the delete question", [yesNo] { return yesNo() != nullptr; });
    player.Do("reading the delete question", [] {
        EXPECT_EQ(TextOf(GetMessageBoxYesNo(), "window_profile_small/text_title"), Text("delete_profile_title"));
        EXPECT_EQ(TextOf(GetMessageBoxYesNo(), "window_profile_small/text_window"),
                  "Delete the player kai and all of the progress?");
    });
    player.Click("yes", In(yesNo, "window_profile_small/yes"));
    player.Then("waiting for the delete", [] { return ProfileNames().size() == 1; });
    player.Do("checking the next player is selected", [entryText, entryChecked] {
        EXPECT_EQ(ProfileNames(), Strings{"mira"});
        EXPECT_EQ(CurrentProfileName(), "mira");
        EXPECT_EQ(entryText(0), "mira");
        EXPECT_EQ(entryChecked(0), "true");
        EXPECT_EQ(entryText(1), "");
    });
    player.Click("the players' ok", In(profiles, "window_users/ok"));
    player.Then("waiting for the players to go", [] { return Gone(Profiles()); });
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") == "Welcome, mira!";
    });

    // ---- Console: F1, the debug word, Enter ----
    player.Do("checking cheats are off", [] { EXPECT_FALSE(cProfileManager::Instance()->GetDebugMode()); });
    player.Key("F1", cGameMainMenu::kConsoleKey);
    player.Then("waiting for the console", [] { return Menu()->console->properties.visible; });
    player.Type(cGameMainMenu::kDefaultDebugWord);
    player.Key("Enter", platform::kKeyReturn);
    player.Then("waiting for the console to close", [] { return !Menu()->console->properties.visible; });
    player.Do("checking cheats are on", [] {
        EXPECT_TRUE(cProfileManager::Instance()->GetDebugMode());
        EXPECT_EQ(platform::GetWindowTitle(cWin32Application::Instance()->GetWindow()), "Cheat mode");
    });

    // ---- Start: "game_start" plays, then the level map shows ----
    auto sawStart = std::make_shared<bool>(false);
    player.Click("start", In(menu, "main_menu_back/start"));
    player.Then("waiting for the level map", [this, sawStart] {
        cLevelMap* map = Game()->levelMap.load();
        const bool starting = Menu()->motions->IsNamedMotionPlaying("game_start");
        *sawStart = *sawStart || starting;
        if (starting && map && map->IsUp())
            player.Fail("the level map came while \"game_start\" still played");
        return Working(map);
    });
    player.Do("checking the start", [sawStart] {
        EXPECT_TRUE(*sawStart) << "\"game_start\" played";
        EXPECT_FALSE(Menu()->IsUp()) << "the menu has gone";
    });

    // The script ends here: the loop quits, and the run keeps the player and the settings.
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "the scenario ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    const auto saved = chosen;
    SingletoneBase::DestroyAll();
    // Nothing on the way was an error.
    const std::string log = cTempFolder::ReadFile(m_work + "/zt_0.txt");
    EXPECT_NE(log.find("Version: "), std::string::npos) << "the log is in the working folder";
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;

    // What the next start finds: the settings and the players as they were left.
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    ASSERT_TRUE(config->Load()) << "the settings were saved";
    for (const char* key : {"music_volume", "sound_volume"})
        EXPECT_FLOAT_EQ(std::stof(config->GetValue(key)), static_cast<float>((*saved)[key]) / 100.0f) << key;
    cProfileManager* profileManager = cProfileManager::Create();
    profileManager->Init(&CreateGameState, nullptr, 8);
    EXPECT_EQ(ProfileNames(), Strings{"mira"});
    EXPECT_EQ(CurrentProfileName(), "mira");
}

} // namespace
