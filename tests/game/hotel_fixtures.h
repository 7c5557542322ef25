#pragma once
// What the hotel and tourist tests share: a running level on a 20 x 12 grid of 20-unit cells with a road
// along row 6 and a work place at its west end, hotels of capacity 4 earning 10, 15, 20 and 30 a guest by
// level, an income building earning 10 a tourist, the level's arrival point, and the HUD's waiting counter
// to read.

#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/hotel.h"
#include "game/income_building.h"
#include "game/tourist.h"
#include "source/random.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace game_fixtures {

inline const char* HotelBuildingsScene() {
    return "<geometry name=\"hotel_button_0\">"
           "<object name=\"parent\"><object name=\"area\"/><object name=\"repair\"/>"
           "<object name=\"sales\"><object name=\"buy\"/></object></object>"
           "<object name=\"info\"><object name=\"level_1\"/><object name=\"level_2\"/><object name=\"level_3\"/>"
           "</object>"
           "<object name=\"no_tourist\"/><object name=\"income\"/><object name=\"lux\"/><object name=\"cost\"/>"
           "<object name=\"pb\"/></geometry>"
           "<geometry name=\"income_button_0\"><object name=\"parent\"><object name=\"repair\"/></object>"
           "<object name=\"info\"/><object name=\"income\"/><object name=\"range_0\"/><object name=\"range_1\"/>"
           "<object name=\"range_2\"/><object name=\"range_3\"/><object name=\"pb\"/></geometry>"
           "<geometry name=\"tourist_wait\"/>";
}

class cHotelLevelTest : public cLevelTest {
protected:
    static constexpr int32_t kWidth = 20;

    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        RandomSeedWith(1);
        resources.AddModel("field", model_fixtures::FieldModel(200.0f, 120.0f));
        content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"20\" height=\"12\"/>");
        content.DeclareScene("interface", "<object name=\"back_1\"><object name=\"bag_icon\">"
                                          "<text name=\"bag\"/></object></object>" +
                                              ActionPageObjects());
        content.DeclareScene("buildings", HotelBuildingsScene());
        content.DeclareScene("suitcase", "<object name=\"parent\"/>");
        content.DeclareScene("repair", "<object name=\"repair\"><object name=\"repair\"/></object>");
        content.DeclareScene("hotel_popup",
                             "<object name=\"back\"><object name=\"name\"/><object name=\"cur_income\"/>"
                             "<object name=\"tourist\"/><object name=\"upgrade_1\"/><object name=\"upgrade_2\"/>"
                             "<object name=\"upgrade_3\"/></object>");
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"hotel_button_0\" size=\"2, 2\" pad_type=\"land\" max_people=\"4\""
                       " income_0=\"10\" income_1=\"15\" income_2=\"20\" income_3=\"30\" building_time=\"2\""
                       " demolish_time=\"2\" demolish_worker=\"0\" upgrade_cost_0=\"1000\"/>"
                       "<building name=\"income_button_0\" size=\"1, 1\" pad_type=\"land\" income=\"10\"/>"
                       "<building name=\"tourist_wait\" size=\"1, 1\"/>"
                       "</building_config>");
        Write("isle.lua", "function Initialize() end\n"
                          "function OnInsertTourist(h) mark('OnInsertTourist') end\n");
    }
    void TearDown() override {
        if (cBuildingManager* catalogue = cBuildingManager::Peek())
            catalogue->ceilings.clear();
        cLevelTest::TearDown();
        resources.Clear();
    }

    // The level running, with its road and work place, and no passer-by coming for a long while.
    cGameLevel* Island() {
        cGameLevel* level = Begin();
        if (!level)
            return nullptr;
        for (int32_t column = 0; column < kWidth; ++column)
            level->grid.PlaceRoad(6 * kWidth + column);
        level->workPlaces = {sCellRect{0, 6, 1, 7}};
        level->passerTimer = 1000.0f;
        return level;
    }
    // A finished hotel the player owns, its top-left cell at the index.
    cHotel* PlaceHotel(cGameLevel* level, int32_t index) {
        return dynamic_cast<cHotel*>(level->grid.OnBuild(index, "hotel_button_0", true));
    }
    // The level's own arrival point: a level needs no "tourist_wait" of its document to get tourists.
    static cTourist* ArrivalPoint(cGameLevel* level) { return level->arrivalPoint; }
    // For a test of the hotels' own counts: nobody brings or takes their guests.
    static void StopArrivals(cGameLevel* level) {
        delete level->arrivalPoint;
        level->arrivalPoint = nullptr;
    }
    std::string WaitingText() {
        cGameObject* counter = panel->node->FindChildByPath("back_1/bag_icon/bag");
        return counter ? counter->properties.GetProperty("text") : "(no counter)";
    }
    // Frames of the game at 60 a second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Step(1.0f / 60.0f);
    }

    model_fixtures::cTestResources resources;
};

} // namespace game_fixtures
