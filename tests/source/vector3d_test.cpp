/*
 * Checks vector math against values worked out by hand: length, products, angles, transforms by a
 * matrix and the closest point on a segment. Exact comparison is used where the result must be
 * exact or the input untouched, and a tolerance where rounding is expected. The transform tests
 * fix the convention that a vector is a row multiplied from the left, with the translation in the
 * fourth row. Degenerate input such as zero vectors, zero w and zero-length segments has defined
 * results.
 */
#include "source/matrix.h"
#include "source/vector3d.h"
#include "tests/support/math_expect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Vector3d, LengthAndNormalize) {
    EXPECT_FLOAT_EQ(cVector3d(3, 4, 0).Length(), 5.0f);
    EXPECT_FLOAT_EQ(cVector3d(1, 2, 2).Length(), 3.0f);
    EXPECT_FLOAT_EQ(cVector3d().Length(), 0.0f);

    cVector3d v(3, 4, 0);
    v.Normalize();
    EXPECT_VEC3_NEAR(v, 0.6f, 0.8f, 0.0f, 1e-6f);

    // At or below 1e-5 the vector stays as it is: no division by a (near) zero length.
    const cVector3d tiny[] = {cVector3d(), cVector3d(2e-6f, 0, 0), cVector3d(0, -5e-6f, 5e-6f)};
    // The last vector has length of about 7.1e-6, still under the limit although it has two
    // nonzero components.
    for (const cVector3d& t : tiny) {
        cVector3d n = t;
        n.Normalize();
        EXPECT_EQ(n, t);
    }
}

// X cross Y gives Z and Z cross X gives Y; swapping the operands would flip the sign. For the last
// pair the x component is 2*6 - 3*5 = -3.
TEST(Vector3d, DotAndCrossAreLeftHandedConsistent) {
    EXPECT_FLOAT_EQ(cVector3d::Dot(cVector3d(1, 2, 3), cVector3d(4, -5, 6)), 12.0f);
    EXPECT_EQ(cVector3d::Cross(cVector3d(1, 0, 0), cVector3d(0, 1, 0)), cVector3d(0, 0, 1));
    EXPECT_EQ(cVector3d::Cross(cVector3d(0, 0, 1), cVector3d(1, 0, 0)), cVector3d(0, 1, 0));
    EXPECT_EQ(cVector3d::Cross(cVector3d(1, 2, 3), cVector3d(4, 5, 6)), cVector3d(-3, 6, -3));
}

// The inputs are not unit vectors, so the lengths must be divided out. In the last row the dot
// product is -1 and the lengths are 1 and sqrt(2), giving a cosine of -0.707 and an angle of 3/4
// pi.
TEST(Vector3d, AngleTable) {
    struct Case {
        cVector3d a, b;
        float angle;
    } cases[] = {
        {cVector3d(1, 0, 0), cVector3d(0, 1, 0), kPi / 2},
        {cVector3d(1, 0, 0), cVector3d(-3, 0, 0), kPi},
        {cVector3d(2, 0, 0), cVector3d(5, 0, 0), 0.0f},
        {cVector3d(1, 1, 0), cVector3d(1, 0, 0), kPi / 4},
        {cVector3d(0, 0, 1), cVector3d(0, 1, -1), 3 * kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.a.Angle(c.b), c.angle, 1e-6f) << c.a.x << "," << c.a.y << "," << c.a.z;
}

TEST(Vector3d, AngleOfParallelVectorsIsNeverNaN) {
    // With these components the float cosine rounds to 1.00000012 (and -1.00000012): acos of it
    // would be NaN without the clamp.
    const cVector3d a(0.37f, 0.41f, 0.08f);
    const cVector3d b = a * 3.0f;
    // Once clamped to 1 the cosine has an arc of exactly 0, so no tolerance is needed here.
    EXPECT_EQ(a.Angle(b), 0.0f);
    EXPECT_NEAR(a.Angle(-b), kPi, 1e-6f);
    const cVector3d c(2.96f, 1.18f, 0.57f);
    EXPECT_EQ(c.Angle(c * 3.0f), 0.0f);
}

// A zero vector has no direction and its length cannot be a divisor, so the angle is defined as 0
// on either side.
TEST(Vector3d, AngleWithZeroVectorIsZero) {
    EXPECT_EQ(cVector3d().Angle(cVector3d(1, 0, 0)), 0.0f);
    EXPECT_EQ(cVector3d(1, 0, 0).Angle(cVector3d()), 0.0f);
}

TEST(Vector3d, TransformTakesRowVectorAndDropsW) {
    cMatrix t;
    t.Translation(cVector3d(10, 20, 30));
    cVector3d out;
    EXPECT_EQ(cVector3d::Transform(out, cVector3d(1, 2, 3), t), cVector3d(11, 22, 33));

    cMatrix r;
    r.RotationZ(kPi / 2);
    EXPECT_VEC3_NEAR(cVector3d::Transform(out, cVector3d(1, 0, 0), r), 0, 1, 0, 1e-6f);

    // A fourth column that makes w = 5: Transform ignores it, TransformCoord divides by it.
    cMatrix w(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5);
    // The matrix doubles each component to (2, 4, 6); dividing by w = 5 then gives (0.4, 0.8,
    // 1.2).
    EXPECT_EQ(cVector3d::Transform(out, cVector3d(1, 2, 3), w), cVector3d(2, 4, 6));
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(1, 2, 3), w), 0.4f, 0.8f, 1.2f, 1e-6f);

    // Direction: the translation row has no effect.
    EXPECT_EQ(cVector3d::TransformNormal(out, cVector3d(1, 2, 3), t), cVector3d(1, 2, 3));

    // out may be the input.
    cVector3d p(1, 2, 3);
    cVector3d::Transform(p, p, t);
    EXPECT_EQ(p, cVector3d(11, 22, 33));
}

// The fourth column is all zero, so w is 0 and the undivided x, y and z are returned.
TEST(Vector3d, TransformCoordAtInfinityDoesNotDivide) {
    cMatrix zeroW(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    cVector3d out;
    EXPECT_EQ(cVector3d::TransformCoord(out, cVector3d(1, 2, 3), zeroW), cVector3d(1, 2, 3));
}

TEST(ClosestPointOnSegment, Table) {
    const cVector3d a(0, 0, 0), b(10, 0, 0);
    struct Case {
        cVector3d p, expected;
    } cases[] = {
        {cVector3d(-5, 3, 0), a},                  // before a
        {cVector3d(15, -2, 1), b},                 // past b
        {cVector3d(4, 7, -3), cVector3d(4, 0, 0)}, // over the middle
        {cVector3d(0, 5, 0), a},                   // exactly over a
        {cVector3d(10, 5, 0), b},                  // exactly over b
    };
    for (const Case& c : cases) {
        cVector3d out;
        EXPECT_EQ(ClosestPointOnSegment(out, a, b, c.p), c.expected) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST(ClosestPointOnSegment, ZeroLengthSegmentGivesItsPoint) {
    // The start value differs from the expected point, so the test fails if out is left unwritten.
    // The squared length of this segment is 0 and cannot be divided by.
    cVector3d out(9, 9, 9);
    const cVector3d a(1, 2, 3);
    ClosestPointOnSegment(out, a, a, cVector3d(5, 5, 5));
    EXPECT_EQ(out, a);
}

} // namespace
