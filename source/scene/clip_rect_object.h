#pragma once
// The "clip_rect" object clips itself and its subtree to its own rectangle on the screen: it draws them
// through a camera of its own, a copy of the scene camera taken when it is made, whose clip rectangle is
// the object's world box. Objects collected after it keep the camera they would have had without it.

#include <string>

#include "source/scene/camera_object.h"
#include "source/scene/game_object.h"
#include "source/scene/model_visual.h"

class cClipRectObject : public cGameObject {
public:
    // The camera object is made as the first child, named like this object.
    cClipRectObject(const std::string& name, cGameObject* parent);

    std::string GetTypeName() const override { return "clip_rect"; }
    // Clips to the world box (x and y; z from 0 to 1) through the clip camera, collects the subtree with
    // it and hands the caller's camera back.
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cClipRectObject(name, parent);
    }

    cModelVisual* modelVisual;
    // A child of this object: deleted with the subtree.
    cCameraObject* clipCamera;
};
