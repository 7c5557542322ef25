#pragma once
// The "geometry" object: a scene object drawn by a model (its model visual), and the base of the water
// surface and of the game's model-drawn types. Answers visitors of kind 1.

#include <string>

#include "source/scene/game_object.h"
#include "source/scene/model_visual.h"

class cGeometryObject : public cGameObject {
public:
    static constexpr int kVisitorKind = 1;

    cGeometryObject(const std::string& name, cGameObject* parent)
        : cGameObject(name, parent), modelVisual(new cModelVisual(this)) {
        SetVisual(modelVisual);
    }

    std::string GetTypeName() const override { return "geometry"; }
    void Accept(cObjectVisitor* visitor) override {
        if (visitor && visitor->GetKind() == kVisitorKind)
            visitor->Visit(this);
    }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cGeometryObject(name, parent);
    }

    // The installed visual, as its own type (the object owns it through `visual`).
    cModelVisual* modelVisual;
};
