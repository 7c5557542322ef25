// labels: display
// What a player sees of the building types with the real program: the bundled content on an X display in a
// 1024 x 768 window, worked only through xdotool's pointer by the player checked in as "after_first_errands",
// on Palm Cove with a level document that stands one of every type that is built on land on the island, the
// player's own. Each build page is opened and photographed, each kind of building (hotel, shop, sight,
// service) is clicked and its action page photographed; a shop breaks down, shows its repair mark, and a click
// on it starts the repair. The log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// Palm Cove's roads and piers, money enough for anything, the types no research names on offer (the map opens
// the location only then), and a building of every land type standing (by their top left cells, 16 to a row): the hotels on rows 0-1, shops and sights on rows 2-3 and 5-6 either
// side of the main road. The souvenir shop breaks down ten seconds in.
const char* const kLevel = R"(<?xml version="1.0" encoding="UTF-8"?>
<level>
  <settings none_money="100" bronze_money="150" silver_money="200" gold_money="300" road_load="roads" road_speed="100"
            gold_time="900" silver_time="1200" bronze_time="1500" initial_people="8" drown_check="100000"
            repair_check="100000" start_money="90000" start_workers="20" start_materials="500"
            material_offers="20 400 20, 50 900 30, 120 2000 45, 200 3000 40" worker_offers="1 300 10, 3 800 20, 6 1500 30"/>
  <availability island="0"/>
  <available_building_types>
    <building name="hotel_button_0"/><building name="income_button_0"/><building name="income_button_1"/>
    <building name="income_button_2"/><building name="raiting_button_0"/><building name="raiting_button_1"/>
    <building name="raiting_button_2"/><building name="raiting_button_4"/><building name="help_button_0"/>
    <building name="help_button_1"/>
  </available_building_types>
  <buildings>
    <building index="4" type="hotel_button_0" player_own="True"/>
    <building index="6" type="hotel_button_1" player_own="True"/>
    <building index="8" type="hotel_button_2" player_own="True"/>
    <building index="10" type="hotel_button_3" player_own="True"/>
    <building index="36" type="income_button_0" player_own="True"/>
    <building index="37" type="income_button_1" player_own="True"/>
    <building index="38" type="income_button_2" player_own="True"/>
    <building index="40" type="income_button_3" player_own="True"/>
    <building index="42" type="raiting_button_0" player_own="True"/>
    <building index="43" type="raiting_button_1" player_own="True"/>
    <building index="58" type="raiting_button_2" player_own="True"/>
    <building index="59" type="raiting_button_3" player_own="True"/>
    <building index="84" type="raiting_button_4" player_own="True"/>
    <building index="85" type="raiting_button_5" player_own="True"/>
    <building index="87" type="help_button_0" player_own="True"/>
    <building index="88" type="help_button_1" player_own="True"/>
    <building index="89" type="help_button_2" player_own="True"/>
  </buildings>
  <cells>
    <cell index="3" road="True"/><cell index="12" road="True"/><cell index="19" road="True"/>
    <cell index="28" road="True"/><cell index="35" road="True"/><cell index="44" road="True"/>
    <cell index="51" road="True"/><cell index="60" road="True"/><cell index="64" road="True" work="True"/>
    <cell index="65" road="True"/><cell index="66" road="True"/><cell index="67" road="True"/>
    <cell index="68" road="True"/><cell index="69" road="True"/><cell index="70" road="True"/>
    <cell index="71" road="True"/><cell index="72" road="True"/><cell index="73" road="True"/>
    <cell index="74" road="True"/><cell index="75" road="True"/><cell index="76" road="True"/>
    <cell index="77" road="True"/><cell index="78" road="True"/><cell index="79" road="True" work="True"/>
    <cell index="83" road="True"/><cell index="92" road="True"/><cell index="99" road="True"/>
    <cell index="108" road="True"/><cell index="115" road="True"/><cell index="124" road="True"/>
    <cell index="131" road="True"/><cell index="132" road="True"/><cell index="133" road="True"/>
    <cell index="134" road="True"/><cell index="135" road="True"/><cell index="136" road="True"/>
    <cell index="137" road="True"/><cell index="138" road="True"/><cell index="139" road="True"/>
    <cell index="140" road="True"/><cell index="147" road="True"/><cell index="156" road="True"/>
    <cell index="146" water="True"/>
  </cells>
  <events>
    <e time="10" type="breakdown" target="income_button_1"/>
  </events>
</level>
)";

TEST(ZtBuildingLooks, EveryBuildPageEveryKindsActionPageAndABrokenShop) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(scenes,
                               NewPlayerTargets({{"page_0", {"levels", "interface/button_0"}},
                                                 {"page_1", {"levels", "interface/button_1"}},
                                                 {"page_2", {"levels", "interface/button_2"}},
                                                 {"page_3", {"levels", "interface/button_3"}}}),
                               at, error))
        << error;

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window =
        test::StartBundledGameAs(zt, root, display, "after_first_errands", {{"levels/location1.xml", kLevel}}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(OpenLocationPastItsGoals(player, trace, "location1", at["location1"], at["goals_ok"]))
        << zt.Describe();
    ASSERT_TRUE(trace.Ever("level: help_button_2 at 9 5 working", 60s)) << zt.Describe();
    photograph("island");

    // Each build page in turn.
    for (const char* page : {"page_1", "page_2", "page_3", "page_0"}) {
        ASSERT_TRUE(player.Click(at[page])) << zt.Describe();
        player.MoveTo(kQuietCorner);
        photograph(std::string("build_") + page, 0.05);
    }

    // The souvenir shop breaks down: its sign pops up over it, and the spanner stays once the sign has gone.
    ASSERT_TRUE(trace.Ever("level: income_button_1 at 5 2 broken", 120s)) << zt.Describe();
    photograph("broken_shop");

    // A building of each kind clicked: its action page and its information.
    const struct {
        const char* kind;
        sPoint cell;
    } kinds[] = {{"hotel", Cell(9, 1)}, {"shop", Cell(4, 2)}, {"sight", Cell(4, 5)}, {"service", Cell(8, 5)}};
    for (const auto& kind : kinds) {
        ASSERT_TRUE(player.Click(kind.cell)) << zt.Describe();
        player.MoveTo(kQuietCorner);
        photograph(std::string("page_6_") + kind.kind);
    }

    // A click on the broken shop starts its repair, which takes its two materials. On a loaded machine the
    // one click right after the last action page's was seen to start nothing: click again until it does.
    ASSERT_TRUE(ClickUntil(player, trace, Cell(5, 2), "level: materials 498", 5, 10s)) << zt.Describe();
    player.MoveTo(kQuietCorner);
    photograph("repairing");

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
