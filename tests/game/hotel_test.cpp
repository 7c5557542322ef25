// Hotels on a running level on the headless engine: income by level and guests with the cell bonus, the
// free-places sign, guests arriving and leaving on a sale or a demolition, a bought hotel moving to the end
// of the list, the information window and info object, and income buildings counting the guests of the
// real hotels in their range.
#include "game/hotel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "game/level_script.h"
#include "game/move_controller.h"
#include "game/tourist.h"
#include "source/scene/object_handles.h"
#include "source/windows/building_info_window.h"
#include "source/windows/game_panel.h"
#include "tests/game/hotel_fixtures.h"

namespace {

class HotelTest : public game_fixtures::cHotelLevelTest {
protected:
    static bool Visible(cGameObject* building, const char* path) {
        cGameObject* child = building->node->FindChildByPath(path);
        return child && child->properties.visible;
    }
    static std::string Text(cGameObject* object) { return object ? object->properties.GetProperty("text") : "-"; }
};

TEST_F(HotelTest, IncomeFollowsTheLevelTheGuestsAndTheBonus) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 0);
    ASSERT_NE(hotel, nullptr);
    EXPECT_TRUE(hotel->IsHotel());
    EXPECT_EQ(hotel->capacity, 4);
    const struct {
        int32_t level;
        int32_t tourists;
        float bonus;
        bool broken;
        int32_t income, full;
    } cases[] = {
        {2, 4, 0.25f, false, 100, 100},
        {3, 4, 0.25f, false, 150, 150},
        {2, 4, 0.25f, true, 0, 100},
        {0, 3, 0.0f, false, 30, 30},
        {1, 0, 0.5f, false, 0, 0},
        {0, 4, std::numeric_limits<float>::infinity(), false, 40, 40}, // a bonus that means nothing
        {0, 4, std::numeric_limits<float>::quiet_NaN(), false, 40, 40},
    };
    for (const auto& c : cases) {
        hotel->SetLevel(c.level);
        hotel->SetTouristCount(c.tourists);
        hotel->bonus = c.bonus;
        hotel->broken = c.broken;
        EXPECT_EQ(hotel->GetIncome(), c.income) << c.level << " " << c.tourists << " " << c.bonus;
        EXPECT_EQ(hotel->GetFullIncome(), c.full) << c.level << " " << c.tourists << " " << c.bonus;
    }
    hotel->broken = false;
    hotel->bonus = 0.25f;
    hotel->SetTouristCount(4);
    EXPECT_EQ(hotel->IncomeAtLevel(-1), 50) << "levels are held to 0..3";
    EXPECT_EQ(hotel->IncomeAtLevel(7), 150);
    // A huge product is held to the int range, not wrapped into a loss.
    hotel->incomeByLevel[0] = 1000000000;
    hotel->SetLevel(0);
    EXPECT_EQ(hotel->GetIncome(), INT_MAX);

    // The frame's income is the owned working hotel's.
    hotel->incomeByLevel[0] = 10;
    hotel->bonus = 0.0f;
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 40);
    hotel->SetPlayerOwn(false);
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 0);
}

TEST_F(HotelTest, TheSignShowsTheFreePlacesOfAnOwnedWorkingHotel) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 0);
    ASSERT_NE(hotel, nullptr);
    hotel->capacity = 5;
    const struct {
        bool owned;
        int32_t state;
        int32_t tourists;
        bool shown;
        const char* free;
    } cases[] = {
        {true, cBuilding::kWorking, 3, true, "2"},
        {true, cBuilding::kWorking, 5, false, nullptr},
        {true, cBuilding::kWorking, 0, true, "5"},
        {false, cBuilding::kWorking, 3, false, nullptr},
        {true, cBuilding::kBuilding, 3, false, nullptr},
    };
    for (const auto& c : cases) {
        hotel->owned = c.owned;
        hotel->state = c.state;
        hotel->SetTouristCount(c.tourists);
        EXPECT_EQ(hotel->touristSign->properties.visible, c.shown) << c.tourists << " owned " << c.owned;
        if (c.free) {
            EXPECT_EQ(hotel->touristSign->properties.GetProperty("tourists"), c.free);
        }
        EXPECT_EQ(Visible(hotel, "income"), c.owned && c.tourists > 0) << "the income sign";
    }
    // A hotel under construction hides its sign, whatever showed it.
    hotel->owned = true;
    hotel->touristSign->SetVisible(true);
    Step();
    EXPECT_FALSE(hotel->touristSign->properties.visible);
}

TEST_F(HotelTest, AnArrivingTouristTakesItsPromisedPlaceAndTellsTheScript) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 0);
    ASSERT_NE(hotel, nullptr);
    hotel->InsertTourist();
    EXPECT_EQ(hotel->reserved, 0) << "never below 0";
    EXPECT_EQ(hotel->tourists, 1);
    hotel->reserved = 2;
    hotel->InsertTourist();
    EXPECT_EQ(hotel->reserved, 1);
    EXPECT_EQ(hotel->tourists, 2);
    EXPECT_EQ(hotel->FreePlaces(), 1);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnInsertTourist", "OnInsertTourist"}));
}

// A walker knows its hotel by handle: once the hotel is deleted, a new hotel made in the very same memory is
// not taken for it (the walker gives up, the new hotel gets neither its guest nor its promise).
TEST_F(HotelTest, AWalkerDoesNotTakeANewHotelAtItsGoneHotelsAddressForIt) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 0);
    ASSERT_NE(hotel, nullptr);
    auto* walker = new cTouristController("walker", hotel, level);
    ASSERT_EQ(walker->Hotel(), hotel);
    struct sWatch {
        void OnLost(cGameObject*) { lost = true; }
        bool lost = false;
    } watch;
    walker->SetEventHandler("on_demolish_hotel", MemberDelegate(&watch, &sWatch::OnLost));

    // The hotel goes, and a new one is made at its address (the memory is kept, so the address repeats).
    level->RemoveObject(hotel);
    void* memory = hotel;
    hotel->~cHotel();
    cHotel* again = new (memory) cHotel("hotel_button_0", level);
    ASSERT_EQ(static_cast<void*>(again), memory);
    again->owned = true;
    again->state = cBuilding::kWorking;

    EXPECT_EQ(walker->Hotel(), nullptr) << "the new hotel at the same address is another hotel";
    walker->EnterHotel();
    EXPECT_TRUE(watch.lost);
    EXPECT_EQ(again->tourists, 0);
    EXPECT_EQ(again->reserved, 0);
    delete walker;
}

TEST_F(HotelTest, ASaleOrADemolitionSendsTheGuestsAwayAtTheEndOfItsJob) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    StopArrivals(level);
    for (const bool demolish : {false, true}) {
        cHotel* hotel = PlaceHotel(level, demolish ? 40 : 0);
        ASSERT_NE(hotel, nullptr);
        hotel->capacity = 8;
        hotel->SetTouristCount(6);
        panel->hud.tourists = 10;
        if (demolish)
            hotel->StartDemolish();
        else
            hotel->StartSelling();
        Step();
        EXPECT_EQ(hotel->tourists, 6) << "the guests stay while the job runs";
        for (int i = 0; i < 12 && hotel->progress; ++i)
            Step(0.25f);
        EXPECT_EQ(hotel->progress, nullptr);
        EXPECT_EQ(hotel->tourists, 0) << (demolish ? "demolished" : "sold");
        EXPECT_EQ(panel->hud.tourists, 4);
        EXPECT_FALSE(hotel->touristSign->properties.visible);
    }
    // Never below 0 in the HUD.
    cHotel* last = PlaceHotel(level, 80);
    ASSERT_NE(last, nullptr);
    last->SetTouristCount(3);
    panel->hud.tourists = 1;
    last->SendGuestsAway();
    EXPECT_EQ(panel->hud.tourists, 0);
}

TEST_F(HotelTest, ABoughtHotelMovesToTheEndOfTheList) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* offered = PlaceHotel(level, 0);
    cHotel* second = PlaceHotel(level, 3);
    ASSERT_TRUE(offered && second);
    offered->SetPlayerOwn(false);
    offered->PutForSale(60.0f);
    state->money = offered->offerPrice;
    ASSERT_TRUE(offered->Buy());
    ASSERT_EQ(cHotel::GetInstances(level).size(), 2u);
    EXPECT_EQ(cHotel::GetInstances(level).back(), offered);
    EXPECT_TRUE(offered->touristSign->properties.visible) << "4 free places";
    EXPECT_FALSE(offered->Buy()) << "an offer is bought once";
    EXPECT_EQ(offered->GetButtonIndex(), 10);
}

TEST_F(HotelTest, TheWindowAndTheInfoObjectShowIncomeOccupancyAndTheNextLevel) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 0);
    ASSERT_NE(hotel, nullptr);
    cHotelInfoWindow* window = hotel->infoWindow;
    ASSERT_TRUE(window->income && window->occupancy && window->title);
    // The window is the hotel's own hint and the only hints the hotel has; without a model the hotel has no
    // ground to place it against, and the window keeps its point anchor rather than an endless box.
    const std::vector<cHoverHint::sEntry>& entries = hotel->hints->GetEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].target, hotel);
    EXPECT_EQ(entries[0].popup, window);
    ASSERT_TRUE(hotel->groundBox.IsEmpty());
    EXPECT_EQ(window->anchorBox.min.y, 0.0f);
    EXPECT_EQ(window->anchorBox.max.y, 0.0f);
    EXPECT_EQ(std::count_if(hotel->GetChildren().begin(), hotel->GetChildren().end(),
                            [](const cGameObject* child) { return child->name == "hints"; }),
              1);
    hotel->capacity = 6;
    hotel->incomeByLevel[1] = 5;
    hotel->SetLevel(1);
    hotel->SetTouristCount(4);
    hotel->broken = true;
    window->Refresh();
    EXPECT_EQ(Text(window->income), "0/30");
    EXPECT_EQ(Text(window->occupancy), "4 / 6");
    EXPECT_EQ(window->title->properties.GetProperty("text_id"), "hotel_button_0");
    EXPECT_TRUE(window->signs[2]->properties.visible);
    EXPECT_FALSE(window->signs[1]->properties.visible);
    hotel->broken = false;
    window->Refresh();
    EXPECT_EQ(Text(window->income), "20") << "an earning hotel shows only what it earns";

    // The action page's info object of the panel the level runs in.
    cGameObject* infoObject = panel->buildingButtons.InfoObject("hotel_info");
    ASSERT_NE(infoObject, nullptr);
    cGameObject& info = *infoObject;
    cBuildingManager::Instance()->ceilings["hotel_button_0"] = 2;
    hotel->Select();
    EXPECT_TRUE(info.properties.visible);
    EXPECT_EQ(info.node->FindChild("name")->properties.GetProperty("text_id"), "hotel_button_0");
    EXPECT_EQ(Text(info.node->FindChild("tourists")), "4/6");
    EXPECT_EQ(Text(info.node->FindChild("cur_income")), "20/30") << "the full figure is a full house's";
    EXPECT_TRUE(info.node->FindChild("upg_income")->properties.visible);
    EXPECT_EQ(Text(info.node->FindChild("upg_income")), "80") << "what the guests earn at level 2";
    cBuilding::ClearSelection();
    hotel->SetLevel(2);
    hotel->SetTouristCount(6);
    hotel->Select();
    EXPECT_EQ(Text(info.node->FindChild("tourists")), "6");
    EXPECT_FALSE(info.node->FindChild("upg_income")->properties.visible) << "at the ceiling";
}

TEST_F(HotelTest, IncomeBuildingsCountTheGuestsOfTheOwnedWorkingHotelsInTheirRange) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    StopArrivals(level);
    auto* shop = dynamic_cast<cIncomeBuilding*>(level->grid.OnBuild(2 * kWidth + 5, "income_button_0", true));
    cHotel* west = PlaceHotel(level, 2 * kWidth + 2);
    cHotel* east = PlaceHotel(level, 2 * kWidth + 7);
    cHotel* far = PlaceHotel(level, 9 * kWidth + 16);
    ASSERT_TRUE(shop && west && east && far);
    // The range reaches two cells each way around the shop: both near hotels, not the far one.
    cGameObject* box = new cGameObject("box", shop->ranges[0]);
    box->transform.localBounds = cBoundingBox(cVector3d(-50, -50, 0), cVector3d(50, 50, 0));
    for (cHotel* hotel : {west, east, far})
        hotel->groundBox = cBoundingBox(cVector3d(-20, -20, 0), cVector3d(20, 20, 0));
    west->SetTouristCount(3);
    east->SetTouristCount(4);
    far->SetTouristCount(4);
    Step();
    Step();
    EXPECT_EQ(shop->touristsInRange, 7);
    EXPECT_EQ(panel->hud.incomePerCycle, 70 + west->GetIncome() + east->GetIncome() + far->GetIncome())
        << "70 from the shop beside what the hotels earn themselves";
    EXPECT_EQ(shop->GetIncome(), 70);

    // The selected shop highlights the hotels it counts, frame by frame.
    shop->Select();
    Step();
    EXPECT_TRUE(west->area->properties.visible);
    EXPECT_FALSE(far->area->properties.visible);
    cBuilding::ClearSelection();
    Step();
    EXPECT_FALSE(west->area->properties.visible);

    const struct {
        const char* what;
        cHotel* changed;
        bool owned;
        int32_t state;
        int32_t counted;
    } cases[] = {
        {"a hotel sold to another owner", west, false, cBuilding::kWorking, 4},
        {"a hotel under construction", east, true, cBuilding::kBuilding, 3},
        {"a hotel being demolished", east, true, cBuilding::kDemolishing, 3},
    };
    for (const auto& c : cases) {
        const bool owned = c.changed->owned;
        const int32_t oldState = c.changed->state;
        c.changed->owned = c.owned;
        c.changed->state = c.state;
        Step();
        EXPECT_EQ(shop->touristsInRange, c.counted) << c.what;
        c.changed->owned = owned;
        c.changed->state = oldState;
    }
}

// A restart leaves the old level going while the new one starts (until the transition over them has come):
// both live at once. The new level's start fills its own hotels, its shop counts its own guests, and the
// script's hotel places are its own, whatever the old level's hotels at the same places hold.
TEST_F(HotelTest, ARestartedLevelFillsCountsAndOffersOnlyItsOwnHotelsWhileTheOldOneGoes) {
    cGameLevel* old = Island();
    ASSERT_NE(old, nullptr);
    StopArrivals(old);
    cHotel* oldHotel = PlaceHotel(old, 2 * kWidth + 2);
    ASSERT_NE(oldHotel, nullptr);
    oldHotel->groundBox = cBoundingBox(cVector3d(-20, -20, 0), cVector3d(20, 20, 0));
    oldHotel->SetTouristCount(3);

    // The new level as the game makes and attaches it, the old one still there.
    auto* level = new cGameLevel("isle", map->GetLevelDesc("isle"));
    level->Show();
    manager->PostAttach(level, manager->GetCamera(), tObjectHandler());
    Play(level);
    ASSERT_EQ(level->GetState(), cGameWindow::kWorking);
    ASSERT_EQ(old->GetParent(), manager->GetCamera()) << "the old level is still there";
    for (int i = 0; i < 3; ++i)
        level->grid.PlaceRoad(6 * kWidth + i);
    level->workPlaces = {sCellRect{0, 6, 1, 7}};
    level->passerTimer = 1000.0f;
    // Where the old hotel stands, the new level has a shop whose range reaches it; its own hotel is beside it.
    auto* shop = dynamic_cast<cIncomeBuilding*>(level->grid.OnBuild(2 * kWidth + 5, "income_button_0", true));
    cHotel* hotel = PlaceHotel(level, 2 * kWidth + 7);
    ASSERT_TRUE(shop && hotel);
    cGameObject* box = new cGameObject("box", shop->ranges[0]);
    box->transform.localBounds = cBoundingBox(cVector3d(-50, -50, 0), cVector3d(50, 50, 0));
    hotel->groundBox = oldHotel->groundBox;
    // The start's fill, as a level that waits for the player's first action asks for it.
    panel->hud.rating = 6;
    panel->hud.tourists = 0;
    panel->frozen = true;
    level->initialTouristsRequest = true;
    Step(1.0f / 60.0f);

    EXPECT_EQ(hotel->tourists, 4) << "the new level's start fills its own hotel";
    EXPECT_EQ(oldHotel->tourists, 3) << "and leaves the old level's hotel as it was";
    EXPECT_EQ(WaitingText(), "2");
    EXPECT_EQ(shop->touristsInRange, 4) << "the shop counts its own level's guests only";
    EXPECT_EQ(Eval(Lua(), "get_param('max_tourist')"), "4") << "the script counts its own level's hotel places";
}

// While a restart's old level goes, the new one has its own passers-by and its own warning: the old level's
// passers-by, as many as a level lets walk, keep none from coming to the new one, and the old level's broken
// hotel lights no warning over the new one.
TEST_F(HotelTest, ARestartedLevelHasItsOwnPassersByAndWarningWhileTheOldOneGoes) {
    cGameLevel* old = Island();
    ASSERT_NE(old, nullptr);
    StopArrivals(old);
    old->passerTimer = 1000.0f;
    cHotel* broken = PlaceHotel(old, 2 * kWidth + 2);
    ASSERT_NE(broken, nullptr);
    const auto passersBy = [](cGameLevel* of) {
        int count = 0;
        for (cGameObject* child : of->GetChildren())
            count += dynamic_cast<cMoveController*>(child) != nullptr && !child->deletePending;
        return count;
    };
    while (passersBy(old) < cGameLevel::kMaxPassersBy)
        new cMoveController("walker", old);

    auto* level = new cGameLevel("isle", map->GetLevelDesc("isle"));
    level->Show();
    manager->PostAttach(level, manager->GetCamera(), tObjectHandler());
    Play(level);
    ASSERT_EQ(level->GetState(), cGameWindow::kWorking);
    ASSERT_EQ(old->GetParent(), manager->GetCamera()) << "the old level is still there";
    StopArrivals(level);
    for (int i = 0; i < 3; ++i)
        level->grid.PlaceRoad(6 * kWidth + i);
    level->workPlaces = {sCellRect{0, 6, 1, 7}};
    panel->hud.rating = 0;
    panel->hud.tourists = 0;

    // The old level's hotel breaks down now: the panel weighs its warning again.
    broken->Break();
    ASSERT_TRUE(broken->IsBroken());
    const int before = passersBy(level);
    level->passerTimer = 0.0f;
    Step(1.0f / 60.0f);
    EXPECT_EQ(passersBy(level), before + 1) << "the new level's first passer-by comes";
    EXPECT_EQ(cMoveController::GetCount(level), before + 1);
    EXPECT_EQ(cMoveController::GetCount(old), cGameLevel::kMaxPassersBy);
    EXPECT_FALSE(panel->hud.warningShown) << "the old level's broken hotel is not the new level's";
    EXPECT_EQ(old->GetParent(), manager->GetCamera()) << "the old level was there all the while";
}

TEST_F(HotelTest, TheWarningCountsThePlacesNeitherTakenNorPromisedOfOwnedHotels) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* first = PlaceHotel(level, 0);
    cHotel* other = PlaceHotel(level, 3);
    ASSERT_TRUE(first && other);
    other->SetPlayerOwn(false);
    first->SetTouristCount(1);
    first->reserved = 1;
    panel->hud.rating = 4;
    panel->hud.tourists = 2;
    panel->hud.UpdateWarning();
    EXPECT_FALSE(panel->hud.warningShown) << "2 free places for 2 waiting tourists";
    first->reserved = 0;
    panel->hud.UpdateWarning();
    EXPECT_TRUE(panel->hud.warningShown) << "3 free places for 2";
}

} // namespace
