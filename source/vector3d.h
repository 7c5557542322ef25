#pragma once

// Three-float vector. Points are row vectors: a point p is transformed as p x M.
// The layout (x, y, z, 12 bytes) is the one binary files store.

#include <cmath>

class cMatrix;

class cVector3d {
public:
    float x, y, z;

    constexpr cVector3d() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr cVector3d(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    cVector3d operator+(const cVector3d& o) const { return cVector3d(x + o.x, y + o.y, z + o.z); }
    cVector3d operator-(const cVector3d& o) const { return cVector3d(x - o.x, y - o.y, z - o.z); }
    cVector3d operator-() const { return cVector3d(-x, -y, -z); }
    cVector3d operator*(float s) const { return cVector3d(x * s, y * s, z * s); }
    cVector3d& operator+=(const cVector3d& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    cVector3d& operator-=(const cVector3d& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    cVector3d& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const cVector3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const cVector3d& o) const { return !(*this == o); }

    float LengthSq() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSq()); }

    // Scales to unit length; a vector of length 1e-5 or less is left as it is (no division).
    void Normalize();
    cVector3d Normalized() const {
        cVector3d v(*this);
        v.Normalize();
        return v;
    }

    // Angle to `other` in radians, 0..pi. The cosine is clamped to [-1, 1] so that rounding on
    // (anti)parallel vectors gives 0 or pi instead of NaN; a zero vector on either side gives 0.
    float Angle(const cVector3d& other) const;

    static float Dot(const cVector3d& a, const cVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static cVector3d Cross(const cVector3d& a, const cVector3d& b) {
        return cVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    // The transforms are inline (defined with cMatrix).
    // out = x, y, z of (v, 1) x m; w is dropped without dividing (affine point transform).
    // out may be v.
    static cVector3d& Transform(cVector3d& out, const cVector3d& v, const cMatrix& m);
    // out = x, y, z of (v, 1) x m divided by w (projective point transform). When w is 0 the point
    // lies at infinity and out gets the undivided x, y, z.
    static cVector3d& TransformCoord(cVector3d& out, const cVector3d& v, const cMatrix& m);
    // out = (v, 0) x m: a direction, unaffected by the translation row.
    static cVector3d& TransformNormal(cVector3d& out, const cVector3d& v, const cMatrix& m);
};

inline cVector3d operator*(float s, const cVector3d& v) {
    return v * s;
}

// Binary files hold vectors as three raw floats.
static_assert(sizeof(cVector3d) == 12, "cVector3d must be three packed floats");

// The point of segment a-b nearest to p. A segment shorter than 1e-6 has no direction: out = a.
cVector3d& ClosestPointOnSegment(cVector3d& out, const cVector3d& a, const cVector3d& b, const cVector3d& p);

// The transforms above are inline and need the whole matrix: wherever vectors are, so is cMatrix.
#include "source/matrix.h"
