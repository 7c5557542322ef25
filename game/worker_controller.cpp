#include "game/worker_controller.h"

#include <algorithm>

#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/map_object.h"
#include "source/log.h"
#include "source/windows/game_hud.h"
#include "source/windows/game_panel.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"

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
    speed = cGameLevel::s_roadSpeed;
}

cWorkerController::~cWorkerController() {
    cWorkerCrew::Get().Forget(this);
}

cBuilding* cWorkerController::GetJob() const {
    return jobHandle ? dynamic_cast<cBuilding*>(FindObjectByHandle(jobHandle)) : nullptr;
}

bool cWorkerController::TakeCellOfPosition() {
    const cCellGrid* grid = Grid();
    int32_t column = 0, row = 0;
    if (!grid || !grid->WorldToCell(transform.world.GetTranslation(), column, row))
        return false;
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
    startDelay = delay;
    jobHandle = GetObjectHandle(building);
    free = false;
    fading = false;
    fresh = true;
    NextWalk();
    fresh = false;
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
        if (cCellGrid* grid = Grid())
            if (grid->IsInside(fromRect) && grid->IsInside(homeRect))
                grid->FindRoute({fromRect}, homeRect, this);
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
            PlanPath({fromRect}, job->footprint, &here);
        else
            ClearPath();
    }
    if (!path.GetPoints().empty()) {
        // Up to the building's side rather than into its middle.
        cBoundingBox box = job->groundBox;
        box.Transform(job->transform.world);
        const cVector3d last = path.GetPoints().back().Position();
        cVector3d edge;
        box.ClosestPointOnEdgesXY(edge, last);
        SetTarget(cVector3d(edge.x, edge.y, 0.0f));
        return;
    }
    job->workersArrived = 0;
    // No way to the job: the job lets its workers go and asks again.
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.ReleaseWorker(job);
    else
        cWorkerCrew::Get().Release(job);
    if (!free)
        FinishJob();
}

void cWorkerController::OnArrive() {
    if (cBuilding* job = GetJob())
        ++job->workersArrived;
}

void cWorkerController::Update(float dt) {
    // A building that went while its workers were on it gives them back.
    if (jobHandle != 0 && !GetJob()) {
        jobHandle = 0;
        if (!free) {
            if (cGameState* state = cGameState::GetCurrent())
                state->busyWorkers = std::max(0, state->busyWorkers - 1);
            FinishJob();
        }
    }
    startDelay -= dt;
    moving = startDelay < 0.0f && !fading;
    cHumanController::Update(dt);
    if (fading) {
        fadeTimer -= dt;
        transform.SetColour(sColor(1.0f, 1.0f, 1.0f, std::clamp(fadeTimer / kFadeTime, 0.0f, 1.0f)));
        if (fadeTimer < 0.0f)
            SetVisible(false);
    } else if (!path.GetPoints().empty()) {
        TakeCellOfPosition();
    }
}

void cWorkerController::FinishJob() {
    startDelay = 0.0f;
    jobHandle = 0;
    free = true;
    fading = false;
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

cWorkerCrew& cWorkerCrew::Get() {
    static cWorkerCrew crew;
    return crew;
}

namespace {

cWorkerController* AsWorker(cGameObject* object) {
    return dynamic_cast<cWorkerController*>(object);
}

} // namespace

void cWorkerCrew::Install() {
    sWorkerKind kind;
    // They walk over the level's island and move with its update, whatever the panel shows.
    kind.create = [](cGameObject* panel) -> cGameObject* {
        cGameObject* level = cGameLevel::GetWalkersLevel();
        cWorkerController* worker = new cWorkerController("worker", level ? level : panel);
        worker->SetVisible(false);
        Get().workers.push_back(worker);
        return worker;
    };
    kind.isFree = [](cGameObject* object) {
        const cWorkerController* worker = AsWorker(object);
        return worker && worker->free && !worker->deletePending;
    };
    kind.jobOf = [](cGameObject* object) -> cBuilding* {
        const cWorkerController* worker = AsWorker(object);
        return worker ? worker->GetJob() : nullptr;
    };
    kind.sendToJob = [](cGameObject* object, cBuilding* building, float delay) {
        if (cWorkerController* worker = AsWorker(object))
            worker->SendToJob(building, delay);
    };
    kind.finishJob = [](cGameObject* object) {
        if (cWorkerController* worker = AsWorker(object))
            worker->FinishJob();
    };
    WorkerKind() = kind;
}

void cWorkerCrew::SetCount(int32_t total, cGameObject* parent) {
    total = std::max(0, total);
    if (total < static_cast<int32_t>(workers.size())) {
        // Out of the list first: their destructors then find nothing to forget.
        std::vector<cWorkerController*> going;
        going.swap(workers);
        cGameState* state = cGameState::GetCurrent();
        for (cWorkerController* worker : going) {
            // A worker that goes in the middle of a job is no longer busy.
            if (!worker->free && state)
                state->busyWorkers = std::max(0, state->busyWorkers - 1);
            worker->DeleteLater();
        }
    }
    while (static_cast<int32_t>(workers.size()) < total) {
        cWorkerController* worker = new cWorkerController("worker", parent);
        worker->SetVisible(false);
        workers.push_back(worker);
    }
}

bool cWorkerCrew::Release(cBuilding* building) {
    const int32_t handle = building ? GetObjectHandle(building) : 0;
    if (!handle)
        return true;
    cGameState* state = cGameState::GetCurrent();
    // A finishing worker may route and release again: walk a copy.
    const std::vector<cWorkerController*> crew = workers;
    for (cWorkerController* worker : crew) {
        if (worker->jobHandle != handle || std::find(workers.begin(), workers.end(), worker) == workers.end())
            continue;
        if (state)
            state->busyWorkers = std::max(0, state->busyWorkers - 1);
        worker->FinishJob();
    }
    return true;
}

void cWorkerCrew::Forget(cWorkerController* worker) {
    auto found = std::find(workers.begin(), workers.end(), worker);
    if (found != workers.end())
        workers.erase(found);
}
