#include "game/map_object.h"

#include <cmath>

#include "game/building_manager.h"

cMapObject::cMapObject(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    type = cBuildingManager::Instance()->FindType(name);
}

void cMapObject::OnCreate() {
    FitToCells();
}

namespace {

// w / cell rounded up to whole cells, held to the catalogue's largest footprint.
int32_t WholeCells(float size, float cell) {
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
        nx = WholeCells(w, cell.x);
        ny = WholeCells(h, cell.y);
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
    transform.worldDirty = 1;
    footprint.x0 = 0;
    footprint.y0 = 0;
    footprint.x1 = nx;
    footprint.y1 = ny;
}

cBuilding::cBuilding(const std::string& name, cGameObject* level) : cMapObject(name, level), level(level) {}
