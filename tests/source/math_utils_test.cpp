/*
 * Checks ClampFloat, IsInRange and SqrtF against exact results, including values on and beyond the
 * bounds.
 */
#include "source/math_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(MathUtils, ClampFloatTable) {
    const struct {
        float value, bound1, bound2, expected;
    } cases[] = {
        {5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 10, 0, 10}, // bounds reversed
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, // bounds in order
        {3, 3, 3, 3},  {4, 3, 3, 3},   {0, 0, 0, 0},
    };
    // The bounds may come in either order: 11 gives 10 for 10..0 and for 0..10 alike.
    for (const auto& c : cases)
        EXPECT_EQ(ClampFloat(c.value, c.bound1, c.bound2), c.expected)
            << c.value << " in " << c.bound1 << ".." << c.bound2;
}

TEST(MathUtils, IsInRangeTable) {
    const struct {
        float value, min, max;
        bool expected;
    } cases[] = {
        {1, 2, 0, false}, // reversed range contains nothing
        {2, 2, 2, true},  {0, 0, 1, true}, {1, 0, 1, true}, {1.5f, 0, 1, false}, {-0.5f, 0, 1, false},
    };
    // Both ends belong to the range, so 0 and 1 lie in 0..1; unlike in ClampFloat, reversed bounds
    // are not swapped.
    for (const auto& c : cases)
        EXPECT_EQ(IsInRange(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
    EXPECT_EQ(SqrtF(16.0f), 4.0f);
}

} // namespace
