#pragma once
// The scene object of type "camera": it embeds a camera and makes everything collected for drawing after
// it use that camera.

#include "source/directx/camera.h"
#include "source/scene/game_object.h"

class cCameraObject : public cGameObject {
public:
    cCameraObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {}

    std::string GetTypeName() const override { return "camera"; }
    // Replaces the carried camera with its own for itself, its subtree and everything collected later.
    void CollectDrawItems(tDrawList& list, cCamera*& current) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cCameraObject(name, parent);
    }

    cCamera camera;
};
