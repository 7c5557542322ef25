#include "game/map_object.h"

#include <cmath>

#include "game/area_boxes.h"
#include "game/building_manager.h"
#include "game/game_level.h"
#include "source/windows/game_panel.h"

cMapObject::cMapObject(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    type = cBuildingManager::Instance()->FindType(name);
}

void cMapObject::OnCreate() {
    FitToCells();
}

namespace {

// w / cell rounded up to whole cells, held to the catalogue's largest footprint.
int32_t FootprintCells(float size, float cell) {
    const float cells = std::ceil(size / cell);
    if (!(cells >= 1.0f))
        return 1;
    return cells > cBuildingManager::kMaxFootprint ? cBuildingManager::kMaxFootprint
                                                   : static_cast<int32_t>(cells);
}

} // namespace

void cMapObject::FitToCells() {
    cBoundingBox box = transform.localBounds;
    const cVector3d cell = GetCellBox().GetSize();
    const float w = box.max.x - box.min.x;
    const float h = box.max.y - box.min.y;
    int32_t nx = type ? type->width : 0;
    int32_t ny = type ? type->height : 0;
    // A flat model or no grid yet: nothing to divide by, so the object keeps its cells (its type's size
    // when it has one).
    if (!(w > 0.0f) || !(h > 0.0f) || !(cell.x > 0.0f) || !(cell.y > 0.0f) || !std::isfinite(w) ||
        !std::isfinite(h)) {
        if (type) {
            footprint.x1 = footprint.x0 + nx;
            footprint.y1 = footprint.y0 + ny;
        }
        return;
    }
    if (!type) {
        nx = FootprintCells(w, cell.x);
        ny = FootprintCells(h, cell.y);
    }
    const float fx = -box.min.x / w;
    const float fy = -box.min.y / h;
    box.min.x = -(nx * cell.x * fx);
    box.min.y = -(ny * cell.y * fy);
    box.max.x = nx * cell.x * (1.0f - fx);
    box.max.y = ny * cell.y * (1.0f - fy);
    groundBox = box;
    transform.localBounds = box;
    transform.boundsDirty = 1;
    transform.FlagWorldChanged();
    footprint.x0 = 0;
    footprint.y0 = 0;
    footprint.x1 = nx;
    footprint.y1 = ny;
}


bool cMapObject::OverlapsArea(cGameObject* area) {
    if (!area)
        return false;
    // Income buildings ask every hotel in every frame. While a count of the area is under way, its boxes are
    // gathered once for all the objects tested and the chain above their parent is walked once; otherwise
    // the usual case costs a walk up.
    const cAreaBoxes* gathered = cAreaBoxes::Current(area);
    if (gathered)
        gathered->RefreshObject(this);
    else
        RefreshWorldMatrix(this);
    const float ox = transform.world.m[3][0];
    const float oy = transform.world.m[3][1];
    const float minX = groundBox.min.x + ox + 2.0f, maxX = groundBox.max.x + ox - 2.0f;
    const float minY = groundBox.min.y + oy + 2.0f, maxY = groundBox.max.y + oy - 2.0f;
    if (gathered)
        return gathered->Meets(minX, minY, maxX, maxY);
    RefreshWorldMatrix(area);
    for (cGameObject* child : area->GetChildren()) {
        if (!child)
            continue;
        const sShrunkBox box = ShrunkWorldBox(child);
        if (box.maxX >= minX && box.maxY >= minY && box.minX <= maxX && box.minY <= maxY)
            return true;
    }
    return false;
}

void cMapObject::Update(float dt) {
    cGameObject::Update(dt);
    if (!progress)
        return;
    const cGamePanel* panel = cGameLevel::Panel();
    const bool busy = panel && panel->IsBusy();
    if (busy != paused) {
        // The whole object holds with its bar: the scaffold's work stops with the job it shows.
        if (busy) {
            paused = true;
            animations->StopAnimations();
            motions->StopMotions();
        } else {
            Resume();
        }
    }
    if (!progressRunning || paused)
        return;
    progressLeft -= dt;
    if (progressLeft >= 0.0f || progress->animations->IsAnyAnimationPlaying() || progress->motions->IsMotionPlaying())
        return;
    progress->DeleteLater();
    progress = nullptr;
    progressRunning = false;
    OnJobComplete();
}

void cMapObject::ShowBuildProgress(cSceneResource* bars, float time) {
    HideBuildProgress();
    progress = cGameObject::CreateHolder("progress", this);
    if (bars && bars->GetRoot())
        progress->CreateChildren(bars->GetRoot());
    cVector3d at(0.0f, 0.0f, 0.0f);
    if (cGameObject* anchor = node->FindChild("pb"))
        at = cVector3d(anchor->transform.local.m[3][0], anchor->transform.local.m[3][1],
                       anchor->transform.local.m[3][2]);
    cMatrix placed;
    placed.Translation(cVector3d(at.x, at.y, at.z - 20.0f));
    progress->transform.SetLocal(placed);
    progress->animations->SetAnimationSpeed("build", time);
    progress->motions->SetClipLength("build", time);
    progressRunning = false;
    progressLeft = time;
}

void cMapObject::Resume() {
    if (!paused)
        return;
    paused = false;
    animations->ResumeAnimations();
    motions->ResumeMotions();
}

void cMapObject::StartBuildProgress() {
    if (!progress)
        return;
    progress->animations->PlayAnimation("build");
    progress->motions->PlayMotion("build");
    progressRunning = true;
}

void cMapObject::HideBuildProgress() {
    // Deleted at once: a new bar replaces it in the same frame.
    delete progress;
    progress = nullptr;
    progressRunning = false;
    // Held with a bar that goes (a job ended or called off while the panel was busy): the building's own
    // clips go on, as no bar is left to resume them.
    Resume();
}

void ShowRangeObject(cGameObject* range) {
    if (!range)
        return;
    cMatrix local = range->transform.local;
    local.m[3][2] = -100.0f;
    range->transform.SetLocal(local);
    range->SetVisible(true);
}
