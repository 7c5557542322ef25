#include "source/scene/object_motions.h"

// The keyframe player arrives with the motion resources; until an object can be given a motion it never
// has a player, so there is nothing to advance or free.
cObjectMotions::~cObjectMotions() = default;

void cObjectMotions::Advance(float) {}

bool cObjectMotions::IsPlayerPlaying() const {
    return false;
}
