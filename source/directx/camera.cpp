/*
 * Holds a view and a projection, keeps the frustum in step with them, and turns screen points into
 * pick rays. The setters change only the camera; Apply copies its state to the graphics globals
 * and the device, so a later change takes effect there with the next Apply.
 */
#include "source/directx/camera.h"

#include "source/directx/graphics.h"
#include "source/input_manager.h"

void cCamera::RebuildFrustum() {
    // The view comes first in the product, the same order Apply uses.
    m_frustum.FromMatrix(m_view * m_projection);
}

void cCamera::SetPerspective(float fieldOfView, float aspect, float zNear, float zFar) {
    m_projection.PerspectiveFovLH(fieldOfView, aspect, zNear, zFar);
    RebuildFrustum();
}

void cCamera::SetOrtho(float x, float y, float width, float height, float zNear, float zFar) {
    // Position and size become edges: x 100 with width 50 spans 100 to 150.
    m_projection.OrthoOffCenterLH(x, x + width, y, y + height, zNear, zFar);
    RebuildFrustum();
}

void cCamera::SetProjection(const cMatrix& projection) {
    m_projection = projection;
    RebuildFrustum();
}

void cCamera::CopyFrom(const cCamera& other) {
    if (&other == this)
        return;
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_clipRect = other.m_clipRect;
    m_clipEnabled = other.m_clipEnabled;
    m_depth = other.m_depth;
    // The frustum matches the two matrices copied above, so it needs no rebuild.
    m_frustum = other.m_frustum;
}

void cCamera::SetTransform(const cMatrix& world) {
    m_view = world;
    // The argument places the camera in the world; the view is the opposite mapping, hence the
    // inverse.
    m_view.Inverse();
    RebuildFrustum();
}

void cCamera::SetClipRect(bool enable, const float box[6]) {
    m_clipRect.min = cVector3d(box[0], box[1], box[2]);
    m_clipRect.max = cVector3d(box[3], box[4], box[5]);
    m_clipEnabled = enable;
}

void cCamera::Apply() {
    cGraphics::s_view = m_view;
    cGraphics::s_projection = m_projection;
    cGraphics::ApplyViewport();
    // Without a device the matrices are still stored for code that reads the globals.
    if (cGraphics::s_device) {
        cGraphics::s_device->SetTransform(platform::kTransformView, ToGpuMatrix(m_view));
        cGraphics::s_device->SetTransform(platform::kTransformProjection, ToGpuMatrix(m_projection));
    }
    cGraphics::s_viewProjection = m_view * m_projection;
    // Combined with the current world matrix, which would otherwise still be paired with the
    // previous camera.
    cGraphics::s_worldViewProjection = cGraphics::s_world * cGraphics::s_viewProjection;
    cGraphics* graphics = cGraphics::Instance();
    graphics->SetClipRect(m_clipEnabled, m_clipRect);
    graphics->SetDepthEnabled(m_depth);
    graphics->m_currentCamera = this;
}

void cCamera::GetPickRay(float ray[6], const float point[3], const cMatrix& world) const {
    cVector3d nearPoint, farPoint;
    Unproject(nearPoint, cVector3d(point[0], point[1], point[2]), cGraphics::s_viewport, m_projection, m_view,
              world);
    // The second point has the same screen position at depth 1. The direction is not normalised:
    // start plus direction is exactly this far point.
    Unproject(farPoint, cVector3d(point[0], point[1], 1.0f), cGraphics::s_viewport, m_projection, m_view,
              world);
    cVector3d direction = farPoint - nearPoint;
    ray[0] = nearPoint.x;
    ray[1] = nearPoint.y;
    ray[2] = nearPoint.z;
    ray[3] = direction.x;
    ray[4] = direction.y;
    ray[5] = direction.z;
}

void cCamera::GetCursorPickRay(float ray[6]) const {
    // Without an input manager the ray goes through screen position 0, 0.
    float point[3] = {0.0f, 0.0f, 0.0f};
    if (const cInputManager* input = cInputManager::Peek()) {
        const sInputVector& cursor = input->GetPosition(kSlotMouse);
        point[0] = cursor.x;
        point[1] = cursor.y;
        point[2] = cursor.z;
    }
    // The identity as world matrix leaves the ray in world space.
    GetPickRay(ray, point, cMatrix::Identity());
}
