#include "source/scene/camera_object.h"

#include <cstdio>

#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/property.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_desc.h"

cCameraObject::cCameraObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    const cDelegateHolder<std::string&> none;
    properties.BindAccessor("fov", none, MemberDelegate(this, &cCameraObject::SetFov));
    properties.BindAccessor("znear", none, MemberDelegate(this, &cCameraObject::SetZNear));
    properties.BindAccessor("zfar", none, MemberDelegate(this, &cCameraObject::SetZFar));
    properties.BindAccessor("aspect", none, MemberDelegate(this, &cCameraObject::SetAspect));
    properties.BindAccessor("ortho", none, MemberDelegate(this, &cCameraObject::SetOrthoFlag));
    properties.BindAccessor("offset", MemberDelegate(this, &cCameraObject::GetOffsetText),
                            MemberDelegate(this, &cCameraObject::SetOffsetText));
}

void cCameraObject::SetProjectionValue(float& field, const std::string& text) {
    field = ParseFloatPrefix(text);
    projectionStale = true;
}

void cCameraObject::SetFov(std::string& text) {
    SetProjectionValue(fov, text);
}

void cCameraObject::SetZNear(std::string& text) {
    SetProjectionValue(znear, text);
}

void cCameraObject::SetZFar(std::string& text) {
    SetProjectionValue(zfar, text);
}

void cCameraObject::SetAspect(std::string& text) {
    SetProjectionValue(aspect, text);
}

void cCameraObject::SetOrthoFlag(std::string& text) {
    ortho = ParseBool(text);
    projectionStale = true;
}

void cCameraObject::SetOffsetText(std::string& text) {
    ParseMatrix43(text, offset);
}

void cCameraObject::GetOffsetText(std::string& text) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f %f %f %f %f %f %f %f %f %f %f %f", offset.m[0][0],
                  offset.m[0][1], offset.m[0][2], offset.m[1][0], offset.m[1][1], offset.m[1][2],
                  offset.m[2][0], offset.m[2][1], offset.m[2][2], offset.m[3][0], offset.m[3][1],
                  offset.m[3][2]);
    text = buffer;
}

void cCameraObject::ApplyPlacement() {
    camera.SetTransform(offset * transform.local);
}

void cCameraObject::OnCreate() {
    // Only the subtree this object belongs to: one built on the loading thread is detached, and the live
    // tree belongs to the main thread. In the live tree this is the whole scene from its root.
    cGameObject* top = this;
    while (top->GetParent())
        top = top->GetParent();
    UpdateTransformsFrom(top);
    ApplyPlacement();
    MoveInSiblings(true);
}

void cCameraObject::PreInput() {
    if (!cGameObjectManager::Exists())
        return;
    float ray[6];
    camera.GetCursorPickRay(ray);
    cGameObjectManager* manager = cGameObjectManager::Instance();
    for (int i = 0; i < 3; ++i) {
        manager->pickRayOrigin[i] = ray[i];
        manager->pickRayDirection[i] = ray[3 + i];
    }
}

void cCameraObject::CollectDrawItems(tDrawList& list, cCamera*& current) {
    current = &camera;
    CollectSubtree(list, current);
}

void cCameraObject::RebuildProjection() {
    if (ortho) {
        cCameraObject* scene =
            cGameObjectManager::Exists() ? cGameObjectManager::Instance()->GetCamera() : nullptr;
        if (scene)
            camera.CopyFrom(scene->camera);
        return;
    }
    // Peek: a camera must not make the graphics; without them there is no screen yet.
    static const uint32_t kNoScreen[4] = {0, 0, 0, 0};
    const cGraphics* graphics = cGraphics::Peek();
    const uint32_t* screen = graphics ? graphics->GetScreenRect() : kNoScreen;
    const float width = static_cast<float>(screen[2]);
    const float height = static_cast<float>(screen[3]);
    cMatrix projection;
    // A field of view of 0 or pi, equal near and far planes or an empty screen have no projection; their
    // matrix would turn every pick ray and every vertex into NaN.
    if (height == 0.0f || !projection.PerspectiveFovLH(fov, width / height, znear, zfar)) {
        ZT_LOG(
            2,
            "Camera %s: no projection for field of view %g, near %g, far %g on a %gx%g screen; the last one "
            "is kept",
            name.c_str(), fov, znear, zfar, width, height);
        return;
    }
    camera.SetProjection(projection);
}

void cCameraObject::Update(float dt) {
    const bool moving = motions->IsPlayerPlaying();
    cGameObject::Update(dt);
    if (projectionStale) {
        projectionStale = false;
        RebuildProjection();
        ApplyPlacement();
    } else if (moving) {
        ApplyPlacement();
    }
}
