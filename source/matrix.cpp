/*
 * Builds, combines, inverts and compares 4 x 4 matrices for row vectors, and maps screen points
 * back through a whole transform chain. The rotation, scaling and projection builders discard what
 * the matrix held and start from the identity, whereas RotateAxis multiplies onto the present
 * contents. LookAt goes through RotateAxis, which goes through RotationAxis, so the three share
 * one sign convention. Work that can fail is computed aside and checked for finite values before
 * it is stored: a failed Inverse keeps the old matrix, a failed projection leaves the identity.
 */
#include "source/matrix.h"

#include "source/quaternion.h"

#include <cmath>
#include <cstring>

namespace {

const cMatrix kIdentity;

// Catches infinity and not a number alike, so that an overflow is noticed before a result replaces
// a matrix.
bool AllFinite(const float (&v)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(v[r][c]))
                return false;
    return true;
}

} // namespace

// Writes the elements itself instead of calling SetIdentity: kIdentity is built by this
// constructor and would then be copied from itself while still unset.
cMatrix::cMatrix() {
    std::memset(m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// The digits are row and column counted from 1, so m41, m42 and m43 are the translation.
cMatrix::cMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                 float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    m[0][0] = m11, m[0][1] = m12, m[0][2] = m13, m[0][3] = m14;
    m[1][0] = m21, m[1][1] = m22, m[1][2] = m23, m[1][3] = m24;
    m[2][0] = m31, m[2][1] = m32, m[2][2] = m33, m[2][3] = m34;
    m[3][0] = m41, m[3][1] = m42, m[3][2] = m43, m[3][3] = m44;
}

// Exact comparison with no tolerance: 0 equals -0, and a matrix holding not a number is unequal
// even to itself. A byte comparison would differ on both points.
bool cMatrix::operator==(const cMatrix& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

const cMatrix& cMatrix::Identity() {
    return kIdentity;
}

bool cMatrix::Inverse() {
    // Cofactor expansion in double: the 2 x 2 sub-determinants of the top and bottom row pairs.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m[r][c];

    // s0 to s5 come from rows 0 and 1 and c0 to c5 from rows 2 and 3, both numbered by column
    // pair: 01, 02, 03, 12, 13, 23.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];

    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Each product joins complementary column pairs, such as s0 (columns 0, 1) with c5 (columns 2,
    // 3). For a scaling by (2, 4, 5), s0 = 8 and c5 = 5, the other products vanish and det = 40.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Not a number compares unequal to 0, so it takes the isfinite test to turn it away.
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double inv = 1.0 / det;

    // The transposed cofactors over the determinant, kept apart from m so that a late failure
    // leaves m unchanged. In the scaling example r[0][0] = 4 * 5 / 40 = 0.5, the reciprocal of 2.
    float r[4][4];
    r[0][0] = static_cast<float>((a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv);
    r[0][1] = static_cast<float>((-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv);
    r[0][2] = static_cast<float>((a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv);
    r[0][3] = static_cast<float>((-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv);

    r[1][0] = static_cast<float>((-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv);
    r[1][1] = static_cast<float>((a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv);
    r[1][2] = static_cast<float>((-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv);
    r[1][3] = static_cast<float>((a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv);

    r[2][0] = static_cast<float>((a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv);
    r[2][1] = static_cast<float>((-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv);
    r[2][2] = static_cast<float>((a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv);
    r[2][3] = static_cast<float>((-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv);

    r[3][0] = static_cast<float>((-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv);
    r[3][1] = static_cast<float>((a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv);
    r[3][2] = static_cast<float>((-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv);
    r[3][3] = static_cast<float>((a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv);

    // So nearly singular that the inverse leaves the float range: treated as singular.
    if (!AllFinite(r))
        return false;
    std::memcpy(m, r, sizeof(m));
    return true;
}

cMatrix& cMatrix::Transpose() {
    // The inner loop starts past the diagonal so that each pair is swapped once; from 0 it would
    // swap twice and restore the original.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = t;
        }
    return *this;
}

cMatrix& cMatrix::RotationAxis(const cVector3d& axis, float angle) {
    // The length in double so that very short (but non-zero) axes still normalise.
    const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    // Done before the axis is checked, so the early return already holds the identity; it also
    // supplies the fourth row and column, which are not written below.
    SetIdentity();
    // Written as a negation so that a length that is not a number is turned away too.
    if (!(len > 0.0) || !std::isfinite(len))
        return *this;
    const float x = static_cast<float>(axis.x / len);
    const float y = static_cast<float>(axis.y / len);
    const float z = static_cast<float>(axis.z / len);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    // For a quarter turn about Z, s = 1, c = 0 and t = 1, so m[0][1] = 1 and m[1][0] = -1: +X goes
    // to +Y. Swapping the signs of the s terms would reverse the turn.
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y + s * z;
    m[0][2] = t * x * z - s * y;
    m[1][0] = t * x * y - s * z;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z + s * x;
    m[2][0] = t * x * z + s * y;
    m[2][1] = t * y * z - s * x;
    m[2][2] = t * z * z + c;
    return *this;
}

// A positive angle carries +Y towards +Z, as RotationAxis does about (1, 0, 0).
cMatrix& cMatrix::RotationX(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    SetIdentity();
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return *this;
}

// A positive angle carries +Z towards +X, which is why the minus sign sits in the first row here
// and not in a later one.
cMatrix& cMatrix::RotationY(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    SetIdentity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return *this;
}

cMatrix& cMatrix::RotationZ(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    SetIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return *this;
}

cMatrix& cMatrix::FromQuaternion(const cQuaternion& q) {
    SetIdentity();
    m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return *this;
}

cMatrix& cMatrix::Scaling(const cVector3d& s) {
    SetIdentity();
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    return *this;
}

// The rotation is applied after what the matrix already does, so an existing translation is swung
// round the origin as well.
cMatrix& cMatrix::RotateAxis(const cVector3d& axis, float angle) {
    cMatrix rotation;
    rotation.RotationAxis(axis, angle);
    return Multiply(*this, rotation);
}

cMatrix& cMatrix::LookAt(const cVector3d& target) {
    // Taken before SetIdentity wipes the fourth row.
    const cVector3d position = GetTranslation();
    SetIdentity();

    cVector3d d = target - position;
    d.Normalize();
    const cVector3d zAxis(0.0f, 0.0f, 1.0f);
    const float angle = zAxis.Angle(d);
    // Z x d: the turn by `angle` about it carries the Z axis onto d. (The opposite order would
    // mirror every target off the Z axis to the other side.)
    cVector3d axis = cVector3d::Cross(zAxis, d);
    // The cross product vanishes when d lies along Z, in front or behind. A zero axis would make
    // RotationAxis return the identity and leave a target behind unfaced, so Y serves for the half
    // turn.
    if (axis.Length() == 0.0f)
        axis = cVector3d(0.0f, 1.0f, 0.0f);

    RotateAxis(axis, angle);
    // Put back after the turn, since RotateAxis would have rotated the position too.
    SetTranslation(position);
    return *this;
}

bool cMatrix::PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    // Set first so that the failure returns below leave the identity.
    SetIdentity();
    const float tanHalf = std::tan(fovY * 0.5f);
    if (tanHalf == 0.0f || !std::isfinite(tanHalf) || aspect == 0.0f || !std::isfinite(aspect) ||
        zNear == zFar)
        return false;
    cMatrix p;
    const float yScale = 1.0f / tanHalf;
    // With zNear = 1 and zFar = 101, depth is 1.01 and m[3][2] is -1.01: z = 1 gives 0 / 1 = 0,
    // and z = 101 gives 101 / 101 = 1.
    const float depth = zFar / (zFar - zNear);
    p.m[0][0] = yScale / aspect;
    p.m[1][1] = yScale;
    p.m[2][2] = depth;
    // Copies the view-space z into w, with m[3][3] cleared so nothing is added; dividing by w then
    // shrinks distant points.
    p.m[2][3] = 1.0f;
    p.m[3][2] = -zNear * depth;
    p.m[3][3] = 0.0f;
    if (!AllFinite(p.m))
        return false;
    *this = p;
    return true;
}

bool cMatrix::OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    SetIdentity();
    if (left == right || bottom == top || zNear == zFar)
        return false;
    cMatrix p;
    // For left = 0 and right = 800 the scale is 0.0025 and the offset m[3][0] is -1, so x = 0
    // lands on -1 and x = 800 on 1. The fourth column stays that of the identity, so w remains 1.
    p.m[0][0] = 2.0f / (right - left);
    p.m[1][1] = 2.0f / (top - bottom);
    p.m[2][2] = 1.0f / (zFar - zNear);
    p.m[3][0] = (left + right) / (left - right);
    p.m[3][1] = (top + bottom) / (bottom - top);
    p.m[3][2] = zNear / (zNear - zFar);
    // Bounds that differ can still overflow a quotient or a sum.
    if (!AllFinite(p.m))
        return false;
    *this = p;
    return true;
}

bool Unproject(cVector3d& out, const cVector3d& screen, const sViewport& viewport, const cMatrix& projection,
               const cMatrix& view, const cMatrix& world) {
    // Cleared before screen is read, so the two must be different objects.
    out = cVector3d();
    if (viewport.width == 0 || viewport.height == 0 || viewport.maxZ == viewport.minZ)
        return false;
    cMatrix m = world * view * projection;
    if (!m.Inverse())
        return false;
    // Undoes the viewport: in one 800 wide at x = 0, pixel 400 becomes 0. Y is flipped because
    // pixel rows count downwards while projected y points up.
    const cVector3d ndc(
        2.0f * (screen.x - static_cast<float>(viewport.x)) / static_cast<float>(viewport.width) - 1.0f,
        1.0f - 2.0f * (screen.y - static_cast<float>(viewport.y)) / static_cast<float>(viewport.height),
        (screen.z - viewport.minZ) / (viewport.maxZ - viewport.minZ));
    // The divide by w in TransformCoord is needed here, as the inverse of a perspective matrix
    // generally gives a w other than 1.
    cVector3d::TransformCoord(out, ndc, m);
    return true;
}
