#include "source/quaternion.h"

#include "source/matrix.h"

#include <cmath>

cQuaternion& cQuaternion::Slerp(cQuaternion& out, const cQuaternion& other, float t) const {
    float dot = Dot(*this, other);
    float sign = 1.0f;
    if (dot < 0.0f) {
        sign = -1.0f;
        dot = -dot;
    }
    float from = 1.0f - t;
    float to = t;
    // Below this gap sin(theta) is too small to divide by; the arc is nearly straight anyway.
    // After the sign flip theta is at most pi / 2, so sin(theta) is never 0 here.
    if (1.0f - dot > 0.001f) {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        from = std::sin(theta * from) / sinTheta;
        to = std::sin(theta * to) / sinTheta;
    }
    to *= sign;
    const cQuaternion a = *this;
    out.x = from * a.x + to * other.x;
    out.y = from * a.y + to * other.y;
    out.z = from * a.z + to * other.z;
    out.w = from * a.w + to * other.w;
    return out;
}

cQuaternion& cQuaternion::FromMatrix(const cMatrix& mat) {
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2] + 1.0f;
    if (trace > 1.0f) {
        const float s = 2.0f * std::sqrt(trace);
        x = (m[1][2] - m[2][1]) / s;
        y = (m[2][0] - m[0][2]) / s;
        z = (m[0][1] - m[1][0]) / s;
        w = 0.25f * s;
        return *this;
    }
    // Built around the largest diagonal element; then 1 + 2 * that - trace is at least 1, so s is
    // at least 2 and never 0.
    int largest = 0;
    if (m[1][1] > m[largest][largest])
        largest = 1;
    if (m[2][2] > m[largest][largest])
        largest = 2;
    float s;
    switch (largest) {
    case 0:
        s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        x = 0.25f * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
        w = (m[1][2] - m[2][1]) / s;
        break;
    case 1:
        s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25f * s;
        z = (m[1][2] + m[2][1]) / s;
        w = (m[2][0] - m[0][2]) / s;
        break;
    default:
        s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25f * s;
        w = (m[0][1] - m[1][0]) / s;
        break;
    }
    return *this;
}
