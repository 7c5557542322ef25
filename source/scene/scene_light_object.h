#pragma once
// The "scene_light" object: a light of the scene, a white point light until "diffuse" colours it, placed
// and turned by the object's world matrix. It lights only frames in which the object is collected for
// drawing.

#include <string>

#include "source/directx/light.h"
#include "source/scene/game_object.h"

class cSceneLightObject : public cGameObject {
public:
    // Makes the light and enters it in the scene-light list (from any thread).
    cSceneLightObject(const std::string& name, cGameObject* parent);
    // Takes the light out of the list, then destroys it.
    ~cSceneLightObject() override;

    std::string GetTypeName() const override { return "scene_light"; }
    // Places the light by the world matrix and flags it used in this frame, then collects as the base.
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cSceneLightObject(name, parent);
    }

    cLight* light;

private:
    // "diffuse": "%f %f %f" becomes the colour (r, g, b, 1); a text without three numbers changes nothing.
    void SetDiffuseText(std::string& text);
};
