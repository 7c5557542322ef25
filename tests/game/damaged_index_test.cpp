// A damaged player index does not hide the players: the game, run on the bundled content on the headless
// platform, finds the players from their whole profile files and lists them in the player window.
// - An index of zero bytes is written again at once (the empty one kept aside, which the player is told);
//   the player whose file was saved last stays the current one, and the menu greets that player without
//   asking for a name.
// - An index otherwise whole with one byte of a name changed lists the player of that name from the file
//   no entry names, at once and without a name typed; the changed entry, which names no file, is no player of
//   its own, and the player is told of it, the damaged index kept.
// - One byte of the current name changed: the player saved last plays on and is told so, the damaged index
//   kept, where before the menu asked for a name at every start.
// - An entry whose player never saved is told once at the start, with the file looked for, and stays listed.
// - Whatever state the list is in (missing, moved aside and never written again, a length that took the next
//   field's byte, a control character, zeroed beside the current player's file cut short, thousands of names
//   without a file), every player whose file is there is listed, no name the damage made up is, the player is
//   told, and every damaged byte is kept.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "source/windows/profile_menu.h"
#include "tests/game/play_fixtures.h"
#include "tests/support/byte_builder.h"

namespace {

using namespace play;

class DamagedIndex : public cBundledGameTest {
protected:
    // Players saved as the game saves them, each with its wealth.
    void MakePlayers(std::initializer_list<std::pair<const char*, int>> players) {
        cConfig::Instance()->SetValue("engine_directory", m_settings);
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        for (const auto& made : players) {
            ASSERT_TRUE(profiles->CreateProfile(Utf8ToWide(made.first)));
            ASSERT_TRUE(profiles->SelectProfile(Utf8ToWide(made.first)));
            cGameState::GetCurrent()->wealth = made.second;
            ASSERT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
        }
        SingletoneBase::DestroyAll();
    }

    // The file's content dated that many seconds back.
    static void SavedAgo(const std::string& path, int seconds) {
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        struct utimbuf times;
        times.actime = status.st_atime - seconds;
        times.modtime = status.st_mtime - seconds;
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }

    // The profile button opens the player window, which lists the names in order (the first of them, with
    // `more` after).
    void ReadThePlayerList(std::vector<std::string> names, bool more = false) {
        const auto window = [] {
            cProfileMenu* shown = Menu() ? Menu()->profileWindow : nullptr;
            return static_cast<cGameObject*>(Working(shown) ? shown : nullptr);
        };
        player.Click("the profile button", [] {
            return Working(Menu()) ? Child(Menu(), "text_parent/text_profile_select") : nullptr;
        });
        player.Then("waiting for the players", [window] { return window() != nullptr; });
        player.Do("reading the list", [window, names, more] {
            for (size_t i = 0; i < names.size() + (more ? 0 : 1); ++i)
                EXPECT_EQ(TextOf(window(), "window_users/user_text_" + std::to_string(i)),
                          i < names.size() ? names[i] : std::string())
                    << "entry " << i;
        });
    }
};

TEST_F(DamagedIndex, AnEmptyIndexListsThePlayersOfTheWholeFilesAndKeepsThePlayerWhoPlayedLast) {
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    MakePlayers({{"ann", 111}, {"bo", 222}});
    const std::string annPath = m_settings + "/" + cProfileManager::GetProfileFileName(u"ann");
    const std::string ann = cTempFolder::ReadFile(annPath);
    const std::string bo = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"bo"));
    ASSERT_FALSE(ann.empty());
    ASSERT_FALSE(bo.empty());
    // bo played last: ann's file is an hour older.
    SavedAgo(annPath, 3600);
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/profiles.data", ""));

    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    // The player is told the list was made again, and where the damaged one is kept.
    player.ThenWithin("waiting for the message", 5.0f,
                      [] { return OkBoxTitled("index_rebuilt_title") != nullptr; });
    player.Do("reading the message", [this] {
        const std::string text =
            TextOf(OkBoxTitled("index_rebuilt_title"), "window_profile_small/text_window");
        EXPECT_NE(text.find(Text("index_rebuilt_text")), std::string::npos) << text;
        EXPECT_NE(text.find("profiles.data.damaged.bak" + Text("file_in_folder") + m_settings),
                  std::string::npos)
            << text;
    });
    player.Click("the message's ok",
                 In([] { return OkBoxTitled("index_rebuilt_title"); }, "window_profile_small/ok"));
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    player.Do("seeing the index written again", [this] {
        EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
        const std::string index = cTempFolder::ReadFile(m_settings + "/profiles.data");
        EXPECT_EQ(index.substr(0, 4), "PRFL");
        EXPECT_NE(index.find(std::string("a\0n\0n\0", 6)), std::string::npos);
        EXPECT_NE(index.find(std::string("b\0o\0", 4)), std::string::npos);
        EXPECT_TRUE(cTempFolder::ReadFile(m_settings + "/profiles.data.damaged.bak").empty());
        EXPECT_TRUE(std::ifstream(m_settings + "/profiles.data.damaged.bak").good()) << "the empty index is kept";
    });
    // bo is current: the menu greets bo and no name is asked for.
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") ==
               Text("profile_welcome_0") + " bo" + Text("profile_welcome_1");
    });
    player.Do("seeing bo's game", [] {
        EXPECT_EQ(cGameState::GetCurrent()->wealth, 222) << "bo continues, not a new player";
        EXPECT_EQ(Answering(GetEditBoxDialog()), nullptr) << "no name question";
        EXPECT_EQ(Screen("dialog_welcome"), nullptr) << "no new player's welcome";
    });
    ReadThePlayerList({"ann", "bo"});
    // The run logs the empty index as an error: the run's end is checked without the fixture's error watch.
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    // Both files as they were; the next start finds both players and bo current.
    EXPECT_TRUE(cTempFolder::ReadFile(annPath) == ann);
    const cGameState* state = ReadBackProfile();
    EXPECT_EQ(CurrentProfileName(), "bo");
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
    EXPECT_TRUE(state && state->wealth == 222);
    SingletoneBase::DestroyAll();
}

TEST_F(DamagedIndex, OneChangedByteInANameListsThatPlayerFromTheFile) {
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    MakePlayers({{"ann", 111}, {"bo", 222}});
    std::string index = cTempFolder::ReadFile(m_settings + "/profiles.data");
    const size_t at = index.find(std::string("a\0n\0n\0", 6));
    ASSERT_NE(at, std::string::npos);
    index[at] = 'c';
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/profiles.data", index));

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    // The player is told which name had changed and who stands for it, and where the damaged list is kept.
    player.ThenWithin("waiting for the message", 5.0f,
                      [] { return OkBoxTitled("index_rebuilt_title") != nullptr; });
    player.Do("reading the message", [this] {
        const std::string text = TextOf(OkBoxTitled("index_rebuilt_title"), "window_profile_small/text_window");
        EXPECT_NE(text.find(Text("index_names_text_0") + "\"cnn\"" + Text("index_names_for") + "ann" +
                            Text("index_names_text_1")),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("profiles.data.damaged.bak" + Text("file_in_folder") + m_settings), std::string::npos)
            << text;
    });
    player.Click("the message's ok", In([] { return OkBoxTitled("index_rebuilt_title"); }, "window_profile_small/ok"));
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    // bo stays current; ann, whom no entry names, is listed from her file, and the changed entry, which names
    // no file, is gone.
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") ==
               Text("profile_welcome_0") + " bo" + Text("profile_welcome_1");
    });
    ReadThePlayerList({"ann", "bo"});
    player.Wait("a while with nothing more told", 1.0f);
    player.Do("seeing no other message", [] { EXPECT_EQ(Answering(GetMessageBoxOk()), nullptr); });
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    EXPECT_TRUE(cTempFolder::ReadFile(m_settings + "/profiles.data.damaged.bak") == index);

    // ann is chosen at the next start as at any other: her game as she saved it.
    const cGameState* state = ReadBackProfile();
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
    EXPECT_EQ(CurrentProfileName(), "bo");
    EXPECT_TRUE(state && state->wealth == 222);
    ASSERT_TRUE(cProfileManager::Instance()->SelectProfile(u"ann"));
    EXPECT_EQ(cGameState::GetCurrent()->wealth, 111);
    const std::string log = cTempFolder::ReadFile(m_work + "/zt_0.txt");
    EXPECT_NE(log.find("\"cnn\", whose file"), std::string::npos) << "the entry without a file is logged";
    EXPECT_NE(log.find("\"ann\" is listed again"), std::string::npos);
    SingletoneBase::DestroyAll();
}

TEST_F(DamagedIndex, OneChangedByteInTheCurrentNameKeepsThePlayerSavedLast) {
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    // bo is current in the list; ann's file was saved last.
    MakePlayers({{"ann", 111}, {"bo", 222}});
    SavedAgo(m_settings + "/" + cProfileManager::GetProfileFileName(u"bo"), 3600);
    std::string index = cTempFolder::ReadFile(m_settings + "/profiles.data");
    // The current name is the list's last field: bo becomes bé.
    ASSERT_EQ(index.substr(index.size() - 8), std::string("\x02\0\0\0b\0o\0", 8));
    index[index.size() - 2] = static_cast<char>(0xE9);
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/profiles.data", index));

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.ThenWithin("waiting for the message", 5.0f,
                      [] { return OkBoxTitled("index_rebuilt_title") != nullptr; });
    player.Do("reading the message", [this] {
        const std::string text = TextOf(OkBoxTitled("index_rebuilt_title"), "window_profile_small/text_window");
        EXPECT_NE(text.find(Text("index_current_text_0") + "ann" + Text("index_current_text_1")),
                  std::string::npos)
            << "who plays on: " << text;
        EXPECT_NE(text.find("profiles.data.damaged.bak" + Text("file_in_folder") + m_settings), std::string::npos)
            << text;
        EXPECT_EQ(Answering(GetEditBoxDialog()), nullptr) << "no name question";
    });
    player.Click("the message's ok", In([] { return OkBoxTitled("index_rebuilt_title"); }, "window_profile_small/ok"));
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") ==
               Text("profile_welcome_0") + " ann" + Text("profile_welcome_1");
    });
    player.Do("seeing ann's game", [] {
        EXPECT_EQ(cGameState::GetCurrent()->wealth, 111) << "ann continues, not a new player";
        EXPECT_EQ(Answering(GetEditBoxDialog()), nullptr) << "no name question";
        EXPECT_EQ(Screen("dialog_welcome"), nullptr) << "no new player's welcome";
    });
    ReadThePlayerList({"ann", "bo"});
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    EXPECT_TRUE(cTempFolder::ReadFile(m_settings + "/profiles.data.damaged.bak") == index);

    // The next start finds ann current without a word.
    const cGameState* state = ReadBackProfile();
    EXPECT_EQ(CurrentProfileName(), "ann");
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
    EXPECT_TRUE(state && state->wealth == 111);
    SingletoneBase::DestroyAll();
    EXPECT_FALSE(std::ifstream(m_settings + "/profiles.data.damaged-2.bak").good()) << "nothing more to mend";
}

TEST_F(DamagedIndex, AnEntryWithoutAFileIsToldOnceWithItsFile) {
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    MakePlayers({{"ann", 111}, {"bo", 222}});
    // cy was named and never saved: the list names him, no file holds him.
    cConfig::Instance()->SetValue("engine_directory", m_settings);
    cProfileManager* profiles = cProfileManager::Create();
    profiles->Init(&CreateGameState, nullptr, 8);
    ASSERT_TRUE(profiles->CreateProfile(u"cy"));
    SingletoneBase::DestroyAll();
    ASSERT_FALSE(std::ifstream(m_settings + "/99121.profile").good());
    auto told = std::make_shared<int>(0);
    player.EveryFrame([told, up = std::make_shared<bool>(false)] {
        const bool now = OkBoxTitled("missing_profile_title") != nullptr;
        if (now && !*up)
            ++*told;
        *up = now;
    });

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.ThenWithin("waiting for the message", 5.0f,
                      [] { return OkBoxTitled("missing_profile_title") != nullptr; });
    player.Do("reading the message", [this] {
        const std::string text = TextOf(OkBoxTitled("missing_profile_title"), "window_profile_small/text_window");
        EXPECT_NE(text.find(Text("missing_entries_text_0") + "cy (99121.profile)" + Text("missing_entries_text_1") +
                            m_settings),
                  std::string::npos)
            << "whose and which file: " << text;
        EXPECT_EQ(TextOf(Menu(), "text_parent/text_profile_welcome"),
                  Text("profile_welcome_0") + " bo" + Text("profile_welcome_1"))
            << "bo stays the player";
    });
    player.Click("the message's ok",
                 In([] { return OkBoxTitled("missing_profile_title"); }, "window_profile_small/ok"));
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    // cy stays a player of his own: nobody stands for him.
    ReadThePlayerList({"ann", "bo", "cy"});
    player.Wait("a while with nothing more told", 2.0f);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    EXPECT_EQ(*told, 1) << "told once";
    SingletoneBase::DestroyAll();
}

// What the player is told of the list at the start.
enum class eListTold { Missing, Damaged, NamesWithoutFile };

struct sListState {
    const char* what;
    // Changes the settings folder that holds bo's file and tess's, saved last, and the list naming both.
    std::function<void(const std::string& settings)> damage;
    eListTold told;
    bool tessDamaged; // her file is not whole: she is told so after the list
    size_t listed;    // bo, tess and the names the list holds whole without a file
};

std::string IndexOf(const std::vector<std::u16string>& names, const std::u16string& current) {
    cByteBuilder bytes;
    bytes.Raw("PRFL").U32(8).U32(static_cast<uint32_t>(names.size()));
    for (const std::u16string& name : names)
        bytes.Wide(name);
    return bytes.Wide(current).Bytes();
}

std::vector<std::u16string> WithThousandsWithoutAFile() {
    std::vector<std::u16string> names{u"bo", u"tess"};
    for (int i = 0; i < 100000; ++i)
        names.push_back({static_cast<char16_t>(0x4E00 + i / 2500),
                         static_cast<char16_t>(0x4E00 + i / 50 % 50),
                         static_cast<char16_t>(0x4E00 + i % 50)});
    return names;
}

const char* const kTessFile = "116101115115.profile";

const sListState kListStates[] = {
    {"the list deleted", [](const std::string& s) { std::remove((s + "/profiles.data").c_str()); },
     eListTold::Missing, false, 2},
    {"the list moved aside and not written again",
     [](const std::string& s) {
         std::rename((s + "/profiles.data").c_str(), (s + "/profiles.data.damaged.bak").c_str());
     },
     eListTold::Missing, false, 2},
    {"a length one longer, taking the next field's byte",
     [](const std::string& s) {
         std::string index = cTempFolder::ReadFile(s + "/profiles.data");
         const size_t at = index.find(std::string("t\0e\0s\0s\0", 8));
         ASSERT_EQ(index.substr(at - 4, 4), std::string("\x04\0\0\0", 4));
         index[at - 4] = 5;
         ASSERT_TRUE(cTempFolder::WriteFile(s + "/profiles.data", index));
     },
     eListTold::Damaged, false, 2},
    {"a control character in a name no file holds",
     [](const std::string& s) {
         ASSERT_TRUE(
             cTempFolder::WriteFile(s + "/profiles.data", IndexOf({u"bo", u"tess", u"\x1b"}, u"tess")));
     },
     eListTold::Damaged, false, 2},
    {"the list zeroed beside her file cut short",
     [](const std::string& s) {
         const std::string index = cTempFolder::ReadFile(s + "/profiles.data");
         ASSERT_TRUE(cTempFolder::WriteFile(s + "/profiles.data", std::string(index.size(), '\0')));
         const std::string tess = cTempFolder::ReadFile(s + "/" + kTessFile);
         ASSERT_TRUE(cTempFolder::WriteFile(s + "/" + kTessFile, tess.substr(0, tess.size() / 2)));
     },
     eListTold::Damaged, true, 2},
    {"thousands of names without a file",
     [](const std::string& s) {
         ASSERT_TRUE(
             cTempFolder::WriteFile(s + "/profiles.data", IndexOf(WithThousandsWithoutAFile(), u"tess")));
     },
     eListTold::NamesWithoutFile, false, 100002},
};

class ListOfPlayers : public DamagedIndex, public testing::WithParamInterface<sListState> {
protected:
    // Every file of the settings folder by name, with its bytes.
    std::map<std::string, std::string> FilesNow() const {
        std::map<std::string, std::string> files;
        if (DIR* folder = opendir(m_settings.c_str())) {
            while (const dirent* entry = readdir(folder))
                if (entry->d_name[0] != '.')
                    files[entry->d_name] = cTempFolder::ReadFile(m_settings + "/" + entry->d_name);
            closedir(folder);
        }
        return files;
    }
};

TEST_P(ListOfPlayers, ListsEveryPlayerWhoseFileIsThereTellsAndKeepsTheDamage) {
    const sListState& state = GetParam();
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    MakePlayers({{"bo", 222}, {"tess", 111}});
    state.damage(m_settings);
    const std::map<std::string, std::string> before = FilesNow();

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    const char* title =
        state.told == eListTold::NamesWithoutFile ? "missing_profile_title" : "index_rebuilt_title";
    player.ThenWithin("waiting for the message", 5.0f, [title] { return OkBoxTitled(title) != nullptr; });
    player.Do("reading the message", [this, title, told = state.told] {
        const std::string text = TextOf(OkBoxTitled(title), "window_profile_small/text_window");
        switch (told) {
        case eListTold::Missing:
            EXPECT_NE(text.find(Text("index_missing_text") + m_settings), std::string::npos) << text;
            break;
        case eListTold::Damaged:
            EXPECT_NE(text.find(Text("index_rebuilt_text") + "profiles.data.damaged.bak" +
                                Text("file_in_folder") + m_settings),
                      std::string::npos)
                << text;
            break;
        case eListTold::NamesWithoutFile:
            EXPECT_NE(text.find(Text("missing_entries_text_0")), std::string::npos) << text;
            EXPECT_NE(text.find(", ..." + Text("missing_entries_text_1")), std::string::npos)
                << "a few named: " << text;
            EXPECT_EQ(text.find("tess"), std::string::npos) << "her file is there: " << text;
            break;
        }
    });
    player.Click("the message's ok", In([title] { return OkBoxTitled(title); }, "window_profile_small/ok"));
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    if (state.tessDamaged) {
        // Chosen as the player saved last, she is told of her file as any damaged player is.
        player.ThenWithin("waiting for her message", 5.0f,
                          [] { return OkBoxTitled("damaged_profile_title") != nullptr; });
        player.Do("reading her message", [] {
            const std::string text =
                TextOf(OkBoxTitled("damaged_profile_title"), "window_profile_small/text_window");
            EXPECT_NE(text.find(Text("damaged_profile_text_0") + "tess" + Text("damaged_profile_kept")),
                      std::string::npos)
                << text;
        });
        player.Click("her message's ok",
                     In([] { return OkBoxTitled("damaged_profile_title"); }, "window_profile_small/ok"));
        player.Then("waiting for her message to go", [] { return !Answering(GetMessageBoxOk()); });
    }
    // tess, saved last, plays on; nothing asks for a name.
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") ==
               Text("profile_welcome_0") + " tess" + Text("profile_welcome_1");
    });
    player.Do("seeing no name asked", [] { EXPECT_EQ(Answering(GetEditBoxDialog()), nullptr); });
    ReadThePlayerList({"bo", "tess"}, state.listed > 2);
    player.Wait("a while with nothing more told", 1.0f);
    player.Do("seeing no other message", [] { EXPECT_EQ(Answering(GetMessageBoxOk()), nullptr); });
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    // Every byte that was in the folder is kept: where it was, or beside it when it was damaged. Only tess's
    // whole file is saved over as she plays on.
    const std::map<std::string, std::string> after = FilesNow();
    for (const auto& file : before) {
        if (file.first == kTessFile && !state.tessDamaged)
            continue;
        const auto same = [&](const std::string& name) {
            const auto found = after.find(name);
            return found != after.end() && found->second == file.second;
        };
        EXPECT_TRUE(same(file.first) || same(file.first + ".damaged.bak")) << file.first << " is lost";
    }
    // A log line or two, not one for each name.
    std::istringstream log(cTempFolder::ReadFile(m_work + "/zt_0.txt"));
    size_t told = 0;
    for (std::string line; std::getline(log, line);)
        told += line.find("no file") != std::string::npos || line.find("whose file") != std::string::npos;
    EXPECT_LE(told, 20u);

    // The next start lists the same players with nothing to mend, tess playing on.
    const cGameState* tess = ReadBackProfile();
    EXPECT_EQ(CurrentProfileName(), "tess");
    ASSERT_NE(tess, nullptr);
    EXPECT_EQ(tess->wealth, 111);
    EXPECT_FALSE(tess->IsDamaged());
    EXPECT_EQ(ProfileNames().size(), state.listed);
    sMendedIndex mended;
    EXPECT_FALSE(cProfileManager::Instance()->TakeRebuiltIndex(mended));
    SingletoneBase::DestroyAll();
}

INSTANTIATE_TEST_SUITE_P(States, ListOfPlayers, testing::ValuesIn(kListStates),
                         [](const testing::TestParamInfo<sListState>& info) {
                             std::string name;
                             for (const char* at = info.param.what; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at)))
                                     name += *at;
                             return name;
                         });

} // namespace
