#pragma once
// What the screens share for the objects of their scenes, any of which a scene may lack (the screen that
// looked it up has said so in the log).

#include "source/scene/game_object.h"

// Shows or hides the object, when there is one.
inline void ShowObject(cGameObject* object, bool on) {
    if (object)
        object->SetVisible(on);
}
