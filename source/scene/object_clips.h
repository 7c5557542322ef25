#pragma once
// A clip is a name that an object's motion and its animation may both carry: the game starts and waits for
// them together, so a screen never runs on while half of a clip still plays.

#include <string>

#include "source/scene/game_object.h"

// Starts the clip's motion and animation on the object's subtree; a null object is left alone.
inline void PlayClip(cGameObject* object, const std::string& clip) {
    if (!object)
        return;
    object->motions->PlayMotion(clip);
    object->animations->PlayAnimation(clip);
}

// Either half of the clip still plays somewhere in the object's subtree; false for a null object.
inline bool ClipPlays(const cGameObject* object, const std::string& clip) {
    return object &&
           (object->motions->IsNamedMotionPlaying(clip) || object->animations->IsAnimationPlaying(clip));
}
