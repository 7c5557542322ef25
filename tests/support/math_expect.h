/*
 * Compares vectors, quaternions and matrices component by component against an absolute tolerance.
 * The vector and quaternion checks return an assertion result that the macros pass to EXPECT_TRUE,
 * while the matrix check reports each differing element on its own. Failures do not stop the test.
 */
#pragma once

// Comparisons of the math types with a tolerance; failures print the whole value. The macros
// accept a streamed message like any gtest assertion.

#include "source/matrix.h"
#include "source/quaternion.h"
#include "source/vector3d.h"

#include <cmath>
#include <gtest/gtest.h>

constexpr float kPi = 3.14159265358979f;

// The bound is inclusive, so a tolerance of 0 accepts equal finite values. A NaN on either side
// makes the comparison false and fails the check.
inline bool NearlyEqual(float a, float b, float tol) {
    return std::fabs(a - b) <= tol;
}

inline ::testing::AssertionResult Vec3Near(const cVector3d& v, float x, float y, float z, float tol) {
    if (NearlyEqual(v.x, x, tol) && NearlyEqual(v.y, y, tol) && NearlyEqual(v.z, z, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not within "
                                         << tol << " of (" << x << ", " << y << ", " << z << ")";
}

// Signs matter: q and -q describe the same rotation but do not match here.
inline ::testing::AssertionResult QuatNear(const cQuaternion& q, float x, float y, float z, float w,
                                           float tol) {
    if (NearlyEqual(q.x, x, tol) && NearlyEqual(q.y, y, tol) && NearlyEqual(q.z, z, tol) &&
        NearlyEqual(q.w, w, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") is not within " << tol << " of ("
           << x << ", " << y << ", " << z << ", " << w << ")";
}

#define EXPECT_VEC3_NEAR(actual, ex, ey, ez, tol) EXPECT_TRUE(Vec3Near((actual), (ex), (ey), (ez), (tol)))
#define EXPECT_QUAT_NEAR(actual, ex, ey, ez, ew, tol)                                                        \
    EXPECT_TRUE(QuatNear((actual), (ex), (ey), (ez), (ew), (tol)))

inline void ExpectMatrixNear(const cMatrix& actual, const cMatrix& expected, float tol,
                             const char* what = "") {
    // Elements are numbered from one in the message, so m[0][3] is reported as (1, 4).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tol)
                << what << " element (" << r + 1 << ", " << c + 1 << ")";
}
