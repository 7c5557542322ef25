#include "game/move_controller.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "game/cell_grid.h"
#include "game/game_level.h"
#include "source/log.h"
#include "source/random.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_motions.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"

namespace {

// The passers-by of each level (their parent when made): a restart keeps the old level going beside the new one
// until the transition, and each level keeps to its own limit. A level's entry goes with its last passer-by.
std::unordered_map<const cGameObject*, int32_t>& Counts() {
    static std::unordered_map<const cGameObject*, int32_t> counts;
    return counts;
}

const std::string kMoveClip = "move";

const char* const kDirectionPaths[5] = {"parent/up", "parent/left", "parent/right", "parent/down",
                                        "parent/stand"};

} // namespace

cMoveController::cMoveController(const std::string& name, cGameObject* parent)
    : cHumanController(name, parent), m_countedIn(parent) {
    ++Counts()[m_countedIn];
    const std::string sceneName = FigureScene(Random() % kFigureCount);
    cResourceRef<cSceneResource> scene(sceneName);
    if (scene && scene->GetRoot())
        CreateChildren(scene->GetRoot());
    else
        ZT_LOG(1, "No figure scene \"%s\": the passer-by walks unseen", sceneName.c_str());
    figure = node->FindChild("parent");
    for (int i = 0; i < 5; ++i)
        directionChildren[i] = node->FindChildByPath(kDirectionPaths[i]);
    PlanRoute();
    SetDirection(kLeft);
    speed = kSpeed;
    savedDirection = kLeft;
    sideOffset = cVector3d(0.0f, 0.0f, 0.0f);
    arrived = false;
    visibleAfterArrival = true;
    // A passer-by without a route would stand at the path's origin, off the island, for good.
    if (path.GetPoints().empty())
        SetVisible(false);
}

cMoveController::~cMoveController() {
    auto found = Counts().find(m_countedIn);
    if (found != Counts().end() && --found->second <= 0)
        Counts().erase(found);
}

int32_t cMoveController::GetCount(const cGameObject* level) {
    auto found = Counts().find(level);
    return found == Counts().end() ? 0 : found->second;
}

std::string cMoveController::FigureScene(int32_t index) {
    return "human_" + IntToString(index + 1);
}

void cMoveController::PlanRoute() {
    cGameLevel* level = cGameLevel::GetWalkersLevel();
    cCellGrid* grid = Grid();
    if (!level || !grid || level->workPlaces.empty())
        return;
    const std::vector<sCellRect>& places = level->workPlaces;
    const sCellRect start = places[static_cast<size_t>(Random() % static_cast<int>(places.size()))];
    const int32_t width = grid->GetWidth(), height = grid->GetHeight();
    for (int32_t attempt = 0; attempt < kRouteAttempts; ++attempt) {
        int32_t column = 0, row = 0;
        bool farEnough = false;
        for (int32_t draw = 0; draw <= kRedrawsPerAttempt && !farEnough; ++draw) {
            column = width > 0 ? Random() % width : 0;
            row = height > 0 ? Random() % height : 0;
            const float dx = static_cast<float>(column - start.x0), dy = static_cast<float>(row - start.y0);
            farEnough = std::sqrt(dx * dx + dy * dy) >= kMinTargetDistance;
        }
        if (!farEnough)
            continue;
        ClearPath();
        grid->FindRoute(start, sCellRect{column, row, column + 1, row + 1}, this);
        if (!path.GetPoints().empty())
            return;
    }
}

void cMoveController::SetTarget(const cVector3d& point) {
    const cCellGrid* grid = Grid();
    int32_t column = 0, row = 0;
    if (!grid || !grid->WorldToCell(point, column, row))
        return;
    const sCell* cell = grid->GetCell(row * grid->GetWidth() + column);
    if (cell && cell->occupant == sCell::kRoad)
        cHumanController::SetTarget(point);
}

void cMoveController::SetDirection(int32_t d) {
    direction = d;
    for (int i = 0; i < 5; ++i) {
        cGameObject* child = directionChildren[i];
        if (child && i != d)
            child->SetVisible(false);
    }
    cGameObject* shown = d >= 0 && d < 5 ? directionChildren[d] : nullptr;
    if (!shown)
        return;
    shown->SetVisible(true);
    if (!shown->motions->IsMotionPlaying() && !shown->animations->IsAnyAnimationPlaying()) {
        shown->motions->PlayMotion("move");
        shown->animations->PlayAnimation("move");
    }
}

int32_t cMoveController::DirectionOf(const cVector3d& unit) {
    const float y = std::fmax(-1.0f, std::fmin(1.0f, unit.y));
    const float degrees = std::fabs(std::acos(y)) * 180.0f / 3.14159265f;
    if (degrees < 45.0f)
        return kUp;
    if (degrees > 135.0f)
        return kDown;
    return unit.x < 0.0f ? kRight : kLeft;
}

cVector3d cMoveController::SideOffset(int32_t d) {
    switch (d) {
    case kUp:
        return cVector3d(-4.0f, 0.0f, 0.0f);
    case kLeft:
        return cVector3d(0.0f, 6.0f, 0.0f);
    case kRight:
        return cVector3d(0.0f, -10.0f, 0.0f);
    case kDown:
        return cVector3d(4.0f, 0.0f, 0.0f);
    default:
        return cVector3d(0.0f, 0.0f, 0.0f);
    }
}

bool cMoveController::IsMovePlaying() const {
    // The shown direction's player answers most frames: while it plays "move" and is reached through visible
    // children, the walk of the whole figure would answer yes too. Else (the clip's end, a changed figure)
    // the figure is walked as before.
    const cGameObject* shown = direction >= 0 && direction < 5 ? directionChildren[direction] : nullptr;
    if (shown && figure && shown->GetParent() == figure && figure->GetParent() == this &&
        shown->properties.visible && figure->properties.visible) {
        const cMotionPlayer* player = shown->motions->player;
        if (player && player->IsPlaying() && player->currentName == kMoveClip)
            return true;
    }
    return motions->IsNamedMotionPlaying(kMoveClip) || animations->IsAnimationPlaying(kMoveClip);
}

void cMoveController::Update(float dt) {
    // At the end of each "move" cycle the figure may stop for a cycle; walking along the y axis it never does.
    if (!IsMovePlaying()) {
        if (direction == kLeft || direction == kRight || direction == kStand) {
            if (Random() % 100 > 90) {
                if (direction != kStand) {
                    savedDirection = direction;
                    direction = kStand;
                    speed = 0.0f;
                }
            } else {
                direction = savedDirection;
                speed = kSpeed;
            }
        }
        SetDirection(direction);
    }
    if (direction != kStand && !arrived) {
        float ahead = distance + 0.3f, here = distance;
        cVector3d next, now;
        sPathCursor aheadCursor = cursor;
        path.Evaluate(next, ahead, aheadCursor);
        path.Evaluate(now, here, cursor);
        cVector3d step(next.x - now.x, next.y - now.y, 0.0f);
        const float length = std::sqrt(step.x * step.x + step.y * step.y);
        if (length > 0.0f) {
            // Along a straight stretch the step's direction repeats bit for bit: its angle is taken again only
            // when it changes.
            const float ux = step.x / length, uy = step.y / length;
            if (ux != m_facedX || uy != m_facedY) {
                m_facedX = ux;
                m_facedY = uy;
                m_facedDirection = DirectionOf(cVector3d(ux, uy, 0.0f));
            }
            const int32_t d = m_facedDirection;
            if (d != direction)
                SetDirection(d);
        }
        const cVector3d target = SideOffset(direction);
        const cVector3d rest(target.x - sideOffset.x, target.y - sideOffset.y, target.z - sideOffset.z);
        const float restLength = std::sqrt(rest.x * rest.x + rest.y * rest.y + rest.z * rest.z);
        if (restLength > 0.0f) {
            const float move = std::fmin(speed * dt * 0.25f, restLength) / restLength;
            sideOffset = cVector3d(sideOffset.x + rest.x * move, sideOffset.y + rest.y * move,
                                   sideOffset.z + rest.z * move);
        }
        if (figure) {
            cMatrix offset;
            offset.Translation(sideOffset);
            // Once the figure has reached its side the offset stays: the same matrix again would only mark
            // the figure's tree for a rebuild that finds nothing new.
            if (std::memcmp(&figure->transform.local, &offset, sizeof(cMatrix)) != 0)
                figure->transform.SetLocal(offset);
        }
    }
    if (arrived && direction != kStand) {
        sColor colour = transform.worldColour;
        colour.a -= dt;
        transform.SetColour(colour);
        if (colour.a <= 0.0f)
            DeleteLater();
    }
    cHumanController::Update(dt);
}
