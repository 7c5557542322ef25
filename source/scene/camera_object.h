#pragma once
// The scene object of type "camera": it embeds a camera and makes everything collected for drawing after
// it use that camera, and it turns the mouse position into the scene's pick ray before every input walk.
// The scene manager owns one, "camera", right under the root; descriptions add more where a subtree is
// seen through a perspective.

#include <string>

#include "source/directx/camera.h"
#include "source/scene/game_object.h"

class cCameraObject : public cGameObject {
public:
    // Binds "fov", "znear", "zfar", "aspect", "ortho" (set-only) and "offset" (read and write).
    cCameraObject(const std::string& name, cGameObject* parent);

    // Refreshes the transforms of the subtree this object was built in, places the camera and moves the
    // object to the front of its siblings, so it is walked and collected first among them.
    void OnCreate() override;
    // Stores the pick ray through the mouse cursor as the scene's pick ray.
    void PreInput() override;
    std::string GetTypeName() const override { return "camera"; }
    // Replaces the carried camera with its own for itself, its subtree and everything collected later.
    void CollectDrawItems(tDrawList& list, cCamera*& current) override;
    // Rebuilds a stale projection and follows a playing motion.
    void Update(float dt) override;

    // offset x local: where the camera stands; the view is its inverse.
    void ApplyPlacement();

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cCameraObject(name, parent);
    }

    cCamera camera;
    cMatrix offset;
    bool projectionStale = false;
    bool ortho = false;
    // Taken and kept, but the projection always uses the screen rectangle's shape.
    float aspect = 1.3333334f;
    float fov = 1.5707964f;
    float znear = 1.0f;
    float zfar = 1000.0f;

private:
    void RebuildProjection();
    void SetProjectionValue(float& field, const std::string& text);
    void SetFov(std::string& text);
    void SetZNear(std::string& text);
    void SetZFar(std::string& text);
    void SetAspect(std::string& text);
    void SetOrthoFlag(std::string& text);
    void SetOffsetText(std::string& text);
    void GetOffsetText(std::string& text);
};
