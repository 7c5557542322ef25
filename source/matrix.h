#pragma once

// 4 x 4 float matrix stored row by row, for row vectors: a point p becomes p x M, the translation
// sits in the first three elements of the fourth row, and A x B applies A first, then B.
// Coordinates are left-handed; projections map depth to 0..1.

#include "source/vector3d.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class cQuaternion;

class cMatrix {
public:
    float m[4][4];

    // A new matrix is the identity.
    cMatrix();
    cMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
            float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    bool operator==(const cMatrix& o) const;
    bool operator!=(const cMatrix& o) const { return !(*this == o); }
    cMatrix operator*(const cMatrix& o) const {
        cMatrix r;
        Multiply(r, o);
        return r;
    }

    // The process-wide identity that operations starting from identity copy.
    static const cMatrix& Identity();
    cMatrix& SetIdentity() { return *this = Identity(); }

    // Replaces this matrix by its inverse. A singular matrix (determinant 0, or so small that its
    // reciprocal is not finite) has none: the matrix is left unchanged and false comes back.
    bool Inverse();
    cMatrix& Transpose();

    // this = rotation about `axis` (normalised here) by `angle` radians. A zero axis names no
    // direction: the result is the identity.
    cMatrix& RotationAxis(const cVector3d& axis, float angle);
    cMatrix& RotationX(float angle);
    cMatrix& RotationY(float angle);
    cMatrix& RotationZ(float angle);
    // this = rotation matrix of q (q is used as given, not normalised).
    cMatrix& FromQuaternion(const cQuaternion& q);
    // this = identity with the fourth row (v, 1). Inline: walkers write one every frame.
    cMatrix& Translation(const cVector3d& v) {
        m[0][0] = 1.0f, m[0][1] = 0.0f, m[0][2] = 0.0f, m[0][3] = 0.0f;
        m[1][0] = 0.0f, m[1][1] = 1.0f, m[1][2] = 0.0f, m[1][3] = 0.0f;
        m[2][0] = 0.0f, m[2][1] = 0.0f, m[2][2] = 1.0f, m[2][3] = 0.0f;
        m[3][0] = v.x, m[3][1] = v.y, m[3][2] = v.z, m[3][3] = 1.0f;
        return *this;
    }
    cMatrix& Scaling(const cVector3d& s);

    // out = this x o; out may be this or o. Inline: objects multiply their transforms every frame.
    cMatrix& Multiply(cMatrix& out, const cMatrix& o) const;
    // this = this x RotationAxis(axis, angle).
    cMatrix& RotateAxis(const cVector3d& axis, float angle);
    // Turns the matrix to face `target` from its own position (fourth row); the position stays.
    // The third row becomes the viewing direction. A target at the position keeps the identity
    // orientation.
    cMatrix& LookAt(const cVector3d& target);

    // Left-handed perspective with the vertical field of view in radians; depth 0 at zNear, 1 at
    // zFar. Degenerate input (zero or non-finite aspect, a field of view of 0 or pi, zNear == zFar) has no
    // projection: the matrix becomes the identity and false comes back.
    bool PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
    // Left-handed orthographic projection of the box left..right, bottom..top, zNear..zFar onto
    // x, y in -1..1 and depth 0..1. An empty extent on any axis gives the identity and false.
    bool OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

    cVector3d GetTranslation() const { return cVector3d(m[3][0], m[3][1], m[3][2]); }
    void SetTranslation(const cVector3d& v) {
        m[3][0] = v.x;
        m[3][1] = v.y;
        m[3][2] = v.z;
    }
};

static_assert(sizeof(cMatrix) == 64, "cMatrix must be 16 packed floats");

inline cMatrix& cMatrix::Multiply(cMatrix& out, const cMatrix& o) const {
    // Row i of the product is the sum of o's rows weighted by row i of this, added in order: the same
    // products and sums, rounded the same way, whichever way it is computed.
#if defined(__SSE2__)
    // Each weight is spread across a register by the integer shuffle, which writes a new register and so
    // needs no copy of the row first: a quarter fewer instructions than the float shuffle the optimiser
    // picks for plain code. o is read whole before anything is stored, and row i of the product needs
    // only row i of this, so out may be this or o.
    const __m128 b0 = _mm_loadu_ps(o.m[0]), b1 = _mm_loadu_ps(o.m[1]), b2 = _mm_loadu_ps(o.m[2]),
                 b3 = _mm_loadu_ps(o.m[3]);
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_castps_si128(_mm_loadu_ps(m[i]));
        __m128 row = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(a, 0x00)), b0);
        row = _mm_add_ps(row, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(a, 0x55)), b1));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(a, 0xAA)), b2));
        _mm_storeu_ps(out.m[i],
                      _mm_add_ps(row, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(a, 0xFF)), b3)));
    }
#else
    // Stored as floats after all rows are done, so that out may be this or o.
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        const float a0 = m[i][0], a1 = m[i][1], a2 = m[i][2], a3 = m[i][3];
        for (int j = 0; j < 4; ++j)
            r[i][j] = a0 * o.m[0][j] + a1 * o.m[1][j] + a2 * o.m[2][j] + a3 * o.m[3][j];
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = r[i][j];
#endif
    return out;
}

inline cVector3d& cVector3d::Transform(cVector3d& out, const cVector3d& v, const cMatrix& m) {
    const float px = v.x, py = v.y, pz = v.z;
    out.x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
    out.y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
    out.z = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.m[3][2];
    return out;
}

inline cVector3d& cVector3d::TransformCoord(cVector3d& out, const cVector3d& v, const cMatrix& m) {
    const float px = v.x, py = v.y, pz = v.z;
    const float w = px * m.m[0][3] + py * m.m[1][3] + pz * m.m[2][3] + m.m[3][3];
    Transform(out, v, m);
    if (w != 0.0f) {
        const float inv = 1.0f / w;
        out.x *= inv;
        out.y *= inv;
        out.z *= inv;
    }
    return out;
}

inline cVector3d& cVector3d::TransformNormal(cVector3d& out, const cVector3d& v, const cMatrix& m) {
    const float px = v.x, py = v.y, pz = v.z;
    out.x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0];
    out.y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1];
    out.z = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2];
    return out;
}

// A viewport of the back buffer: pixels x, y, width, height and the depth range minZ..maxZ.
struct sViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Screen point (pixel x, pixel y, depth in minZ..maxZ) back to the space `world` places into:
// the inverse of world x view x projection after undoing the viewport mapping. An empty viewport
// or a singular combined matrix leaves out at (0, 0, 0) and gives false.
bool Unproject(cVector3d& out, const cVector3d& screen, const sViewport& viewport, const cMatrix& projection,
               const cMatrix& view, const cMatrix& world);
