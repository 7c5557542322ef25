// Drowning and rescue on a running level: how a drowning starts (the level's check and the "drown" event),
// how a figure struggles and sinks, the rescue click, and the helicopter's flight with the reward it pays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "source/random.h"
#include "source/scene/object_handles.h"
#include "source/string_utils.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {

const char kDrowningIsleScript[] = R"(
function Initialize() end
function OnTouristDrow(h) mark('OnTouristDrow ' .. h) end
)";

// A figure: the struggling swimmer with its click area (a quad as wide as the scene, or a speck far off)
// and the helicopter's focus, and the look of a tourist being lifted.
std::string Figure(const std::string& area, bool withFocus) {
    return "<object name=\"swimmer\"><object name=\"tourist\"><geometry name=\"click_area\" model=\"" + area +
           "\"/>" + (withFocus ? "<object name=\"focus\"/>" : "") + "</object><object name=\"rescue\"/></object>";
}

class DrowningTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        resources.AddModel("wide", model_fixtures::FieldModel(100000.0f, 100000.0f));
        resources.AddModel("speck", model_fixtures::FieldModel(0.01f, 0.01f));
        resources.AddModel("heli", model_fixtures::FieldModel(60.0f, 20.0f));
        content.DeclareScene("isle",
                             "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
        content.DeclareScene("tourist", Figure("wide", true));
        content.DeclareScene("tourist_1", Figure("speck", true));
        content.DeclareScene("tourist_2", Figure("wide", false));
        content.DeclareScene("tourist_3", Figure("wide", true));
        content.DeclareScene("helicopter", "<geometry name=\"helicopter\" model=\"heli\"/>");
        content.DeclareScene("income_tourist", "<object name=\"income\"><object name=\"money\"/></object>");
        Write("isle.lua", kDrowningIsleScript);
        // The clips of the figures and the helicopter change colour only: the level places those objects.
        test::sMotionKeys keys;
        keys.times = {0, 10};
        keys.colours = {{1, 1, 1, 1}, {1, 1, 1, 1}};
        content.AddMotion("pulse", test::MotionBytes(keys));
        RandomSeedWith(11);
    }
    void TearDown() override {
        cLevelTest::TearDown();
        resources.Clear();
    }

    // The level running with one free water cell (column 3, row 2), the random events open and no periodic
    // event of its own; the figures and helicopter carry clips of the given lengths.
    cGameLevel* Run(float build = 1.0f, float safe = 1.0f, float up = 0.5f) {
        cGameLevel* level = Begin();
        if (!level)
            return nullptr;
        // The game's camera: the 1024 x 768 screen seen from 1800 units in front of the origin.
        cCamera& camera = manager->GetCamera()->camera;
        camera.SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
        eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
        camera.SetTransform(eye);
        DeleteAllPointers(level->periodicEvents);
        level->grid.cells[kWaterCell].water = 1;
        level->startRandomAt = 0.0001f;
        level->levelClock = 1.0f;
        for (cGameObject* figure : level->figures) {
            GiveClips(figure, {{"build", build, false}, {"disappear", 1.0f, false}}, "pulse");
            GiveClips(figure->node->FindChild("tourist"), {{"working", 1.0f, true}}, "pulse");
        }
        GiveClips(level->helicopter, {{"safe", safe, false}, {"up", up, false}}, "pulse");
        GiveClips(level->rescueDisplay, {{"income_tourist", 3.0f, false}}, "pulse");
        return level;
    }
    // A left click, pressed in one frame of the game and released in the next.
    void Click() {
        platform::headless::SetMouseButton(0, true);
        Step(0.0f);
        platform::headless::SetMouseButton(0, false);
        Step(0.0f);
    }
    static cVector3d Position(cGameObject* object) {
        cGameObject::UpdateTransformsFrom(object);
        return cVector3d(object->transform.world.m[3][0], object->transform.world.m[3][1],
                         object->transform.world.m[3][2]);
    }
    // That figure drowning now, started by the level's check.
    cGameObject* Drown(cGameLevel* level, int32_t figure = 0) {
        for (cGameObject* other : level->figures)
            other->SetVisible(false);
        level->currentFigure = figure;
        level->drownProbability = 100.0f;
        level->drownTimer = level->drownCheck;
        panel->hud.tourists = 1;
        level->UpdateDrowningCheck();
        return level->CurrentFigure();
    }

    static constexpr int32_t kWaterCell = 2 * 8 + 3;
    model_fixtures::cTestResources resources;
};

TEST_F(DrowningTest, TheCheckStartsTheCurrentFigureByChanceOnlyWithTouristsAndAFreeWaterCell) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        float probability;
        int32_t tourists;
        bool water;
        bool alreadyShown;
        float timer;
        bool starts;
    } cases[] = {
        {"certain", 100.0f, 1, true, false, 10.0f, true},
        {"never: the comparison is strict", 0.0f, 1, true, false, 10.0f, false},
        {"no tourists on the island", 100.0f, 0, true, false, 10.0f, false},
        {"no free water cell", 100.0f, 1, false, false, 10.0f, false},
        {"a figure drowns already", 100.0f, 1, true, true, 10.0f, false},
        {"the check's time has not come", 100.0f, 1, true, false, 9.9f, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        game_fixtures::Marks().clear();
        for (cGameObject* figure : level->figures)
            figure->SetVisible(false);
        level->currentFigure = 2;
        level->figures[2]->SetVisible(c.alreadyShown);
        level->helicopterState = 3;
        level->grid.cells[kWaterCell].water = c.water ? 1 : 0;
        level->drownProbability = c.probability;
        level->drownCheck = 10.0f;
        level->drownTimer = c.timer;
        panel->hud.tourists = c.tourists;
        level->UpdateDrowningCheck();
        EXPECT_EQ(level->drownTimer, c.timer >= 10.0f ? 0.0f : c.timer) << "reset whenever the check ran";
        EXPECT_EQ(level->currentFigure, 2) << "the check keeps the figure it has";
        if (!c.alreadyShown) {
            EXPECT_EQ(level->figures[2]->properties.visible, c.starts);
        }
        EXPECT_EQ(level->helicopterState, c.starts ? 0 : 3);
        EXPECT_TRUE(game_fixtures::Marks().empty()) << "the check tells the script nothing";
        if (c.starts) {
            const cVector3d at = Position(level->figures[2]);
            const cVector3d cell = level->grid.GetCellPosition(3, 2);
            EXPECT_FLOAT_EQ(at.x, cell.x);
            EXPECT_FLOAT_EQ(at.y, cell.y);
            EXPECT_FLOAT_EQ(at.z, -1000.0f);
        }
    }

    // Through the frame: the check runs on its beat while the random events are open.
    for (cGameObject* figure : level->figures)
        figure->SetVisible(false);
    level->grid.cells[kWaterCell].water = 1;
    level->drownProbability = 100.0f;
    level->drownTimer = 0.0f;
    level->drownCheck = 1.0f;
    panel->hud.tourists = 3;
    level->drowningAllowed = false; // the check does not ask
    for (int i = 0; i < 4; ++i)
        Step(0.25f);
    EXPECT_TRUE(level->figures[2]->properties.visible);
}

TEST_F(DrowningTest, TheEventStartsARandomFigureWhenAllowedAndTellsTheScript) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    level->figureCount = 4;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 40; ++i) {
        for (cGameObject* figure : level->figures)
            figure->SetVisible(false);
        game_fixtures::Marks().clear();
        level->helicopterState = 4;
        level->OnTouristDrown();
        ASSERT_GE(level->currentFigure, 0);
        ASSERT_LT(level->currentFigure, 4);
        ++seen[static_cast<size_t>(level->currentFigure)];
        cGameObject* figure = level->CurrentFigure();
        EXPECT_TRUE(figure->properties.visible);
        EXPECT_TRUE(figure->node->FindChild("tourist")->properties.visible);
        EXPECT_FALSE(figure->node->FindChild("rescue")->properties.visible);
        EXPECT_EQ(level->helicopterState, 0);
        EXPECT_EQ(game_fixtures::Marks(),
                  (std::vector<std::string>{"OnTouristDrow " + std::to_string(GetObjectHandle(figure))}));
    }
    for (int count : seen)
        EXPECT_GT(count, 0) << "every figure of the four may drown";

    // Nothing starts while a figure is shown, while drowning is forbidden, or without a water cell.
    struct sCase {
        const char* what;
        bool shown, allowed, water;
    } refusals[] = {{"shown", true, true, true}, {"forbidden", false, false, true}, {"no water", false, true, false}};
    for (const sCase& c : refusals) {
        for (cGameObject* figure : level->figures)
            figure->SetVisible(false);
        level->currentFigure = 1;
        level->figures[1]->SetVisible(c.shown);
        level->drowningAllowed = c.allowed;
        level->grid.cells[kWaterCell].water = c.water ? 1 : 0;
        game_fixtures::Marks().clear();
        level->OnTouristDrown();
        EXPECT_EQ(level->currentFigure, 1) << c.what;
        EXPECT_TRUE(game_fixtures::Marks().empty()) << c.what;
    }

    // The periodic "drown" event of a start does it every "drown_check" seconds, whatever the probability.
    level->drowningAllowed = true;
    level->grid.cells[kWaterCell].water = 1;
    level->drownProbability = 0.0f;
    level->drownCheck = 1.0f;
    level->Show();
    for (int i = 0; i < 8 && level->GetState() != cGameWindow::kWorking; ++i)
        Step();
    panel->goals.CloseWindow();
    panel->frozen = false;
    level->startRandomAt = 0.0001f;
    for (cGameObject* figure : level->figures)
        figure->SetVisible(false);
    level->grid.cells[kWaterCell].water = 1;
    bool shown = false;
    for (int i = 0; i < 8 && !shown; ++i) {
        Step(0.25f);
        shown = level->CurrentFigure()->properties.visible;
    }
    EXPECT_TRUE(shown);
}

TEST_F(DrowningTest, AFigureNobodyRescuesStrugglesThenSinksAndIsGoneWithNothingPaid) {
    cGameLevel* level = Run(1.0f);
    ASSERT_NE(level, nullptr);
    cGameObject* figure = Drown(level);
    const int32_t money = state->money;
    // Frozen frames hold the figure where it is.
    Step(0.0f);
    EXPECT_FALSE(level->figureSinking);
    for (int i = 0; i < 3; ++i)
        Step(0.25f);
    EXPECT_FALSE(level->figureSinking) << "still struggling";
    Step(0.25f);
    Step(0.25f);
    EXPECT_TRUE(level->figureSinking);
    EXPECT_TRUE(figure->properties.visible);
    for (int i = 0; i < 5; ++i)
        Step(0.25f);
    EXPECT_FALSE(figure->properties.visible);
    EXPECT_EQ(state->money, money);
    EXPECT_EQ(level->helicopterState, 0);
}

TEST_F(DrowningTest, ARescueClickSendsTheHelicopterWhichPaysTheRewardWhenItsHoverEnds) {
    cGameLevel* level = Run(2.0f, 1.0f, 0.5f);
    ASSERT_NE(level, nullptr);
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    input.Cursor(500, 400);
    // A click without a drowning figure is no rescue.
    Click();
    EXPECT_EQ(level->helicopterState, 0);

    cGameObject* figure = Drown(level, 0);
    ASSERT_TRUE(figure->properties.visible);
    const int32_t money = state->money;

    platform::headless::SetMouseButton(0, true);
    Step(0.0f);
    Step(0.0f);
    ASSERT_EQ(level->helicopterState, 1);
    EXPECT_FALSE(figure->node->FindChild("tourist")->properties.visible);
    EXPECT_TRUE(figure->node->FindChild("rescue")->properties.visible);
    EXPECT_TRUE(level->helicopter->properties.visible);
    cVector3d at = Position(level->helicopter);
    EXPECT_FLOAT_EQ(at.x, 1200.0f);
    EXPECT_FLOAT_EQ(at.y, 384.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // Held press: no second rescue.
    Step(0.0f);
    platform::headless::SetMouseButton(0, false);

    // Frozen frames hold it still; then 100 units a frame until the frame that reaches the focus.
    Step(0.0f);
    EXPECT_FLOAT_EQ(Position(level->helicopter).x, 1200.0f);
    const cVector3d focus = Position(figure->node->FindChildByPath("tourist/focus"));
    const float distance = std::hypot(focus.x - 1200.0f, focus.y - 384.0f);
    const int arrival = static_cast<int>(std::ceil(distance / 100.0f));
    for (int frame = 1; frame < arrival; ++frame) {
        Step(0.25f);
        ASSERT_EQ(level->helicopterState, 1) << frame;
        at = Position(level->helicopter);
        EXPECT_NEAR(std::hypot(focus.x - at.x, focus.y - at.y), distance - 100.0f * frame, 0.01f);
        EXPECT_FLOAT_EQ(at.z, 0.0f) << "its height stays";
    }
    Step(0.25f);
    ASSERT_EQ(level->helicopterState, 2) << "arrives in frame " << arrival;
    at = Position(level->helicopter);
    EXPECT_NEAR(at.x, focus.x, 0.01f);
    EXPECT_NEAR(at.y, focus.y, 0.01f);
    EXPECT_TRUE(level->rescueDisplay->properties.visible);
    EXPECT_EQ(level->rescueDisplay->node->FindChildByPath("income/money")->properties.GetProperty("text"), "+1500");
    EXPECT_EQ(state->money, money) << "nothing paid at arrival";

    // The hover ("safe", 1 s) ends: the reward is paid and the figure goes.
    for (int i = 0; i < 3; ++i)
        Step(0.25f);
    EXPECT_EQ(state->money, money);
    EXPECT_EQ(level->helicopterState, 2);
    for (int i = 0; i < 2 && level->helicopterState == 2; ++i)
        Step(0.25f);
    EXPECT_EQ(level->helicopterState, 3);
    EXPECT_EQ(state->money, money + 1500);
    EXPECT_FALSE(figure->properties.visible);

    // It climbs, then flies off to the left until it has left the screen.
    for (int i = 0; i < 4 && level->helicopterState == 3; ++i)
        Step(0.25f);
    ASSERT_EQ(level->helicopterState, 4);
    float x = Position(level->helicopter).x;
    for (int i = 0; i < 200 && level->helicopterState == 4; ++i) {
        Step(0.25f);
        if (level->helicopterState == 4) {
            EXPECT_FLOAT_EQ(Position(level->helicopter).x, x - 100.0f);
            x -= 100.0f;
        }
    }
    EXPECT_EQ(level->helicopterState, 0);
    EXPECT_FALSE(level->helicopter->properties.visible);
    EXPECT_EQ(state->money, money + 1500) << "paid once";
    for (int i = 0; i < 16; ++i)
        Step(0.25f);
    EXPECT_FALSE(level->rescueDisplay->properties.visible) << "hidden once its clip ended";
}

TEST_F(DrowningTest, ClicksBesideTheAreaOrOnAFigureWithoutFocusAreLeftToThePlacement) {
    cGameLevel* level = Run(3.0f);
    ASSERT_NE(level, nullptr);
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    input.Cursor(500, 400);
    struct sCase {
        const char* what;
        int32_t figure;
        bool rescued;
    } cases[] = {{"beside the speck", 1, false}, {"no focus", 2, false}, {"on the area", 3, true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        level->helicopterState = 0;
        level->helicopter->SetVisible(false);
        Drown(level, c.figure);
        Click();
        EXPECT_EQ(level->helicopterState, c.rescued ? 1 : 0);
        EXPECT_EQ(level->CurrentFigure()->node->FindChild("tourist")->properties.visible, !c.rescued);
    }
    // A click while the figure sinks still rescues it.
    level->helicopterState = 0;
    level->helicopter->SetVisible(false);
    Drown(level, 0);
    for (int i = 0; i < 30 && !level->figureSinking; ++i)
        Step(0.25f);
    ASSERT_TRUE(level->figureSinking);
    Click();
    EXPECT_EQ(level->helicopterState, 1);
}

TEST_F(DrowningTest, AHelicopterOverTheFocusArrivesAtOnceAndOneWithoutItsBodyIsHiddenOnTheWayOut) {
    cGameLevel* level = Run(5.0f, 0.25f, 0.25f);
    ASSERT_NE(level, nullptr);
    cGameObject* figure = Drown(level, 0);
    level->helicopterState = 1;
    level->helicopter->SetVisible(true);
    // Exactly over the focus: no direction to move in.
    cMatrix over = level->helicopter->transform.world;
    const cVector3d focus = Position(figure->node->FindChildByPath("tourist/focus"));
    over.m[3][0] = focus.x;
    over.m[3][1] = focus.y;
    level->helicopter->transform.SetWorldMatrix(over);
    Step(0.0f);
    EXPECT_EQ(level->helicopterState, 2);
    const cVector3d at = Position(level->helicopter);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    EXPECT_FLOAT_EQ(at.x, focus.x);

    // The body goes before the helicopter flies off: it is hidden with a log line, not read.
    for (int i = 0; i < 8 && level->helicopterState != 4; ++i)
        Step(0.25f);
    ASSERT_EQ(level->helicopterState, 4);
    delete level->helicopter->node->FindChild("helicopter");
    const std::string log = game_fixtures::CaptureLog([&] { Step(0.25f); });
    EXPECT_EQ(level->helicopterState, 0);
    EXPECT_FALSE(level->helicopter->properties.visible);
    EXPECT_NE(log.find("no child \"helicopter\""), std::string::npos) << log;
}

} // namespace
