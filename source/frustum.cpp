/*
 * Extracts clip planes from a matrix and tests points against them. Contains reads the planes that
 * FromMatrix fills; before that they are all zero and accept every finite point.
 */
#include "source/frustum.h"

#include "source/matrix.h"

bool sPlane::FromPoints(const cVector3d& p1, const cVector3d& p2, const cVector3d& p3) {
    cVector3d n = cVector3d::Cross(p2 - p1, p3 - p1);
    const float len = n.Length();
    // The negated test also sends a NaN length here, before the division.
    if (!(len > 0.0f)) {
        a = b = c = d = 0.0f;
        return false;
    }
    n = cVector3d(n.x / len, n.y / len, n.z / len);
    a = n.x;
    b = n.y;
    c = n.z;
    // Puts p1 on the plane: normal (0, 0, 1) with p1 = (0, 0, 5) gives d = -5.
    d = -cVector3d::Dot(n, p1);
    return true;
}

void cFrustum::FromMatrix(const cMatrix& mat) {
    const auto& m = mat.m;
    auto set = [&](ePlane which, float a, float b, float c, float d) {
        planes[which].a = a;
        planes[which].b = b;
        planes[which].c = c;
        planes[which].d = d;
    };
    // Column j of m is (m[0][j], m[1][j], m[2][j], m[3][j]).
    set(LEFT, m[0][3] + m[0][0], m[1][3] + m[1][0], m[2][3] + m[2][0], m[3][3] + m[3][0]);
    set(RIGHT, m[0][3] - m[0][0], m[1][3] - m[1][0], m[2][3] - m[2][0], m[3][3] - m[3][0]);
    set(TOP, m[0][3] - m[0][1], m[1][3] - m[1][1], m[2][3] - m[2][1], m[3][3] - m[3][1]);
    set(BOTTOM, m[0][3] + m[0][1], m[1][3] + m[1][1], m[2][3] + m[2][1], m[3][3] + m[3][1]);
    set(FAR_PLANE, m[0][3] - m[0][2], m[1][3] - m[1][2], m[2][3] - m[2][2], m[3][3] - m[3][2]);
    set(NEAR_PLANE, m[0][2], m[1][2], m[2][2], m[3][2]);
}

bool cFrustum::Contains(const cVector3d& p) const {
    // Negated, so a NaN distance counts as outside.
    for (const sPlane& plane : planes)
        if (!(plane.DistanceTo(p) >= 0.0f))
            return false;
    return true;
}
