#pragma once
// The "clear_z" object: its visual clears the depth buffer when drawn, so that, placed by its sort key,
// it keeps what is drawn after it from being hidden by the depth of what was drawn before it.

#include "source/scene/game_object.h"
#include "source/scene/object_visual.h"

// Every slot answers the default except drawing, which clears the depth to 1.
class cClearZVisual : public cDefaultVisual {
public:
    explicit cClearZVisual(cGameObject* owner) : cDefaultVisual(owner) {}

    void Draw() override;
};

class cClearZObject : public cGameObject {
public:
    cClearZObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        SetVisual(new cClearZVisual(this));
    }
    std::string GetTypeName() const override { return "clear_z"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cClearZObject(name, parent);
    }
};
