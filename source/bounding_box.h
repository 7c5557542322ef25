#pragma once

// Axis-aligned box {min, max}. The empty box has min at +FLT_MAX and max at -FLT_MAX on every axis,
// so that adding a point makes it exactly that point.

#include "source/vector3d.h"

class cMatrix;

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
    // it holds nothing to transform.
    void Transform(const cMatrix& m);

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
