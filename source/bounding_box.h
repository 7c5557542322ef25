#pragma once

// Axis-aligned box {min, max}. The empty box has min at +FLT_MAX and max at -FLT_MAX on every axis,
// so that adding a point makes it exactly that point.

#include "source/matrix.h"
#include "source/vector3d.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// A ray as an origin and a vector whose length is the reach of the ray (not a unit vector).
struct sRay {
    cVector3d origin;
    cVector3d direction;
};

class cBoundingBox {
public:
    cVector3d min;
    cVector3d max;

    // A new box is empty.
    cBoundingBox() { Reset(); }
    cBoundingBox(const cVector3d& a, const cVector3d& b) { FromPoints(a, b); }

    // Makes the box empty.
    void Reset();
    // Empty on any axis (min above max), which the empty box of Reset is on all three.
    bool IsEmpty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }

    // min = component-wise minimum of a and b, max = component-wise maximum.
    cBoundingBox& FromPoints(const cVector3d& a, const cVector3d& b);
    // Grows the box to hold p.
    void Add(const cVector3d& p);

    // Corner by index: 0 (min.x, min.y, min.z), 1 (min.x, min.y, max.z), 2 (max.x, min.y, min.z),
    // 3 (min.x, max.y, min.z), 4 (max.x, max.y, min.z), 5 (max.x, min.y, max.z),
    // 6 (min.x, max.y, max.z), 7 and any other index (max.x, max.y, max.z).
    cVector3d& GetCorner(int index, cVector3d& out) const;

    // Replaces the box by the box of its eight corners transformed by m. An empty box stays empty:
    // it holds nothing to transform. Inline: every object's bounds go through it every frame.
    void Transform(const cMatrix& m);

    // max - min on each axis (negative on the axes of an empty box).
    cVector3d GetSize() const { return cVector3d(max.x - min.x, max.y - min.y, max.z - min.z); }
    // The midpoint of min and max.
    cVector3d GetCenter() const {
        return cVector3d((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    }

    // Touching counts as overlapping. An empty box overlaps nothing.
    bool Overlaps(const cBoundingBox& other) const;
    bool OverlapsXY(const cBoundingBox& other) const;

    // Separating-axis test of the box against the stretch of line ray.origin .. origin + direction.
    // On the box axes the test allows the full |direction| on both sides of the stretch's midpoint,
    // so it also answers hits up to half a reach before the origin and past the end. An empty box
    // is never hit.
    bool IntersectsRay(const sRay& ray) const;
    bool IntersectsRay(const cVector3d& origin, const cVector3d& direction) const {
        return IntersectsRay(sRay{origin, direction});
    }

    // The point nearest to p on the four edges of the box's rectangle in x and y, at z = min.z.
    // On equal distances the earlier edge wins in the order left, bottom, top, right. An empty box
    // has no edges: out = p.
    cVector3d& ClosestPointOnEdgesXY(cVector3d& out, const cVector3d& p) const;
};

// The box of one ground cell of the running level, centred on the origin: published by the level's cell
// grid when it is set up, read by the objects that fit their footprints to whole cells. Empty until then.
const cBoundingBox& GetCellBox();
void SetCellBox(const cBoundingBox& box);

inline void cBoundingBox::Transform(const cMatrix& m) {
    // The extreme corners of an empty box would come out as huge or non-finite values that look
    // like a real box and take every overlap and pick.
    if (IsEmpty())
        return;
    // A corner transforms to ((x * row1 + y * row2) + z * row3) + row4, summed in that order as
    // cVector3d::Transform does. Rounded addition never decreases when an operand grows, so on each
    // axis the smallest of the eight corner sums is the sum of the smallest terms, bit for bit, and
    // likewise the largest: the box of the eight transformed corners without forming them.
    // A term's smaller is a < b ? a : b and its larger a < b ? b : a, also for nan and signed zeros.
#if defined(__SSE__)
    const float lows[3] = {min.x, min.y, min.z};
    const float highs[3] = {max.x, max.y, max.z};
    __m128 small = _mm_setzero_ps(), large = _mm_setzero_ps();
    for (int row = 0; row < 3; ++row) {
        const __m128 axisRow = _mm_loadu_ps(m.m[row]);
        const __m128 a = _mm_mul_ps(_mm_set1_ps(lows[row]), axisRow);
        const __m128 b = _mm_mul_ps(_mm_set1_ps(highs[row]), axisRow);
        // _mm_min_ps(a, b) is a < b ? a : b, and _mm_max_ps(b, a) is b > a ? b : a.
        const __m128 termLo = _mm_min_ps(a, b);
        const __m128 termHi = _mm_max_ps(b, a);
        small = row == 0 ? termLo : _mm_add_ps(small, termLo);
        large = row == 0 ? termHi : _mm_add_ps(large, termHi);
    }
    const __m128 translation = _mm_loadu_ps(m.m[3]);
    alignas(16) float lo[4], hi[4];
    _mm_store_ps(lo, _mm_add_ps(small, translation));
    _mm_store_ps(hi, _mm_add_ps(large, translation));
#else
    const float bounds[2][3] = {{min.x, min.y, min.z}, {max.x, max.y, max.z}};
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        float small = 0.0f, large = 0.0f;
        for (int row = 0; row < 3; ++row) {
            const float a = bounds[0][row] * m.m[row][axis];
            const float b = bounds[1][row] * m.m[row][axis];
            const float termLo = a < b ? a : b;
            const float termHi = a < b ? b : a;
            small = row == 0 ? termLo : small + termLo;
            large = row == 0 ? termHi : large + termHi;
        }
        lo[axis] = small + m.m[3][axis];
        hi[axis] = large + m.m[3][axis];
    }
#endif
    min = cVector3d(lo[0], lo[1], lo[2]);
    max = cVector3d(hi[0], hi[1], hi[2]);
}
