#pragma once
// The ground of one level: a rectangle of cells laid over the level scene's object "field". Each cell says
// whether it may be used, whether it is land or water, what stands on it and whether it is shielded from
// drowning. The grid owns the map objects and road pieces on it, places them cell-exact, keeps the coloured
// overlay mesh shown while the player places something, and answers the cell under a world point, the
// centre of a cell, the object on a cell and a random cell for a drowning, and it finds the walkers' routes
// and the road connections between buildings.
//
// Cells are numbered row by row (index = row x width + column); column 0 lies at the grid's smallest x,
// row 0 at its largest y (the top edge).

#include <cstdint>
#include <string>
#include <vector>

#include "game/map_object.h"
#include "game/road_piece.h"
#include "source/bounding_box.h"
#include "source/directx/index_buffer.h"

struct cBuildingType;
class cGameObject;
class cHumanController;
class cRoadPiece;
class cVertexBuffer;

struct sCell {
    enum eOccupant : int32_t { kFree = 0, kObject = 1, kRoad = 2 };
    enum ePreview : int32_t { kNoPreview = 0, kFits = 1, kDoesNotFit = 2 };

    bool available = true; // false for the cells the level data declares unavailable
    bool safe = false;     // shielded from drowning this check period
    std::string cellType;  // a cell type of the catalogue's cell values, or empty
    int32_t occupant = kFree;
    int32_t water = 0; // 1 water, 0 land
    int32_t preview = kNoPreview;
    int32_t objectIndex = -1; // into the object list (occupant 1) or the road list (occupant 2)
};

// One overlay vertex: position and one texture coordinate pair.
struct sGridVertex {
    float x, y, z, u, v;
};

class cCellGrid {
public:
    // The largest grid: beyond it a level's field is damaged, and the grid has no cells.
    static constexpr int32_t kMaxSide = 1024;
    static constexpr int64_t kMaxCells = 256 * 1024;
    // 16-bit indices reach this many cells' vertices; a larger overlay is drawn in batches of it.
    static constexpr uint32_t kCellsPerBatch = 65536 / 4;

    cCellGrid() = default;
    // Disposes of the map objects and road pieces still on it.
    ~cCellGrid();
    cCellGrid(const cCellGrid&) = delete;
    cCellGrid& operator=(const cCellGrid&) = delete;

    // First call with an object: the grid is set up from it (sizes from its "width" and "height", cells
    // from its model's box, the overlay mesh, the process-wide cell box). Every call: the cells are reset
    // (available, free, land, no preview; cell type and safe flag kept), the objects and road pieces are
    // deleted and the overlay is hidden. A field without a model, with a flat one, or with a size that is
    // not a grid gives a grid of no cells, with a log line.
    void Load(cGameObject* level, cGameObject* gridObject);

    // The cell under a world point (z ignored); false off the grid, also exactly on its right and bottom
    // edges, and on a grid of no cells.
    bool WorldToCell(const cVector3d& point, int32_t& column, int32_t& row) const;
    // The world centre of a cell, at z 0.
    cVector3d GetCellPosition(int32_t column, int32_t row) const;
    // The box spanned by the centres of the rectangle's first and last cells.
    cBoundingBox GetRectBox(const sCellRect& rect) const;

    // The overlay's texture coordinates of every cell from its state, copied into the vertex buffer: an
    // unusable or taken cell, and water the placed type cannot take, plain (0) or a misfit (3) under a
    // preview; a free one open (1), fitting (2) or a misfit (3).
    void UpdateCellUV();
    // Build mode on: owned buildings show their range and the overlay shows; off: both hide. Previews clear.
    void SetBuildMode(bool on);
    // Sets the preview of the cells under a candidate placement of the type and tells whether it fits: every
    // cell inside the grid, usable, free and of the ground the type's pad needs. A rectangle reaching
    // outside never fits. No type fits nowhere.
    bool CheckPlacement(const sCellRect& rect, const cBuildingType* type);
    // Places a new building of the type with its top-left cell at the index (a player's placement starts its
    // construction and raises "OnBuild"; loading does neither, and leaves the road shapes to the end of the
    // load). Null, with a log line, when the index or the footprint does not lie inside the grid; a type of
    // the catalogue is refused before anything of it is made.
    cMapObject* OnBuild(int32_t index, const std::string& typeName, bool loading);
    // Whether a building of the type could stand with its top-left cell at the index: false for an index
    // off the grid and for a catalogue type whose footprint would reach outside. A type the catalogue does
    // not hold takes its size from its model, known only once it is made: true.
    bool MayFit(int32_t index, const std::string& typeName) const;
    // The script's building of that name at the index, without construction, event or cell types.
    cMapObject* PlaceScriptedBuilding(int32_t index, const std::string& name);
    // Every road piece chooses its shape again from its neighbours.
    void ChooseRoadShapes();
    // A road piece on a usable, free land cell; nothing elsewhere.
    void PlaceRoad(int32_t index);
    // Asks the building on the cell to be demolished ("hq" never is).
    void DemolishAt(int32_t index);
    // Takes the object off the grid (not deleted): its cells are freed and later objects' indices close up.
    // An object not on the grid changes nothing.
    void RemoveObject(cMapObject* object);
    // The first object whose rectangle covers the cell, or null. Answered from a table of the first object
    // on each cell, kept as objects join and made again after a removal: a load asks it for every cell.
    cMapObject* FindObjectAtCell(int32_t index) const;
    // Flags as safe every cell under a child of the range object.
    void FlagSafeCells(cGameObject* range);
    // A random water cell, safe from nothing, usable and free, at least two columns from either side; -1
    // when there is none.
    int32_t PickDrowningCell() const;

    // Values of a distance list (one per cell); a positive value is the least cost from a source.
    static constexpr int32_t kOpen = 0x7FFFFFFF; // not reached (yet)
    static constexpr int32_t kClosed = -3;       // never entered
    static constexpr int32_t kTarget = -2;
    static constexpr int32_t kRoadSource = -1; // a source of ComputeDistances
    static constexpr int32_t kRouteSource = 0; // a source of FindRoute
    // Entering a cell costs 1, plus 10 on free ground and 20 under a building: routes keep to the roads.
    static int32_t EntryCost(const sCell& cell) {
        return cell.occupant == sCell::kRoad ? 1 : (cell.occupant == sCell::kFree ? 11 : 21);
    }

    // Appends the cheapest route from a source cell to a cell next to the target, source end first, as
    // cell centres; nothing when no route exists. Roads and usable cells are open; every cell of the
    // target is a target even inside a source. Equal costs go to the first target cell and the first
    // neighbour left, right, up, down. False, with a log line, when a rectangle is not inside the grid.
    bool FindRoute(cCellRectSpan sources, const sCellRect& target, std::vector<cVector3d>& route) const;
    // The same route handed to the walker point by point (its SetTarget), source end first.
    bool FindRoute(cCellRectSpan sources, const sCellRect& target, cHumanController* walker) const;
    // The distance list FindRoute walks back over. False, with a log line, for rectangles off the grid.
    bool RouteDistances(cCellRectSpan sources, const sCellRect& target, std::vector<int32_t>& list) const;
    // Whether a chain of road cells leads from a cell next to A to a cell next to B. False, with a log
    // line, for rectangles off the grid.
    bool ComputeDistances(const sCellRect& a, const sCellRect& b) const;

    // The cell's record, or null outside the grid.
    sCell* GetCell(int32_t index);
    const sCell* GetCell(int32_t index) const;
    bool IsInside(int32_t index) const { return index >= 0 && index < static_cast<int64_t>(cells.size()); }
    bool IsInside(const sCellRect& rect) const {
        return rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= width && rect.y1 <= height && rect.x0 < rect.x1 &&
               rect.y0 < rect.y1;
    }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    float GetCellWidth() const { return cellWidth; }
    float GetCellHeight() const { return cellHeight; }
    const cBoundingBox& GetGridBox() const { return gridBox; }
    cGameObject* GetGridObject() const { return gridObject; }
    // Whether the overlay shows.
    bool IsOverlayVisible() const;
    const std::vector<cMapObject*>& GetObjects() const { return objects; }
    const std::vector<cRoadPiece*>& GetRoads() const { return roads; }
    const std::vector<sGridVertex>& GetVertices() const { return vertices; }
    cVertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    const cIndexBuffer& GetIndexBuffer() const { return indexBuffer; }

    std::vector<sCell> cells;
    // Raised by a player's placement before the new object joins the object list (the level passes it on
    // to its script as "OnBuild").
    tObjectHandler onBuildEvent;
    // The type the player is placing (the placement control sets it): water cells show open only for a
    // type whose pad takes water (water or shore), closed for any other and for none.
    const cBuildingType* placementType = nullptr;

private:
    // Sets up sizes, boxes and the overlay mesh from the grid object; false leaves a grid of no cells.
    bool SetUp(cGameObject* object);
    // The object's rectangle moved to the index, at its cell's place; false when it does not fit the grid.
    bool Position(cMapObject* object, int32_t index, float z);
    // Appends the object: its cells take its index now.
    void Append(cMapObject* object);
    void DeleteObjects();
    // Enters the object at that index where no earlier object covers a cell.
    void NoteFirstObject(const cMapObject* object, int32_t objectIndex) const;
    // The distance list: every cell marked (open: roads, and with roadsOnly false every usable cell;
    // closed; the sources' cells with the source value; the target's cells, even inside a source), then the
    // least costs from the sources into the open cells, all at once.
    void FillDistances(std::vector<int32_t>& list, cCellRectSpan sources, const sCellRect& target,
                       int32_t sourceValue, bool roadsOnly) const;
    // The cell next to the target with the least value, or -1.
    int32_t ChooseStartCell(const std::vector<int32_t>& list, const sCellRect& target) const;
    // Whether the rectangle names cells of the grid; logs the query's refusal otherwise.
    bool CheckQueryRect(const sCellRect& rect, const char* query, const char* role) const;

    cGameObject* level = nullptr;
    cGameObject* gridObject = nullptr;
    std::vector<sGridVertex> vertices;
    cVertexBuffer* vertexBuffer = nullptr; // the grid object's own, not owned
    cIndexBuffer indexBuffer;
    int32_t width = 0;
    int32_t height = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    cBoundingBox cellBox;
    cBoundingBox gridBox;
    std::vector<cMapObject*> objects;
    std::vector<cRoadPiece*> roads;
    // Per cell the index of the first object covering it, -1 for none; stale after a removal.
    mutable std::vector<int32_t> firstObjectAt;
    mutable bool firstObjectsStale = true;
    bool setUp = false;
};
