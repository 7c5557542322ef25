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

class SaveFailure : public cPlayThroughTest, public testing::WithParamInterface<sCase> {
protected:
    void TearDown() override {
        platform::SetWriteFaultForTests(std::string(), 0);
        cPlayThroughTest::TearDown();
    }

    // A player who played before: saved by the profile manager as the game saves, with some wealth.
    void MakeExistingPlayer(const std::string& name, int wealth) {
        cConfig::Instance()->SetValue("engine_directory", m_settings);
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        ASSERT_TRUE(profiles->CreateProfile(Utf8ToWide(name)));
        ASSERT_TRUE(profiles->SelectProfile(Utf8ToWide(name)));
        cGameState::GetCurrent()->wealth = wealth;
        ASSERT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
        SingletoneBase::DestroyAll();
    }

    // Waits for the box, reads it, answers it; counts every time it comes up in `shown`.
    void ReadTheSaveFailure(const std::string& reason, std::shared_ptr<int> shown) {
        player.EveryFrame([shown, up = std::make_shared<bool>(false)] {
            const bool now = SaveFailureBox() != nullptr;
            if (now && !*up)
                ++*shown;
            *up = now;
        });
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

TEST_P(SaveFailure, IsToldOnceAndKeepsEveryFile) {
    const sCase& c = GetParam();
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    if (c.existingPlayer)
        MakeExistingPlayer("mira", 777);
    const std::map<std::string, std::string> before = FolderBytes(m_settings);
    platform::SetWriteFaultForTests(m_settings, c.error);
    const std::string reason = Text(c.reasonKey);
    auto shown = std::make_shared<int>(0);

    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    if (c.existingPlayer) {
        player.Do("seeing the player of before", [] {
            EXPECT_EQ(CurrentProfileName(), "mira");
            EXPECT_EQ(cGameState::GetCurrent()->wealth, 777);
        });
        // Starting the game saves the player.
        player.Click("start", [] { return Working(Menu()) ? Child(Menu(), "main_menu_back/start") : nullptr; });
        ReadTheSaveFailure(reason, shown);
        player.Then("waiting for the level map", [] { return Working(Map()); });
    } else {
        const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
        player.Then("waiting for the name question", [edit] { return edit() != nullptr; }, true);
        player.Type("mira");
        player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
        ReadTheSaveFailure(reason, shown);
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

INSTANTIATE_TEST_SUITE_P(Folders, SaveFailure,
                         testing::Values(sCase{"NewPlayerFullDisk", ENOSPC, false, "save_failed_no_space"},
                                         sCase{"NewPlayerReadOnly", EROFS, false, "save_failed_read_only"},
                                         sCase{"ExistingPlayerFullDisk", ENOSPC, true, "save_failed_no_space"},
                                         sCase{"ExistingPlayerReadOnly", EROFS, true, "save_failed_read_only"}),
                         [](const testing::TestParamInfo<sCase>& info) { return info.param.what; });

} // namespace
