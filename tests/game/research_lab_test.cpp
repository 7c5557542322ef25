// The research lab: which researches can be bought for the points held, a timed research's progress and
// its fast finish, and the routes bought from the level map.
#include "source/windows/research_lab.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/building_manager.h"
#include "tests/game/game_fixtures.h"

namespace {

class ResearchLabTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        cBuildingManager::Create();
        std::string buttons;
        for (const char* research : {"crane", "dock", "radio"})
            buttons += std::string("<button name=\"") + research +
                       "\" hint=\"bonus\"><text name=\"cost\"/><object name=\"done\"/>"
                       "<object name=\"avail\"/><object name=\"no_stars\"/></button>";
        content.DeclareScene(
            "research_lab",
            "<object name=\"back\">" + buttons +
                "<text name=\"rp\"/><text name=\"time\"/><text name=\"name\"/>"
                "<object name=\"left\"/><object name=\"research_progress\"/>"
                "<button name=\"back\"/></object><button name=\"buy\"/>"
                "<object name=\"pictures\"><object name=\"crane\"/><object name=\"dock\"/></object>");
        state = Player();
        cBuildingManager* catalogue = cBuildingManager::Instance();
        catalogue->researches["crane"] = {60.0f, 5, 3, {}};
        catalogue->researches["dock"] = {10.0f, 6, 1, {}};
        catalogue->researches["radio"] = {0.0f, 1, 1, {}};
        catalogue->researches["route_1"] = {20.0f, 0, 300, {}};
        for (const char* name : {"crane", "dock", "radio", "route_1"})
            state->technologies[name] = false;
        lab = new cResearchLab("research_lab", manager->GetCamera());
        Frame();
    }
    void TearDown() override {
        delete cBuildingManager::Peek();
        cGameTest::TearDown();
    }
    cGameObject* At(const std::string& path) { return lab->node->FindChildByPath(path); }
    bool Visible(const std::string& path) { return At(path)->properties.visible; }

    cGameState* state = nullptr;
    cResearchLab* lab = nullptr;
};

TEST_F(ResearchLabTest, PointsDecideWhatCanBeBoughtAndATimedResearchRunsAlone) {
    state->researchPoints = 5;
    lab->Show();
    EXPECT_EQ(At("back/rp")->properties.GetProperty("text"), "5");
    EXPECT_TRUE(At("back/crane")->properties.enabled);
    EXPECT_TRUE(Visible("back/crane/avail"));
    EXPECT_EQ(At("back/crane/cost")->properties.GetProperty("text"), "5");
    EXPECT_FALSE(At("back/dock")->properties.enabled) << "costs 6";
    EXPECT_TRUE(Visible("back/dock/no_stars"));

    state->researchPoints = 7;
    At("back/crane")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 2);
    EXPECT_TRUE(state->researchRunning);
    EXPECT_EQ(state->researchName, "crane");
    state->researchPoints = 10;
    lab->Refresh();
    EXPECT_FALSE(At("back/dock")->properties.enabled) << "another timed research waits";
    EXPECT_TRUE(At("back/radio")->properties.enabled) << "an instant one does not";

    // Halfway: the time left and the progress position.
    state->researchTime = 30.0f;
    Frame();
    EXPECT_EQ(At("back/time")->properties.GetProperty("text"), "00:30");
    EXPECT_TRUE(Visible("back/research_progress"));
    EXPECT_TRUE(Visible("pictures/crane"));
    EXPECT_FALSE(Visible("pictures/dock"));
    EXPECT_TRUE(At("buy")->properties.enabled);

    // Finished at once for its fast price; the display goes at the next update.
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 7);
    EXPECT_FALSE(state->researchRunning);
    EXPECT_TRUE(state->technologies.at("crane"));
    Frame();
    EXPECT_FALSE(Visible("back/research_progress"));
    EXPECT_FALSE(Visible("buy"));
    EXPECT_TRUE(Visible("back/crane/done"));
    EXPECT_FALSE(Visible("back/crane/cost"));
    EXPECT_FALSE(At("back/crane")->properties.enabled);

    // A bought research is not bought again.
    At("back/crane")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 7);
}

TEST_F(ResearchLabTest, ARouteIsPaidInPointsAndIsDueAtOnce) {
    state->wealth = 500;
    state->researchPoints = 100;
    state->researchRunning = true;
    state->researchName = "dock";
    cGameObject route("route_1", nullptr);
    lab->BuyRoute(&route);
    EXPECT_EQ(state->researchPoints, -200) << "the points may go below zero";
    EXPECT_EQ(state->wealth, 500);
    EXPECT_EQ(state->researchName, "route_1") << "the running research is dropped";
    EXPECT_TRUE(state->researchRunning);
    EXPECT_FLOAT_EQ(state->researchTime, 20.0f) << "its whole time has passed: the next update completes it";
    state->technologies["route_1"] = true;
    lab->BuyRoute(&route);
    EXPECT_EQ(state->researchPoints, -200) << "bought once";
    cGameObject unknown("route_9", nullptr);
    lab->BuyRoute(&unknown);
    EXPECT_EQ(state->researchPoints, -200);
}

} // namespace
