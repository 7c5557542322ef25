// A save that fails is told to the player on the screen, once: the game runs on the bundled content on the
// headless platform with its data folder full (ENOSPC) or read-only (EROFS) through the file layer's injected
// fault, for a new player and for one who has played before. The Ok box names the reason and the data
// folder; a failing save after it is not told again, and every file the folder held before stays byte for
// byte. Once the disk has room again, the next save writes the player and nothing more is shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/game_state.h"
#include "platform/files.h"
#include "source/profile_manager.h"
#include "source/windows/profile_menu.h"
#include "sources/win32/application.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// Every file of the folder and its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename().string()] = cTempFolder::ReadFile(entry.path().string());
    return files;
}

cGameObject* SaveFailureBox() {
    cMessageBox* box = Answering(GetMessageBoxOk());
    if (!box || TextOf(box, "window_profile_small/text_title") != Text("save_failed_title"))
        return nullptr;
    return box;
}

struct sCase {
    const char* what;
    int error;
    bool existingPlayer;
    const char* reasonKey;
};

// The run of a test whose data folder's writes fail while a fault is set.
class cSaveFailureTest : public cPlayThroughTest {
protected:
    void TearDown() override {
        platform::SetWriteFaultForTests(std::string(), 0);
        cPlayThroughTest::TearDown();
    }

    // Players who played before, each saved by the profile manager as the game saves, with some wealth;
    // the last one is current.
    void MakeExistingPlayers(const Strings& names, int wealth) {
        ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
        cConfig::Instance()->SetValue("engine_directory", m_settings);
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        for (const std::string& name : names) {
            ASSERT_TRUE(profiles->CreateProfile(Utf8ToWide(name)));
            ASSERT_TRUE(profiles->SelectProfile(Utf8ToWide(name)));
            cGameState::GetCurrent()->wealth = wealth;
            ASSERT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
        }
        SingletoneBase::DestroyAll();
    }
    void MakeExistingPlayer(const std::string& name, int wealth) { MakeExistingPlayers({name}, wealth); }

    // Counts in `shown` every time the save failure box comes up, from now on.
    void CountSaveFailures(std::shared_ptr<int> shown) {
        player.EveryFrame([shown, up = std::make_shared<bool>(false)] {
            const bool now = SaveFailureBox() != nullptr;
            if (now && !*up)
                ++*shown;
            *up = now;
        });
    }

    // Waits for the box, reads it, answers it.
    void ReadTheSaveFailure(const std::string& reason) {
        player.Then("waiting for the save failure", [] { return SaveFailureBox() != nullptr; });
        player.Do("reading the save failure", [this, reason] {
            const std::string text = TextOf(SaveFailureBox(), "window_profile_small/text_window");
            EXPECT_NE(text.find(Text("save_failed_text_0")), std::string::npos) << text;
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            EXPECT_NE(text.find(m_settings), std::string::npos) << "the data folder is named: " << text;
        });
        player.Click("the box's ok", In(SaveFailureBox, "window_profile_small/ok"));
        player.Then("waiting for the box to go", [] { return SaveFailureBox() == nullptr; });
    }
};

class SaveFailure : public cSaveFailureTest, public testing::WithParamInterface<sCase> {};
class SaveFailureTold : public cSaveFailureTest {};

TEST_P(SaveFailure, IsToldOnceAndKeepsEveryFile) {
    const sCase& c = GetParam();
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    if (c.existingPlayer)
        MakeExistingPlayer("mira", 777);
    const std::map<std::string, std::string> before = FolderBytes(m_settings);
    platform::SetWriteFaultForTests(m_settings, c.error);
    const std::string reason = Text(c.reasonKey);
    auto shown = std::make_shared<int>(0);
    CountSaveFailures(shown);

    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    if (c.existingPlayer) {
        player.Do("seeing the player of before", [] {
            EXPECT_EQ(CurrentProfileName(), "mira");
            EXPECT_EQ(cGameState::GetCurrent()->wealth, 777);
        });
        // Starting the game saves the player.
        player.Click("start", [] { return Working(Menu()) ? Child(Menu(), "main_menu_back/start") : nullptr; });
        ReadTheSaveFailure(reason);
        player.Then("waiting for the level map", [] { return Working(Map()); });
    } else {
        const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
        player.Then("waiting for the name question", [edit] { return edit() != nullptr; }, true);
        player.Type("mira");
        player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
        ReadTheSaveFailure(reason);
        ReadTheWelcome();
    }
    // The disk stays as it is: the next saves fail too, and are not told again.
    player.Do("saving again", [] { EXPECT_FALSE(cProfileManager::Instance()->SaveProfile(GetCurrentProfile())); });
    player.Wait("a while with nothing told", 2.0f);
    player.Do("looking at the folder", [this, before] { EXPECT_EQ(FolderBytes(m_settings), before); });
    if (c.error == ENOSPC && !c.existingPlayer) {
        // Room again: the next save writes the player and the index it owes, and nothing is shown.
        player.Do("making room", [] { platform::SetWriteFaultForTests(std::string(), 0); });
        StartGame();
        player.Wait("a while with nothing told", 2.0f);
    }
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    EXPECT_EQ(*shown, 1) << "the failure is told once";
    // Every error the run logged is a write the disk refused, named in the system's words.
    std::istringstream lines(cTempFolder::ReadFile(m_work + "/zt_0.txt"));
    int errors = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("): Error: ") == std::string::npos)
            continue;
        ++errors;
        EXPECT_NE(line.find(": " + platform::ErrorText(c.error) + " (error " + std::to_string(c.error) + ")"),
                  std::string::npos)
            << line;
    }
    EXPECT_GT(errors, 0);

    if (c.error == ENOSPC && !c.existingPlayer) {
        const cGameState* state = ReadBackProfile();
        EXPECT_EQ(CurrentProfileName(), "mira") << "the player is saved once there is room";
        EXPECT_TRUE(state && state->wealth > 0);
        SingletoneBase::DestroyAll();
    } else {
        EXPECT_EQ(FolderBytes(m_settings), before) << "every file as it was";
    }
}

// A save that fails at the start (a damaged list of players on a read-only folder) is told over the menu and
// waits for the player's answer, after the list's own message: over the logos, their going closed it unanswered
// and it was never told again.
TEST_F(SaveFailureTold, AtTheStartItWaitsForThePlayerOverTheMenu) {
    MakeExistingPlayer("mira", 777);
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/profiles.data", ""));
    const std::map<std::string, std::string> before = FolderBytes(m_settings);
    platform::SetWriteFaultForTests(m_settings, EROFS);
    auto shown = std::make_shared<int>(0);
    CountSaveFailures(shown);

    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.ThenWithin("waiting for the list's message", 5.0f,
                      [] { return OkBoxTitled("index_rebuilt_title") != nullptr; });
    player.Do("seeing nothing told before", [shown] { EXPECT_EQ(*shown, 0) << "told under the list's message"; });
    player.Click("the list message's ok",
                 In([] { return OkBoxTitled("index_rebuilt_title"); }, "window_profile_small/ok"));
    player.ThenWithin("waiting for the save failure", 5.0f, [] { return SaveFailureBox() != nullptr; });
    player.Wait("leaving it unanswered", 4.0f);
    player.Do("seeing it still there", [] { EXPECT_NE(SaveFailureBox(), nullptr) << "it waits for the player"; });
    ReadTheSaveFailure(Text("save_failed_read_only"));
    player.Do("seeing mira's game", [] {
        EXPECT_EQ(CurrentProfileName(), "mira");
        EXPECT_EQ(cGameState::GetCurrent()->wealth, 777);
    });
    player.Wait("a while with nothing told", 2.0f);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    EXPECT_EQ(*shown, 1) << "the failure is told once";
    EXPECT_EQ(FolderBytes(m_settings), before) << "every file as it was";
}

cProfileMenu* PlayersWindow() {
    return Menu() ? Menu()->profileWindow : nullptr;
}

// The players window's entry that names the player, or null.
cGameObject* PlayerEntry(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        const std::string entry = "window_users/user_text_" + std::to_string(i);
        if (Working(PlayersWindow()) && TextOf(PlayersWindow(), entry) == name)
            return Child(PlayersWindow(), entry);
    }
    return nullptr;
}

// A player whose save failed and who is renamed or deleted afterwards leaves nothing that would keep a later
// failure untold. ana, mira and zoe played before; in the players window mira's save fails as ana is picked
// (told); the disk has room again, mira is picked again (ana saved) and renamed to kim or deleted; ana is
// picked (saved); the disk is full once more and ana's save fails as zoe is picked: told again.
TEST_F(SaveFailureTold, IsToldAgainAfterThePlayerWhoseSaveFailedIsRenamedOrDeleted) {
    const struct {
        const char* what;
        bool rename;
        const char* playing; // the current player after it
    } cases[] = {{"renamed", true, "kim"}, {"deleted", false, "zoe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareRun(m_root / c.what);
        MakeExistingPlayers({"ana", "zoe", "mira"}, 777);
        auto shown = std::make_shared<int>(0);
        CountSaveFailures(shown);
        const auto players = [] {
            return static_cast<cGameObject*>(Working(PlayersWindow()) ? PlayersWindow() : nullptr);
        };
        const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
        const auto yesNo = [] { return static_cast<cGameObject*>(Answering(GetMessageBoxYesNo())); };
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        player.Do("filling the disk", [this] { platform::SetWriteFaultForTests(m_settings, ENOSPC); });
        player.Click("the profile button", In([] { return Menu(); }, "text_parent/text_profile_select"));
        player.Then("waiting for the players", [players] { return players() != nullptr; });
        player.Click("ana", [] { return PlayerEntry("ana"); });
        ReadTheSaveFailure(Text("save_failed_no_space"));
        player.Do("making room", [] { platform::SetWriteFaultForTests(std::string(), 0); });
        player.Click("mira", [] { return PlayerEntry("mira"); });
        player.Then("waiting for mira", [] { return CurrentProfileName() == "mira"; });
        if (c.rename) {
            player.Click("rename", In(players, "window_users/rename"));
            player.Then("waiting for the rename question", [edit] { return edit() != nullptr; });
            auto down = std::make_shared<bool>(false);
            player.Then("emptying the field", [down] {
                *down = !*down;
                if (*down && TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box").empty()) {
                    *down = false;
                    return true;
                }
                platform::headless::SetKey(platform::kKeyBackspace, *down);
                return false;
            });
            player.Type("kim");
            player.Then("seeing kim typed", [] {
                return TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box") == "kim";
            });
            player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
        } else {
            player.Click("delete", In(players, "window_users/delete"));
            player.Then("waiting for the delete question", [yesNo] { return yesNo() != nullptr; });
            player.Click("yes", In(yesNo, "window_profile_small/yes"));
        }
        const std::string playing = c.playing;
        player.Then("waiting for " + playing, [playing] { return CurrentProfileName() == playing; });
        player.Click("ana", [] { return PlayerEntry("ana"); });
        player.Then("waiting for ana", [] { return CurrentProfileName() == "ana"; });
        player.Do("filling the disk again", [this] { platform::SetWriteFaultForTests(m_settings, ENOSPC); });
        player.Click("zoe", [] { return PlayerEntry("zoe"); });
        ReadTheSaveFailure(Text("save_failed_no_space"));
        player.Do("making room", [] { platform::SetWriteFaultForTests(std::string(), 0); });
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(player.Finished()) << "steps left: " << player.Left();
        SingletoneBase::DestroyAll();
        EXPECT_EQ(*shown, 2) << "both failures are told";
    }
}

cGameObject* ExitQuestion() {
    cMessageBox* box = Answering(GetMessageBoxYesNo());
    if (!box || TextOf(box, "window_profile_small/text_title") != Text("exit_save_failed_title"))
        return nullptr;
    return box;
}

// Leaving saves the player while the window still stands. When the disk refuses it, the player is asked
// before the window goes: "Back to the game" goes back to the game, which plays on; only the box's own "Leave
// without saving" button leaves, with the progress lost, and every file stays as it was. Enter answers with
// the way back, so two quick Enters (one for the quit question, one for this) do not leave. Through the
// menu's quit and through the window's close button, answered by clicks and by keys.
TEST_F(SaveFailureTold, TheSaveOnLeavingThatFailsIsToldBeforeTheWindowGoes) {
    const struct {
        const char* what;
        bool closeButton; // else the menu's quit
        bool keys;        // the questions answered with Enter where a key can answer them
    } cases[] = {{"the menu's quit", false, false},
                 {"the window's close button", true, false},
                 {"the menu's quit and two quick Enters", false, true},
                 {"the window's close button and two quick Enters", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareRun(m_root / (std::string(c.closeButton ? "close" : "quit") + (c.keys ? "_keys" : "")));
        // A player past the story's first errands: the map takes the menu's click.
        const std::string from = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/after_first_errands";
        ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "' && cp '" + from + "'/* '" + m_settings + "'/").c_str()),
                  0);
        const std::map<std::string, std::string> before = FolderBytes(m_settings);
        auto shown = std::make_shared<int>(0);
        CountSaveFailures(shown);
        const auto askToLeave = [this, c](const std::string& when) {
            if (c.closeButton)
                player.Do("closing the window " + when, [] {
                    platform::PostMessage(cWin32Application::Instance()->GetWindow(),
                                          platform::eMsg::SysCommand, platform::kSysClose, 0);
                });
            else
                player.Click("quit " + when,
                             In([] { return Working(Menu()) ? Menu() : nullptr; }, "main_menu_back/quit"));
            const auto quitQuestion = [] {
                cMessageBox* box = Answering(GetMessageBoxYesNo());
                const std::string title = box ? TextOf(box, "window_profile_small/text_title") : "";
                const bool asking = title == Text("exit_title");
                return static_cast<cGameObject*>(asking ? box : nullptr);
            };
            player.Then("waiting for the quit question " + when,
                        [quitQuestion] { return quitQuestion() != nullptr; });
            if (c.keys)
                player.Key("Enter for yes " + when, platform::kKeyReturn);
            else
                player.Click("its yes " + when, In(quitQuestion, "window_profile_small/yes"));
            player.Then("waiting for the exit question " + when, [] { return ExitQuestion() != nullptr; });
            player.Do("reading the exit question " + when, [this] {
                const std::string text = TextOf(ExitQuestion(), "window_profile_small/text_window");
                EXPECT_EQ(text, Text("exit_save_failed_text_0") + Text("save_failed_no_space") +
                                    Text("exit_save_failed_text_1") + m_settings);
                EXPECT_EQ(TextOf(ExitQuestion(), "window_profile_small/yes/label"), Text("button_leave_unsaved"));
                EXPECT_EQ(TextOf(ExitQuestion(), "window_profile_small/no/label"), Text("button_back_to_game"));
            });
        };
        ReturnToTheMenu();
        player.Do("filling the disk", [this] { platform::SetWriteFaultForTests(m_settings, ENOSPC); });
        askToLeave("the first time");
        if (c.keys)
            player.Key("Enter again", platform::kKeyReturn);
        else
            player.Click("back to the game", In(ExitQuestion, "window_profile_small/no"));
        player.Then("waiting for the question to go", [] { return ExitQuestion() == nullptr; });
        // The game plays on: the map opens.
        StartGame();
        // The strip's buttons take clicks a moment after the map stands.
        player.ClickObjectUntil(
            "the menu", [] { return Working(Map()) ? Child(GlobalPanel(), "menu") : nullptr; },
            [] { return Working(Menu()); });
        askToLeave("the second time");
        auto chose = std::make_shared<bool>(false);
        player.Do("choosing to leave", [chose] { *chose = true; });
        player.Click("leave without saving", In(ExitQuestion, "window_profile_small/yes"));
        // The run ends at the answer, before these steps run out.
        auto ranOn = std::make_shared<bool>(false);
        player.Wait("the window going", 0.5f);
        player.Do("playing on", [ranOn] { *ranOn = true; });
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(*chose) << "the game left before the player chose to leave";
        EXPECT_FALSE(*ranOn) << "the game played on after the player chose to leave";
        SingletoneBase::DestroyAll();
        EXPECT_EQ(*shown, 0) << "the exit question told it; no Ok box besides";
        EXPECT_EQ(FolderBytes(m_settings), before) << "every file as it was";
        EXPECT_NE(cTempFolder::ReadFile(m_work + "/zt_0.txt").find("the progress since the last save lost"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveFailure,
                         testing::Values(sCase{"NewPlayerFullDisk", ENOSPC, false, "save_failed_no_space"},
                                         sCase{"NewPlayerReadOnly", EROFS, false, "save_failed_read_only"},
                                         sCase{"ExistingPlayerFullDisk", ENOSPC, true, "save_failed_no_space"},
                                         sCase{"ExistingPlayerReadOnly", EROFS, true, "save_failed_read_only"}),
                         [](const testing::TestParamInfo<sCase>& info) { return info.param.what; });

} // namespace
