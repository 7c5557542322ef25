#pragma once
// A projection and a view with their frustum and an optional clip rectangle, made current for drawing
// with Apply; also turns viewport points into picking rays.

#include "source/bounding_box.h"
#include "source/directx/graphics_object.h"
#include "source/frustum.h"
#include "source/matrix.h"

class cCamera : public cDirectXGraphicsObject {
public:
    // Projection and view start as the identity until the setters run.
    cCamera() = default;

    // Vertical field of view in radians.
    void SetPerspective(float fieldOfView, float aspect, float zNear, float zFar);
    void SetOrtho(float x, float y, float width, float height, float zNear, float zFar);
    // A projection made elsewhere (the camera object checks its own before it gives it).
    void SetProjection(const cMatrix& projection);
    // Projection, view, clip rectangle and flags, and frustum of another camera.
    void CopyFrom(const cCamera& other);
    // The camera's world matrix; the view is its inverse.
    void SetTransform(const cMatrix& world);
    // box: minimum x, y, z, then maximum x, y, z.
    void SetClipRect(bool enable, const float box[6]);
    void SetDepth(bool on) { m_depth = on; }
    void Apply();
    // ray: origin (three floats) then direction (three floats, from the point's depth to depth 1, not
    // normalised). Point x and y are back-buffer pixels; z is the depth of the origin.
    void GetPickRay(float ray[6], const float point[3], const cMatrix& world) const;
    // The pick ray through the mouse cursor (the input manager's cursor position, the corner without an
    // input manager) with an identity world.
    void GetCursorPickRay(float ray[6]) const;

    const cMatrix& GetProjection() const { return m_projection; }
    const cMatrix& GetView() const { return m_view; }
    const cFrustum& GetFrustum() const { return m_frustum; }
    const cBoundingBox& GetClipRect() const { return m_clipRect; }
    bool IsClipEnabled() const { return m_clipEnabled; }
    bool GetDepth() const { return m_depth; }

private:
    void RebuildFrustum();

    cMatrix m_projection;
    cMatrix m_view;
    cBoundingBox m_clipRect;
    bool m_clipEnabled = false;
    bool m_depth = true;
    cFrustum m_frustum;
};
