#pragma once
// The drawable tile on a road cell: the grid lays one on every road cell, and each draws one of the level's
// sixteen road shapes, picked from which of its four neighbours are road too. The shapes are the children
// "road_0".."road_15" of the level's road set, the scene the level property "road_load" names.

#include <cstdint>
#include <string>

#include "source/scene/game_object.h"

class cCellGrid;
class cGameLevel;

class cRoadPiece : public cGameObject {
public:
    // Named "road" under the level; chooses its shape at once.
    cRoadPiece(cGameObject* level, const cCellGrid* grid, int32_t cellIndex);

    // 8 x road above + 4 x road left + 2 x road below + 1 x road right; a neighbour outside the grid is no
    // road.
    void ChooseShape();
    // The level's road shape of this piece's index, drawn in white with the piece's world matrix. A shape
    // the level's road set does not hold draws nothing (logged once per shape).
    void Draw() override;

    const cCellGrid* grid;
    int32_t cellIndex;
    int32_t shape = 0;

private:
    int32_t m_loggedShape = -1;
};
