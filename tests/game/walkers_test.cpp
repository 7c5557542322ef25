// The walkers on a running level: a figure following its path at the walkers' depth and arriving once,
// passers-by strolling along the roads (at most 15, every point a road cell, no endless target draws on a
// small island, pauses only across the y axis, fading out at the end), and the workers a job draws on
// (start delays, arrival counts that start the job's bar, the way home or a fade when released, a building
// that goes under them).
#include "game/human_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/move_controller.h"
#include "game/worker_controller.h"
#include "game/worker_crew.h"
#include "source/random.h"
#include "source/scene/object_handles.h"
#include "source/windows/game_hud.h"
#include "source/windows/game_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/worker_page.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/scene_content.h"

namespace {

// Counts its arrivals.
class cCountingWalker : public cHumanController {
public:
    using cHumanController::cHumanController;
    void OnArrive() override { ++arrivals; }
    int arrivals = 0;
};

const char kFigure[] = "<object name=\"parent\"><object name=\"up\"/><object name=\"left\"/>"
                       "<object name=\"right\"/><object name=\"down\"/><object name=\"stand\"/></object>";

class WalkersTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        RandomSeedWith(7);
        // 20 x 12 cells of 20 units.
        resources.AddModel("field", model_fixtures::FieldModel(200.0f, 120.0f));
        content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"20\" height=\"12\"/>");
        content.DeclareScene("tiny", "<geometry name=\"field\" model=\"field\" width=\"5\" height=\"5\"/>");
        for (int i = 1; i <= 5; ++i)
            content.DeclareScene("human_" + std::to_string(i), kFigure);
        content.DeclareScene("worker", "<object name=\"figure\"/>");
        content.DeclareScene("buildings", "<geometry name=\"hut\"/>");
        content.AddXml("building_config", "<building_config>"
                                          "<building name=\"hut\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "</building_config>");
        Write("isle.lua", "function Initialize() end");
        Write("tiny.lua", "function Initialize() end");
    }
    void TearDown() override {
        cLevelTest::TearDown();
        resources.Clear();
    }

    // Road along row 6 and down column 2, a work place at its crossing (2, 6).
    void LayRoads(cGameLevel* level) {
        for (int column = 0; column < 20; ++column)
            level->grid.PlaceRoad(6 * 20 + column);
        for (int row = 0; row < 12; ++row)
            level->grid.PlaceRoad(row * 20 + 2);
        level->workPlaces = {sCellRect{2, 6, 3, 7}};
    }
    // The level running with its roads, no passer-by coming for a long while, and a hut at the cell; null
    // when either is missing.
    cBuilding* WorkSite(cGameLevel*& level, int32_t hutIndex) {
        level = Begin();
        if (!level)
            return nullptr;
        LayRoads(level);
        level->passerTimer = 1000.0f;
        return Hut(level, hutIndex);
    }
    bool OnRoad(cGameLevel* level, const sPathPoint& point) {
        int32_t column = 0, row = 0;
        if (!level->grid.WorldToCell(point.Position(), column, row))
            return false;
        return level->grid.GetCell(row * 20 + column)->occupant == sCell::kRoad;
    }
    cBuilding* Hut(cGameLevel* level, int32_t index) {
        return dynamic_cast<cBuilding*>(level->grid.OnBuild(index, "hut", true));
    }
    // The game's workers: hired through the HUD, which makes them walkers of the level and sends them.
    void Hire(int32_t count) {
        state->workers = count;
        panel->hud.SetWorkersText(count, state->busyWorkers);
    }
    bool Dispatch(int32_t count, cBuilding* building) { return panel->hud.DispatchWorkers(count, building); }
    // Frames of the level's own update (its children walk) without the rest of the game.
    void Walk(cGameLevel* level, float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            level->Update(dt);
    }

    model_fixtures::cTestResources resources;
};

TEST_F(WalkersTest, AWalkerFollowsItsPathAtTheWalkersDepthAndArrivesOnce) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    auto* walker = new cCountingWalker("w", level);
    walker->path.AddPoint(cVector3d(0, 0, 0));
    walker->path.AddPoint(cVector3d(100, 0, 0));
    walker->speed = 100.0f;
    walker->Update(0.5f);
    const cVector3d half = walker->transform.world.GetTranslation();
    EXPECT_FLOAT_EQ(half.x, 50.0f);
    EXPECT_FLOAT_EQ(half.z, cHumanController::kDepth);
    EXPECT_EQ(walker->arrivals, 0);
    level->Update(0.6f);
    EXPECT_EQ(walker->arrivals, 1);
    EXPECT_FALSE(walker->properties.visible) << "walkers vanish when they arrive";
    level->Update(0.5f);
    EXPECT_EQ(walker->arrivals, 1) << "a hidden walker is not updated again";

    // An empty path never arrives and stays where an empty path evaluates.
    auto* lost = new cCountingWalker("lost", level);
    for (int i = 0; i < 4; ++i)
        lost->Update(1.0f);
    EXPECT_EQ(lost->arrivals, 0);
    EXPECT_TRUE(lost->properties.visible);
    EXPECT_FLOAT_EQ(lost->transform.world.GetTranslation().x, 0.0f);
    EXPECT_FLOAT_EQ(lost->transform.world.GetTranslation().z, cHumanController::kDepth);
}

// A step that lands exactly on the path's end arrives in that frame, whether the walker was on the last stretch
// already (the usual frame's path) or steps onto the end from an earlier one.
TEST_F(WalkersTest, AStepLandingExactlyOnThePathsEndArrivesInThatFrame) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        std::vector<float> xs;
        float dt;
        int frames;
    };
    const sCase cases[] = {
        {"on the last stretch", {0.0f, 100.0f}, 1.0f, 2},
        {"from the stretch before", {0.0f, 60.0f, 100.0f}, 1.0f, 2},
        {"in one step from the start", {0.0f, 100.0f}, 2.0f, 1},
    };
    for (const sCase& c : cases) {
        auto* walker = new cCountingWalker("w", level);
        for (const float x : c.xs)
            walker->SetTarget(cVector3d(x, 0.0f, 0.0f));
        walker->speed = 50.0f;
        walker->visibleAfterArrival = true;
        for (int frame = 1; frame < c.frames; ++frame)
            walker->Update(c.dt);
        EXPECT_EQ(walker->arrivals, 0) << c.what;
        walker->Update(c.dt);
        EXPECT_EQ(walker->arrivals, 1) << c.what;
        EXPECT_FLOAT_EQ(walker->transform.world.GetTranslation().x, 100.0f) << c.what;
        delete walker;
    }
}

// A walker keeps the stretch it walks on from frame to frame: over many frames of uneven steps, wound back,
// on a path that grows under it and is planned anew, its world matrix is bit for bit the translation to the
// point the search from the path's start finds, at the walkers' depth.
TEST_F(WalkersTest, AWalkersMatrixEveryFrameIsTheTranslationToThePointTheSearchFinds) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    auto* walker = new cCountingWalker("w", level);
    walker->speed = 37.0f;
    cPath reference;
    float distance = 0.0f;
    int mismatches = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        // A point every few frames, now and then one repeated or a hair away from the last.
        if (frame % 7 == 0) {
            const float f = static_cast<float>(frame);
            cVector3d point(std::sin(f * 0.37f) * 90.0f + f * 0.5f, std::cos(f * 0.11f) * 60.0f, 0.0f);
            if (frame % 35 == 0 && !reference.GetPoints().empty())
                point = reference.GetPoints().back().Position() + cVector3d(frame % 70 == 0 ? 0.0f : 1e-5f, 0, 0);
            walker->SetTarget(point);
            reference.AddPoint(point);
        }
        if (frame % 500 == 499) {
            walker->ClearPath();
            reference.Clear();
            distance = 0.0f;
        }
        if (frame % 300 == 150)
            walker->distance = distance = distance * 0.25f;
        const float dt = 0.01f + static_cast<float>(frame % 13) * 0.004f;
        walker->Update(dt);
        distance += walker->speed * dt;
        cVector3d at;
        reference.Evaluate(at, distance);
        cMatrix expected;
        expected.Translation(cVector3d(at.x, at.y, cHumanController::kDepth));
        if (std::memcmp(&expected, &walker->transform.world, sizeof expected) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << "frame " << frame << ": the walker is at " << walker->transform.world.m[3][0] << ", "
                          << walker->transform.world.m[3][1] << ", the search finds " << at.x << ", " << at.y;
    }
    EXPECT_EQ(mismatches, 0);
}

// A walker is drawn where its path puts it whatever its parent did before the frame: moved, turned, still for
// a few frames (the step then finds the parent's inverse at hand), turned back. The frame is the game's:
// the update walk, then the tree-state pass that builds the drawn world from the walker's local matrix.
TEST_F(WalkersTest, AWalkerIsDrawnAtItsPathsPointWhileItsParentMovesAndTurns) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    level->passerTimer = 1000.0f;
    auto* island = new cGameObject("island", level);
    auto* walker = new cCountingWalker("w", island);
    walker->SetTarget(cVector3d(0, 0, 0));
    walker->SetTarget(cVector3d(200, 100, 0));
    walker->SetTarget(cVector3d(400, 100, 0));
    walker->speed = 20.0f;
    cMatrix turned;
    turned.RotationAxis(cVector3d(0.3f, 1.0f, 0.2f), 0.7f);
    cMatrix moved;
    moved.Translation(cVector3d(35, -12, 8));
    cMatrix movedOn;
    movedOn.Translation(cVector3d(-50, 4, 0));
    const cMatrix* before[] = {&moved, nullptr, nullptr, &turned, nullptr, nullptr, nullptr, &movedOn, nullptr};
    cPath reference;
    for (const sPathPoint& point : walker->path.GetPoints())
        reference.AddPoint(point.Position());
    float distance = 0.0f;
    int frame = 0;
    for (const cMatrix* change : before) {
        if (change)
            island->transform.SetLocal(*change);
        cGameObject::UpdateTransformsFrom(level);
        level->Update(0.25f);
        cGameObject::UpdateTransformsFrom(level);
        distance += 20.0f * 0.25f;
        cVector3d at;
        reference.Evaluate(at, distance);
        const cVector3d drawn = walker->transform.world.GetTranslation();
        EXPECT_NEAR(drawn.x, at.x, 1e-2f) << "frame " << frame;
        EXPECT_NEAR(drawn.y, at.y, 1e-2f) << "frame " << frame;
        EXPECT_NEAR(drawn.z, cHumanController::kDepth, 1e-2f) << "frame " << frame;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(walker->transform.world.m[row][column], row == column ? 1.0f : 0.0f, 1e-5f)
                    << "frame " << frame << ", row " << row << ", column " << column;
        ++frame;
    }
    EXPECT_EQ(walker->arrivals, 0);
}

TEST_F(WalkersTest, TheLevelAddsAPasserByEveryTwoSecondsUpToFifteenEachWalkingOnRoadsOnly) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    LayRoads(level);
    const int32_t before = cMoveController::GetCount(level);
    level->passerTimer = 0.0f;
    level->Update(0.01f);
    EXPECT_EQ(cMoveController::GetCount(level), before + 1);
    level->Update(1.98f);
    EXPECT_EQ(cMoveController::GetCount(level), before + 1) << "the next comes 2 s later";
    level->Update(0.02f);
    EXPECT_EQ(cMoveController::GetCount(level), before + 2);

    // Up to 15, with the timer still beating: the 16th is never made.
    for (int i = 0; i < 40; ++i) {
        level->passerTimer = -1.0f;
        level->Update(0.0f);
    }
    EXPECT_EQ(cMoveController::GetCount(level), cGameLevel::kMaxPassersBy);
    EXPECT_FLOAT_EQ(level->passerTimer, 2.0f);

    int routed = 0;
    for (cGameObject* child : level->GetChildren()) {
        auto* walker = dynamic_cast<cMoveController*>(child);
        if (!walker)
            continue;
        EXPECT_EQ(walker->name, "walker");
        EXPECT_FLOAT_EQ(walker->speed, cMoveController::kSpeed);
        if (!walker->path.GetPoints().empty())
            ++routed;
        for (const sPathPoint& point : walker->path.GetPoints())
            EXPECT_TRUE(OnRoad(level, point)) << point.x << ", " << point.y;
    }
    EXPECT_GT(routed, 0);
}

TEST_F(WalkersTest, OnAnIslandWithNoCellTenAwayAPasserByGivesUpWithoutARoute) {
    Start();
    cGameLevel* level = RunFromMap("tiny");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->grid.cells.size(), 25u);
    for (int i = 0; i < 25; ++i)
        level->grid.PlaceRoad(i);
    level->workPlaces = {sCellRect{0, 0, 1, 1}};
    const int32_t before = cMoveController::GetCount(level);
    auto* walker = new cMoveController("walker", level);
    EXPECT_TRUE(walker->path.GetPoints().empty());
    EXPECT_FALSE(walker->properties.visible);
    EXPECT_EQ(cMoveController::GetCount(level), before + 1) << "it counts as alive";
    // Nor does a level without work places route anyone.
    level->workPlaces.clear();
    auto* homeless = new cMoveController("walker", level);
    EXPECT_TRUE(homeless->path.GetPoints().empty());
}

TEST_F(WalkersTest, DirectionsFollowTheWalkAndOnlyWalksAcrossTheYAxisPause) {
    struct sCase {
        float x, y;
        int32_t direction;
    } cases[] = {{0, 1, cMoveController::kUp},     {0, -1, cMoveController::kDown},
                 {1, 0, cMoveController::kLeft},   {-1, 0, cMoveController::kRight},
                 {0.8f, 0.6f, cMoveController::kLeft}, {-0.6f, -0.8f, cMoveController::kDown},
                 {0.6f, 0.8f, cMoveController::kUp}, {-0.8f, -0.6f, cMoveController::kRight}};
    for (const sCase& c : cases)
        EXPECT_EQ(cMoveController::DirectionOf(cVector3d(c.x, c.y, 0)), c.direction) << c.x << ", " << c.y;

    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    LayRoads(level);
    auto* walker = new cMoveController("walker", level);
    ASSERT_NE(walker->directionChildren[cMoveController::kStand], nullptr);
    // Figures without a "move" clip end their cycle every frame: every frame may pause.
    for (int32_t direction : {cMoveController::kUp, cMoveController::kDown}) {
        walker->arrived = true; // no turning from the path
        walker->SetDirection(direction);
        for (int i = 0; i < 200; ++i) {
            walker->Update(0.0f);
            ASSERT_EQ(walker->direction, direction) << "walks along y never stop";
        }
    }
    walker->SetDirection(cMoveController::kLeft);
    walker->savedDirection = cMoveController::kLeft;
    int paused = 0, frames = 2000;
    for (int i = 0; i < frames; ++i) {
        walker->Update(0.0f);
        if (walker->direction == cMoveController::kStand) {
            ++paused;
            EXPECT_FLOAT_EQ(walker->speed, 0.0f);
            EXPECT_TRUE(walker->directionChildren[cMoveController::kStand]->properties.visible);
            EXPECT_FALSE(walker->directionChildren[cMoveController::kLeft]->properties.visible);
        } else {
            EXPECT_EQ(walker->direction, cMoveController::kLeft) << "a pause resumes the saved direction";
        }
    }
    // 9 of 100 draws pause, 91 of 100 resume.
    EXPECT_GT(paused, frames * 4 / 100);
    EXPECT_LT(paused, frames * 16 / 100);
}

TEST_F(WalkersTest, APasserByChoosesItsNextStepWhenItsShownFigurePlaysNoMoveClip) {
    test::sMotionKeys keys;
    keys.times = {0.0f, 10.0f};
    keys.positions = {{0, 0, 0, 0}, {0, 2, 0, 0}};
    content.AddMotion("bob", test::MotionBytes(keys));
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    LayRoads(level);
    // Each direction's figure bobs through "move" in half a second.
    const auto giveMotion = [](cGameObject* child) {
        child->motions->SetMotion("bob");
        sMotionClip clip;
        clip.name = "move";
        clip.last = 10.0f;
        clip.length = 0.5f;
        child->motions->player->AddClips({clip});
    };
    // A change made while the shown figure plays "move", and whether the walker then chooses its step (pause
    // or walk on) in every frame: it does while nothing it shows plays "move".
    struct sCase {
        const char* change;
        void (*apply)(cMoveController* walker, void (*give)(cGameObject*));
        bool choosesEveryFrame;
    } cases[] = {
        {"nothing", [](cMoveController*, void (*)(cGameObject*)) {}, false},
        {"the shown figure's motion replaced",
         [](cMoveController* w, void (*give)(cGameObject*)) { give(w->directionChildren[w->direction]); }, false},
        {"the shown figure's clip stopped",
         [](cMoveController* w, void (*)(cGameObject*)) { w->directionChildren[w->direction]->motions->StopMotions(); },
         false},
        {"the figure hidden", [](cMoveController* w, void (*)(cGameObject*)) { w->figure->SetVisible(false); }, true},
        {"the shown figure taken off the figure",
         [](cMoveController* w, void (*)(cGameObject*)) {
             w->directionChildren[w->direction]->node->SetParent(w->directionChildren[cMoveController::kStand], false);
         },
         true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.change);
        auto* walker = new cMoveController("walker", level);
        ASSERT_NE(walker->figure, nullptr);
        for (cGameObject* child : walker->directionChildren)
            giveMotion(child);
        walker->arrived = true; // no turning from the path
        walker->savedDirection = cMoveController::kLeft;
        walker->SetDirection(cMoveController::kLeft);
        ASSERT_TRUE(walker->directionChildren[cMoveController::kLeft]->motions->IsNamedMotionPlaying("move"));
        c.apply(walker, giveMotion);
        walker->Update(0.0f);
        const int32_t first = walker->direction;
        int changes = 0;
        for (int i = 0; i < 400; ++i) {
            const int32_t before = walker->direction;
            walker->Update(0.0f); // the clip never ends by itself
            changes += walker->direction != before;
        }
        if (c.choosesEveryFrame) {
            EXPECT_GT(changes, 0) << "9 of 100 choices pause, 91 of 100 walk on";
        } else {
            EXPECT_EQ(changes, 0);
            cGameObject* shown = walker->directionChildren[first];
            EXPECT_TRUE(shown->motions->player->IsPlaying() && shown->motions->player->currentName == "move")
                << "the figure shown in the first frame plays its step";
        }
        // A clip's end is a step's end: the next frame plays it again.
        if (!c.choosesEveryFrame) {
            walker->Update(0.6f);
            walker->Update(0.0f);
            cGameObject* shown = walker->directionChildren[walker->direction];
            EXPECT_TRUE(shown->motions->IsNamedMotionPlaying("move"));
        }
        walker->DeleteLater();
        Step(0.0f);
    }
}

TEST_F(WalkersTest, APasserByAtTheEndFadesOutAndGoes) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    LayRoads(level);
    auto* walker = new cMoveController("walker", level);
    ASSERT_FALSE(walker->path.GetPoints().empty());
    walker->distance = walker->path.GetLength();
    walker->savedDirection = walker->direction = cMoveController::kUp;
    const int32_t before = cMoveController::GetCount(level);
    level->Update(0.01f);
    EXPECT_TRUE(walker->arrived);
    EXPECT_TRUE(walker->properties.visible) << "passers-by stay to fade";
    level->passerTimer = 100.0f;
    // Whole frames: the fade starts from the colour the scene worked out.
    for (int i = 0; i < 6 && cMoveController::GetCount(level) == before; ++i)
        Step(0.25f);
    EXPECT_EQ(cMoveController::GetCount(level), before - 1);
}

TEST_F(WalkersTest, TheSecondWorkerOfAJobStartsLaterAndTheBarWaitsForItsArrival) {
    cGameLevel* level = nullptr;
    cBuilding* hut = WorkSite(level, 5 * 20 + 10);
    ASSERT_NE(hut, nullptr);
    const cWorkerCrew& crew = panel->hud.crew;
    Hire(3);
    ASSERT_EQ(crew.GetWorkers().size(), 3u);
    for (cWorkerController* worker : crew.GetWorkers())
        EXPECT_FALSE(worker->properties.visible);

    hut->StartJob(nullptr, 2, 1.0f);
    EXPECT_TRUE(Dispatch(2, hut));
    EXPECT_EQ(state->busyWorkers, 2);
    EXPECT_FALSE(Dispatch(2, hut)) << "a building is staffed once";
    cWorkerController* first = crew.GetWorkers()[0];
    cWorkerController* second = crew.GetWorkers()[1];
    EXPECT_FALSE(crew.GetWorkers()[2]->properties.visible);
    EXPECT_FLOAT_EQ(first->startDelay, 0.0f);
    EXPECT_FLOAT_EQ(second->startDelay, 0.25f);
    ASSERT_FALSE(first->path.GetPoints().empty());
    EXPECT_FLOAT_EQ(second->speed, 100.0f);

    Walk(level, 0.2f);
    EXPECT_GT(first->distance, 0.0f);
    EXPECT_FLOAT_EQ(second->distance, 0.0f) << "it waits out its delay";
    EXPECT_FALSE(hut->BuildStep());
    // The first is in after its walk; the bar still waits for the second, 0.25 s behind.
    const float walk = first->path.GetLength() / 100.0f;
    Walk(level, walk - 0.2f + 0.1f);
    EXPECT_EQ(hut->workersArrived, 1);
    EXPECT_FALSE(first->properties.visible) << "inside the building";
    EXPECT_FALSE(hut->BuildStep());
    Walk(level, 0.25f);
    EXPECT_EQ(hut->workersArrived, 2);
    EXPECT_TRUE(hut->BuildStep()) << "the bar starts with the second";

    // The job's end gives them back: parked, free, not busy.
    EXPECT_TRUE(panel->hud.ReleaseWorker(hut));
    EXPECT_EQ(state->busyWorkers, 0);
    for (cWorkerController* worker : {first, second}) {
        EXPECT_TRUE(worker->free);
        EXPECT_EQ(worker->GetJob(), nullptr);
        EXPECT_FLOAT_EQ(worker->transform.world.GetTranslation().x, -1000.0f);
    }
}

TEST_F(WalkersTest, AReleasedWorkerTurnsHomeOrFadesWithoutAWay) {
    cGameLevel* level = nullptr;
    cBuilding* hut = WorkSite(level, 5 * 20 + 14);
    ASSERT_NE(hut, nullptr);
    const cWorkerCrew& crew = panel->hud.crew;
    Hire(1);
    cWorkerController* worker = crew.GetWorkers()[0];

    // On its way, released: it walks back to its work place.
    ASSERT_TRUE(Dispatch(1, hut));
    Walk(level, 0.3f);
    ASSERT_TRUE(worker->properties.visible);
    panel->hud.ReleaseWorker(hut);
    EXPECT_TRUE(worker->free);
    EXPECT_FALSE(worker->fading);
    ASSERT_FALSE(worker->path.GetPoints().empty());
    int32_t column = 0, row = 0;
    ASSERT_TRUE(level->grid.WorldToCell(worker->path.GetPoints().back().Position(), column, row));
    EXPECT_EQ(std::abs(column - worker->homeRect.x0) + std::abs(row - worker->homeRect.y0), 1)
        << "the way ends beside its work place: " << column << ", " << row;

    // Sent again and cut off from home on the way: it fades over 1.5 s and hides.
    ASSERT_TRUE(Dispatch(1, hut));
    Walk(level, 0.3f);
    // Home is now a corner closed off from the rest.
    worker->homeRect = sCellRect{19, 11, 20, 12};
    level->grid.cells[11 * 20 + 18].available = false;
    level->grid.cells[10 * 20 + 19].available = false;
    panel->hud.ReleaseWorker(hut);
    EXPECT_TRUE(worker->fading);
    Walk(level, 0.75f);
    EXPECT_NEAR(worker->transform.colour.a, 0.5f, 0.05f);
    EXPECT_TRUE(worker->properties.visible);
    Walk(level, 0.8f);
    EXPECT_FALSE(worker->properties.visible);
}

TEST_F(WalkersTest, WorkersGoOnlyWhereTheyCanWalkAndABuildingThatGoesGivesThemBack) {
    cGameLevel* level = nullptr;
    cBuilding* near = WorkSite(level, 5 * 20 + 8);
    ASSERT_NE(near, nullptr);
    cBuilding* far = Hut(level, 0 * 20 + 15);
    ASSERT_NE(far, nullptr);
    const cWorkerCrew& crew = panel->hud.crew;
    Hire(2);
    ASSERT_TRUE(Dispatch(1, near));
    Walk(level, 0.2f);
    panel->hud.ReleaseWorker(near);
    // One worker is out on the road, the other at home: hidden ones always count, so a job for two may go
    // to a building the road reaches, not to one it does not.
    EXPECT_FALSE(Dispatch(2, far)) << "the visible worker has no road to it";
    EXPECT_EQ(state->busyWorkers, 0);
    EXPECT_TRUE(Dispatch(2, near));
    EXPECT_EQ(state->busyWorkers, 2);

    // The building goes while they walk to it: they are free again and nobody stays busy.
    level->RemoveObject(near);
    delete near;
    Walk(level, 0.1f);
    EXPECT_EQ(state->busyWorkers, 0);
    for (cWorkerController* worker : crew.GetWorkers())
        EXPECT_TRUE(worker->free);

    // Fewer workers than walkers: all go, those on a job no longer busy, and new hidden ones come.
    ASSERT_TRUE(Dispatch(1, far) || Dispatch(1, Hut(level, 5 * 20 + 12)));
    EXPECT_EQ(state->busyWorkers, 1);
    Hire(1);
    const std::vector<cWorkerController*> hired = panel->hud.GetWorkers();
    ASSERT_EQ(hired.size(), 1u);
    EXPECT_FALSE(hired[0]->properties.visible);
    EXPECT_EQ(state->busyWorkers, 0);
}

// A hire on the worker page brings its workers as walkers of the level, hidden until a job sends them; a
// second hire adds to them.
TEST_F(WalkersTest, AHireOnTheWorkerPageMakesItsWalkingWorkersOnTheLevel) {
    cGameLevel* level = nullptr;
    cBuilding* hut = WorkSite(level, 5 * 20 + 6);
    ASSERT_NE(hut, nullptr);
    cWorkerPage* page = new cWorkerPage("hire_page", panel);
    cGameObject* button = new cGameObject("worker_button_0", page);
    new cGameObject("build_progress", page);
    page->OnCreate();
    ASSERT_EQ(page->offers.size(), 1u);
    page->offers[0] = {2, 100, 1.0f};
    state->money = 1000;
    for (size_t hired : {2u, 4u}) {
        page->OnHire(button);
        for (int i = 0; i < 30 && page->hireSlot >= 0; ++i)
            page->Update(0.1f);
        ASSERT_EQ(page->hireSlot, -1);
        EXPECT_EQ(state->workers, static_cast<int32_t>(hired));
        ASSERT_EQ(panel->hud.GetWorkers().size(), hired);
        EXPECT_EQ(panel->hud.GetWorkers().size(), hired);
        for (cWorkerController* worker : panel->hud.GetWorkers()) {
            EXPECT_FALSE(worker->properties.visible) << "hidden until sent";
            EXPECT_EQ(worker->GetParent(), level);
        }
    }
    // They are the ones a job draws on.
    hut->StartJob(nullptr, 4, 1.0f);
    for (int i = 0; i < 60 && !level->jobList.empty(); ++i)
        Step(0.1f);
    EXPECT_TRUE(level->jobList.empty()) << "the hired workers came";
    EXPECT_EQ(state->busyWorkers, 4);
}

TEST_F(WalkersTest, TheHudDispatchesTheWalkingWorkersToAJob) {
    cGameLevel* level = nullptr;
    cBuilding* hut = WorkSite(level, 5 * 20 + 6);
    ASSERT_NE(hut, nullptr);
    state->workers = 2;
    panel->hud.SetWorkersText(state->workers, state->busyWorkers);
    hut->StartJob(nullptr, 2, 1.0f);
    ASSERT_EQ(level->jobList.size(), 1u);
    for (int i = 0; i < 40 && !level->jobList.empty(); ++i)
        Step(0.1f);
    EXPECT_TRUE(level->jobList.empty()) << "the workers came and the bar started";
    ASSERT_EQ(panel->hud.GetWorkers().size(), 2u);
    EXPECT_EQ(panel->hud.GetWorkers()[0]->GetParent(), level) << "they walk on the level";
    EXPECT_EQ(state->busyWorkers, 2);
}

// The workers walk on their level and go with it: the HUD keeps no handles of them into the next level,
// however many levels the player goes through.
TEST_F(WalkersTest, TheHudForgetsTheWorkersOfALevelThatWent) {
    cGameLevel* level = nullptr;
    ASSERT_NE(WorkSite(level, 5 * 20 + 6), nullptr);
    Hire(3);
    ASSERT_EQ(panel->hud.crew.handles.size(), 3u);
    for (int round = 1; round <= 2; ++round) {
        panel->inGameOptions->FireEvent("on_map");
        for (int i = 0; i < 16 && cGameLevel::GetCurrent(); ++i)
            Step();
        ASSERT_EQ(cGameLevel::GetCurrent(), nullptr);
        for (int i = 0; i < 8 && !map->IsUp(); ++i)
            Step();
        level = RunFromMap("isle");
        ASSERT_NE(level, nullptr);
        Play(level);
        Hire(3);
        EXPECT_EQ(panel->hud.GetWorkers().size(), 3u) << "round " << round;
        EXPECT_EQ(panel->hud.crew.handles.size(), 3u) << "round " << round;
    }
}

// A crew that goes lets its workers go with it: none is left walking on the level for nobody.
TEST_F(WalkersTest, ACrewThatGoesTakesItsWorkersOffTheLevel) {
    cGameLevel* level = nullptr;
    ASSERT_NE(WorkSite(level, 5 * 20 + 6), nullptr);
    std::vector<int32_t> hired;
    {
        cWorkerCrew crew;
        crew.SetCount(2, level);
        ASSERT_EQ(crew.GetWorkers().size(), 2u);
        EXPECT_EQ(crew.GetWorkers()[0]->GetParent(), level);
        hired = crew.handles;
    }
    Walk(level, 0.05f);
    for (int32_t handle : hired)
        EXPECT_EQ(FindObjectByHandle(handle), nullptr);
}

} // namespace
