/*
 * Turns the road cells around a piece into a shape index and draws the level's shared model of
 * that index. The constructor chooses the shape from the grid as it stands then; Draw only reads
 * the stored index, so a later change to a neighbour shows only after ChooseShape runs again. Draw
 * looks the model up in the parent level on each call, and the piece keeps no model itself.
 */
#include "game/road_piece.h"

#include "game/cell_grid.h"
#include "game/game_level.h"
#include "source/directx/graphics.h"
#include "source/directx/model_instance.h"
#include "source/log.h"
#include "source/resource/resource_manager.h"
#include "source/scene/object_visual.h"
#include "source/scene/scene_resource.h"

cRoadPiece::cRoadPiece(cGameObject* level, const cCellGrid* grid, int32_t cellIndex)
    : cGameObject("road", level), grid(grid), cellIndex(cellIndex) {
    drawWithoutVisual = 1;
    // A piece has no update of its own: the island's many pieces cost the update walk no visit.
    SetUpdateIdle(true);
    ChooseShape();
}

void cRoadPiece::ChooseShape() {
    const int32_t width = grid->GetWidth(), height = grid->GetHeight();
    // Guards the division below; the shape keeps its former value.
    if (width <= 0)
        return;
    // Cells are numbered row by row: at width 10, cell 23 is row 2, column 3.
    const int32_t row = cellIndex / width, column = cellIndex % width;
    auto road = [&](int32_t r, int32_t c) {
        // Without the column test, the left neighbour of column 0 would be the previous row's last
        // cell.
        if (r < 0 || r >= height || c < 0 || c >= width)
            return 0;
        const sCell* cell = grid->GetCell(r * width + c);
        return cell && cell->occupant == sCell::kRoad ? 1 : 0;
    };
    // Road to the left and right alone gives 4 + 1 = 5.
    shape = 8 * road(row - 1, column) + 4 * road(row, column - 1) + 2 * road(row + 1, column) +
            road(row, column + 1);
}

void cRoadPiece::Draw() {
    const cGameLevel* level = dynamic_cast<const cGameLevel*>(node->parent);
    if (!level)
        return;
    const cGameObject* model = shape >= 0 && static_cast<size_t>(shape) < level->roadShapes.size()
                                   ? level->roadShapes[shape]
                                   : nullptr;
    cModelInstance* instance = model && model->visual ? model->visual->GetModelInstance() : nullptr;
    if (!instance) {
        // A road set with fewer shapes than the sixteen: the cell stays bare rather than showing another.
        if (m_loggedShape != shape) {
            // Remembered per piece, so another piece lacking the same shape logs its own cell.
            m_loggedShape = shape;
            ZT_LOG(
                1,
                "Road shape %d is not in the level's road set (%zu shapes, or none with a model): the road "
                "cell %d is not drawn",
                shape, level->roadShapes.size(), cellIndex);
        }
        return;
    }
    // Pieces of one shape share the instance, so each sets its own matrix before rendering.
    cGraphics::SetWorldTransform(transform.world);
    instance->Render(sColor(1.0f, 1.0f, 1.0f, 1.0f));
}

