#pragma once
// The workers who walk to a building's job and back. `cWorkerController` is one hired worker: hidden and
// free at home, sent to a job after a start delay, inside the building (hidden, counted by the building)
// while it works, then free again: parked when it is inside, walking home or fading out when it is still on
// its way. The HUD's `cWorkerCrew` (game/worker_crew.h) keeps one per hired worker.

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

    // The last lookup of the job, kept while no handle has changed hands since (a building that goes lets
    // its handle go): each frame asks for the job, and the handle table's lock and search are its cost.
    mutable int32_t m_foundHandle = 0;
    mutable uint64_t m_foundAt = 0;
    mutable cBuilding* m_found = nullptr;
};
