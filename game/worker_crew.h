#pragma once
// The hired workers: one walking `cWorkerController` per worker of the game state. The HUD owns the crew and
// hires, dispatches and releases through it. The walkers live on the walkers' level and go with it, so the
// crew holds them by handle and a walker deleted meanwhile is simply no longer found; a crew that goes lets
// its walkers go too.

#include <cstdint>
#include <vector>

class cBuilding;
class cGameObject;
class cWorkerController;

class cWorkerCrew {
public:
    cWorkerCrew() = default;
    ~cWorkerCrew();
    cWorkerCrew(const cWorkerCrew&) = delete;
    cWorkerCrew& operator=(const cWorkerCrew&) = delete;

    // The living walkers, in hiring order.
    std::vector<cWorkerController*> GetWorkers() const;
    // A total lower than the walkers there are lets them all go: each busy one is a busy worker less, and a
    // job still waiting for its workers waits afresh rather than counting one that will never come. Then
    // hidden walkers named "worker" are made under the parent (none without one) until there is one per
    // worker. Returns how many busy walkers went.
    int32_t SetCount(int32_t total, cGameObject* parent);
    // Every walker of the building's job is a busy worker less and finishes its job.
    void Release(cBuilding* building);

    // Handles of the walkers, in hiring order; those of walkers deleted with their level are dropped by the
    // next SetCount.
    std::vector<int32_t> handles;
};
