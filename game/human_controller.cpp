#include "game/human_controller.h"

#include <algorithm>

#include "game/cell_grid.h"
#include "game/game_level.h"

namespace {

std::vector<cHumanController*>& Walkers() {
    static std::vector<cHumanController*> walkers;
    return walkers;
}

} // namespace

cHumanController::cHumanController(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    // The step reads the cursor and the walk's numbers first, two lines that start at the cursor.
    SetUpdateLine(&cursor);
    Walkers().push_back(this);
}

cHumanController::~cHumanController() {
    std::vector<cHumanController*>& walkers = Walkers();
    auto found = std::find(walkers.begin(), walkers.end(), this);
    if (found != walkers.end())
        walkers.erase(found);
}

const std::vector<cHumanController*>& cHumanController::GetAll() {
    return Walkers();
}

void cHumanController::ClearAll() {
    Walkers().clear();
}

cCellGrid* cHumanController::Grid() {
    cGameLevel* level = cGameLevel::GetWalkersLevel();
    return level ? &level->grid : nullptr;
}

// The step's end, wherever the point came from: the walker placed there, and its arrival at the path's end.
inline void cHumanController::Reach(const cVector3d& at) {
    transform.SetWorldTranslation(cVector3d(at.x, at.y, kDepth));
    if (distance >= path.GetLength() && !path.GetPoints().empty())
        Arrive();
}

void cHumanController::Update(float dt) {
    cGameObject::Update(dt);
    if (!moving)
        return;
    distance += speed * dt;
    cVector3d at;
    // Most frames a walker stays on last frame's stretch or steps onto the next: neither step makes a call.
    if (!path.EvaluateOnCursor(at, distance, cursor)) {
        StepOffCursor();
        return;
    }
    Reach(at);
}

void cHumanController::StepOffCursor() {
    cVector3d at;
    path.Evaluate(at, distance, cursor);
    Reach(at);
}

void cHumanController::Arrive() {
    OnArrive();
    SetVisible(visibleAfterArrival);
}

void cHumanController::SetTarget(const cVector3d& point) {
    path.AddPoint(cVector3d(point.x, point.y, 0.0f));
}

void cHumanController::ClearPath() {
    distance = 0.0f;
    cursor = sPathCursor();
    path.Clear();
}

void cHumanController::PlanPath(cCellRectSpan sources, const sCellRect& target, const cVector3d* start) {
    ClearPath();
    if (start)
        path.AddPoint(cVector3d(start->x, start->y, 0.0f));
    if (cCellGrid* grid = Grid())
        grid->FindRoute(sources, target, this);
}
