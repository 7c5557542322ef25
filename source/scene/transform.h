#pragma once
// The placement and colour every scene object carries: a local matrix and the world matrix derived from
// the parent chain, a cached inverse for picking, local and world bounds, and the own colour with the
// colour the object is drawn with. Writers only flag what changed; the scene's tree-state pass brings
// world matrices and colours up to date once per frame, parents before children.

#include <cstdint>

#include "source/bounding_box.h"
#include "source/color.h"
#include "source/matrix.h"

class cTransform {
public:
    cTransform();

    // force is in and out: a recomputation sets it, so the caller recomputes the whole subtree below.
    void UpdateWorld(bool& force);
    void UpdateColor(bool& force);

    const cMatrix& GetInverseWorld();
    // Places the object at m in world space; local becomes m against the parent's current world.
    void SetWorldMatrix(const cMatrix& m);
    // The same for a world matrix that only translates, without the full product against the parent. Inline
    // at every level of optimisation (the players' build left it a call): walkers set one every frame.
    [[gnu::always_inline]] void SetWorldTranslation(const cVector3d& t) {
        MarkPending();
        inverseValid = 0;
        worldDirty = 1;
        boundsDirty = 1;
        world.Translation(t);
        if (!parent) {
            local = world;
            localRowsIdentity = 1;
            return;
        }
        // The product of a translation with the parent's inverse: its first three rows are the inverse's, the
        // last one the translated origin. Under a parent that only moves, both hold the identity's rows from
        // the first step on, and a walker's step need not copy them again.
        const cMatrix& inverse = parent->inverseValid ? parent->inverseWorld : parent->GetInverseWorld();
        float origin[4];
        for (int column = 0; column < 4; ++column)
            origin[column] = t.x * inverse.m[0][column] + t.y * inverse.m[1][column] +
                             t.z * inverse.m[2][column] + inverse.m[3][column];
        if (!(localRowsIdentity && parent->inverseRowsIdentity)) {
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    local.m[row][column] = inverse.m[row][column];
            localRowsIdentity = parent->inverseRowsIdentity;
        }
        for (int column = 0; column < 4; ++column)
            local.m[3][column] = origin[column];
    }
    void UpdateBounds();
    // box: minimum x, y, z, then maximum x, y, z.
    bool SetLocalBounds(const float box[6]);
    // The world box, brought up to date first when it is stale.
    const cBoundingBox& GetWorldBounds();

    // The writers of local and colour flag their change through these.
    void SetLocal(const cMatrix& m) {
        local = m;
        localRowsIdentity = 0;
        FlagWorldChanged();
    }
    void SetColour(const sColor& c) {
        colour = c;
        colourDirty = 1;
        MarkPending();
    }
    // The world is to be rebuilt from local and the parent's world at the next tree-state pass.
    void FlagWorldChanged() {
        worldDirty = 1;
        MarkPending();
    }
    // Something here changed for the tree-state pass (a matrix, a colour, a flag, the parent): this
    // transform and every one above it are flagged, so that the pass finds the way down to it. A flagged
    // transform's parents are always flagged too, so the climb stops at the first flagged one.
    void MarkPending() {
        for (cTransform* at = this; at && !at->pending; at = at->parent)
            at->pending = 1;
    }

    // Component-wise minimum; on a tie the second value is taken.
    static sColor ColorMin(const sColor& a, const sColor& b);

    // What a translation's write touches comes first: the parent and the flags in 16 bytes, then the two
    // matrices (the game object places them on cache lines of their own).
    // Maintained by the scene node when the object is re-parented.
    cTransform* parent = nullptr;
    uint8_t boundsDirty = 1;
    uint8_t inverseValid = 0;
    uint8_t worldDirty = 1;
    uint8_t colourDirty = 1;
    // Flagged by MarkPending, cleared by the tree-state pass when it passes here.
    uint8_t pending = 0;
    // The first three rows hold exactly the identity's bits (a matrix that only moves): of local, kept by
    // every writer of local (clear when unknown), and of inverseWorld, set where it is computed.
    uint8_t localRowsIdentity = 1;
    uint8_t inverseRowsIdentity = 1;
    cMatrix world;
    cMatrix local;
    cBoundingBox worldBounds;
    cBoundingBox localBounds;
    cMatrix inverseWorld;
    sColor colour;
    sColor worldColour;
};
