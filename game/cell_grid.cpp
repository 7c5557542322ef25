#include "game/cell_grid.h"

#include <algorithm>
#include <cmath>

#include "game/building_manager.h"
#include "game/human_controller.h"
#include "game/scripted_building.h"
#include "platform/gpu.h"
#include "source/directx/vertex_buffer.h"
#include "source/log.h"
#include "source/random.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_motions.h"
#include "source/scene/object_visual.h"
#include "source/string_utils.h"

namespace {

// Corners of the four cell pictures in the overlay texture; each is a quarter of the texture a side.
const float kStateCorners[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
const float kPicture = 0.25f;

} // namespace

cCellGrid::~cCellGrid() {
    DeleteObjects();
}

namespace {

// An object in the tree may be in the middle of a walk (a restart comes from a click): it leaves through
// the scene's deferred deletion, unseen meanwhile; its parent's own destruction takes it otherwise.
void Dispose(cGameObject* object) {
    if (!object)
        return;
    if (object->GetParent()) {
        object->SetVisible(false);
        object->DeleteLater();
    } else {
        delete object;
    }
}

} // namespace

void cCellGrid::DeleteObjects() {
    // The lists go first: nothing disposed of may be found on the grid.
    std::vector<cMapObject*> doomedObjects;
    doomedObjects.swap(objects);
    std::vector<cRoadPiece*> doomedRoads;
    doomedRoads.swap(roads);
    firstObjectsStale = true;
    for (cMapObject* object : doomedObjects)
        Dispose(object);
    for (cRoadPiece* piece : doomedRoads)
        Dispose(piece);
}

bool cCellGrid::SetUp(cGameObject* object) {
    object->SetVisible(false);
    object->properties.SetProperty("filter", "true");
    const int32_t columns = StringToInt(object->properties.GetProperty("width"));
    const int32_t rows = StringToInt(object->properties.GetProperty("height"));
    const cBoundingBox box = object->transform.localBounds;
    const cVector3d size = box.GetSize();
    if (columns <= 0 || rows <= 0 || columns > kMaxSide || rows > kMaxSide ||
        static_cast<int64_t>(columns) * rows > kMaxCells) {
        ZT_LOG(
            1,
            "Field \"%s\": %d x %d cells is not a grid (1 to %d a side, %lld cells at most); the level has "
            "no cells",
            object->name.c_str(), columns, rows, kMaxSide, static_cast<long long>(kMaxCells));
        return false;
    }
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        ZT_LOG(1, "Field \"%s\" has no model to lay cells on (box %g x %g); the level has no cells",
               object->name.c_str(), size.x, size.y);
        return false;
    }
    width = columns;
    height = rows;
    const float w = size.x / static_cast<float>(width);
    const float h = size.y / static_cast<float>(height);
    cellWidth = w;
    cellHeight = h;
    cellBox.FromPoints(cVector3d(-w / 2.0f, -h / 2.0f, 0.0f), cVector3d(w / 2.0f, h / 2.0f, 0.0f));
    SetCellBox(cellBox);

    const uint32_t count = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    // 16-bit indices for one batch of cells; the instance repeats them over the following batches.
    const uint32_t batch = count < kCellsPerBatch ? count : kCellsPerBatch;
    indexBuffer.SetCount(batch * 6);
    if (uint16_t* indices = indexBuffer.Lock(0, 0)) {
        for (uint32_t i = 0; i < batch; ++i) {
            const uint16_t first = static_cast<uint16_t>(4 * i);
            uint16_t* cell = indices + 6 * i;
            cell[0] = first;
            cell[1] = static_cast<uint16_t>(first + 1);
            cell[2] = static_cast<uint16_t>(first + 2);
            cell[3] = static_cast<uint16_t>(first + 2);
            cell[4] = static_cast<uint16_t>(first + 3);
            cell[5] = first;
        }
        indexBuffer.Unlock();
    }
    cModelInstance* instance = object->visual ? object->visual->GetModelInstance() : nullptr;
    vertexBuffer = instance ? instance->GetVertexBuffer() : nullptr;
    if (instance)
        instance->SetIndexBuffer(&indexBuffer, count * 2, kCellsPerBatch * 4);

    vertices.resize(static_cast<size_t>(count) * 4);
    if (vertexBuffer) {
        vertexBuffer->SetFormat(platform::fvf::kXyz | platform::fvf::Tex(1), nullptr, 0);
        vertexBuffer->SetCount(count * 4);
    }
    // Each quad reaches 2 units into its right neighbour and 1 into the row below: no seams show.
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const float x = box.min.x + c * w;
            const float y = box.max.y - r * h;
            sGridVertex* quad = &vertices[(static_cast<size_t>(r) * width + c) * 4];
            quad[0] = {x, y - h - 1.0f, 0.0f, 0.0f, 0.0f};
            quad[1] = {x, y, 0.0f, 0.0f, 0.0f};
            quad[2] = {x + w + 2.0f, y, 0.0f, 0.0f, 0.0f};
            quad[3] = {x + w + 2.0f, y - h - 1.0f, 0.0f, 0.0f, 0.0f};
        }
    }
    gridBox = box;
    gridBox.Transform(object->transform.world);
    return true;
}

void cCellGrid::Load(cGameObject* owner, cGameObject* object) {
    if (!setUp && object) {
        setUp = true;
        level = owner;
        gridObject = object;
        if (!SetUp(object)) {
            width = 0;
            height = 0;
        }
    } else if (!level) {
        level = owner;
        if (!object)
            ZT_LOG(1, "The level has no field: its grid has no cells");
    }
    cells.resize(static_cast<size_t>(width) * height);
    for (sCell& cell : cells) {
        cell.available = true;
        cell.occupant = sCell::kFree;
        cell.water = 0;
        cell.preview = sCell::kNoPreview;
        cell.objectIndex = -1;
    }
    DeleteObjects();
    if (gridObject)
        gridObject->SetVisible(false);
    UpdateCellUV();
}

bool cCellGrid::WorldToCell(const cVector3d& point, int32_t& column, int32_t& row) const {
    if (cells.empty())
        return false;
    if (!(point.x >= gridBox.min.x && point.x <= gridBox.max.x && point.y >= gridBox.min.y &&
          point.y <= gridBox.max.y))
        return false;
    const float c = (point.x - gridBox.min.x) / cellWidth;
    const float r = (gridBox.max.y - point.y) / cellHeight;
    // The far edges name no cell.
    if (!(c < static_cast<float>(width)) || !(r < static_cast<float>(height)))
        return false;
    column = static_cast<int32_t>(c);
    row = static_cast<int32_t>(r);
    return column < width && row < height;
}

cVector3d cCellGrid::GetCellPosition(int32_t column, int32_t row) const {
    return cVector3d(gridBox.min.x + column * cellWidth + cellWidth / 2.0f,
                     gridBox.max.y - row * cellHeight - cellHeight / 2.0f, 0.0f);
}

cBoundingBox cCellGrid::GetRectBox(const sCellRect& rect) const {
    return cBoundingBox(GetCellPosition(rect.x0, rect.y0), GetCellPosition(rect.x1 - 1, rect.y1 - 1));
}

bool cCellGrid::IsOverlayVisible() const {
    return gridObject && gridObject->properties.visible;
}

void cCellGrid::UpdateCellUV() {
    // Water is open only to a type whose pad takes it: for a land type, a road or no type at all it is as
    // closed as an unusable cell, and is drawn so.
    const bool waterOpen = placementType && (placementType->padType == cBuildingType::kPadWater ||
                                             placementType->padType == cBuildingType::kPadShore);
    const size_t count = cells.size();
    sGridVertex* quad = vertices.data();
    for (size_t i = 0; i < count; ++i, quad += 4) {
        const sCell& cell = cells[i];
        int state;
        if (!cell.available || cell.occupant != sCell::kFree || (cell.water && !waterOpen))
            state = cell.preview != sCell::kNoPreview ? 3 : 0;
        else
            state = cell.preview == sCell::kNoPreview ? 1 : (cell.preview == sCell::kFits ? 2 : 3);
        const float u = kStateCorners[state][0];
        const float v = kStateCorners[state][1];
        quad[0].u = u;
        quad[0].v = v;
        quad[1].u = u;
        quad[1].v = v + kPicture;
        quad[2].u = u + kPicture;
        quad[2].v = v + kPicture;
        quad[3].u = u + kPicture;
        quad[3].v = v;
    }
    if (vertexBuffer && !vertices.empty())
        vertexBuffer->Fill(vertices.data(), static_cast<uint32_t>(vertices.size()));
}

void cCellGrid::SetBuildMode(bool on) {
    for (cMapObject* object : objects) {
        cBuilding* building = dynamic_cast<cBuilding*>(object);
        if (!building)
            continue;
        if (on && building->owned)
            building->ShowRange();
        else
            building->HideRange();
    }
    for (sCell& cell : cells)
        cell.preview = sCell::kNoPreview;
    if (gridObject)
        gridObject->SetVisible(on);
    UpdateCellUV();
}

bool cCellGrid::CheckPlacement(const sCellRect& rect, const cBuildingType* type) {
    const bool outside = rect.x0 < 0 || rect.x1 > width || rect.y0 < 0 || rect.y1 > height;
    bool fits = !outside && rect.x0 < rect.x1 && rect.y0 < rect.y1;
    const int32_t pad = type ? type->padType : cBuildingType::kPadNone;
    // Only the cells inside the grid are visited.
    const int32_t rowFirst = rect.y0 < 0 ? 0 : rect.y0, rowEnd = rect.y1 > height ? height : rect.y1;
    const int32_t columnFirst = rect.x0 < 0 ? 0 : rect.x0, columnEnd = rect.x1 > width ? width : rect.x1;
    for (int32_t row = rowFirst; row < rowEnd; ++row) {
        const bool frontRow = row == rect.y1 - 1;
        for (int32_t column = columnFirst; column < columnEnd; ++column) {
            sCell& cell = cells[static_cast<size_t>(row) * width + column];
            if (outside) {
                cell.preview = sCell::kDoesNotFit;
                continue;
            }
            if (!cell.available || cell.occupant != sCell::kFree) {
                cell.preview = sCell::kDoesNotFit;
                fits = false;
                continue;
            }
            bool suits = false;
            if (pad == cBuildingType::kPadLand)
                suits = cell.water == 0;
            else if (pad == cBuildingType::kPadWater)
                suits = cell.water != 0;
            else if (pad == cBuildingType::kPadShore)
                suits = frontRow ? cell.water != 0 : cell.water == 0;
            cell.preview = suits ? sCell::kFits : sCell::kDoesNotFit;
            if (!suits)
                fits = false;
        }
    }
    UpdateCellUV();
    return fits;
}

bool cCellGrid::Position(cMapObject* object, int32_t index, float z) {
    sCellRect rect = object->footprint;
    const int32_t columns = rect.Width() < 1 ? 1 : rect.Width();
    const int32_t rows = rect.Height() < 1 ? 1 : rect.Height();
    rect.x0 = index % width;
    rect.y0 = index / width;
    rect.x1 = rect.x0 + columns;
    rect.y1 = rect.y0 + rows;
    if (!IsInside(rect)) {
        ZT_LOG(1, "\"%s\" at cell %d (%d x %d cells) reaches outside the %d x %d grid; it is not placed",
               object->name.c_str(), index, columns, rows, width, height);
        return false;
    }
    object->footprint = rect;
    const cVector3d centre = GetRectBox(rect).GetCenter();
    cMatrix placed;
    placed.Translation(cVector3d(centre.x, centre.y, z));
    object->transform.SetWorldMatrix(placed);
    return true;
}

void cCellGrid::Append(cMapObject* object) {
    const int32_t objectIndex = static_cast<int32_t>(objects.size());
    const sCellRect& rect = object->footprint;
    for (int32_t row = rect.y0; row < rect.y1; ++row)
        for (int32_t column = rect.x0; column < rect.x1; ++column) {
            sCell& cell = cells[static_cast<size_t>(row) * width + column];
            cell.occupant = sCell::kObject;
            cell.objectIndex = objectIndex;
        }
    objects.push_back(object);
    if (!firstObjectsStale)
        NoteFirstObject(object, objectIndex);
}

void cCellGrid::NoteFirstObject(const cMapObject* object, int32_t objectIndex) const {
    const sCellRect& rect = object->footprint;
    // Clipped to the grid: the table must hold for any rectangle the list may carry.
    for (int32_t row = std::max(rect.y0, 0); row < std::min(rect.y1, height); ++row)
        for (int32_t column = std::max(rect.x0, 0); column < std::min(rect.x1, width); ++column) {
            int32_t& first = firstObjectAt[static_cast<size_t>(row) * width + column];
            if (first < 0)
                first = objectIndex;
        }
}

namespace {

// A made object that cannot be placed leaves the tree with the scene's deferred deletion, unseen.
void Discard(cMapObject* object) {
    object->SetVisible(false);
    object->DeleteLater();
}

} // namespace

namespace {

// The footprint a building of the type will have, when the catalogue tells it before the building is made
// (a ground plot is the one type "ground", whatever its name says).
const cBuildingType* KnownType(const std::string& typeName) {
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    if (!catalogue || typeName.compare(0, 7, "ground_") == 0)
        return nullptr;
    return catalogue->FindType(typeName);
}

} // namespace

bool cCellGrid::MayFit(int32_t index, const std::string& typeName) const {
    if (!IsInside(index))
        return false;
    const cBuildingType* type = KnownType(typeName);
    if (!type)
        return true;
    const int32_t column = index % width, row = index / width;
    // As the placement counts it: a side of no cells is one cell.
    const int64_t columns = type->width < 1 ? 1 : type->width;
    const int64_t rows = type->height < 1 ? 1 : type->height;
    return column + columns <= width && row + rows <= height;
}

cMapObject* cCellGrid::OnBuild(int32_t index, const std::string& typeName, bool loading) {
    if (!IsInside(index)) {
        ZT_LOG(1, "Building \"%s\" at cell %d: no such cell on the %d x %d grid", typeName.c_str(), index,
               width, height);
        return nullptr;
    }
    // A building is heavy to make: one that cannot stand is refused before it is made.
    if (!MayFit(index, typeName)) {
        const cBuildingType* type = KnownType(typeName);
        ZT_LOG(1, "\"%s\" at cell %d (%d x %d cells) reaches outside the %d x %d grid; it is not placed",
               typeName.c_str(), index, type ? type->width : 0, type ? type->height : 0, width, height);
        return nullptr;
    }
    cMapObject* object = cBuildingManager::Instance()->CreateBuilding(level, typeName);
    if (!object)
        return nullptr;
    const float baseZ = gridObject ? gridObject->transform.world.m[3][2] : 0.0f;
    if (!Position(object, index, baseZ - 5.0f - static_cast<float>(objects.size()))) {
        Discard(object);
        return nullptr;
    }
    // Taken at once, so nothing placed while the script runs lands on them; the index comes with the
    // append, after the script, which may place buildings of its own meanwhile.
    const sCellRect rect = object->footprint;
    cBuilding* building = dynamic_cast<cBuilding*>(object);
    for (int32_t row = rect.y0; row < rect.y1; ++row)
        for (int32_t column = rect.x0; column < rect.x1; ++column) {
            sCell& cell = cells[static_cast<size_t>(row) * width + column];
            cell.occupant = sCell::kObject;
            cell.objectIndex = -1;
            if (building && !cell.cellType.empty())
                building->AddCellType(cell.cellType);
        }
    if (!loading) {
        if (building)
            building->PrepareBuild();
        if (!onBuildEvent.IsNull())
            onBuildEvent->Invoke(object);
    }
    Append(object);
    cGameObject::UpdateTransformsFrom(object);
    object->motions->CaptureRestPose(false);
    // A load shapes every road once at its end: shaping them all for each building grows with both.
    if (!loading)
        ChooseRoadShapes();
    if (IsOverlayVisible())
        UpdateCellUV();
    return object;
}

cMapObject* cCellGrid::PlaceScriptedBuilding(int32_t index, const std::string& name) {
    if (!IsInside(index) || !level) {
        ZT_LOG(1, "Scripted building \"%s\" at cell %d: no such cell on the %d x %d grid", name.c_str(),
               index, width, height);
        return nullptr;
    }
    cMapObject* object = new cScriptedBuilding(name, level);
    const float baseZ = gridObject ? gridObject->transform.world.m[3][2] : 0.0f;
    if (!Position(object, index, baseZ - 5.0f)) {
        Discard(object);
        return nullptr;
    }
    Append(object);
    ChooseRoadShapes();
    if (IsOverlayVisible())
        UpdateCellUV();
    return object;
}

void cCellGrid::PlaceRoad(int32_t index) {
    sCell* cell = GetCell(index);
    if (!cell || !cell->available || cell->occupant != sCell::kFree || cell->water != 0 || !level)
        return;
    cell->occupant = sCell::kRoad;
    cell->objectIndex = static_cast<int32_t>(roads.size());
    cRoadPiece* piece = new cRoadPiece(level, this, index);
    roads.push_back(piece);
    const cVector3d centre = GetCellPosition(index % width, index / width);
    cMatrix placed;
    placed.Translation(cVector3d(centre.x, centre.y, level->transform.world.m[3][2] - 3.0f));
    piece->transform.SetWorldMatrix(placed);
    // The roads beside the new cell now join it: a road painted along a row is one road, not a row of
    // stubs each ending where the next begins.
    const int32_t row = index / width, column = index % width;
    for (const auto& [r, c] : {std::pair{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}}) {
        if (r < 0 || r >= height || c < 0 || c >= width)
            continue;
        const sCell& side = cells[static_cast<size_t>(r) * width + c];
        if (side.occupant == sCell::kRoad && side.objectIndex >= 0 &&
            side.objectIndex < static_cast<int32_t>(roads.size()))
            roads[static_cast<size_t>(side.objectIndex)]->ChooseShape();
    }
}

void cCellGrid::DemolishAt(int32_t index) {
    const sCell* cell = GetCell(index);
    if (cell && cell->occupant == sCell::kObject && cell->objectIndex >= 0 &&
        cell->objectIndex < static_cast<int32_t>(objects.size())) {
        cMapObject* object = objects[cell->objectIndex];
        cBuilding* building = dynamic_cast<cBuilding*>(object);
        if (building && object->name != "hq")
            cBuilding::AskDemolish(building);
    }
    SetBuildMode(IsOverlayVisible());
}

void cCellGrid::RemoveObject(cMapObject* object) {
    int32_t removed = -1;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == object) {
            removed = static_cast<int32_t>(i);
            break;
        }
    if (removed < 0)
        return;
    objects.erase(objects.begin() + removed);
    firstObjectsStale = true;
    for (sCell& cell : cells) {
        if (cell.occupant != sCell::kObject)
            continue;
        if (cell.objectIndex == removed) {
            cell.occupant = sCell::kFree;
            cell.objectIndex = -1;
        } else if (cell.objectIndex > removed) {
            --cell.objectIndex;
        }
    }
    SetBuildMode(IsOverlayVisible());
}

cMapObject* cCellGrid::FindObjectAtCell(int32_t index) const {
    if (!IsInside(index))
        return nullptr;
    const int32_t column = index % width, row = index / width;
    if (firstObjectsStale) {
        firstObjectAt.assign(cells.size(), -1);
        for (size_t i = 0; i < objects.size(); ++i)
            NoteFirstObject(objects[i], static_cast<int32_t>(i));
        firstObjectsStale = false;
    }
    const int32_t first = firstObjectAt[static_cast<size_t>(index)];
    if (first >= 0 && static_cast<size_t>(first) < objects.size() &&
        objects[first]->footprint.Covers(column, row))
        return objects[first];
    if (first < 0)
        return nullptr;
    // A footprint changed behind the table's back: the list itself answers, and the table is made again.
    firstObjectsStale = true;
    for (cMapObject* object : objects)
        if (object->footprint.Covers(column, row))
            return object;
    return nullptr;
}

void cCellGrid::FlagSafeCells(cGameObject* range) {
    if (!range || cells.empty())
        return;
    for (cGameObject* child : range->GetChildren()) {
        const cBoundingBox& box = child->transform.GetWorldBounds();
        if (box.IsEmpty())
            continue;
        // Truncated toward zero as the cells count; boxes beyond the grid are cut to it before converting.
        auto cellOf = [](float value, float size, int32_t limit) {
            const float at = value / size;
            if (!(at > -1.0f))
                return 0;
            return at >= static_cast<float>(limit) ? limit : static_cast<int32_t>(at);
        };
        const int32_t x0 = cellOf(box.min.x - gridBox.min.x, cellWidth, width);
        const int32_t x1 = cellOf(box.max.x - gridBox.min.x, cellWidth, width);
        const int32_t y0 = height - cellOf(box.max.y - gridBox.min.y, cellHeight, height);
        const int32_t y1 = height - cellOf(box.min.y - gridBox.min.y, cellHeight, height);
        for (int32_t row = y0 < 0 ? 0 : y0; row < y1 && row < height; ++row)
            for (int32_t column = x0 < 0 ? 0 : x0; column < x1 && column < width; ++column)
                cells[static_cast<size_t>(row) * width + column].safe = true;
    }
}

int32_t cCellGrid::PickDrowningCell() const {
    std::vector<int32_t> candidates;
    // Row by row over the columns 2 to width - 3: every drowning event due looks over the whole field.
    const int32_t rows = width > 0 ? static_cast<int32_t>(std::min<size_t>(height, cells.size() / width)) : 0;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t first = row * width;
        for (int32_t i = first + 2; i <= first + width - 3; ++i) {
            const sCell& cell = cells[static_cast<size_t>(i)];
            if (cell.water && !cell.safe && cell.available && cell.occupant == sCell::kFree)
                candidates.push_back(i);
        }
    }
    if (candidates.empty())
        return -1;
    return candidates[static_cast<size_t>(Random()) % candidates.size()];
}

sCell* cCellGrid::GetCell(int32_t index) {
    return IsInside(index) ? &cells[static_cast<size_t>(index)] : nullptr;
}

const sCell* cCellGrid::GetCell(int32_t index) const {
    return IsInside(index) ? &cells[static_cast<size_t>(index)] : nullptr;
}

void cCellGrid::ChooseRoadShapes() {
    for (cRoadPiece* piece : roads)
        piece->ChooseShape();
}

bool cCellGrid::CheckQueryRect(const sCellRect& rect, const char* query, const char* role) const {
    if (IsInside(rect))
        return true;
    ZT_LOG(1, "%s: the %s cells {%d, %d, %d, %d} do not lie inside the %d x %d grid; no route", query, role,
           rect.x0, rect.y0, rect.x1, rect.y1, width, height);
    return false;
}

namespace {

template <typename Visit> void ForEachCell(const sCellRect& rect, int32_t width, Visit visit) {
    for (int32_t row = rect.y0; row < rect.y1; ++row)
        for (int32_t column = rect.x0; column < rect.x1; ++column)
            visit(row * width + column);
}

// The neighbour left, right, up or down, first in that order, holding a value >= 0 below best, which it
// lowers to that value; -1 when none does.
int32_t LeastNeighbour(const std::vector<int32_t>& list, int32_t cell, int32_t width, int32_t& best) {
    const int32_t count = static_cast<int32_t>(list.size());
    const int32_t column = cell % width;
    const int32_t neighbours[4] = {column > 0 ? cell - 1 : -1, column + 1 < width ? cell + 1 : -1,
                                   cell >= width ? cell - width : -1,
                                   cell + width < count ? cell + width : -1};
    int32_t chosen = -1;
    for (int32_t next : neighbours)
        if (next >= 0 && list[next] >= 0 && list[next] < best) {
            best = list[next];
            chosen = next;
        }
    return chosen;
}

// The search works on a copy of the list with a frame of closed cells around it: a cell's four neighbours are
// then always at fixed offsets, with no test of the grid's edges and no division to find a column.
struct sPaddedGrid {
    int32_t stride = 0;
    std::vector<int32_t> values;
    std::vector<uint8_t> costs;

    int32_t At(int32_t cell, int32_t width) const { return (cell / width + 1) * stride + cell % width + 1; }
};

sPaddedGrid& Scratch() {
    // Kept from search to search: a route search allocates nothing once the largest grid was searched.
    thread_local sPaddedGrid scratch;
    return scratch;
}

} // namespace

void cCellGrid::FillDistances(std::vector<int32_t>& list, cCellRectSpan sources, const sCellRect& target,
                              int32_t sourceValue, bool roadsOnly) const {
    const int32_t columns = width, rows = height;
    sPaddedGrid& grid = Scratch();
    grid.stride = columns + 2;
    const size_t padded = static_cast<size_t>(grid.stride) * static_cast<size_t>(rows + 2);
    grid.values.assign(padded, kClosed);
    grid.costs.resize(padded);
    int32_t* values = grid.values.data();
    uint8_t* costs = grid.costs.data();
    // One pass over the cells' records gives both what is open and what entering costs.
    for (int32_t row = 0; row < rows; ++row) {
        const sCell* cell = &cells[static_cast<size_t>(row) * static_cast<size_t>(columns)];
        const int32_t base = (row + 1) * grid.stride + 1;
        for (int32_t column = 0; column < columns; ++column, ++cell) {
            const bool open = cell->occupant == sCell::kRoad || (!roadsOnly && cell->available);
            values[base + column] = open ? kOpen : kClosed;
            costs[base + column] = static_cast<uint8_t>(EntryCost(*cell));
        }
    }
    for (const sCellRect& source : sources)
        ForEachCell(source, columns, [&](int32_t cell) { values[grid.At(cell, columns)] = sourceValue; });
    ForEachCell(target, columns, [&](int32_t cell) { values[grid.At(cell, columns)] = kTarget; });

    // Dial's buckets: entry costs are below kBuckets, so the waiting cells' costs span fewer buckets than
    // there are, and the bucket of cost d holds only cells of cost d. A cell reached again more cheaply
    // leaves its older entry behind, which is skipped.
    constexpr int32_t kBuckets = 32;
    static_assert(kBuckets > 21, "every entry cost must fit in the ring");
    thread_local std::vector<int32_t> buckets[kBuckets];
    for (std::vector<int32_t>& bucket : buckets)
        bucket.clear();
    const int32_t offsets[4] = {-1, 1, -grid.stride, grid.stride};
    size_t waiting = 0;
    auto expand = [&](int32_t cell, int32_t base) {
        for (int32_t offset : offsets) {
            const int32_t next = cell + offset;
            const int32_t value = values[next];
            // Closed, source and target cells hold values <= 0 and are never entered.
            if (value <= 0)
                continue;
            const int32_t cost = base + costs[next];
            if (cost >= value)
                continue;
            values[next] = cost;
            buckets[cost % kBuckets].push_back(next);
            ++waiting;
        }
    };
    for (const sCellRect& source : sources)
        ForEachCell(source, columns, [&](int32_t cell) {
            const int32_t at = grid.At(cell, columns);
            if (values[at] == sourceValue)
                expand(at, 0);
        });
    for (int32_t cost = 1; waiting > 0; ++cost) {
        std::vector<int32_t>& bucket = buckets[cost % kBuckets];
        // Entries join other buckets only (every entry cost is at least 1).
        for (size_t i = 0; i < bucket.size(); ++i) {
            const int32_t cell = bucket[i];
            if (values[cell] == cost)
                expand(cell, cost);
        }
        waiting -= bucket.size();
        bucket.clear();
    }

    list.resize(cells.size());
    for (int32_t row = 0; row < rows; ++row)
        std::copy_n(values + (row + 1) * grid.stride + 1, columns,
                    list.begin() + static_cast<std::ptrdiff_t>(row) * columns);
}

int32_t cCellGrid::ChooseStartCell(const std::vector<int32_t>& list, const sCellRect& target) const {
    int32_t best = kOpen, start = -1;
    ForEachCell(target, width, [&](int32_t cell) {
        const int32_t next = LeastNeighbour(list, cell, width, best);
        if (next >= 0)
            start = next;
    });
    return start;
}

bool cCellGrid::RouteDistances(cCellRectSpan sources, const sCellRect& target,
                               std::vector<int32_t>& list) const {
    for (const sCellRect& source : sources)
        if (!CheckQueryRect(source, "Route search", "source"))
            return false;
    if (!CheckQueryRect(target, "Route search", "target"))
        return false;
    FillDistances(list, sources, target, kRouteSource, false);
    return true;
}

bool cCellGrid::FindRoute(cCellRectSpan sources, const sCellRect& target,
                          std::vector<cVector3d>& route) const {
    std::vector<int32_t> list;
    if (!RouteDistances(sources, target, list))
        return false;
    int32_t cell = ChooseStartCell(list, target);
    if (cell < 0)
        return true;
    // Walked back downhill from the target's side to a source, then handed out the other way round.
    const size_t first = route.size();
    for (;;) {
        route.push_back(GetCellPosition(cell % width, cell / width));
        int32_t best = list[cell];
        if (best <= 0)
            break;
        const int32_t chosen = LeastNeighbour(list, cell, width, best);
        if (chosen < 0)
            break;
        cell = chosen;
    }
    std::reverse(route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
    return true;
}

bool cCellGrid::FindRoute(cCellRectSpan sources, const sCellRect& target, cHumanController* walker) const {
    std::vector<cVector3d> route;
    if (!FindRoute(sources, target, route))
        return false;
    if (walker)
        for (const cVector3d& point : route)
            walker->SetTarget(point);
    return true;
}

bool cCellGrid::ComputeDistances(const sCellRect& a, const sCellRect& b) const {
    if (!CheckQueryRect(a, "Road check", "first") || !CheckQueryRect(b, "Road check", "second"))
        return false;
    std::vector<int32_t> list;
    FillDistances(list, a, b, kRoadSource, true);
    const int32_t start = ChooseStartCell(list, b);
    return start >= 0 && list[start] > 0 && list[start] < kOpen;
}
