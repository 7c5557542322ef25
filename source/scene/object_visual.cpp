#include "source/scene/object_visual.h"

#include "source/scene/game_object.h"

const cBoundingBox& cObjectVisual::GetBounds() {
    static const cBoundingBox empty;
    return empty;
}

void cObjectVisual::NoteSleep() {
    // A visual made for an object learns it before the object installs it, which asks then.
    if (owner && owner->visual == this)
        owner->OnVisualSleepChanged();
}
