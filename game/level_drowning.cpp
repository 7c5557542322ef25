// Drowning and rescue on a level: the figures that start drowning on a free water cell (by the "drown"
// event or the level's own check), their struggle and sinking, the rescue click, and the helicopter that
// flies in, lifts the tourist, pays the reward and flies off the screen.
#include <climits>
#include <cmath>
#include <string>

#include "game/game_level.h"
#include "game/game_state.h"
#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/random.h"
#include "source/scene/object_clips.h"
#include "source/scene/object_handles.h"
#include "source/windows/game_panel.h"

namespace {

// The world translation of an object, brought up to date from its parent first.
cVector3d WorldPosition(cGameObject* object) {
    cGameObject::UpdateTransformsFrom(object);
    const cMatrix& world = object->transform.world;
    return cVector3d(world.m[3][0], world.m[3][1], world.m[3][2]);
}

void SetWorldPosition(cGameObject* object, const cVector3d& position) {
    cMatrix world = object->transform.world;
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
    object->transform.SetWorldMatrix(world);
    cGameObject::UpdateTransformsFrom(object);
}

void ShowChild(cGameObject* figure, const char* name, bool show) {
    if (cGameObject* child = figure->node->FindChild(name))
        child->SetVisible(show);
}

// The screen the helicopter leaves: the viewport, or the game's screen when no device is up.
cBoundingBox ScreenBox() {
    if (const cGraphics* graphics = cGraphics::Peek())
        return graphics->GetViewportBox();
    cBoundingBox box;
    box.min = cVector3d(0.0f, 0.0f, 0.0f);
    box.max = cVector3d(1024.0f, 768.0f, 1.0f);
    return box;
}

} // namespace

cGameObject* cGameLevel::CurrentFigure() const {
    return currentFigure >= 0 && currentFigure < 4 ? figures[currentFigure] : nullptr;
}

void cGameLevel::PlaceFigure(cGameObject* figure, int32_t cell) {
    const int32_t width = grid.GetWidth();
    cVector3d position = grid.GetCellPosition(cell % width, cell / width);
    position.z = -1000.0f;
    SetWorldPosition(figure, position);
    figure->SetVisible(true);
    PlayClip(figure, "build");
    // A figure rescued before still wears the lifted look.
    ShowChild(figure, "tourist", true);
    ShowChild(figure, "rescue", false);
}

void cGameLevel::OnTouristDrown() {
    const cGameObject* shown = CurrentFigure();
    if (!drowningAllowed || (shown && shown->properties.visible))
        return;
    const int32_t cell = grid.PickDrowningCell();
    if (cell < 0)
        return;
    PlaySfx("drown");
    figureSinking = false;
    currentFigure = figureCount > 0 ? RandomIndex(figureCount) : 0;
    cGameObject* figure = CurrentFigure();
    if (!figure) {
        ZT_LOG(1, "Drowning figure %d does not exist: no drowning", currentFigure);
        currentFigure = 0;
        return;
    }
    PlaceFigure(figure, cell);
    PlayClip(figure, "working");
    CallScriptWith("OnTouristDrow", GetObjectHandle(figure));
    helicopterState = 0;
}

void cGameLevel::UpdateDrowningCheck() {
    if (!(drownCheck <= drownTimer))
        return;
    drownTimer = 0.0f;
    const cGamePanel* panel = Panel();
    cGameObject* figure = CurrentFigure();
    if (!panel || panel->hud.tourists <= 0 || !figure || figure->properties.visible)
        return;
    if (!(RandomFloat() * 100.0f < drownProbability))
        return;
    const int32_t cell = grid.PickDrowningCell();
    if (cell < 0)
        return;
    figureSinking = false;
    helicopterState = 0;
    PlaceFigure(figure, cell);
}

bool cGameLevel::HandleRescueClick() {
    cGameObject* figure = CurrentFigure();
    if (!figure || !figure->properties.visible || helicopterState != 0 || !helicopter)
        return false;
    cGameObject* clickArea = figure->node->FindChildByPath("tourist/click_area");
    cGameObject* focus = figure->node->FindChildByPath("tourist/focus");
    // A figure without either cannot be reached: the click is left to the placement.
    if (!clickArea || !focus || !clickArea->HitTestVisual(clickArea->GetLocalPickRay()))
        return false;
    figure->animations->StopAnimation("build");
    figure->motions->StopMotion("build");
    ShowChild(figure, "tourist", false);
    ShowChild(figure, "rescue", true);
    cGameObject::UpdateTransformsFrom(focus);
    cMatrix start = focus->transform.world;
    start.m[3][0] = kHelicopterStartX;
    start.m[3][1] = kHelicopterStartY;
    start.m[3][2] = 0.0f;
    helicopter->transform.SetWorldMatrix(start);
    cGameObject::UpdateTransformsFrom(helicopter);
    helicopter->SetVisible(true);
    // Both clips stand at their first frame until the helicopter arrives.
    helicopter->motions->PlayMotion("safe");
    helicopter->motions->StopMotion("safe");
    helicopter->animations->PlayAnimation("safe");
    helicopter->animations->StopAnimation("safe");
    helicopterState = 1;
    PlaySfx("helicopter");
    PlaySfx("save_tourist");
    return true;
}

void cGameLevel::UpdateRescue(float dt) {
    cGameObject* figure = CurrentFigure();
    const bool figureShown = figure && figure->properties.visible;
    if (figureShown && !paused && helicopterState == 0) {
        if (!figureSinking) {
            if (!ClipPlays(figure, "build")) {
                figureSinking = true;
                PlayClip(figure, "disappear");
            }
        } else if (!ClipPlays(figure, "disappear")) {
            figure->SetVisible(false);
        }
    }
    if (helicopter)
        UpdateHelicopter(dt, figure);
    if (rescueDisplay && rescueDisplay->properties.visible && !rescueDisplay->motions->IsMotionPlaying())
        rescueDisplay->SetVisible(false);
}

void cGameLevel::UpdateHelicopter(float dt, cGameObject* figure) {
    const int32_t reward = currentFigure >= 0 && currentFigure < 4 ? rescueRewards[currentFigure] : 0;
    if (figure && figure->properties.visible && !paused) {
        if (helicopterState == 1) {
            cGameObject* focus = figure->node->FindChildByPath("tourist/focus");
            if (!focus) {
                // The click found it; a script may have taken it since. The rescue cannot end well.
                ZT_LOG(1, "The drowning figure lost its \"tourist/focus\": the helicopter turns back");
                helicopter->SetVisible(false);
                helicopterState = 0;
                return;
            }
            const cVector3d p = WorldPosition(helicopter);
            const cVector3d f = WorldPosition(focus);
            const float dx = f.x - p.x, dy = f.y - p.y;
            const float dist = std::sqrt(dx * dx + dy * dy);
            const float move = std::fmin(kHelicopterSpeed * dt, dist);
            // Already over the focus: no direction to move in, and nothing left to cover.
            if (dist > 0.0f)
                SetWorldPosition(helicopter, cVector3d(p.x + move * dx / dist, p.y + move * dy / dist, p.z));
            if (std::fabs(move - dist) < 0.0001f) {
                helicopterState = 2;
                PlayClip(helicopter, "safe");
                if (rescueDisplay) {
                    rescueDisplay->transform.SetWorldMatrix(helicopter->transform.world);
                    rescueDisplay->SetVisible(true);
                    PlayClip(rescueDisplay, "income_tourist");
                    if (cGameObject* money = rescueDisplay->node->FindChildByPath("income/money"))
                        money->properties.SetProperty("text", "+" + std::to_string(reward));
                }
            }
        } else if (helicopterState == 2 && !ClipPlays(helicopter, "safe")) {
            PlayClip(helicopter, "up");
            helicopterState = 3;
            figure->SetVisible(false);
            // The reward is paid as the tourist is lifted away, not at the click.
            ChangeMoney(reward);
        }
        return;
    }
    if (helicopterState == 3) {
        if (!ClipPlays(helicopter, "up"))
            helicopterState = 4;
    } else if (helicopterState == 4) {
        const cVector3d p = WorldPosition(helicopter);
        SetWorldPosition(helicopter, cVector3d(p.x - kHelicopterSpeed * dt, p.y, p.z));
        cGameObject* body = helicopter->node->FindChild("helicopter");
        if (!body) {
            // Nothing to tell when it has left: it leaves at once.
            ZT_LOG(1, "The helicopter has no child \"helicopter\": it is hidden at once");
            helicopter->SetVisible(false);
            helicopterState = 0;
            return;
        }
        cGameObject::UpdateTransformsFrom(body);
        const cBoundingBox& box = body->transform.GetWorldBounds();
        const cBoundingBox screen = ScreenBox();
        const bool overlaps = box.max.x >= screen.min.x && box.min.x <= screen.max.x &&
                              box.max.y >= screen.min.y && box.min.y <= screen.max.y;
        if (!overlaps) {
            helicopter->SetVisible(false);
            helicopterState = 0;
        }
    }
}
