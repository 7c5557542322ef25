/*
 * Checks the conversion between matrices and quaternions, and Slerp, against answers worked out
 * independently. Expected rotations for Slerp come from AxisAngle, which applies the half-angle
 * formula directly and so does not lean on the code under test. The conversion is tested first
 * with known rotations, then by going to a quaternion and back, then with matrices that are no
 * rotations. The Slerp tests cover the plain arc, opposite signs, nearly equal inputs and an
 * output that is also an input.
 */
#include "source/matrix.h"
#include "source/quaternion.h"
#include "tests/support/math_expect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Sine and cosine of 45 degrees, half the angle of a quarter turn.
const float kHalfSqrt2 = 0.70710678f;

// The axis is taken by value, so normalizing it leaves the caller's vector alone. A quarter turn
// about z gives (0, 0, 0.7071, 0.7071).
cQuaternion AxisAngle(cVector3d axis, float angle) {
    axis.Normalize();
    const float s = std::sin(angle / 2);
    return cQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2));
}

TEST(Quaternion, FromMatrixKnownRotations) {
    struct Case {
        const char* name;
        cMatrix m;
        cQuaternion q;
    };
    cMatrix z90, x180, y180, z180, xyz120;
    z90.RotationZ(kPi / 2);
    x180.RotationX(kPi);
    y180.RotationY(kPi);
    z180.RotationZ(kPi);
    // The axis is passed without unit length. Each component should come out as sin 60 / sqrt 3 =
    // 0.5, and w as cos 60 = 0.5.
    xyz120.RotationAxis(cVector3d(1, 1, 1), 2 * kPi / 3);
    const Case cases[] = {
        {"identity", cMatrix(), cQuaternion(0, 0, 0, 1)},
        {"z 90", z90, cQuaternion(0, 0, kHalfSqrt2, kHalfSqrt2)},
        // Half turns have trace -1 and go through the largest-diagonal branches.
        {"x 180", x180, cQuaternion(1, 0, 0, 0)},
        {"y 180", y180, cQuaternion(0, 1, 0, 0)},
        {"z 180", z180, cQuaternion(0, 0, 1, 0)},
        {"(1,1,1) 120", xyz120, cQuaternion(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        // Starts with values no rotation has, so a component that FromMatrix leaves unwritten is
        // noticed.
        cQuaternion q(9, 9, 9, 9);
        q.FromMatrix(c.m);
        EXPECT_QUAT_NEAR(q, c.q.x, c.q.y, c.q.z, c.q.w, 1e-6f) << c.name;
    }
}

TEST(Quaternion, MatrixRoundTripOverManyRotations) {
    // Angles up to just below a full turn reach every branch of the conversion.
    for (float angle = 0.1f; angle < 2 * kPi; angle += 0.45f) {
        // The three main axes make each diagonal element the largest in turn; the last two are
        // mixed and not of unit length.
        for (const cVector3d& axis : {cVector3d(1, 0, 0), cVector3d(0, 1, 0), cVector3d(0, 0, 1),
                                      cVector3d(1, -2, 3), cVector3d(-4, 1, 0.5f)}) {
            cMatrix m;
            m.RotationAxis(axis, angle);
            cQuaternion q;
            q.FromMatrix(m);
            EXPECT_NEAR(cQuaternion::Dot(q, q), 1.0f, 1e-5f);
            // Comparing matrices instead of quaternions leaves the sign of q out of it, as q and
            // -q give the same matrix.
            cMatrix back;
            back.FromQuaternion(q);
            ExpectMatrixNear(back, m, 1e-5f, "round trip");
        }
    }
}

TEST(Quaternion, FromDegenerateMatrixStaysFinite) {
    const cMatrix zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // This one mirrors and has a trace of -3, so a square root of 1 + trace would be taken of -2
    // and give NaN. Only finite numbers are asked for, since no quaternion stands for it.
    const cMatrix negative(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    for (const cMatrix& m : {zero, negative}) {
        cQuaternion q;
        q.FromMatrix(m);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    }
}

TEST(Quaternion, SlerpEndsAndMiddle) {
    const cQuaternion from;
    const cQuaternion to = AxisAngle(cVector3d(0, 0, 1), kPi / 2);
    cQuaternion out;
    EXPECT_QUAT_NEAR(from.Slerp(out, to, 0.0f), 0, 0, 0, 1, 1e-6f);
    EXPECT_QUAT_NEAR(from.Slerp(out, to, 1.0f), to.x, to.y, to.z, to.w, 1e-6f);
    const cQuaternion half = AxisAngle(cVector3d(0, 0, 1), kPi / 4);
    EXPECT_QUAT_NEAR(from.Slerp(out, to, 0.5f), half.x, half.y, half.z, half.w, 1e-6f);
    // The midpoint alone would not tell a true Slerp from a normalized straight blend, as both
    // agree there. At a quarter of the way the blend would be off by about 0.008 radians.
    const cQuaternion quarter = AxisAngle(cVector3d(0, 0, 1), kPi / 8);
    EXPECT_QUAT_NEAR(from.Slerp(out, to, 0.25f), quarter.x, quarter.y, quarter.z, quarter.w, 1e-6f);
}

TEST(Quaternion, SlerpAtNegativeDotTakesShorterArc) {
    // -q is the same rotation as q: from the identity to -(z 90) is still a quarter turn, and the
    // middle is the eighth turn (positive w), not the long way round.
    const cQuaternion from;
    const cQuaternion z90 = AxisAngle(cVector3d(0, 0, 1), kPi / 2);
    const cQuaternion negated(-z90.x, -z90.y, -z90.z, -z90.w);
    ASSERT_LT(cQuaternion::Dot(from, negated), 0.0f);
    cQuaternion out;
    // Without turning the sign round, the path would be 270 degrees the other way, with its middle
    // at 135 degrees.
    const cQuaternion half = AxisAngle(cVector3d(0, 0, 1), kPi / 4);
    EXPECT_QUAT_NEAR(from.Slerp(out, negated, 0.5f), half.x, half.y, half.z, half.w, 1e-6f);
    // At t = 1 the result is the negated target's own rotation, q itself.
    EXPECT_QUAT_NEAR(from.Slerp(out, negated, 1.0f), z90.x, z90.y, z90.z, z90.w, 1e-6f);
}

TEST(Quaternion, SlerpOfNearlyEqualRotationsBlendsWithoutNaN) {
    const cQuaternion a = AxisAngle(cVector3d(0, 1, 0), 0.3f);
    // The angles differ by 0.0001, so the dot product rounds to 1 in a float and the sine of the
    // angle between them to 0; dividing by that sine would give NaN. The negated a below reaches
    // the same point from a dot of -1.
    const cQuaternion b = AxisAngle(cVector3d(0, 1, 0), 0.3001f);
    cQuaternion out;
    for (const cQuaternion& target : {a, b, cQuaternion(-a.x, -a.y, -a.z, -a.w)}) {
        a.Slerp(out, target, 0.5f);
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) &&
                    std::isfinite(out.w));
        // The absolute value accepts either sign of the result, as both are the same rotation.
        EXPECT_NEAR(std::fabs(cQuaternion::Dot(out, a)), 1.0f, 1e-4f);
    }
}

TEST(Quaternion, SlerpOutMayAliasAnOperand) {
    cQuaternion q;
    const cQuaternion to = AxisAngle(cVector3d(1, 0, 0), kPi / 2);
    // The output is the starting operand here and the target in the second call, so Slerp has to
    // finish reading both operands before it overwrites a component that is still needed.
    q.Slerp(q, to, 0.5f);
    const cQuaternion half = AxisAngle(cVector3d(1, 0, 0), kPi / 4);
    EXPECT_QUAT_NEAR(q, half.x, half.y, half.z, half.w, 1e-6f);
    cQuaternion target = to;
    cQuaternion().Slerp(target, target, 0.5f);
    EXPECT_QUAT_NEAR(target, half.x, half.y, half.z, half.w, 1e-6f);
}

} // namespace
