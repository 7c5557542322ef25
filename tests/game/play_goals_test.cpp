// What Palm Cove asks and how far the player has come, read off the screen as a new player reads it, on the
// bundled content through the real run function on the headless platform. The goals window that opens the
// level names the island, lists each task with its short name, what counts towards it and its count of its
// need, and gives the medal times with what each result pays, all inside the window and clear of its OK. Once
// it is closed the panel's task rows show the same counts and follow the buildings as they finish; the
// panel's "Goals" button brings the window back with the counts of the moment. Two of the shops are upgraded
// and the one the island breaks is repaired, and the five shops the task asks still complete the level: no
// sixth is built. The results name the medal they show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/upgradable_building.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// The text a player reads at the path: empty unless it is on the screen.
std::string Shown(cGameObject* window, const std::string& path) {
    cGameObject* object = Child(window, path);
    return OnScreen(object) ? object->properties.GetProperty("text") : "";
}

// Minutes and seconds, as the goals window writes a medal time.
std::string Clock(float seconds) {
    const int whole = static_cast<int>(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

// A task as its row shows it: the icon's short name, and the count of the need.
struct sRowText {
    std::string icon;
    std::string name;
    std::string current;
    std::string need;
};
sRowText ReadRow(cGameObject* row) {
    sRowText text;
    if (!row)
        return text;
    for (const char* icon : {"income", "raiting", "tourists", "help"})
        if (OnScreen(Child(row, icon))) {
            text.icon = icon;
            text.name = Shown(row, std::string(icon) + "/name");
        }
    text.current = Shown(row, "cur");
    if (!Shown(row, "slash").empty())
        text.need = Shown(row, "need");
    return text;
}

// The player's working shops of Palm Cove (what its shop task counts).
int WorkingShops() {
    int shops = 0;
    for (cMapObject* object : Level()->grid.GetObjects()) {
        const auto* building = dynamic_cast<const cBuilding*>(object);
        if (building && building->owned && building->state == cBuilding::kWorking &&
            (building->name == "income_button_0" || building->name == "income_button_1"))
            ++shops;
    }
    return shops;
}

// Palm Cove's tasks as its script sets them: icon, short name, need, and the text saying what counts.
struct sTaskLine {
    const char* icon;
    const char* nameKey;
    int need;
    const char* descKey;
};
const sTaskLine kPalmCove[] = {{"income", "task_income", 5, "task_income_desc_1"},
                               {"raiting", "task_raiting", 2, "task_raiting_desc_1"},
                               {"tourists", "task_tourists", 4, "task_tourists_desc"}};

class PlayGoals : public cPlayThroughTest {
protected:
    // The goals window as it stands: the island's name, each task row, the medal times and rewards, and the
    // layout (every text inside the window and above its OK).
    void ReadTheGoalsWindow(const std::string& when, const std::vector<std::string>& counts) {
        player.Do("reading the goals window " + when, [when, counts] {
            cGameObject* window = Panel()->goals.window;
            EXPECT_EQ(Shown(window, "window_goal/title"), Text("location1")) << when;
            for (int i = 0; i < 3; ++i) {
                const std::string task = "window_goal/task_" + std::to_string(i + 1);
                const sRowText row = ReadRow(Child(window, task + "/goal_icon"));
                EXPECT_EQ(row.icon, kPalmCove[i].icon) << when << ": " << task;
                EXPECT_EQ(row.name, Text(kPalmCove[i].nameKey)) << when << ": " << task;
                EXPECT_EQ(row.current, counts[i]) << when << ": " << task;
                EXPECT_EQ(row.need, std::to_string(kPalmCove[i].need)) << when << ": " << task;
                EXPECT_EQ(Shown(window, task + "/goal"), Text(kPalmCove[i].descKey)) << when << ": " << task;
                EXPECT_FALSE(Text(kPalmCove[i].descKey).empty()) << kPalmCove[i].descKey;
            }
            const cGoals& goals = Panel()->goals;
            const sLevelDesc& desc = Panel()->levelDesc;
            const struct {
                const char* medal;
                float time;
                int result;
            } medals[] = {{"gold", goals.goldTime, 4}, {"silver", goals.silverTime, 3}, {"bronze", goals.bronzeTime, 2}};
            for (const auto& medal : medals) {
                const std::string name = medal.medal;
                EXPECT_EQ(Shown(window, "window_goal/" + name + "_name"), Text(("medal_" + name).c_str())) << when;
                EXPECT_EQ(Shown(window, "window_goal/" + name + "_time"), Clock(medal.time)) << when << ": " << name;
                EXPECT_EQ(Shown(window, "window_goal/" + name + "_money"), std::to_string(desc.medalMoney[medal.result]))
                    << when << ": " << name;
                EXPECT_EQ(Shown(window, "window_goal/" + name + "_rp"), std::to_string(desc.medalResearch[medal.result]))
                    << when << ": " << name;
            }
            EXPECT_EQ(Clock(goals.goldTime), "02:30") << "Palm Cove's gold time";
            EXPECT_EQ(Shown(window, "window_goal/common_money"), std::to_string(desc.medalMoney[1])) << when;
            EXPECT_EQ(Shown(window, "window_goal/common_rp"), std::to_string(desc.medalResearch[1])) << when;

            ExpectGoalsReadable(when);
        });
    }

    // The panel's task rows read as the counts.
    static bool RowsRead(const std::vector<std::string>& counts) {
        for (int i = 0; i < 3; ++i) {
            const sRowText row = ReadRow(Child(Panel(), "goal_" + std::to_string(i + 1) + "/goals"));
            if (row.current != counts[i] || row.need != std::to_string(kPalmCove[i].need) ||
                row.name != Text(kPalmCove[i].nameKey))
                return false;
        }
        return true;
    }

    // The player's building on the cell clicked, its upgrade clicked on the action page; done once it stands
    // one level up and works.
    void Upgrade(const std::string& what, int column, int row) {
        auto before = std::make_shared<int>(-1);
        player.ThenWithin("waiting for " + what + " to be free", 120.0f, [column, row, before] {
            const auto* shop = dynamic_cast<const cUpgradableBuilding*>(BuildingAt(column, row));
            if (!shop || shop->progress || shop->IsBroken() || shop->state != cBuilding::kWorking)
                return false;
            *before = shop->level;
            return true;
        });
        ClickBuilding(what, column, row);
        player.Click("the upgrade of " + what, [] {
            cGameObject* upgrade = Panel()->currentPage == 6 ? Child(Panel(), "page_6/building/upgrade") : nullptr;
            return OnScreen(upgrade) && upgrade->properties.enabled ? upgrade : nullptr;
        });
        player.ThenWithin("waiting for the upgrade of " + what, 120.0f, [column, row, before] {
            const auto* shop = dynamic_cast<const cUpgradableBuilding*>(BuildingAt(column, row));
            return shop && shop->level == *before + 1 && !shop->progress && shop->state == cBuilding::kWorking;
        });
    }
};

TEST_F(PlayGoals, TheGoalsShowWhatPalmCoveAsksAndCountFiveShopsThroughUpgradesAndARepair) {
    NewPlayer("nora");
    StartGame();

    // Palm Cove opens with its goals.
    const std::string path = "zoom_parent/zoom_parent_scale/location1";
    auto frame = std::make_shared<int>(0);
    player.Then("clicking Palm Cove on the map", [path, frame] {
        if (Level() && Level()->name == "location1") {
            platform::headless::SetMouseButton(0, false);
            return true;
        }
        cGameObject* pin = Working(Map()) ? Child(Map(), path) : nullptr;
        int32_t x = 0, y = 0;
        if (pin && play::cPlayer::PointOf(*pin, x, y))
            platform::headless::SetCursorPosition(x, y);
        platform::headless::SetMouseButton(0, pin && (*frame)++ % 6 >= 3);
        return false;
    });
    player.Then("waiting for the goals", [] {
        return Level() && Working(Level()) && Panel() && Working(Panel()->goals.window);
    });
    ReadTheGoalsWindow("at the start", {"0", "0", "0"});
    player.Click("the goals' ok", [] {
        return Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok") : nullptr;
    });
    player.Then("waiting for the level to start", [] { return Playing(); });
    player.Then("reading the task rows", [] {
        if (!RowsRead({"0", "0", "0"}))
            ADD_FAILURE() << "the panel's rows read Shops 0 / 5, Attractions 0 / 2, Guests 0 / 4";
        return true;
    });

    // The rows follow the shops as they finish.
    Build({"income_button_1", 5, 3});
    player.ThenWithin("seeing Shops 1 / 5", 60.0f, [] { return RowsRead({"1", "0", "0"}); });
    BuyOffer("the kiosk", 10, 3);
    player.ThenWithin("seeing Shops 2 / 5", 10.0f, [] { return RowsRead({"2", "0", "0"}); });

    Build({"hotel_button_0", 14, 3});
    Build({"income_button_0", 7, 5});
    Buy("material_button_0", Materials);
    Buy("worker_button_0", Workers);

    // The island breaks a shop; a click repairs it.
    auto broken = std::make_shared<std::pair<int, int>>(-1, -1);
    player.ThenWithin("waiting for a breakdown", 120.0f, [broken] {
        for (const std::pair<int, int>& at : {std::make_pair(5, 3), std::make_pair(10, 3), std::make_pair(7, 5)}) {
            cBuilding* building = BuildingAt(at.first, at.second);
            if (building && building->IsBroken() && !building->progress) {
                *broken = at;
                return true;
            }
        }
        return false;
    });
    player.ClickPoint("the broken shop", [broken](int32_t& x, int32_t& y) {
        cBuilding* building = Playing() ? BuildingAt(broken->first, broken->second) : nullptr;
        return building && play::cPlayer::PointOf(*building, x, y);
    });
    player.ThenWithin("waiting for the repair", 60.0f, [broken] {
        cBuilding* building = BuildingAt(broken->first, broken->second);
        return building && !building->IsBroken() && !building->progress;
    });

    // Two shops upgraded (the repaired one among them when it can be).
    Upgrade("the kiosk", 10, 3);
    Upgrade("the first shop", 5, 3);

    // The panel's "Goals" button brings the window back with the counts of the moment.
    player.Click("the panel's goals button", [] { return Playing() ? Child(Panel(), "goals") : nullptr; });
    player.Then("waiting for the goals again", [] { return Working(Panel()->goals.window); });
    player.Do("comparing the window with the rows", [] {
        for (int i = 0; i < 3; ++i) {
            const std::string index = std::to_string(i + 1);
            const sRowText row = ReadRow(Child(Panel(), "goal_" + index + "/goals"));
            const sRowText shown = ReadRow(Child(Panel()->goals.window, "window_goal/task_" + index + "/goal_icon"));
            EXPECT_EQ(shown.current + "/" + shown.need, row.current + "/" + row.need) << "task " << index;
        }
        EXPECT_EQ(ReadRow(Child(Panel(), "goal_1/goals")).current, "3") << "three shops work, two of them acted on";
    });
    player.Click("the goals' ok again", [] {
        return Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok") : nullptr;
    });
    player.Then("waiting for the level again", [] { return Playing(); });

    // The rest: two more shops, five in all, and two pavilions.
    const sSite rest[] = {
        {"income_button_0", 7, 3}, {"income_button_1", 5, 5}, {"raiting_button_0", 9, 5}, {"raiting_button_0", 9, 3}};
    for (const sSite& site : rest)
        Build(site);

    player.ThenWithin("waiting for the results", 400.0f, [] { return Working(Results()); });
    player.Do("reading the results", [] {
        EXPECT_EQ(WorkingShops(), 5) << "five shops complete the task, two of them upgraded and one repaired";
        int upgraded = 0;
        for (cMapObject* object : Level()->grid.GetObjects())
            if (const auto* shop = dynamic_cast<const cUpgradableBuilding*>(object))
                upgraded += shop->owned && shop->level > 0 && shop->name.rfind("income_button_", 0) == 0;
        EXPECT_EQ(upgraded, 2);
        const cGameState* state = cGameState::GetCurrent();
        EXPECT_TRUE(state->tasks.at("income").done);
        // The rows tick the tasks off: no counters left, the tick shown.
        for (const char* row : {"goal_1/goals", "goal_2/goals", "goal_3/goals"}) {
            EXPECT_TRUE(OnScreen(Child(Panel(), std::string(row) + "/goal_done_check"))) << row;
            EXPECT_EQ(ReadRow(Child(Panel(), row)).current, "") << row;
        }
        // The medal shown is named.
        const char* names[] = {"results_medal_none", "results_medal_gold", "results_medal_silver",
                               "results_medal_bronze"};
        const int medal = Panel()->goals.GetMedalRank();
        ASSERT_TRUE(medal >= 0 && medal <= 3);
        std::string named;
        for (const char* shown : {"gold", "silver", "bronze", "done"}) {
            const std::string text = Shown(Results(), std::string("window_results/") + shown + "/medal_name");
            if (!text.empty())
                named += (named.empty() ? "" : " and ") + text;
        }
        EXPECT_EQ(named, Text(names[medal])) << "medal " << medal;
        std::printf("Palm Cove with two upgrades and a repair: %s in %.1f s of play\n", named.c_str(),
                    cGameState::GetCurrent()->levelTime);
    });
    player.ClickUntil("clicking the results through", 900, 700, [] { return Results()->stage == 6; });
    player.Click("the results' ok", [] { return Working(Results()) ? Child(Results(), "window_results/ok") : nullptr; });
    player.Then("waiting for the map", [] { return Working(Map()) && !Results()->IsUp(); });

    RunToTheEnd();
}

} // namespace
