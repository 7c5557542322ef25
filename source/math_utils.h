#pragma once

// Small float helpers shared by the math types and their users.

#include <cmath>
#include <cstdint>
#include <limits>

inline float SqrtF(float v) {
    return std::sqrt(v);
}

// Clamps `value` into the interval the two bounds span, whichever of them is the smaller.
inline float ClampFloat(float value, float bound1, float bound2) {
    const float lo = bound1 <= bound2 ? bound1 : bound2;
    const float hi = bound1 <= bound2 ? bound2 : bound1;
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// A sum made in 64 bits held to the int32 range: counters that players, content and scripts add to must not
// wrap. The one clamp of the game's counters; a double goes through FloatToInt32 instead.
inline int32_t HoldToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
int32_t HoldToInt32(double value) = delete;

// True when min <= value <= max; a reversed range (min > max) contains nothing.
inline bool IsInRange(const float& value, const float& min, const float& max) {
    return min <= max && min <= value && value <= max;
}

// What a cast to int32 gives, toward zero, where the value fits; outside the range the nearest bound and 0
// for not a number (a plain cast of those is undefined). Values come from files: 2147483647 stored as a
// float is 2^31, one past the largest int.
inline int32_t FloatToInt32(double value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
