/*
 * A worker's state is its job handle together with `free`, `fading` and its visibility. SendToJob
 * sets the handle and has NextWalk plan the way out; Update runs down the delay and moves the
 * figure, OnArrive counts it at the building, and FinishJob clears the handle and calls NextWalk
 * again for the way home. NextWalk tells the two directions apart by whether a job is found.
 * `fresh` is raised just around those two calls and makes an outward walk begin at the level's
 * work places instead of the worker's own position.
 */
#include "game/worker_controller.h"

#include <algorithm>

#include "game/cell_grid.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/level_screens.h"
#include "game/map_object.h"
#include "source/log.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"
#include "source/windows/game_hud.h"

namespace {

void PlaceAt(cGameObject* object, const cVector3d& point) {
    object->transform.SetWorldTranslation(point);
}

// The level the workers walk on: the building's, else the walkers' level.
cGameLevel* WorkLevel(cBuilding* building) {
    cGameLevel* level = building ? building->Level() : nullptr;
    return level ? level : cGameLevel::GetWalkersLevel();
}

} // namespace

cWorkerController::cWorkerController(const std::string& name, cGameObject* parent)
    : cHumanController(name, parent) {
    cResourceRef<cSceneResource> scene("worker");
    if (scene && scene->GetRoot())
        CreateChildren(scene->GetRoot());
    else
        ZT_LOG(1, "No figure scene \"worker\": workers walk unseen");
    const cGameLevel* level = cGameLevel::GetWalkersLevel();
    const cGame* game = cGame::GetCurrent();
    // The walkers' level decides the speed, then the current game, then the built-in default when
    // neither exists.
    speed = level ? level->GetRoadSpeed() : game ? game->roadSpeed : cGame::kDefaultRoadSpeed;
}

cBuilding* cWorkerController::GetJob() const {
    if (!jobHandle)
        return nullptr;
    // The counter is read before the search, so a change that happens during it leaves an old
    // count behind and the next call searches again. A null result is kept in the same way.
    const uint64_t changes = GetObjectHandleChanges();
    if (jobHandle != m_foundHandle || changes != m_foundAt) {
        m_found = dynamic_cast<cBuilding*>(FindObjectByHandle(jobHandle));
        m_foundHandle = jobHandle;
        m_foundAt = changes;
    }
    return m_found;
}

bool cWorkerController::TakeCellOfPosition() {
    const cCellGrid* grid = Grid();
    int32_t column = 0, row = 0;
    if (!grid || !grid->WorldToCell(transform.world.GetTranslation(), column, row))
        return false;
    // The end column and row are exclusive: cell (4, 7) becomes 4, 7, 5, 8. On failure fromRect
    // keeps its earlier value.
    fromRect = sCellRect{column, row, column + 1, row + 1};
    return true;
}

void cWorkerController::SendToJob(cBuilding* building, float delay) {
    if (!properties.visible) {
        // Home is where the level's workers come from: its first work place.
        cGameLevel* level = WorkLevel(building);
        if (level && !level->workPlaces.empty())
            homeRect = level->workPlaces.front();
        SetVisible(true);
        fromRect = homeRect;
    }
    // All of this is set before NextWalk, which reads the handle and `free`; when it finds no way
    // it calls FinishJob, which resets the delay and the handle.
    startDelay = delay;
    jobHandle = GetObjectHandle(building);
    free = false;
    fading = false;
    fresh = true;
    NextWalk();
    fresh = false;
    // An earlier fade may have left the figure partly transparent.
    transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 1.0f));
    // It waits out its delay where its walk begins.
    if (!path.GetPoints().empty() && startDelay >= 0.0f) {
        float start = 0.0f;
        cVector3d at;
        path.Evaluate(at, start);
        PlaceAt(this, cVector3d(at.x, at.y, kDepth));
    }
}

void cWorkerController::NextWalk() {
    cBuilding* job = GetJob();
    cGameLevel* level = WorkLevel(job);
    if (!job) {
        ClearPath();
        // If either end lies outside the grid the path stays empty, which FinishJob takes as
        // having no way home.
        if (cCellGrid* grid = Grid())
            if (grid->IsInside(fromRect) && grid->IsInside(homeRect))
                grid->FindRoute(fromRect, homeRect, this);
        return;
    }
    if (fresh) {
        ClearPath();
        if (cCellGrid* grid = Grid())
            if (level)
                grid->FindRoute(level->workPlaces, job->footprint, this);
    } else {
        TakeCellOfPosition();
        const cVector3d here = transform.world.GetTranslation();
        if (cCellGrid* grid = Grid(); grid && grid->IsInside(fromRect))
            PlanPath(fromRect, job->footprint, &here);
        else
            ClearPath();
    }
    if (!path.GetPoints().empty()) {
        // Up to the building's side rather than into its middle.
        cBoundingBox box = job->groundBox;
        // The ground box is in the building's own space and the path in the world's, so the box is
        // moved before the two are compared.
        box.Transform(job->transform.world);
        const cVector3d last = path.GetPoints().back().Position();
        cVector3d edge;
        box.ClosestPointOnEdgesXY(edge, last);
        SetTarget(cVector3d(edge.x, edge.y, 0.0f));
        return;
    }
    job->workersArrived = 0;
    // No way to the job: the job lets its workers go and asks again. Without a HUD this worker, whose crew
    // nobody else counts, gives its own part back.
    if (cGameHud* hud = LevelHud()) {
        hud->ReleaseWorker(job);
    } else if (!free) {
        if (cGameState* state = cGameState::GetCurrent())
            state->Add(eResource::BusyWorkers, -1);
    }
    // Skipped when the release has already freed this worker. FinishJob calls NextWalk once more,
    // but with the handle cleared that call takes the homeward branch, so the nesting ends there.
    if (!free)
        FinishJob();
}

void cWorkerController::OnArrive() {
    // Reaching home also ends a walk, but there is no job then and nothing is counted.
    if (cBuilding* job = GetJob())
        ++job->workersArrived;
}

void cWorkerController::Update(float dt) {
    // A building that went while its workers were on it gives them back.
    if (jobHandle != 0 && !GetJob()) {
        // Clearing the handle keeps this branch from running again next frame, and the test of
        // `free` keeps a worker from being given back twice.
        jobHandle = 0;
        if (!free) {
            if (cGameState* state = cGameState::GetCurrent())
                state->Add(eResource::BusyWorkers, -1);
            FinishJob();
        }
    }
    startDelay -= dt;
    // Set before the base update so that this frame's step already obeys the delay and the fade.
    moving = startDelay < 0.0f && !fading;
    cHumanController::Update(dt);
    if (fading) {
        fadeTimer -= dt;
        // Alpha follows the time left: 0.75 of the 1.5 gives 0.5. The clamp covers the last frame,
        // where the timer falls below zero.
        transform.SetColour(sColor(1.0f, 1.0f, 1.0f, std::clamp(fadeTimer / kFadeTime, 0.0f, 1.0f)));
        if (fadeTimer < 0.0f)
            SetVisible(false);
    } else if (!path.GetPoints().empty()) {
        // Keeps fromRect on the current cell, because the way home is planned from it when the job
        // ends midway.
        TakeCellOfPosition();
    }
}

void cWorkerController::FinishJob() {
    startDelay = 0.0f;
    jobHandle = 0;
    free = true;
    fading = false;
    // A hidden worker has no walk to show, so it is put back at home at once and its figure parked
    // far off.
    if (!properties.visible) {
        fromRect = homeRect;
        PlaceAt(this, cVector3d(-1000.0f, -1000.0f, 0.0f));
        return;
    }
    fresh = true;
    NextWalk();
    fresh = false;
    if (path.GetPoints().empty()) {
        fading = true;
        fadeTimer = kFadeTime;
    }
}
