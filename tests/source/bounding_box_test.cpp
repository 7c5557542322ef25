/*
 * Pins down the rules of an axis-aligned box: growing it by points, transforming it, and testing
 * it against other boxes, rays and points. An empty box is held as inverted extremes, min at
 * FLT_MAX and max at -FLT_MAX, and many cases check that it stays empty and meets nothing. Limits
 * are inclusive, so boxes that only touch overlap. Most tests walk a table and print the row's
 * name or index on failure. Only the last test touches process-wide state, and it puts the old
 * value back.
 */
#include "source/bounding_box.h"
#include "source/matrix.h"
#include "tests/support/math_expect.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// The two corners may come in any order, since the constructor sorts each axis by itself.
cBoundingBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return cBoundingBox(cVector3d(x0, y0, z0), cVector3d(x1, y1, z1));
}

// With min at the largest float and max at the lowest, the first point replaces both on each axis,
// so Add needs no special case for an empty box.
TEST(BoundingBox, NewBoxIsEmptyAndFirstPointMakesItThatPoint) {
    cBoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.min, cVector3d(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(box.max, cVector3d(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    box.Add(cVector3d(1, -2, 3));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.min, cVector3d(1, -2, 3));
    EXPECT_EQ(box.max, cVector3d(1, -2, 3));
    // Each axis is widened separately: x lowers min, y raises max, and z, equal to both, changes
    // nothing.
    box.Add(cVector3d(-1, 5, 3));
    EXPECT_EQ(box.min, cVector3d(-1, -2, 3));
    EXPECT_EQ(box.max, cVector3d(1, 5, 3));
    box.Reset();
    EXPECT_TRUE(box.IsEmpty());
}

// Add must replace a limit only when the new value is strictly smaller or larger. The sign bit is
// checked because +0 and -0 compare equal, so EXPECT_EQ could not tell them apart.
TEST(BoundingBox, AddKeepsOwnValueOnTie) {
    cBoundingBox box;
    box.Add(cVector3d(0.0f, 0.0f, 0.0f));
    box.Add(cVector3d(-0.0f, -0.0f, -0.0f)); // equal to +0: the box keeps +0
    EXPECT_FALSE(std::signbit(box.min.x));
    EXPECT_FALSE(std::signbit(box.max.z));
}

// The corners are mixed on purpose: x and z come high first, y low first, and neither given point
// is the min or the max.
TEST(BoundingBox, FromPointsSortsComponents) {
    const cBoundingBox box = Box(4, 1, 9, 2, 7, 3);
    EXPECT_EQ(box.min, cVector3d(2, 1, 3));
    EXPECT_EQ(box.max, cVector3d(4, 7, 9));
}

// The numbering is not a plain bit pattern: 0 is min, 1 to 3 take one axis from max in the order
// z, x, y, 4 to 6 take two (xy, xz, yz), and 7 is max. Any other index, negative ones included,
// gives max.
TEST(BoundingBox, CornersByIndex) {
    const cBoundingBox box = Box(1, 2, 3, 4, 5, 6);
    const struct {
        int index;
        cVector3d corner;
    } cases[] = {{0, cVector3d(1, 2, 3)},  {1, cVector3d(1, 2, 6)}, {2, cVector3d(4, 2, 3)},
                 {3, cVector3d(1, 5, 3)},  {4, cVector3d(4, 5, 3)}, {5, cVector3d(4, 2, 6)},
                 {6, cVector3d(1, 5, 6)},  {7, cVector3d(4, 5, 6)}, {8, cVector3d(4, 5, 6)},
                 {-1, cVector3d(4, 5, 6)}, {99, cVector3d(4, 5, 6)}};
    for (const auto& c : cases) {
        cVector3d out;
        EXPECT_EQ(box.GetCorner(c.index, out), c.corner) << c.index;
    }
}

TEST(BoundingBox, TransformTable) {
    cMatrix translate, rotate, scale;
    translate.Translation(cVector3d(10, 20, 30));
    rotate.RotationZ(kPi / 2);
    scale.Scaling(cVector3d(2, -1, 0.5f));
    const struct {
        const char* name;
        cMatrix m;
        cBoundingBox expected;
    } cases[] = {
        {"identity", cMatrix(), Box(0, 0, 0, 2, 1, 1)},
        {"translation", translate, Box(10, 20, 30, 12, 21, 31)},
        {"quarter turn about z", rotate, Box(-1, 0, 0, 0, 2, 1)},
        {"mirroring scale", scale, Box(0, -1, 0, 4, 0, 0.5f)},
    };
    for (const auto& c : cases) {
        cBoundingBox box = Box(0, 0, 0, 2, 1, 1);
        box.Transform(c.m);
        // A tolerance is needed because the cosine of a float kPi / 2 is not exactly zero.
        EXPECT_VEC3_NEAR(box.min, c.expected.min.x, c.expected.min.y, c.expected.min.z, 1e-6f) << c.name;
        EXPECT_VEC3_NEAR(box.max, c.expected.max.x, c.expected.max.y, c.expected.max.z, 1e-6f) << c.name;
    }
}

// The comparison is exact, without a tolerance: Transform must round just as transforming the
// eight corners and adding them does. A shortcut through centre and half size could differ in the
// last bit and fail here.
TEST(BoundingBox, TransformEqualsBoxOfTransformedCornersExactly) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    for (int i = 0; i < 500; ++i) {
        cMatrix m;
        m.RotationAxis(cVector3d(value(gen), value(gen), value(gen)), value(gen));
        cMatrix scale;
        scale.Scaling(cVector3d(value(gen), value(gen), value(gen)));
        m = scale * m;
        // Set after the product, so the offset is not itself scaled or turned.
        m.SetTranslation(cVector3d(value(gen), value(gen), value(gen)));
        const cBoundingBox source =
            Box(value(gen), value(gen), value(gen), value(gen), value(gen), value(gen));

        cBoundingBox expected;
        for (int c = 0; c < 8; ++c) {
            cVector3d corner;
            source.GetCorner(c, corner);
            // corner is both source and destination here, so cVector3d::Transform must cope with
            // the two being the same object.
            expected.Add(cVector3d::Transform(corner, corner, m));
        }
        cBoundingBox box = source;
        box.Transform(m);
        EXPECT_EQ(box.min, expected.min) << i;
        EXPECT_EQ(box.max, expected.max) << i;
    }
}

// Each matrix would spoil the inverted extremes in its own way: mirroring swaps them into a box
// over the whole float range, and flattening multiplies them by 0 into a point at the origin. So
// Transform has to leave an empty box alone.
TEST(BoundingBox, EmptyBoxStaysEmptyUnderAnyTransform) {
    cMatrix rotate, mirror, flatten, general(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3);
    rotate.RotationZ(kPi / 2);
    mirror.Scaling(cVector3d(-1, -1, -1));
    flatten.Scaling(cVector3d(0, 0, 0));
    for (const cMatrix& m : {cMatrix(), rotate, mirror, flatten, general}) {
        cBoundingBox box;
        box.Transform(m);
        EXPECT_TRUE(box.IsEmpty());
        // Without the guard a turned empty box spans all space and every pick would hit it.
        EXPECT_FALSE(box.IntersectsRay(cVector3d(0, 0, -10), cVector3d(0, 0, 20)));
        EXPECT_FALSE(box.Overlaps(Box(-1, -1, -1, 1, 1, 1)));
    }
}

// Touching counts as overlapping, and OverlapsXY ignores z, which only the "apart on z only" row
// tells apart from the full test.
TEST(BoundingBox, OverlapTable) {
    const cBoundingBox unit = Box(0, 0, 0, 1, 1, 1);
    const struct {
        const char* name;
        cBoundingBox other;
        bool overlaps, overlapsXY;
    } cases[] = {
        {"shared face", Box(1, 0, 0, 2, 1, 1), true, true},
        {"shared corner", Box(1, 1, 1, 2, 2, 2), true, true},
        {"inside", Box(0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f), true, true},
        {"around", Box(-5, -5, -5, 5, 5, 5), true, true},
        {"apart on x", Box(1.01f, 0, 0, 2, 1, 1), false, false},
        {"apart on z only", Box(0, 0, 3, 1, 1, 4), false, true},
        {"empty", cBoundingBox(), false, false},
        {"everything", Box(-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unit.Overlaps(c.other), c.overlaps) << c.name;
        // Asked both ways round, as overlap must not depend on which box is asked.
        EXPECT_EQ(c.other.Overlaps(unit), c.overlaps) << c.name;
        EXPECT_EQ(unit.OverlapsXY(c.other), c.overlapsXY) << c.name;
        EXPECT_EQ(c.other.OverlapsXY(unit), c.overlapsXY) << c.name;
    }
    // The whole float range and the empty box: the empty box's extreme values touch it, but an
    // empty box overlaps nothing.
    const cBoundingBox everything = Box(-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);
    // Plain interval tests would pass on a tie here: the big box's min of -FLT_MAX is not above
    // the empty box's max of -FLT_MAX, and likewise at the other end. An explicit check for
    // emptiness has to decide.
    EXPECT_FALSE(everything.Overlaps(cBoundingBox()));
    EXPECT_FALSE(cBoundingBox().OverlapsXY(everything));
}

// The direction's length counts: the ray is tested as a piece reaching |d| either way from its
// midpoint, origin + d/2. From x = -1.4 with d = 1 the midpoint is -0.9 and the reach ends at 0.1,
// a hit; from -1.6 it ends at -0.1, short of the box.
TEST(BoundingBox, IntersectsRayTable) {
    const cBoundingBox unit = Box(0, 0, 0, 1, 1, 1);
    const struct {
        const char* name;
        cVector3d origin, direction;
        bool hit;
    } cases[] = {
        // The box-axis test allows |d| on both sides of the midpoint.
        {"reach short by 0.4, still a hit", cVector3d(-1.4f, 0.5f, 0.5f), cVector3d(1, 0, 0), true},
        {"reach short by 0.6", cVector3d(-1.6f, 0.5f, 0.5f), cVector3d(1, 0, 0), false},
        {"from outside through", cVector3d(-5, 0.5f, 0.5f), cVector3d(10, 0, 0), true},
        {"from outside, aimed away", cVector3d(-5, 0.5f, 0.5f), cVector3d(-4, 0, 0), false},
        {"from inside", cVector3d(0.5f, 0.5f, 0.5f), cVector3d(0.1f, 0, 0), true},
        {"from inside, long", cVector3d(0.5f, 0.5f, 0.5f), cVector3d(0, 0, 100), true},
        {"parallel, inside the slab", cVector3d(-5, 0.5f, 0.5f), cVector3d(10, 0, 0), true},
        {"parallel, beside the box", cVector3d(-5, 2, 0.5f), cVector3d(10, 0, 0), false},
        {"parallel, along a face", cVector3d(-5, 1, 0.5f), cVector3d(10, 0, 0), true},
        {"parallel, over the box on z", cVector3d(0.5f, 0.5f, 1.5f), cVector3d(0, 10, 0), false},
        // Only the cross-axis tests tell these apart.
        {"diagonal past the corner", cVector3d(0, 2.2f, 0.5f), cVector3d(2.2f, -2.2f, 0), false},
        {"diagonal through the corner region", cVector3d(0, 1.9f, 0.5f), cVector3d(1.9f, -1.9f, 0), true},
        {"zero direction inside", cVector3d(0.5f, 0.5f, 0.5f), cVector3d(), true},
        {"zero direction outside", cVector3d(2, 0.5f, 0.5f), cVector3d(), false},
        {"pick ray down +z", cVector3d(0.25f, 0.75f, -10), cVector3d(0, 0, 30), true},
    };
    // The diagonal rows run along x + y = 2.2 and x + y = 1.9. The box's corner (1, 1) has the sum
    // 2, so the first line passes outside it and the second cuts it, though both pass the test on
    // each single axis.
    for (const auto& c : cases) {
        EXPECT_EQ(unit.IntersectsRay(sRay{c.origin, c.direction}), c.hit) << c.name;
        // Both overloads must give the same answer for the same ray.
        EXPECT_EQ(unit.IntersectsRay(c.origin, c.direction), c.hit) << c.name;
    }
}

// Covers a long ray through the origin, a zero-length one, and one starting at -FLT_MAX, the very
// value the empty box holds as its max.
TEST(BoundingBox, EmptyBoxIsNeverHit) {
    const cBoundingBox empty;
    EXPECT_FALSE(empty.IntersectsRay(cVector3d(0, 0, -1000), cVector3d(0, 0, 2000)));
    EXPECT_FALSE(empty.IntersectsRay(cVector3d(), cVector3d()));
    EXPECT_FALSE(empty.IntersectsRay(cVector3d(-FLT_MAX, 0, 0), cVector3d(FLT_MAX, 0, 0)));
}

// Only the four edges of the rectangle at min.z count, so z is 2 in each result whatever the
// point's z. A point inside is moved out to the nearest edge: (1, 5) is 1 from the left edge and 5
// or more from the others, giving (0, 5). Past a corner, the edge's end is the answer.
TEST(BoundingBox, ClosestPointOnEdgesXYTable) {
    const cBoundingBox box = Box(0, 0, 2, 10, 10, 5);
    const struct {
        const char* name;
        cVector3d p, expected;
    } cases[] = {
        {"below", cVector3d(5, -3, 0), cVector3d(5, 0, 2)},
        {"above", cVector3d(4, 12, 9), cVector3d(4, 10, 2)},
        {"right", cVector3d(11, 6, 3), cVector3d(10, 6, 2)},
        {"inside, near left", cVector3d(1, 5, 9), cVector3d(0, 5, 2)},
        {"outside a corner", cVector3d(12, 13, 0), cVector3d(10, 10, 2)},
        // The centre is equally far from all four edges: the first (left) edge wins.
        {"centre", cVector3d(5, 5, 0), cVector3d(0, 5, 2)},
        // Equally far from left and bottom edges: left wins.
        {"diagonal", cVector3d(2, 2, 0), cVector3d(0, 2, 2)},
    };
    for (const auto& c : cases) {
        cVector3d out;
        EXPECT_EQ(box.ClosestPointOnEdgesXY(out, c.p), c.expected) << c.name;
    }
}

// Projecting onto an edge divides by its squared length, so an edge of zero length needs its own
// answer.
TEST(BoundingBox, ClosestPointOnEdgesOfDegenerateBoxes) {
    cVector3d out;
    // A single point: every edge has zero length and yields that point.
    const cBoundingBox point = Box(3, 4, 5, 3, 4, 5);
    EXPECT_EQ(point.ClosestPointOnEdgesXY(out, cVector3d(0, 0, 0)), cVector3d(3, 4, 5));
    // A flat box (zero width): the left and right edges coincide.
    const cBoundingBox flat = Box(2, 0, 0, 2, 10, 0);
    // Here the bottom and top edges shrink to points, and the nearest spot lies on the left edge
    // at the point's own y.
    EXPECT_EQ(flat.ClosestPointOnEdgesXY(out, cVector3d(7, 4, 0)), cVector3d(2, 4, 0));
    // An empty box has no edges: the point itself comes back.
    EXPECT_EQ(cBoundingBox().ClosestPointOnEdgesXY(out, cVector3d(7, 4, 1)), cVector3d(7, 4, 1));
}

// Size is max - min and centre their middle: on x, 6 - (-2) = 8 and (6 - 2) / 2 = 2. A single
// point has size zero but is not empty.
TEST(BoundingBox, SizeAndCenter) {
    const cBoundingBox box = Box(-2, 1, 0, 6, 5, 4);
    EXPECT_EQ(box.GetSize(), cVector3d(8, 4, 4));
    EXPECT_EQ(box.GetCenter(), cVector3d(2, 3, 2));
    const cBoundingBox point = Box(3, 3, 3, 3, 3, 3);
    EXPECT_EQ(point.GetSize(), cVector3d(0, 0, 0));
    EXPECT_EQ(point.GetCenter(), cVector3d(3, 3, 3));
}

TEST(BoundingBox, TheCellBoxIsOneProcessWideValue) {
    // Other tests in the same process see this value too, so it is saved and put back. The check
    // between is an EXPECT, which lets the test go on to the restore even when it fails.
    const cBoundingBox saved = GetCellBox();
    SetCellBox(Box(-5, -4, 0, 5, 4, 0));
    EXPECT_EQ(GetCellBox().GetSize(), cVector3d(10, 8, 0));
    SetCellBox(saved);
}

} // namespace
