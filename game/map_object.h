#pragma once
// The objects that stand on a level's cell grid: `cMapObject` knows its building type and keeps its
// footprint as a rectangle of cells; `cBuilding` is the base of every building. What the grid and the
// catalogue need of them is here; the buildings' jobs, offers, hints and clicks build on it.

#include <cstdint>
#include <string>
#include <vector>

#include "source/scene/geometry_object.h"

struct cBuildingType;

// Columns x0..x1-1 and rows y0..y1-1.
struct sCellRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
    bool Covers(int32_t column, int32_t row) const {
        return x0 <= column && column < x1 && y0 <= row && row < y1;
    }
    bool operator==(const sCellRect& other) const {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

class cMapObject : public cGeometryObject {
public:
    // The type is the catalogue's record of the name, or none.
    cMapObject(const std::string& name, cGameObject* parent);

    // Once the scene description's children exist: the footprint fits the box to whole cells.
    void OnCreate() override;
    // The footprint becomes (0, 0, nx, ny): the type's size, or without a type the box's size in whole cells
    // of the process-wide cell box; the box is widened to those cells around the object's origin. A box or
    // a cell box without width or height keeps the footprint as it is.
    void FitToCells();

    const cBuildingType* type = nullptr;
    sCellRect footprint;
    // The local box fitted to whole cells.
    cBoundingBox groundBox;
};

class cBuilding : public cMapObject {
public:
    enum eState : int32_t { kBuilding = 0, kWorking = 1, kSelling = 3, kDemolishing = 4 };

    cBuilding(const std::string& name, cGameObject* level);

    // The range shown around an owned building while the player places something; nothing for a building
    // without one.
    virtual void ShowRange() {}
    virtual void HideRange() {}
    // The grid hands it the cell type of each cell it is placed over.
    virtual void AddCellType(const std::string& cellType) { cellTypes.push_back(cellType); }
    // A placed building that the player paid for starts its construction.
    virtual void PrepareBuild() { state = kBuilding; }
    // The player asks to demolish it.
    virtual void AskDemolish() {}

    cGameObject* level;
    int32_t state = kWorking;
    // Owned by the player (else by an outside owner, who may offer it for sale).
    bool owned = true;
    std::vector<std::string> cellTypes;
};
