#pragma once
// The workers who walk to a building's job and back. `cWorkerController` is one hired worker: hidden and
// free at home, sent to a job after a start delay, inside the building (hidden, counted by the building)
// while it works, then free again: parked when it is inside, walking home or fading out when it is still on
// its way. `cWorkerCrew` keeps one walker per hired worker, which the HUD hires and dispatches; the
// buildings reach it through their worker seam, which keeps one walker per worker of the game state under
// the building's level.

#include <cstdint>
#include <vector>

#include "game/human_controller.h"

class cBuilding;

class cWorkerController : public cHumanController {
public:
    // How long a worker without a way home takes to fade out.
    static constexpr float kFadeTime = 1.5f;

    // Its figure from the scene "worker"; free, walking at the level's road speed.
    cWorkerController(const std::string& name, cGameObject* parent);
    ~cWorkerController() override;

    // Sent to the building's job: it starts walking once the delay has passed.
    void SendToJob(cBuilding* building, float delay);
    // Free again: parked when it is inside a building, else it walks home, or fades out without a way.
    void FinishJob();
    void NextWalk() override;
    void OnArrive() override;
    void Update(float dt) override;

    // The building whose job it serves, while it exists.
    cBuilding* GetJob() const;

    int32_t jobHandle = 0;
    float startDelay = 0.0f;
    sCellRect fromRect;
    sCellRect homeRect;
    bool fading = false;
    bool fresh = false;
    float fadeTimer = 0.0f;
    bool free = true;

private:
    // Its world position lies on a cell: fromRect becomes that cell.
    bool TakeCellOfPosition();
};

class cWorkerCrew {
public:
    // The crew the buildings' jobs draw on.
    static cWorkerCrew& Get();
    // Makes these walkers the HUD's workers: the HUD hires, dispatches and releases them, and each one it
    // makes is also listed here.
    static void Install();

    // A total lower than the walkers there are deletes them all; then hidden walkers named "worker" are
    // made under the parent until there is one per worker.
    void SetCount(int32_t total, cGameObject* parent);
    // Every worker of the building's job is one busy worker less and finishes its job.
    bool Release(cBuilding* building);
    // A walker that goes is no longer listed.
    void Forget(cWorkerController* worker);

    std::vector<cWorkerController*> workers;
};
