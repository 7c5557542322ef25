/*
 * Checks the matrix type and Unproject against values worked out by hand and against properties
 * such as m x inverse = identity. Points are row vectors, so a translation sits in the fourth row
 * and the left operand of a product acts first; the rotation, look-at and projection tests rest on
 * that convention. Comparisons are exact where one definite float is required and within a
 * tolerance where rounding may differ. Several tests start from a matrix full of other numbers, so
 * that an element the method fails to set is noticed.
 */
#include "source/matrix.h"
#include "source/quaternion.h"
#include "tests/support/math_expect.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Sixteen different elements, so a swapped row or column cannot go unnoticed. The rows depend on
// each other, which also makes this one of the singular cases below.
cMatrix Rows1To16() {
    return cMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

TEST(Matrix, DefaultIsIdentityAndTranslationIsFourthRow) {
    cMatrix m;
    EXPECT_EQ(m, cMatrix::Identity());
    EXPECT_EQ(cMatrix::Identity(), cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // Translation replaces the whole matrix and does not add to it: nothing of 1 to 16 may remain.
    m = Rows1To16();
    m.Translation(cVector3d(7, 8, 9));
    EXPECT_EQ(m, cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    EXPECT_EQ(m.GetTranslation(), cVector3d(7, 8, 9));
}

TEST(Matrix, MultiplyKnownProduct) {
    const cMatrix a = Rows1To16();
    const cMatrix b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
    // The first row is 1*2 + 4*1 = 6, 2*3 + 4*1 = 10, 3*4 + 4*1 = 16 and 4*1 = 4.
    const cMatrix expected(6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16);
    cMatrix out;
    EXPECT_EQ(a.Multiply(out, b), expected);
    EXPECT_EQ(a * b, expected);

    // out may be either operand.
    cMatrix left = a;
    left.Multiply(left, b);
    EXPECT_EQ(left, expected);
    cMatrix right = b;
    // Here the operand is overwritten by its own product. Were the first row stored before the
    // second is computed, the element 5*2 + 8*1 = 18 would come out as 5*6 + 8*1 = 38.
    a.Multiply(right, right);
    EXPECT_EQ(right, expected);
}

// Each element is the sum of its four products added first to last: with 1e8 the order decides whether a
// 1 survives the rounding, so a product that adds them otherwise gives different elements.
TEST(Matrix, MultiplyAddsTheProductsInOrder) {
    const cMatrix a(1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1);
    // Floats near 1e8 are 8 apart, so a 1 added to 1e8 is lost. In row 2, column 2 the large terms
    // cancel first, 1e8 - 1e8 + 1, and there the 1 survives.
    const cMatrix b(1e8f, 1, 0, 0, 1, 1e8f, 0, 0, -1e8f, -1e8f, 1, 0, 0, 1, 0, 1);
    // Row 1, column 2: (1 + 1e8) - 1e8 = 0 in floats, where 1 + (1e8 - 1e8) would be 1.
    const cMatrix expected(0, 0, 1, 0, -1e8f, 1, 1, 1, 0, -1e8f, 1, 1, 1e8f, 1e8f, 0, 1);
    cMatrix out;
    EXPECT_EQ(a.Multiply(out, b), expected);
    cMatrix same = a;
    EXPECT_EQ(same.Multiply(same, b), expected);
}

TEST(Matrix, ProductAppliesLeftOperandFirst) {
    cMatrix translate, rotate;
    translate.Translation(cVector3d(1, 0, 0));
    rotate.RotationZ(kPi / 2);
    cVector3d out;
    // Move to (1, 0, 0), then turn a quarter about Z: (0, 1, 0).
    EXPECT_VEC3_NEAR(cVector3d::Transform(out, cVector3d(), translate * rotate), 0, 1, 0, 1e-6f);
    // Turn the origin (no effect), then move.
    EXPECT_VEC3_NEAR(cVector3d::Transform(out, cVector3d(), rotate * translate), 1, 0, 0, 1e-6f);
}

TEST(Matrix, Transpose) {
    cMatrix m = Rows1To16();
    m.Transpose();
    EXPECT_EQ(m, cMatrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(Matrix, InverseOfKnownMatrices) {
    struct Case {
        const char* name;
        // The inverse is written out by hand. For the 2x2 block the determinant is 1*4 - 2*3 = -2,
        // which gives 4/-2 = -2 and -2/-2 = 1 in the first row. In "scale then move" the offset is
        // undone after scaling, so 3 becomes -3 * 0.5 = -1.5.
        cMatrix m, inverse;
    } cases[] = {
        {"translation", cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1),
         cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1)},
        {"scaling", cMatrix(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1),
         cMatrix(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1)},
        {"scale then move", cMatrix(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1),
         cMatrix(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.5f, -4, -5, 1)},
        {"2x2 block", cMatrix(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         cMatrix(-2, 1, 0, 0, 1.5f, -0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"rotation", cMatrix(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         cMatrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        cMatrix m = c.m;
        EXPECT_TRUE(m.Inverse()) << c.name;
        ExpectMatrixNear(m, c.inverse, 1e-6f, c.name);
    }
}

TEST(Matrix, InverseOfGeneralAndProjectiveMatricesGivesIdentityProduct) {
    cMatrix perspective;
    ASSERT_TRUE(perspective.PerspectiveFovLH(kPi / 3, 4.0f / 3.0f, 1.0f, 500.0f));
    cMatrix rotation;
    rotation.RotationAxis(cVector3d(1, 2, 3), 0.7f);
    // The last column is not 0, 0, 0, 1 here, nor is it in the perspective matrix, so an inverse
    // that handles only rotation, scale and translation would fail.
    const cMatrix general(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3);
    for (const cMatrix& source : {perspective, rotation, general, perspective * rotation}) {
        cMatrix inverse = source;
        ASSERT_TRUE(inverse.Inverse());
        // The product is checked from both sides, so the result has to undo the source whether it
        // is applied before or after it.
        ExpectMatrixNear(source * inverse, cMatrix::Identity(), 1e-5f, "m x inverse");
        ExpectMatrixNear(inverse * source, cMatrix::Identity(), 1e-5f, "inverse x m");
    }
}

TEST(Matrix, SingularInverseLeavesMatrixUnchanged) {
    const cMatrix singular[] = {
        cMatrix(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1), // dependent rows
        cMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        Rows1To16(),                                                  // rank 2
        cMatrix(1e-39f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), // inverse beyond the float range
    };
    // A failed Inverse must not leave a half-computed result behind, hence the exact comparison
    // with the source. The 1e-39 matrix has a determinant that is not zero, but 1 / 1e-39 exceeds
    // the largest float, about 3.4e38, so a test for zero alone would not catch it.
    for (const cMatrix& s : singular) {
        cMatrix m = s;
        EXPECT_FALSE(m.Inverse());
        EXPECT_EQ(m, s);
    }
}

TEST(Matrix, RotationsMapAxesLeftHanded) {
    struct Case {
        const char* name;
        cMatrix m;
        cVector3d in, out;
    };
    cMatrix x, y, z, axis, axisXYZ, scaledAxis, tinyAxis;
    x.RotationX(kPi / 2);
    y.RotationY(kPi / 2);
    z.RotationZ(kPi / 2);
    axis.RotationAxis(cVector3d(0, 0, 1), kPi / 2);
    // A third of a turn about the diagonal carries each axis onto the next: x to y, y to z, z to
    // x.
    axisXYZ.RotationAxis(cVector3d(1, 1, 1), 2 * kPi / 3);
    scaledAxis.RotationAxis(cVector3d(0, 5, 0), kPi / 2);
    // The axis length must not matter. The square of 1e-30 underflows to 0 in a float, so a length
    // computed that way would make this look like the zero axis, which gives the identity.
    tinyAxis.RotationAxis(cVector3d(1e-30f, 0, 0), kPi / 2);
    const Case cases[] = {
        {"x: y to z", x, cVector3d(0, 1, 0), cVector3d(0, 0, 1)},
        {"y: z to x", y, cVector3d(0, 0, 1), cVector3d(1, 0, 0)},
        {"z: x to y", z, cVector3d(1, 0, 0), cVector3d(0, 1, 0)},
        {"axis z: x to y", axis, cVector3d(1, 0, 0), cVector3d(0, 1, 0)},
        {"axis (1,1,1) by 120 deg: x to y", axisXYZ, cVector3d(1, 0, 0), cVector3d(0, 1, 0)},
        {"axis (1,1,1) by 120 deg: y to z", axisXYZ, cVector3d(0, 1, 0), cVector3d(0, 0, 1)},
        {"unnormalised axis y: z to x", scaledAxis, cVector3d(0, 0, 1), cVector3d(1, 0, 0)},
        {"very short axis x: y to z", tinyAxis, cVector3d(0, 1, 0), cVector3d(0, 0, 1)},
    };
    for (const Case& c : cases) {
        cVector3d out;
        cVector3d::Transform(out, c.in, c.m);
        EXPECT_VEC3_NEAR(out, c.out.x, c.out.y, c.out.z, 1e-6f) << c.name;
    }
    // RotationZ has exactly the documented rows.
    const float s = std::sin(0.3f), co = std::cos(0.3f);
    cMatrix r;
    r.RotationZ(0.3f);
    EXPECT_EQ(r, cMatrix(co, s, 0, 0, -s, co, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(Matrix, RotationAboutZeroAxisIsIdentity) {
    cMatrix m = Rows1To16();
    // A zero vector has no direction to normalise; the result is the identity, not NaN elements,
    // and the old contents go.
    m.RotationAxis(cVector3d(), 1.0f);
    EXPECT_EQ(m, cMatrix::Identity());
}

TEST(Matrix, RotateAxisAppliesRotationAfterThis) {
    cMatrix m;
    m.Translation(cVector3d(1, 0, 0));
    // The rotation is multiplied on the right, so it also turns the translation already there: (1,
    // 0, 0) becomes (0, 1, 0). Multiplied on the left, it would leave the translation as it was.
    m.RotateAxis(cVector3d(0, 0, 1), kPi / 2);
    EXPECT_VEC3_NEAR(m.GetTranslation(), 0, 1, 0, 1e-6f);
}

TEST(Matrix, FromQuaternionMatchesAxisRotation) {
    const struct {
        cVector3d axis;
        float angle;
    } cases[] = {{cVector3d(0, 0, 1), kPi / 2},
                 {cVector3d(1, 1, 1), 2 * kPi / 3},
                 {cVector3d(1, -2, 3), 2.5f},
                 {cVector3d(0, 1, 0), kPi}};
    for (const auto& c : cases) {
        const cVector3d n = c.axis.Normalized();
        const float s = std::sin(c.angle / 2);
        cMatrix fromQ, fromAxis;
        // The quaternion takes the unit axis times the sine of half the angle, then the cosine of
        // half the angle. A quarter turn about z is (0, 0, 0.707, 0.707). Hence the axis is
        // normalised here, while RotationAxis gets it as it stands.
        fromQ.FromQuaternion(cQuaternion(n.x * s, n.y * s, n.z * s, std::cos(c.angle / 2)));
        fromAxis.RotationAxis(c.axis, c.angle);
        ExpectMatrixNear(fromQ, fromAxis, 1e-6f, "quaternion vs axis");
    }
    cMatrix m = Rows1To16();
    m.FromQuaternion(cQuaternion());
    EXPECT_EQ(m, cMatrix::Identity());
}

TEST(Matrix, LookAtFromScreenCameraPositionKeepsIdentityOrientation) {
    cMatrix m;
    m.Translation(cVector3d(0, 0, -1800));
    // The target lies straight along +z, the direction the third row has in the identity, so no
    // turn is needed and the elements must match exactly.
    m.LookAt(cVector3d(0, 0, 0));
    EXPECT_EQ(m, cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1800, 1));
}

TEST(Matrix, LookAtTurnsThirdRowTowardsTarget) {
    const struct {
        cVector3d position, target;
        float tolerance;
    } cases[] = {
        {cVector3d(0, 0, 0), cVector3d(0, 0, -100), 1e-6f}, // straight behind: half turn about Y
        {cVector3d(0, 0, 0), cVector3d(5, 0, 0), 1e-6f},
        {cVector3d(0, 0, 0), cVector3d(-5, 0, 0), 1e-6f},
        {cVector3d(0, 0, 0), cVector3d(0, 10, 0), 1e-6f},
        {cVector3d(1, 2, 3), cVector3d(4, -2, 3), 1e-6f},
        {cVector3d(-3, 7, 1), cVector3d(2, 2, 9), 1e-6f},
        // Almost straight behind: the angle comes from acos near -1, good to about 1e-5 in float.
        {cVector3d(0, 0, 10), cVector3d(1e-4f, 0, 0), 1e-4f},
    };
    for (const auto& c : cases) {
        cMatrix m;
        m.Translation(c.position);
        m.LookAt(c.target);
        // The expected third row is the unit vector from position to target: from (1, 2, 3) to (4,
        // -2, 3) the difference is (3, -4, 0), its length 5, and the row (0.6, -0.8, 0).
        const cVector3d d = (c.target - c.position).Normalized();
        const cVector3d row1(m.m[0][0], m.m[0][1], m.m[0][2]);
        const cVector3d row2(m.m[1][0], m.m[1][1], m.m[1][2]);
        const cVector3d row3(m.m[2][0], m.m[2][1], m.m[2][2]);
        EXPECT_VEC3_NEAR(row3, d.x, d.y, d.z, c.tolerance)
            << c.target.x << "," << c.target.y << "," << c.target.z;
        // Still a rotation: unit rows, at right angles, left-handed (row1 x row2 = row3).
        EXPECT_NEAR(row1.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(row2.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(cVector3d::Dot(row1, row2), 0.0f, 1e-5f);
        // A mirrored frame would pass the length and right-angle checks too; negating one row
        // flips the sign of the cross product, so this comparison rejects it.
        const cVector3d c3 = cVector3d::Cross(row1, row2);
        EXPECT_VEC3_NEAR(c3, row3.x, row3.y, row3.z, 1e-5f);
        EXPECT_EQ(m.GetTranslation(), c.position);
        EXPECT_EQ(m.m[3][3], 1.0f);
    }

    cMatrix behind;
    // For a target exactly behind, +z and the new direction are opposite and their cross product
    // is zero, so it gives no axis to turn about. The expected result turns about Y, which keeps
    // the second row pointing up.
    behind.LookAt(cVector3d(0, 0, -100));
    ExpectMatrixNear(behind, cMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), 1e-6f, "half turn");
}

TEST(Matrix, LookAtOwnPositionKeepsIdentityOrientation) {
    cMatrix m = Rows1To16();
    // The fourth row of 1 to 16 holds the position (13, 14, 15), so the target is the position
    // itself and there is no direction to face. The orientation falls back to the identity, and
    // the last column is reset as well.
    m.LookAt(cVector3d(13, 14, 15));
    EXPECT_EQ(m, cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 13, 14, 15, 1));
}

TEST(Matrix, PerspectiveFovLHMapsNearToZeroAndFarToOne) {
    cMatrix p;
    ASSERT_TRUE(p.PerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 101.0f));
    // Half of the 90 degree field has tangent 1, so y is scaled by 1 and x by 1/2 for aspect 2.
    // Depth uses 101 / (101 - 1) = 1.01, and the 1 in the third row's last column makes w equal to
    // z for the later division.
    ExpectMatrixNear(p, cMatrix(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0), 1e-6f,
                     "perspective");
    cVector3d out;
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(0, 0, 1), p), 0, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(0, 0, 101), p), 0, 0, 1, 1e-6f);
    // The frustum edge at 45 degrees up and (aspect 2) at 63 degrees to the right.
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(20, 10, 10), p), 1, 1, 0.909f, 1e-6f);
}

TEST(Matrix, OrthoOffCenterLHMapsBoxToClipSpace) {
    cMatrix o;
    ASSERT_TRUE(o.OrthoOffCenterLH(0, 1024, 0, 768, 1, 2000));
    ExpectMatrixNear(
        o, cMatrix(2.0f / 1024, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, 1.0f / 1999, 0, -1, -1, -1.0f / 1999, 1),
        1e-7f, "ortho");
    cVector3d out;
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(0, 0, 1), o), -1, -1, 0, 1e-6f);
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(1024, 768, 2000), o), 1, 1, 1, 1e-6f);
    // Depth is linear here, unlike in the perspective case: halfway between 1 and 2000 it is 999.5
    // / 1999 = 0.5.
    EXPECT_VEC3_NEAR(cVector3d::TransformCoord(out, cVector3d(512, 384, 1000.5f), o), 0, 0, 0.5f, 1e-6f);
}

TEST(Matrix, DegenerateProjectionsGiveIdentity) {
    struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each failing call can be
        // a row of the table.
        bool (*make)(cMatrix&);
    } cases[] = {
        {"aspect 0",
         [](cMatrix& m) {
             return m.PerspectiveFovLH(1.0f, 0.0f, 1.0f, 100.0f);
         }},
        {"infinite aspect",
         [](cMatrix& m) {
             return m.PerspectiveFovLH(1.0f, INFINITY, 1.0f, 100.0f);
         }},
        {"fov 0",
         [](cMatrix& m) {
             return m.PerspectiveFovLH(0.0f, 1.0f, 1.0f, 100.0f);
         }},
        {"near == far",
         [](cMatrix& m) {
             return m.PerspectiveFovLH(1.0f, 1.0f, 5.0f, 5.0f);
         }},
        {"ortho zero width",
         [](cMatrix& m) {
             return m.OrthoOffCenterLH(3, 3, 0, 1, 0, 1);
         }},
        {"ortho zero height",
         [](cMatrix& m) {
             return m.OrthoOffCenterLH(0, 1, 2, 2, 0, 1);
         }},
        {"ortho zero depth",
         [](cMatrix& m) {
             return m.OrthoOffCenterLH(0, 1, 0, 1, 4, 4);
         }},
    };
    for (const auto& c : cases) {
        // On failure a projection overwrites the matrix with the identity, whereas Inverse leaves
        // it alone. Starting from 1 to 16 tells the two apart.
        cMatrix m = Rows1To16();
        EXPECT_FALSE(c.make(m)) << c.name;
        EXPECT_EQ(m, cMatrix::Identity()) << c.name;
    }
}

TEST(Unproject, PerspectivePickRayRunsAlongViewDirection) {
    cMatrix projection;
    ASSERT_TRUE(projection.PerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 101.0f));
    sViewport viewport;
    viewport.width = 100;
    viewport.height = 100;
    cVector3d nearPoint, farPoint;
    // Viewport centre: from the near plane straight down +z to the far plane.
    ASSERT_TRUE(Unproject(nearPoint, cVector3d(50, 50, 0), viewport, projection, cMatrix(), cMatrix()));
    ASSERT_TRUE(Unproject(farPoint, cVector3d(50, 50, 1), viewport, projection, cMatrix(), cMatrix()));
    EXPECT_VEC3_NEAR(nearPoint, 0, 0, 1, 1e-5f);
    // The tolerance is wider because perspective crowds the far depths together: near z = 101 a
    // depth error of 6e-8 moves the point by about 6e-4.
    EXPECT_VEC3_NEAR(farPoint, 0, 0, 101, 1e-3f);
    // Pixel y runs down, world y up: the top-right pixel corner is (1, 1) on the near plane.
    ASSERT_TRUE(Unproject(nearPoint, cVector3d(100, 0, 0), viewport, projection, cMatrix(), cMatrix()));
    EXPECT_VEC3_NEAR(nearPoint, 1, 1, 1, 1e-5f);
}

TEST(Unproject, ScreenCameraThroughOffsetViewportAndWorld) {
    // The user-interface camera: orthographic over 1024 x 768, placed at (0, 0, -1800) facing the
    // origin; view = inverse of that placement.
    cMatrix projection, placement;
    ASSERT_TRUE(projection.OrthoOffCenterLH(0, 1024, 0, 768, 1, 2000));
    placement.Translation(cVector3d(0, 0, -1800));
    placement.LookAt(cVector3d());
    cMatrix view = placement;
    ASSERT_TRUE(view.Inverse());
    sViewport viewport;
    viewport.x = 107;
    viewport.width = 1066;
    viewport.height = 768;
    cVector3d out;
    // The viewport's left edge is pixel 107, so this is its top-left corner: x = 0, y = 768, and z
    // = 1 - 1800 = -1799 on the near plane. The centre at depth 1 gives z = 2000 - 1800 = 200.
    ASSERT_TRUE(Unproject(out, cVector3d(107, 0, 0), viewport, projection, view, cMatrix()));
    EXPECT_VEC3_NEAR(out, 0, 768, -1799, 1e-3f);
    ASSERT_TRUE(Unproject(out, cVector3d(107 + 533, 384, 1), viewport, projection, view, cMatrix()));
    EXPECT_VEC3_NEAR(out, 512, 384, 200, 1e-3f);
    // A world matrix moves the answer into that object's space.
    cMatrix world;
    world.Translation(cVector3d(100, 0, 0));
    // The object is moved by +100 in x, so the world point x = 0 is -100 as seen from it.
    ASSERT_TRUE(Unproject(out, cVector3d(107, 0, 0), viewport, projection, view, world));
    EXPECT_VEC3_NEAR(out, -100, 768, -1799, 1e-3f);
}

TEST(Unproject, DegenerateInputFailsWithOrigin) {
    cMatrix projection;
    ASSERT_TRUE(projection.PerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
    sViewport good;
    good.width = good.height = 10;
    sViewport noWidth = good, noDepth = good;
    noWidth.width = 0;
    // Equal depth limits leave no range to map the point's z back from.
    noDepth.minZ = noDepth.maxZ = 0.5f;
    const cMatrix zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The output starts away from the origin and is refilled before each call, so a failure that
    // left it untouched would be noticed.
    cVector3d out(1, 2, 3);
    EXPECT_FALSE(Unproject(out, cVector3d(5, 5, 0), noWidth, projection, cMatrix(), cMatrix()));
    EXPECT_EQ(out, cVector3d());
    out = cVector3d(1, 2, 3);
    EXPECT_FALSE(Unproject(out, cVector3d(5, 5, 0), noDepth, projection, cMatrix(), cMatrix()));
    EXPECT_EQ(out, cVector3d());
    out = cVector3d(1, 2, 3);
    // An all-zero projection has no inverse, so there is no way back from the screen.
    EXPECT_FALSE(Unproject(out, cVector3d(5, 5, 0), good, zero, cMatrix(), cMatrix()));
    EXPECT_EQ(out, cVector3d());
}

} // namespace
