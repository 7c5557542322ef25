/*
 * Implements the vector operations that divide by a length, testing it first so that a degenerate
 * input gets a fixed result.
 */
#include "source/vector3d.h"

void cVector3d::Normalize() {
    const float len = Length();
    // The negated comparison also returns here for a NaN length.
    if (!(len > 1e-5f))
        return;
    const float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    z *= inv;
}

float cVector3d::Angle(const cVector3d& other) const {
    const float lengths = Length() * other.Length();
    if (!(lengths > 0.0f))
        return 0.0f;
    float c = Dot(*this, other) / lengths;
    // Rounding lets the cosine of (anti)parallel vectors step just past +-1, where acos is NaN.
    if (c > 1.0f)
        c = 1.0f;
    else if (c < -1.0f)
        c = -1.0f;
    return std::acos(c);
}

cVector3d& ClosestPointOnSegment(cVector3d& out, const cVector3d& a, const cVector3d& b, const cVector3d& p) {
    const cVector3d ab = b - a;
    const float len = ab.Length();
    if (!(len > 1e-6f)) {
        out = a;
        return out;
    }
    const cVector3d dir(ab.x / len, ab.y / len, ab.z / len);
    // dir has unit length, so t is a distance from a: with a = (0,0,0), b = (4,0,0) and p =
    // (6,1,0), t = 6 exceeds len = 4 and out is b.
    const float t = cVector3d::Dot(p - a, dir);
    if (t < 0.0f)
        out = a;
    else if (t > len)
        out = b;
    else
        out = a + dir * t;
    return out;
}
