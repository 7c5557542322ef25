/*
 * Grows axis-aligned boxes from points and answers overlap, ray and nearest-edge queries on them.
 * Reset's inverted extremes are the state Add starts from, and the queries turn an empty box away
 * before using its bounds. One process-wide box is kept as well: it is handed out by reference, so
 * a later SetCellBox shows through references already taken.
 */
#include "source/bounding_box.h"

#include "source/matrix.h"

#include <cfloat>
#include <cmath>

namespace {
cBoundingBox g_cellBox;
} // namespace

const cBoundingBox& GetCellBox() {
    return g_cellBox;
}

void SetCellBox(const cBoundingBox& box) {
    g_cellBox = box;
}

void cBoundingBox::Reset() {
    // The upper bound starts at -FLT_MAX, not FLT_MIN, which is a tiny positive number and would
    // hide negative coordinates.
    min = cVector3d(FLT_MAX, FLT_MAX, FLT_MAX);
    max = cVector3d(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

cBoundingBox& cBoundingBox::FromPoints(const cVector3d& a, const cVector3d& b) {
    // When just one of the two values is NaN, fmin and fmax return the other one.
    min = cVector3d(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    max = cVector3d(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    return *this;
}

void cBoundingBox::Add(const cVector3d& p) {
    // Strict comparisons: on a tie the box keeps its own value.
    if (p.x < min.x)
        min.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.z < min.z)
        min.z = p.z;
    // Not an else of the tests above: the first point added to an empty box has to set both min
    // and max.
    if (p.x > max.x)
        max.x = p.x;
    if (p.y > max.y)
        max.y = p.y;
    if (p.z > max.z)
        max.z = p.z;
}

cVector3d& cBoundingBox::GetCorner(int index, cVector3d& out) const {
    // The index is not a bit mask of the axes: 1 raises z and 2 raises x, but 3 raises y alone.
    switch (index) {
    case 0:
        out = cVector3d(min.x, min.y, min.z);
        break;
    case 1:
        out = cVector3d(min.x, min.y, max.z);
        break;
    case 2:
        out = cVector3d(max.x, min.y, min.z);
        break;
    case 3:
        out = cVector3d(min.x, max.y, min.z);
        break;
    case 4:
        out = cVector3d(max.x, max.y, min.z);
        break;
    case 5:
        out = cVector3d(max.x, min.y, max.z);
        break;
    case 6:
        out = cVector3d(min.x, max.y, max.z);
        break;
    default:
        out = cVector3d(max.x, max.y, max.z);
        break;
    }
    return out;
}

bool cBoundingBox::Overlaps(const cBoundingBox& other) const {
    // Needed for a box inverted on one axis: x from 5 to 3 would pass the comparisons below
    // against 0 to 10.
    if (IsEmpty() || other.IsEmpty())
        return false;
    return other.max.x >= min.x && other.min.x <= max.x && other.max.y >= min.y && other.min.y <= max.y &&
           other.max.z >= min.z && other.min.z <= max.z;
}

bool cBoundingBox::OverlapsXY(const cBoundingBox& other) const {
    // IsEmpty looks at z too, so a box inverted only in z overlaps nothing here either.
    if (IsEmpty() || other.IsEmpty())
        return false;
    return other.max.x >= min.x && other.min.x <= max.x && other.max.y >= min.y && other.min.y <= max.y;
}

bool cBoundingBox::IntersectsRay(const sRay& ray) const {
    if (IsEmpty())
        return false;
    const float reach = ray.direction.Length();
    // u as Normalize makes it: a direction of length 1e-5 or less stays as it is, so a zero
    // direction turns the test into "is the origin inside the box".
    cVector3d u = ray.direction;
    if (reach > 1e-5f)
        u *= 1.0f / reach;
    const cVector3d mid = ray.origin + ray.direction * 0.5f;
    const cVector3d e = (max - min) * 0.5f;
    const cVector3d c = (max + min) * 0.5f;
    // Everything is now relative to the midpoint. With a box from 0 to 2 in x and a ray from x =
    // -5 reaching 4, mid.x is -3, t.x is 4 and the limit is 1 + 4 = 5, so the x axis does not
    // separate them.
    const cVector3d t = c - mid;
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);

    // Box axes: the reach on each side of the midpoint. Equality counts as a hit.
    if (std::fabs(t.x) > e.x + reach * ax || std::fabs(t.y) > e.y + reach * ay ||
        std::fabs(t.z) > e.z + reach * az)
        return false;
    // The line direction against each box axis.
    if (std::fabs(t.y * u.z - t.z * u.y) > e.y * az + e.z * ay)
        return false;
    // The reach is absent from these limits because the ray is perpendicular to a cross-product
    // axis and projects onto it as a single point.
    if (std::fabs(t.z * u.x - t.x * u.z) > e.x * az + e.z * ax)
        return false;
    return !(std::fabs(t.x * u.y - t.y * u.x) > e.x * ay + e.y * ax);
}

cVector3d& cBoundingBox::ClosestPointOnEdgesXY(cVector3d& out, const cVector3d& p) const {
    if (IsEmpty()) {
        out = p;
        return out;
    }
    // With all edges at one height, p's own z adds the same amount to each distance and does not
    // affect which edge wins.
    const float z = min.z;
    const cVector3d edges[4][2] = {
        {cVector3d(min.x, min.y, z), cVector3d(min.x, max.y, z)},
        {cVector3d(min.x, min.y, z), cVector3d(max.x, min.y, z)},
        {cVector3d(min.x, max.y, z), cVector3d(max.x, max.y, z)},
        {cVector3d(max.x, min.y, z), cVector3d(max.x, max.y, z)},
    };
    float best = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cVector3d candidate;
        ClosestPointOnSegment(candidate, edges[i][0], edges[i][1], p);
        const float d = (candidate - p).LengthSq();
        // A point inside the rectangle is moved to its border too: for 0 to 10 by 0 to 4 and p at
        // (5, 1), the squared distances in x and y are 25, 1, 9 and 25, giving (5, 0).
        if (i == 0 || d < best) {
            best = d;
            // p is read again on the next pass, so out must not be the same object as p.
            out = candidate;
        }
    }
    return out;
}
