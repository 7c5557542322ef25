// Object transform: lazy world matrices, the cached inverse, bounds and colour inheritance by minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "source/scene/transform.h"
#include "tests/support/math_expect.h"

namespace {

cMatrix Translate(float x, float y, float z) {
    cMatrix m;
    m.Translation(cVector3d(x, y, z));
    return m;
}

// Both flags start false, so only the object's own dirty marks can cause a recomputation, and what
// the updates write back is dropped. A child refreshed after its parent therefore doesn't learn
// that the parent changed; tests that need that pass the flag on themselves.
void Refresh(cTransform& t) {
    bool forceWorld = false, forceColour = false;
    t.UpdateWorld(forceWorld);
    t.UpdateColor(forceColour);
}

TEST(TransformTest, StartsAsIdentityWhiteAndDirty) {
    cTransform t;
    EXPECT_EQ(t.local, cMatrix::Identity());
    EXPECT_EQ(t.world, cMatrix::Identity());
    EXPECT_TRUE(t.localBounds.IsEmpty());
    EXPECT_TRUE(t.worldBounds.IsEmpty());
    EXPECT_EQ(t.colour, sColor(1, 1, 1, 1));
    EXPECT_EQ(t.worldColour, sColor(1, 1, 1, 1));
    EXPECT_TRUE(t.worldDirty && t.colourDirty && t.boundsDirty);
    EXPECT_FALSE(t.inverseValid);
}

TEST(TransformTest, WorldIsLocalTimesParentAndRecomputesOnlyWhenAsked) {
    cTransform parent, child;
    child.parent = &parent;
    parent.SetLocal(Translate(10, 0, 0));
    cMatrix scale;
    scale.Scaling(cVector3d(2, 2, 2));
    // The left factor applies first: the child is scaled, then moved by 5 in y. The parent's
    // translation comes last, so the 10 in x isn't doubled and the world position is (10, 5, 0).
    child.SetLocal(scale * Translate(0, 5, 0));

    // One flag goes through both calls: the parent sets it when it recomputes, and the child reads
    // it as an order to recompute too. Parents must therefore be updated before their children.
    bool force = false;
    parent.UpdateWorld(force);
    EXPECT_TRUE(force) << "a recomputation asks for the subtree";
    child.UpdateWorld(force);
    EXPECT_VEC3_NEAR(child.world.GetTranslation(), 10, 5, 0, 1e-5f);
    EXPECT_NEAR(child.world.m[0][0], 2.0f, 1e-6f);
    // A recomputed world makes whatever was derived from the old one stale, so the inverse and the
    // bounds are both marked for rebuilding.
    EXPECT_FALSE(child.inverseValid);
    EXPECT_TRUE(child.boundsDirty);

    // Clean and not forced: a changed parent world is not picked up.
    parent.world = Translate(99, 0, 0);
    bool clean = false;
    child.UpdateWorld(clean);
    EXPECT_FALSE(clean);
    EXPECT_VEC3_NEAR(child.world.GetTranslation(), 10, 5, 0, 1e-5f);
    // Forced: it is.
    bool forced = true;
    child.UpdateWorld(forced);
    EXPECT_VEC3_NEAR(child.world.GetTranslation(), 99, 5, 0, 1e-5f);
}

TEST(TransformTest, ColourIsComponentWiseMinimumOfParentAndOwn) {
    cTransform parent, child;
    child.parent = &parent;
    parent.SetColour(sColor(0.8f, 1.0f, 1.0f, 0.5f));
    child.SetColour(sColor(1.0f, 0.5f, 1.0f, 1.0f));
    bool force = false;
    parent.UpdateColor(force);
    child.UpdateColor(force);
    // Taken per component: red min(0.8, 1) = 0.8, green min(1, 0.5) = 0.5, blue 1, alpha min(0.5,
    // 1) = 0.5.
    EXPECT_EQ(child.worldColour, sColor(0.8f, 0.5f, 1.0f, 0.5f));

    // A transparent parent bounds every descendant's alpha.
    parent.SetColour(sColor(1, 1, 1, 0));
    Refresh(parent);
    // Refresh kept the parent's outgoing flag to itself, so the child is forced by hand, as a tree
    // walk would do.
    bool forced = true;
    child.UpdateColor(forced);
    EXPECT_EQ(child.worldColour.a, 0.0f);
}

TEST(TransformTest, ColorMinTakesTheSecondOnTies) {
    // Negative zero and zero compare equal: the second operand's sign shows which one was taken.
    const sColor a(0.0f, 1.0f, 0.25f, 1.0f), b(-0.0f, 0.5f, 0.75f, 1.0f);
    // Green comes from b (0.5 < 1) and blue from a (0.25 < 0.75), so each component is chosen on
    // its own.
    const sColor m = cTransform::ColorMin(a, b);
    EXPECT_TRUE(std::signbit(m.r));
    EXPECT_EQ(m.g, 0.5f);
    EXPECT_EQ(m.b, 0.25f);
    EXPECT_EQ(m.a, 1.0f);
}

TEST(TransformTest, ColorFromARGBSplitsTopByteAsAlpha) {
    float a, r, g, b;
    ColorFromARGB(0x80FF0000u, a, r, g, b);
    // The bytes 80, FF, 00, 00 are alpha, red, green and blue, each divided by 255. The sColor
    // constructor below takes alpha last instead.
    EXPECT_FLOAT_EQ(a, 128.0f / 255.0f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
    sColor c;
    c.FromARGB(0x80FF0000u);
    EXPECT_EQ(c, sColor(1, 0, 0, 128.0f / 255.0f));
}

TEST(TransformTest, SetWorldMatrixComputesLocalAgainstParent) {
    cTransform parent, child;
    child.parent = &parent;
    parent.SetLocal(Translate(10, 0, 0));
    // The local matrix is worked out through the inverse of the parent's world, so that world must
    // be current first. Here 15 - 10 leaves a local x of 5, and the update below adds the 10 back.
    Refresh(parent);
    child.SetWorldMatrix(Translate(15, 0, 0));
    EXPECT_VEC3_NEAR(child.local.GetTranslation(), 5, 0, 0, 1e-5f);
    EXPECT_TRUE(child.worldDirty && child.boundsDirty);
    bool force = false;
    child.UpdateWorld(force);
    EXPECT_VEC3_NEAR(child.world.GetTranslation(), 15, 0, 0, 1e-5f);

    cTransform alone;
    alone.SetWorldMatrix(Translate(3, 4, 5));
    EXPECT_EQ(alone.local, Translate(3, 4, 5));
}

TEST(TransformTest, SetWorldTranslationMatchesTheFullProductUnderAnyParent) {
    cMatrix turned;
    turned.RotationAxis(cVector3d(0.3f, 1.0f, 0.2f), 0.7f);
    cMatrix scaled = Translate(0, 0, 0);
    scaled.m[0][0] = 2.0f;
    scaled.m[1][1] = 0.5f;
    // The last parent scales unevenly before turning, so its inverse isn't just a transposed
    // rotation; a shortcut that assumed so would fail here.
    const cMatrix parents[] = {Translate(10, -4, 3), turned * Translate(-7, 2, 9), scaled * turned};
    for (const cMatrix& parentMatrix : parents) {
        cTransform parent, full, fast;
        full.parent = fast.parent = &parent;
        parent.SetLocal(parentMatrix);
        Refresh(parent);
        full.SetWorldMatrix(Translate(15, -3, -220));
        fast.SetWorldTranslation(cVector3d(15, -3, -220));
        // The tolerance allows for float rounding, which the distance of -220 magnifies.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(fast.local.m[row][column], full.local.m[row][column], 1e-3f) << row << ", " << column;
        EXPECT_EQ(fast.world, full.world);
        EXPECT_TRUE(fast.worldDirty && fast.boundsDirty);
    }
    cTransform alone;
    alone.SetWorldTranslation(cVector3d(3, 4, 5));
    EXPECT_EQ(alone.local, Translate(3, 4, 5));
}

// A walker steps every frame under a parent that may move or turn between steps, and its local matrix may be
// set by other writers in between: each step's local must be the product of its translation with the
// parent's inverse as it is then, its first three rows exactly the inverse's.
TEST(TransformTest, EachTranslationStepTakesTheParentsInverseAsItIsNow) {
    cMatrix turned;
    turned.RotationAxis(cVector3d(0.3f, 1.0f, 0.2f), 0.7f);
    cMatrix scaled;
    scaled.Scaling(cVector3d(2, 0.5f, 1));
    cTransform parent, other, walker;
    other.SetLocal(turned * Translate(4, 4, 4));
    Refresh(other);
    walker.parent = &parent;
    // The parent is read through the walker at each call, so the same steps serve after a case
    // swaps it. The second frame moves x from 15 to 16 with nothing else changed, covering a
    // repeated step as well as the first after a change.
    const auto step = [&walker](const char* when) {
        for (int frame = 0; frame < 2; ++frame) {
            const cVector3d at(15.0f + float(frame), -3, -220);
            walker.SetWorldTranslation(at);
            const cMatrix& inverse = walker.parent->GetInverseWorld();
            cTransform full;
            full.parent = walker.parent;
            full.SetWorldMatrix(Translate(at.x, at.y, at.z));
            // A pure translation has identity in its upper rows, so multiplying by the inverse
            // copies those rows unchanged and they can be compared exactly. Row 3 is a sum of
            // products and gets a tolerance.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    EXPECT_EQ(walker.local.m[row][column], inverse.m[row][column])
                        << when << ", frame " << frame << ", row " << row << ", column " << column;
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(walker.local.m[3][column], full.local.m[3][column], 1e-3f) << when << ", " << column;
        }
    };
    struct sCase {
        const char* when;
        std::function<void()> change;
    };
    // The cases run in order and each starts from the state the previous one left, so reordering
    // them changes what is covered. The parent is swapped by plain assignment, with no setter to
    // announce it.
    const sCase cases[] = {
        {"under a parent that only moves", [&] { parent.SetLocal(Translate(10, -4, 3)); }},
        {"after the parent turned", [&] { parent.SetLocal(turned * Translate(10, -4, 3)); }},
        {"after the parent turned back", [&] { parent.SetLocal(Translate(-6, 2, 0)); }},
        {"after its local was set", [&] { walker.SetLocal(scaled); }},
        {"after its world was set", [&] { walker.SetWorldMatrix(turned); }},
        {"under another parent", [&] { walker.parent = &other; }},
        {"back under the first", [&] { walker.parent = &parent; }},
    };
    for (const sCase& c : cases) {
        c.change();
        Refresh(parent);
        step(c.when);
    }
}

TEST(TransformTest, InverseIsCachedUntilTheWorldChanges) {
    cTransform t;
    t.SetLocal(Translate(1, 2, 3));
    Refresh(t);
    // Copied by value: a reference could follow the cache and make the later comparison
    // meaningless.
    const cMatrix first = t.GetInverseWorld();
    EXPECT_VEC3_NEAR(first.GetTranslation(), -1, -2, -3, 1e-5f);
    EXPECT_TRUE(t.inverseValid);
    t.world = Translate(7, 7, 7); // written behind the cache's back: the cache still answers
    EXPECT_EQ(t.GetInverseWorld(), first);
    // Setting the local marks the world dirty, so the refresh overwrites the hand-written (7, 7,
    // 7) and drops the cached inverse.
    t.SetLocal(Translate(4, 0, 0));
    Refresh(t);
    EXPECT_VEC3_NEAR(t.GetInverseWorld().GetTranslation(), -4, 0, 0, 1e-5f);
}

TEST(TransformTest, SingularWorldGivesAFiniteInverse) {
    cTransform t;
    cMatrix flat;
    // A zero scale has a zero determinant, and dividing by it would give infinities or NaN. Only
    // finiteness is required, not particular values.
    flat.Scaling(cVector3d(0, 0, 0));
    t.SetLocal(flat);
    Refresh(t);
    const cMatrix& inverse = t.GetInverseWorld();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(inverse.m[r][c]));
}

TEST(TransformTest, WorldBoundsFollowTheWorldAndEmptyStaysEmpty) {
    cTransform t;
    EXPECT_TRUE(t.GetWorldBounds().IsEmpty());
    // Asking for the bounds clears the mark even when there is no box to transform.
    EXPECT_FALSE(t.boundsDirty);

    const float box[6] = {-1, -2, -3, 1, 2, 3};
    EXPECT_TRUE(t.SetLocalBounds(box));
    EXPECT_TRUE(t.boundsDirty);
    cMatrix rotate;
    rotate.RotationZ(static_cast<float>(M_PI / 2));
    // The quarter turn swaps the x and y half extents, (1, 2, 3) to (2, 1, 3), and the move then
    // centres x on 10, giving 8 to 12. In the other order the turn would swing the offset onto y.
    t.SetLocal(rotate * Translate(10, 0, 0));
    Refresh(t);
    const cBoundingBox& world = t.GetWorldBounds();
    EXPECT_VEC3_NEAR(world.min, 8, -1, -3, 1e-4f);
    EXPECT_VEC3_NEAR(world.max, 12, 1, 3, 1e-4f);
}

} // namespace
