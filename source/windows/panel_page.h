#pragma once
// A page of the game panel: a model-drawn object that tells whether it has anything to show (the panel
// shows the page's button and counter plate only then), refreshes its content on request and resets for a
// new level. An update with a negative step is such a request: the page refreshes at once and nothing
// below it steps backwards.

#include <string>

#include "source/scene/geometry_object.h"

class cPanelPage : public cGeometryObject {
public:
    using cGeometryObject::cGeometryObject;

    virtual void Refresh() {}
    virtual void ResetForLevel() {}

    void Update(float dt) override {
        if (dt < 0.0f) {
            Refresh();
            return;
        }
        cGeometryObject::Update(dt);
    }

    bool hasContent = true;
};
