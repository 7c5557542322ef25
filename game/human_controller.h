#pragma once
// The small figures that walk over a level's island: a scene object that follows a polyline path at a
// constant speed, at the walkers' depth, and arrives once it has covered the whole path. Routes come from
// the walkers' level's cell grid, which hands each route point to SetTarget. Passers-by, workers and
// tourists are kinds of it (move_controller.h, worker_controller.h).

#include <vector>

#include "game/map_object.h"
#include "source/path.h"
#include "source/scene/game_object.h"

class cCellGrid;

class cHumanController : public cGameObject {
public:
    // The depth every walker walks at.
    static constexpr float kDepth = -220.0f;

    cHumanController(const std::string& name, cGameObject* parent);
    ~cHumanController() override;

    // The base update, then the step along the path; the arrival once the whole path is covered.
    void Update(float dt) override;
    // The walker has covered its path (it then takes visibleAfterArrival).
    virtual void OnArrive() {}
    // Plans the walker's next stretch.
    virtual void NextWalk() {}
    // One route point, in route order: appended to the path at z 0.
    virtual void SetTarget(const cVector3d& point);

    // A new path: the start point first when given, then the route from the sources to the target on the
    // walkers' level's grid (nothing without a level).
    void PlanPath(cCellRectSpan sources, const sCellRect& target, const cVector3d* start);
    // Back to the path's start, with no points.
    void ClearPath();
    // The grid of the walkers' level, or null.
    static cCellGrid* Grid();

    // Every walker alive, in the order they were made. Nothing reads it for a rule; ClearAll forgets them
    // without deleting them.
    static const std::vector<cHumanController*>& GetAll();
    static void ClearAll();

    // What a frame's step reads, together on the two cache lines that start at the cursor (the parent's
    // update walk asks for them ahead, see SetUpdateLine): the cursor, then the walk's numbers beside the
    // path's header.
    // The stretch found last frame: the next frame's point comes from it while the walker stays on it.
    alignas(64) sPathCursor cursor;
    float distance = 0.0f;
    float speed = 100.0f;
    bool moving = true;
    // Walkers vanish on arrival unless a kind keeps them.
    bool visibleAfterArrival = false;
    cPath path{false};

private:
    // The frame's step beyond the cursor's stretch and the next (past the path's end, a path changed, the
    // walker set back) and the arrival, kept out of Update's usual path.
    [[gnu::noinline]] void StepOffCursor();
    [[gnu::noinline]] void Arrive();
    // Inline at every level of optimisation, as the step it ends.
    [[gnu::always_inline]] inline void Reach(const cVector3d& at);
};
