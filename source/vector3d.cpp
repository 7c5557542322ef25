#include "source/vector3d.h"

#include "source/matrix.h"

void cVector3d::Normalize() {
    const float len = Length();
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

cVector3d& cVector3d::Transform(cVector3d& out, const cVector3d& v, const cMatrix& m) {
    const float px = v.x, py = v.y, pz = v.z;
    out.x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
    out.y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
    out.z = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.m[3][2];
    return out;
}

cVector3d& cVector3d::TransformCoord(cVector3d& out, const cVector3d& v, const cMatrix& m) {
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

cVector3d& cVector3d::TransformNormal(cVector3d& out, const cVector3d& v, const cMatrix& m) {
    const float px = v.x, py = v.y, pz = v.z;
    out.x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0];
    out.y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1];
    out.z = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2];
    return out;
}

cVector3d& ClosestPointOnSegment(cVector3d& out, const cVector3d& a, const cVector3d& b, const cVector3d& p) {
    const cVector3d ab = b - a;
    const float len = ab.Length();
    if (!(len > 1e-6f)) {
        out = a;
        return out;
    }
    const cVector3d dir(ab.x / len, ab.y / len, ab.z / len);
    const float t = cVector3d::Dot(p - a, dir);
    if (t < 0.0f)
        out = a;
    else if (t > len)
        out = b;
    else
        out = a + dir * t;
    return out;
}
