/*
 * Checks plane extraction from a matrix, point containment and building a plane from three points.
 * The extraction tests feed matrices whose columns are easy to follow, so each coefficient can be
 * traced by hand. The containment test runs the whole chain from camera placement through
 * inversion and projection to the point test.
 */
#include "source/frustum.h"
#include "source/matrix.h"
#include "tests/support/math_expect.h"

#include <gtest/gtest.h>

namespace {

void ExpectPlane(const sPlane& p, float a, float b, float c, float d, const char* name) {
    EXPECT_NEAR(p.a, a, 1e-6f) << name;
    EXPECT_NEAR(p.b, b, 1e-6f) << name;
    EXPECT_NEAR(p.c, c, 1e-6f) << name;
    EXPECT_NEAR(p.d, d, 1e-6f) << name;
}

TEST(Frustum, PlanesOfIdentityInOrder) {
    cFrustum f;
    // Left is c4 + c1 = (0, 0, 0, 1) + (1, 0, 0, 0), which means x >= -1. Near is z >= 0 because
    // depth starts at 0, not -1.
    f.FromMatrix(cMatrix());
    ExpectPlane(f.planes[cFrustum::LEFT], 1, 0, 0, 1, "left");
    ExpectPlane(f.planes[cFrustum::RIGHT], -1, 0, 0, 1, "right");
    ExpectPlane(f.planes[cFrustum::TOP], 0, -1, 0, 1, "top");
    ExpectPlane(f.planes[cFrustum::BOTTOM], 0, 1, 0, 1, "bottom");
    ExpectPlane(f.planes[cFrustum::FAR_PLANE], 0, 0, -1, 1, "far");
    ExpectPlane(f.planes[cFrustum::NEAR_PLANE], 0, 0, 1, 0, "near");
    EXPECT_EQ(static_cast<int>(cFrustum::LEFT), 0);
    EXPECT_EQ(static_cast<int>(cFrustum::NEAR_PLANE), 5);
}

TEST(Frustum, PlanesAreColumnsOfTheMatrixNotNormalised) {
    const cMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    cFrustum f;
    f.FromMatrix(m);
    // Columns: c1 = (1, 5, 9, 13), c2 = (2, 6, 10, 14), c3 = (3, 7, 11, 15), c4 = (4, 8, 12, 16).
    ExpectPlane(f.planes[cFrustum::LEFT], 5, 13, 21, 29, "left");
    // A difference of columns, c4 - c1 = (4 - 1, 8 - 5, 12 - 9, 16 - 13), where left was their
    // sum.
    ExpectPlane(f.planes[cFrustum::RIGHT], 3, 3, 3, 3, "right");
    ExpectPlane(f.planes[cFrustum::TOP], 2, 2, 2, 2, "top");
    ExpectPlane(f.planes[cFrustum::BOTTOM], 6, 14, 22, 30, "bottom");
    ExpectPlane(f.planes[cFrustum::FAR_PLANE], 1, 1, 1, 1, "far");
    // Near is c3 alone, without c4.
    ExpectPlane(f.planes[cFrustum::NEAR_PLANE], 3, 7, 11, 15, "near");
}

TEST(Frustum, PerspectiveViewContainsOnlyPointsInsideTheVolume) {
    // Camera at (0, 0, -50) looking down +z, 90 degrees, square, depth 1..101.
    cMatrix placement, projection;
    placement.Translation(cVector3d(0, 0, -50));
    cMatrix view = placement;
    ASSERT_TRUE(view.Inverse());
    ASSERT_TRUE(projection.PerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 101.0f));
    cFrustum f;
    // Row vectors put the view first, and including it gives planes in world space, so the cases
    // below are world points.
    f.FromMatrix(view * projection);
    const struct {
        const char* name;
        cVector3d p;
        bool inside;
    } cases[] = {
        {"centre", cVector3d(0, 0, 0), true},
        {"just past near", cVector3d(0, 0, -48.9f), true},
        {"before near", cVector3d(0, 0, -49.5f), false},
        {"behind the camera", cVector3d(0, 0, -60), false},
        {"before far", cVector3d(0, 0, 50.9f), true},
        {"beyond far", cVector3d(0, 0, 51.5f), false},
        {"left", cVector3d(-55, 0, 0), false},
        {"right", cVector3d(55, 0, 0), false},
        {"above", cVector3d(0, 55, 0), false},
        {"below", cVector3d(0, -55, 0), false},
        {"inside the corner", cVector3d(45, -45, 0), true},
    };
    // World z = 0 lies at depth 50, where 90 degrees gives a half width of 50: 45 is inside, 55
    // outside. Near falls at z = -49 and far at z = 51.
    for (const auto& c : cases)
        EXPECT_EQ(f.Contains(c.p), c.inside) << c.name;
}

TEST(Plane, FromPointsTable) {
    sPlane p;
    ASSERT_TRUE(p.FromPoints(cVector3d(0, 0, 5), cVector3d(1, 0, 5), cVector3d(0, 1, 5)));
    ExpectPlane(p, 0, 0, 1, -5, "z = 5");
    EXPECT_FLOAT_EQ(p.DistanceTo(cVector3d(3, 3, 7)), 2.0f);
    // The normal follows (b - a) x (c - a) = (0, 0, 4) x (0, 3, 0) = (-12, 0, 0), scaled to unit
    // length.
    ASSERT_TRUE(p.FromPoints(cVector3d(2, 0, 0), cVector3d(2, 0, 4), cVector3d(2, 3, 0)));
    ExpectPlane(p, -1, 0, 0, 2, "x = 2, normal towards -x");
    // Reversed winding flips the normal.
    ASSERT_TRUE(p.FromPoints(cVector3d(0, 0, 5), cVector3d(0, 1, 5), cVector3d(1, 0, 5)));
    ExpectPlane(p, 0, 0, -1, 5, "z = 5 reversed");
}

TEST(Plane, PointsOnOneLineSpanNoPlane) {
    sPlane p;
    // Nonzero start values prove that a failed call clears the plane.
    p.a = p.b = p.c = p.d = 7;
    EXPECT_FALSE(p.FromPoints(cVector3d(0, 0, 0), cVector3d(1, 1, 1), cVector3d(2, 2, 2)));
    ExpectPlane(p, 0, 0, 0, 0, "collinear");
    EXPECT_FALSE(p.FromPoints(cVector3d(1, 2, 3), cVector3d(1, 2, 3), cVector3d(1, 2, 3)));
    ExpectPlane(p, 0, 0, 0, 0, "one point");
}

} // namespace
