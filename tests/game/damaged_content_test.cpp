// Damaged or missing content is named: the game runs headless on a copy of the bundled content with one file
// taken away or spoilt. A level whose script is missing, does not compile or stops with an error is not
// opened: the player who clicks it on the map stays there and reads in the Ok box which island it is, that
// its script is missing or damaged and that it cannot offer its tasks, with the file; the log says the same.
// A missing, undecodable or cut short picture, sound or music of a level that does open is told once in the
// log, with the file and what uses it, however long the level is played.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// The run's log, lines without their ends.
std::vector<std::string> LogLines(const std::string& work) {
    std::vector<std::string> lines;
    std::istringstream log(cTempFolder::ReadFile(work + "/zt_0.txt"));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) { return line == text; }));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

cGameObject* RefusalBox() {
    cMessageBox* box = Answering(GetMessageBoxOk());
    if (!box || TextOf(box, "window_profile_small/text_title") != Text("level_script_title"))
        return nullptr;
    return box;
}

class cDamagedContentTest : public cPlayThroughTest {
protected:
    // The bundled "data" copied into the run's working folder in place of the link to it, then spoilt:
    // the bundled content itself stays whole.
    void SpoilContent(const std::function<void(const std::string& data)>& spoil) {
        const std::string data = m_work + "/data";
        ASSERT_EQ(unlink(data.c_str()), 0);
        const std::string copy =
            "cp -r '" + std::string(std::getenv("ZT_SOURCE_DIR")) + "/content/data' '" + data + "'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        spoil(data);
    }

    // Palm Cove clicked on the map until the Ok box says why it does not open; it never opens.
    void ClickPalmCoveUntilRefused() {
        ClickLocationUntil("location1", [] {
            EXPECT_EQ(Level(), nullptr) << "Palm Cove opened";
            return RefusalBox() != nullptr;
        });
    }
};

struct sScriptCase {
    const char* what;
    const char* text; // the script's new text; null: the file is taken away
    const char* reasonKey;
};

class LevelScript : public cDamagedContentTest, public testing::WithParamInterface<sScriptCase> {};

TEST_P(LevelScript, ThatIsMissingOrBrokenKeepsTheIslandClosedAndSaysWhy) {
    const sScriptCase& c = GetParam();
    const std::string script = m_work + "/data/scripts/location1.lua";
    SpoilContent([&c, &script](const std::string&) {
        if (c.text)
            ASSERT_TRUE(cTempFolder::WriteFile(script, c.text));
        else
            ASSERT_EQ(unlink(script.c_str()), 0);
    });
    ASSERT_FALSE(HasFatalFailure());
    // What the box and the log name: the file looked for, or the file that did not run.
    const std::string file = c.text ? script : "location1.lua";

    NewPlayer("ivo");
    StartGame();
    for (const char* attempt : {"first", "second"}) {
        ClickPalmCoveUntilRefused();
        player.Do(std::string("reading why, the ") + attempt + " time", [&c, file] {
            const std::string text = TextOf(RefusalBox(), "window_profile_small/text_window");
            EXPECT_EQ(text, Text("level_script_text_0") + "Palm Cove" + Text(c.reasonKey) +
                                Text("level_script_text_1") + file);
        });
        player.Click("the box's ok", In(RefusalBox, "window_profile_small/ok"));
        player.Then("back on the map", [] { return !RefusalBox() && Working(Map()) && !Level(); });
        // Ada's request, asked while the map zoomed into the island, waited for the map and is back; this
        // run looks at the refusals only.
        if (std::string(attempt) == "first") {
            player.ThenWithin("waiting for Ada's request", 10.0f,
                              [] { return cQuestManager::Instance()->IsClickCheckPending(); });
            player.Do("putting the request aside", [] { cQuestManager::Instance()->HideAllForms(); });
        }
    }
    // Nothing of the level is left behind, and the game ends well.
    player.Wait("a while on the map", 1.0f);
    player.Do("seeing no level", [] {
        EXPECT_EQ(Level(), nullptr);
        EXPECT_EQ(cGameLevel::GetCurrent(), nullptr);
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    // Each attempt is told once in the log, with the level and the file.
    const std::vector<std::string> lines = LogLines(m_work);
    const std::string refused = "Warning: Level location1 is not started: its script " + file +
                                (c.text ? " did not compile or run!" : " is missing!");
    EXPECT_EQ(CountLines(lines, refused), 2) << Joined(lines);
    if (!c.text) {
        EXPECT_EQ(CountLines(lines,
                             "Warning: Missing script location1: no file location1.lua in the content, used "
                             "by level location1!"),
                  2)
            << Joined(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelScript,
    testing::Values(sScriptCase{"Missing", nullptr, "level_script_missing"},
                    sScriptCase{"NotCompiling", "using('level_tasks')\nfunction OnLoading(\n",
                                "level_script_broken"},
                    sScriptCase{"StoppingWithAnError", "error('spoilt')\n", "level_script_broken"}),
    [](const testing::TestParamInfo<sScriptCase>& info) { return info.param.what; });

struct sAssetCase {
    const char* what;
    const char* file;  // below "data"
    const char* bytes; // its new bytes; null: taken away (or cut, below)
    // The one warning, with "<data>" for the path of the copied "data" folder.
    const char* told;
    bool cutInHalf = false; // the file's first half stays instead
};

class LevelAsset : public cDamagedContentTest, public testing::WithParamInterface<sAssetCase> {};

// Palm Cove opened and played: its goals read, a shop built (the sound of placing it played), the island run
// for a while.
TEST_P(LevelAsset, ThatIsMissingOrDamagedIsToldOnceWithItsFileAndUser) {
    const sAssetCase& c = GetParam();
    SpoilContent([&c](const std::string& data) {
        const std::string path = data + "/" + c.file;
        if (c.cutInHalf) {
            const std::string whole = cTempFolder::ReadFile(path);
            ASSERT_EQ(unlink(path.c_str()), 0);
            ASSERT_TRUE(cTempFolder::WriteFile(path, whole.substr(0, whole.size() / 2)));
        } else if (c.bytes)
            ASSERT_TRUE(cTempFolder::WriteFile(path, c.bytes));
        else
            ASSERT_EQ(unlink(path.c_str()), 0);
    });
    ASSERT_FALSE(HasFatalFailure());
    NewPlayer("ivo");
    StartGame();
    OpenLocation("location1", 150.0f);
    Build({"income_button_1", 5, 3});
    player.Wait("watching the island run", 3.0f);
    player.Do("seeing the shop stand", [] { ASSERT_NE(BuildingAt(5, 3), nullptr); });
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    std::string told = c.told;
    const size_t at = told.find("<data>");
    if (at != std::string::npos)
        told.replace(at, 6, m_work + "/data");
    const std::vector<std::string> lines = LogLines(m_work);
    EXPECT_EQ(CountLines(lines, told), 1) << told << "\n" << Joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelAsset,
    testing::Values(
        sAssetCase{
            "MissingTexture", "textures/tex_island_1.png", nullptr,
            "Warning: Missing texture tex_island_1: no file tex_island_1.bmp/.dds/.jpg/.png/.pvr/.tga in the "
            "content, used by model island_1!"},
        sAssetCase{
            "DamagedTexture", "textures/tex_island_1.png", "not a picture at all",
            "Warning: Texture tex_island_1 (<data>/textures/tex_island_1.png) cannot be read as a picture, "
            "used by model island_1!"},
        sAssetCase{
            "MissingSound", "sounds/place_building.ogg", nullptr,
            "Warning: Missing sound place_building: no file place_building.ogg/.wav in the content, used by "
            "level location1 (place_building)!"},
        sAssetCase{
            "MissingMusic", "sounds/track02game.ogg", nullptr,
            "Warning: Missing sound track02game: no file track02game.ogg/.wav in the content, used by level "
            "location1 (music)!"},
        sAssetCase{
            "DamagedMusic", "sounds/track02game.ogg", "OggS but not really",
            "Warning: Sound track02game (<data>/sounds/track02game.ogg): no decoder accepts its bytes, used "
            "by level location1 (music)!"},
        sAssetCase{"MusicCutShort", "sounds/track02game.ogg", nullptr,
                   "Warning: Sound track02game (<data>/sounds/track02game.ogg) is cut short: its stream ends "
                   "before its last page, used by level location1 (music)!",
                   true}),
    [](const testing::TestParamInfo<sAssetCase>& info) { return info.param.what; });

} // namespace
