#include "source/scene/object_visual.h"

const cBoundingBox& cObjectVisual::GetBounds() {
    static const cBoundingBox empty;
    return empty;
}
