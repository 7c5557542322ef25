/*
 * The crew is kept as object handles, and each operation turns them into pointers to the workers
 * still alive through GetWorkers. SetCount grows the crew by adding the workers it lacks, but
 * shrinks it by dismissing everyone and building the smaller crew anew. SetCount and Release both
 * take one from BusyWorkers for each busy worker they let go.
 */
#include "game/worker_crew.h"

#include <algorithm>

#include "game/game_state.h"
#include "game/map_object.h"
#include "game/worker_controller.h"
#include "source/scene/object_handles.h"

cWorkerCrew::~cWorkerCrew() {
    // Only marked: the level they walk on deletes them at its next step, or with itself.
    for (cWorkerController* worker : GetWorkers()) {
        worker->SetVisible(false);
        worker->DeleteLater();
    }
}

std::vector<cWorkerController*> cWorkerCrew::GetWorkers() const {
    std::vector<cWorkerController*> live;
    for (int32_t handle : handles)
        if (auto* worker = dynamic_cast<cWorkerController*>(FindObjectByHandle(handle)))
            if (!worker->deletePending)
                live.push_back(worker);
    return live;
}

int32_t cWorkerCrew::SetCount(int32_t total, cGameObject* parent) {
    total = std::max(0, total);
    handles.erase(std::remove_if(handles.begin(), handles.end(),
                                 [](int32_t handle) { return FindObjectByHandle(handle) == nullptr; }),
                  handles.end());
    std::vector<cWorkerController*> live = GetWorkers();
    int32_t released = 0;
    // With 5 workers and a total of 3, all 5 go and 3 new ones are made; if 2 of the 5 were busy,
    // the result is 2.
    if (static_cast<size_t>(total) < live.size()) {
        for (cWorkerController* worker : live) {
            if (!worker->free) {
                ++released;
                cBuilding* job = worker->GetJob();
                // A crew still gathering starts its count over: with 3 needed and 2 arrived it
                // returns to 0. A complete crew's count is left alone.
                if (job && job->workersNeeded > job->workersArrived)
                    job->workersArrived = 0;
            }
            worker->SetVisible(false);
            worker->DeleteLater();
        }
        handles.clear();
        live.clear();
        if (cGameState* state = cGameState::GetCurrent())
            if (released > 0)
                state->Add(eResource::BusyWorkers, -released);
    }
    // Without a parent no worker is made, so a reduction then leaves the crew empty.
    while (parent && live.size() < static_cast<size_t>(total)) {
        auto* worker = new cWorkerController("worker", parent);
        // SendToJob takes a hidden worker as being at home.
        worker->SetVisible(false);
        live.push_back(worker);
        handles.push_back(GetObjectHandle(worker));
    }
    return released;
}

void cWorkerCrew::Release(cBuilding* building) {
    if (!building)
        return;
    cGameState* state = cGameState::GetCurrent();
    for (cWorkerController* worker : GetWorkers()) {
        if (worker->GetJob() != building)
            continue;
        if (state)
            state->Add(eResource::BusyWorkers, -1);
        // This clears the worker's job, so a second release for the same building finds nobody and
        // gives nothing back.
        worker->FinishJob();
    }
}
