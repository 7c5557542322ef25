#pragma once

// Rotation quaternion (x, y, z, w); w is the scalar part.

class cMatrix;

class cQuaternion {
public:
    float x, y, z, w;

    // A new quaternion is the identity rotation.
    constexpr cQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr cQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const cQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const cQuaternion& o) const { return !(*this == o); }

    static float Dot(const cQuaternion& a, const cQuaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Spherical interpolation from this (t = 0) to `other` (t = 1) along the shorter arc: at a
    // negative dot product `other` is taken negated. Nearly equal rotations are blended linearly.
    // out may be this or other.
    cQuaternion& Slerp(cQuaternion& out, const cQuaternion& other, float t) const;
    // this = the rotation of the upper 3 x 3 of m.
    cQuaternion& FromMatrix(const cMatrix& m);
};

static_assert(sizeof(cQuaternion) == 16, "cQuaternion must be four packed floats");
