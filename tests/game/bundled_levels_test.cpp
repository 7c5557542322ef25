// The bundled levels run headless on the bundled content. Palm Cove's script ends the level with the results
// window once its tasks are done. Sunset Isle's script puts its old lighthouse, a scripted building, on the
// isle as the level starts and gives it one button of its own; a click on the lighthouse shows that button
// on the building action page, and a click on the button runs the script's function, which lights the
// beacon through a short job and pays once it ends. The passers-by's figures are read from disk once while a
// level runs, however often the last passer-by of a figure leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/game_level.h"
#include "game/move_controller.h"
#include "source/directx/graphics_resources.h"
#include "game/scripted_building.h"
#include "source/profile_manager.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/results_window.h"
#include "tests/content/content_fixture.h"
#include "tests/game/level_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {

// A model that counts its reads from disk, by name.
std::map<std::string, int>& ModelReads() {
    static std::map<std::string, int> reads;
    return reads;
}
class cCountedModel : public cModelResource {
public:
    using cModelResource::cModelResource;
    bool Load() override {
        ++ModelReads()[GetNameString()];
        return cModelResource::Load();
    }
};

class BundledLevels : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        content_test::Mount(content_test::ContentFolder());
    }

    cScriptedBuilding* Lighthouse() const {
        for (cScriptedBuilding* building : cScriptedBuilding::GetInstances())
            if (building->name == "lighthouse" && building->GetParent())
                return building;
        return nullptr;
    }
};

TEST_F(BundledLevels, PalmCoveEndsWithTheResultsOnceItsTasksAreDoneAndOnlyOnce) {
    cGameLevel* level = Begin("location1");
    ASSERT_NE(level, nullptr);
    for (int i = 0; i < 12; ++i)
        Step(0.25f);
    EXPECT_FALSE(results->properties.visible) << "the tasks are not done yet";
    // F8 in debug mode counts as every task done; the script asks once a second.
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cProfileManager::Instance()->SetDebugMode(true);
    platform::headless::SetKey(platform::kKeyF8, true);
    Step(0.25f);
    platform::headless::SetKey(platform::kKeyF8, false);
    EXPECT_TRUE(panel->goals.forcedDone);
    for (int i = 0; i < 6 && !results->properties.visible; ++i)
        Step(0.25f);
    EXPECT_TRUE(results->properties.visible);
    EXPECT_GT(state->locations["location1"].best, 0);
    const int32_t points = state->researchPoints;
    for (int i = 0; i < 12; ++i)
        Step(0.25f);
    EXPECT_EQ(state->researchPoints, points) << "the level completes once";
}

TEST_F(BundledLevels, SunsetIsleOffersTheLighthouseWhoseButtonLightsTheBeacon) {
    cGameLevel* level = Begin("location3");
    ASSERT_NE(level, nullptr);
    cScriptedBuilding* lighthouse = Lighthouse();
    ASSERT_NE(lighthouse, nullptr) << "the script places the lighthouse as the level starts";
    EXPECT_EQ(lighthouse->state, cBuilding::kWorking);
    ASSERT_EQ(lighthouse->buttons.size(), 1u);
    const cScriptedBuilding::cButtonRecord& record = lighthouse->buttons[0];
    EXPECT_EQ(record.name, "light_beacon");
    ASSERT_NE(record.hintPopup, nullptr);
    EXPECT_NE(record.hintPopup->node->FindChild("window"), nullptr) << "the hint is built from its scene";

    // A click on the lighthouse: the action page comes up with the special group's button, enabled.
    lighthouse->Select();
    lighthouse->ShowOwnedActions();
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
    cGameObject* button = panel->node->FindChildByPath("page_6/special/light_beacon");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->properties.visible);
    EXPECT_TRUE(button->properties.enabled);
    EXPECT_TRUE(panel->node->FindChildByPath("page_6/special")->properties.visible);
    EXPECT_FALSE(panel->node->FindChildByPath("page_6/building")->properties.visible);

    // The button runs the script's function: the beacon's job, then the money, once.
    const int32_t money = state->money;
    button->FireEvent("on_click");
    ASSERT_NE(lighthouse->progress, nullptr) << "the beacon is being lit";
    for (int i = 0; i < 40 && lighthouse->progress; ++i)
        Step(0.25f);
    EXPECT_EQ(lighthouse->progress, nullptr);
    EXPECT_EQ(state->money, money + 1500);
    cGameObject* lit = record.hintPopup->node->FindChild("lit");
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->properties.visible) << "the hint says the beacon is lit";

    // Selected again, the button stays but can no longer be pressed, and a click that still came starts
    // no second job.
    lighthouse->Select();
    lighthouse->ShowOwnedActions();
    EXPECT_TRUE(button->properties.visible);
    EXPECT_FALSE(button->properties.enabled);
    button->FireEvent("on_click");
    EXPECT_EQ(lighthouse->progress, nullptr);

    // The level torn down with the lighthouse selected drops the selection where it stands: the panel is not
    // sent back to another page, which at exit would redraw texts whose fonts are already gone.
    ASSERT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
    game->level = nullptr;
    delete level;
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
}

// Each island's document says how often a bather gets into trouble and a building breaks down; its
// periods hold for the level's events whether the level started from the map (twice: at once and once
// attached) or from a script's "load_level" (once, before the document was read).
TEST_F(BundledLevels, TheDocumentTimesTheBathersAndBreakdownsHoweverTheLevelStarts) {
    Start();
    struct sCase {
        const char* location;
        bool fromTheMap;
        float drown, breakdown;
    };
    for (const sCase& test : {sCase{"location1", true, 1200.0f, 120.0f}, sCase{"location1", false, 1200.0f, 120.0f},
                              sCase{"location2", false, 900.0f, 120.0f}, sCase{"location3", false, 900.0f, 120.0f}}) {
        SCOPED_TRACE(std::string(test.location) + (test.fromTheMap ? " from the map" : " from a script"));
        cGameLevel* level = test.fromTheMap ? RunFromMap(test.location) : game->RunLevel(test.location, false);
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < 8 && level->GetState() != cGameWindow::kWorking; ++i)
            Step();
        std::map<std::string, float> periods;
        for (const cLevelEvent* event : level->periodicEvents)
            periods[event->name] = event->time;
        EXPECT_FLOAT_EQ(periods["drown"], test.drown);
        EXPECT_FLOAT_EQ(periods["break"], test.breakdown);
    }
}

// Twenty minutes of Palm Cove's play: passers-by come and go, each wearing one of the five figures; each figure's
// model is read once, not again whenever the last passer-by wearing it has left.
class BundledLevelReads : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        // The bundled models are made by the counting type: it takes the extension before the mount.
        RegisterResourceType<cCountedModel>("model", {"model"});
        ModelReads().clear();
        content_test::Mount(content_test::ContentFolder());
    }
};

TEST_F(BundledLevelReads, APassersByFigureIsReadOnceWhileItsLevelRuns) {
    cGameLevel* level = Begin("location1");
    ASSERT_NE(level, nullptr);
    int fewest = cGameLevel::kMaxPassersBy, passersBy = 0, wasAlive = 0;
    for (int i = 0; i < 4 * 1200; ++i) {
        Step(0.25f);
        const int alive = cMoveController::GetCount();
        passersBy += std::max(0, alive - wasAlive);
        wasAlive = alive;
        fewest = std::min(fewest, alive);
    }
    EXPECT_GT(passersBy, 40) << "passers-by came and went all the while";
    for (int i = 0; i < cMoveController::kFigureCount; ++i) {
        const std::string model = "walker_human_" + std::to_string(i + 1);
        EXPECT_EQ(ModelReads()[model], 1) << model << " read again while the level ran";
    }
    game->level = nullptr;
    delete level;
}

} // namespace
