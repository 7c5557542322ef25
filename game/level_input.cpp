// The level's share of the input walk: the placement preview following the mouse over the grid, and the
// clicks on the island (rescue, demolition, placement, road painting).
#include <cmath>
#include <cstdint>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/map_object.h"
#include "game/quest_manager.h"
#include "platform/input.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/profile_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/windows/game_panel.h"

namespace {

// Whole cells a length takes, at least one and no more than a footprint may have.
int32_t WholeCells(float length, float cell) {
    if (!(cell > 0.0f) || !(length > 0.0f))
        return 1;
    const float cells = std::ceil(length / cell - 1e-4f);
    if (!(cells < static_cast<float>(cBuildingManager::kMaxFootprint)))
        return cBuildingManager::kMaxFootprint;
    return cells < 1.0f ? 1 : static_cast<int32_t>(cells);
}

int32_t HeldSide(int32_t side) {
    if (side < 1)
        return 1;
    return side > cBuildingManager::kMaxFootprint ? cBuildingManager::kMaxFootprint : side;
}

bool Pressed(const sInputState& state, int32_t index) {
    return state.current[index] != 0 && state.previous[index] == 0;
}

} // namespace

sCellRect cGameLevel::CentredFootprint(int32_t column, int32_t row, int32_t w, int32_t h) {
    sCellRect rect;
    rect.x0 = column - w / 2;
    rect.y0 = row - h / 2;
    rect.x1 = rect.x0 + w;
    rect.y1 = rect.y0 + h;
    return rect;
}

bool cGameLevel::PickCell(int32_t& column, int32_t& row) const {
    cGameObjectManager* manager = cGameObjectManager::Peek();
    if (!manager || grid.cells.empty())
        return false;
    const cVector3d origin(manager->pickRayOrigin[0], manager->pickRayOrigin[1], manager->pickRayOrigin[2]);
    const cVector3d direction(manager->pickRayDirection[0], manager->pickRayDirection[1],
                              manager->pickRayDirection[2]);
    // The ray meets the plane the cells lie in.
    const float planeZ = grid.GetGridBox().GetCenter().z;
    if (direction.z == 0.0f)
        return false;
    const float t = (planeZ - origin.z) / direction.z;
    if (!std::isfinite(t))
        return false;
    return grid.WorldToCell(origin + direction * t, column, row);
}

void cGameLevel::PreInput() {
    placementValid = false;
    placementCell = 0;
    cGamePanel* panel = Panel();
    if (!panel || panel->placement.mode != cPlacementControl::kBuild)
        return;
    cPlacementControl& placement = panel->placement;
    int32_t column = 0;
    int32_t row = 0;
    if (!PickCell(column, row)) {
        placement.PlacePreview(cPlacementControl::kParked);
        return;
    }
    grid.SetBuildMode(true);
    const cBuildingType* type = placement.chosenType;
    int32_t w = 1;
    int32_t h = 1;
    if (type) {
        w = HeldSide(type->width);
        h = HeldSide(type->height);
    } else {
        const cVector3d size = placement.previewBox.GetSize();
        w = WholeCells(size.x, grid.GetCellWidth());
        h = WholeCells(size.y, grid.GetCellHeight());
    }
    const sCellRect rect = CentredFootprint(column, row, w, h);
    grid.placementType = type;
    placementValid = grid.CheckPlacement(rect, type);
    placementCell = rect.y0 * grid.GetWidth() + rect.x0;
    placement.PlacePreview(grid.GetRectBox(rect).GetCenter());
}

bool cGameLevel::HandleInput() {
    // The story holds the player, or the objects are still falling into place.
    if (cQuestManager::IsStoryInputLocked() || !started)
        return true;
    const cInputManager* input = cInputManager::Peek();
    if (!input)
        return state != kWorking;
    const sInputState& keys = input->GetState(kSlotKeyboard);
    const cProfileManager* profiles = cProfileManager::Peek();
    if (profiles && profiles->GetDebugMode() && (keys.current[platform::kKeyF8] & 0x80) != 0 &&
        (keys.previous[platform::kKeyF8] & 0x80) == 0) {
        if (cGamePanel* panel = Panel())
            panel->goals.forcedDone = true;
        return false;
    }
    cGamePanel* panel = Panel();
    const sInputState& mouse = input->GetState(kSlotMouse);
    const int32_t mode = panel ? panel->placement.mode : cPlacementControl::kNone;
    if (Pressed(mouse, 0)) {
        // A press on the drowning figure is a rescue and nothing else on the island.
        if (HandleRescueClick())
            return false;
        cGameObject* actionPage = panel ? panel->GetPage(cBuildingButtons::kActionPage) : nullptr;
        const bool onActionPage = actionPage && panel->currentPage == cBuildingButtons::kActionPage &&
                                  actionPage->properties.visible && actionPage->HitTestTree();
        if (!onActionPage) {
            int32_t column = 0;
            int32_t row = 0;
            if (mode == cPlacementControl::kDemolish) {
                if (PickCell(column, row))
                    grid.DemolishAt(row * grid.GetWidth() + column);
            } else {
                cBuilding::ClearSelection();
                const cBuildingType* type = panel ? panel->placement.chosenType : nullptr;
                if (placementValid && type && !cGamePanel::CanAffordToBuild(*type)) {
                    // The stock covered the type when its button was pressed and went before this click: the
                    // placement ends and the page, refreshed, greys the button.
                    ZT_LOG(1, "\"%s\" is no longer covered by the materials and workers: not placed",
                           type->name.c_str());
                    panel->placement.Cancel();
                    panel->hud.needRefresh = true;
                } else if (placementValid && type) {
                    PlaySfx("place_building");
                    grid.OnBuild(placementCell, type->name, false);
                    panel->placement.Cancel();
                    cGamePanel::OnPlayerAction();
                }
            }
        }
    }
    if (mouse.current[0] != 0 && mode == cPlacementControl::kRoad) {
        int32_t column = 0;
        int32_t row = 0;
        const int32_t index = PickCell(column, row) ? row * grid.GetWidth() + column : -1;
        const sCell* cell = grid.GetCell(index);
        if (cell && cell->occupant == sCell::kFree) {
            grid.PlaceRoad(index);
            // The overlay of the road mode shows the new piece's cell taken at once.
            if (cell->occupant == sCell::kRoad && grid.IsOverlayVisible())
                grid.UpdateCellUV();
        }
    }
    return state != kWorking;
}
