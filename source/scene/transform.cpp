#include "source/scene/transform.h"

#include <cstring>

cTransform::cTransform() {
    world.SetIdentity();
    local.SetIdentity();
    inverseWorld.SetIdentity();
}

void cTransform::UpdateWorld(bool& force) {
    if (!force && !worldDirty)
        return;
    worldDirty = 0;
    world = parent ? local * parent->world : local;
    force = true;
    inverseValid = 0;
    boundsDirty = 1;
}

void cTransform::UpdateColor(bool& force) {
    if (!force && !colourDirty)
        return;
    worldColour = parent ? ColorMin(parent->worldColour, colour) : colour;
    colourDirty = 0;
    force = true;
}

const cMatrix& cTransform::GetInverseWorld() {
    if (!inverseValid) {
        inverseWorld = world;
        // A singular world (an object scaled to nothing) picks nothing rather than stopping the
        // program: its inverse is the zero matrix, which maps every ray to a point.
        if (!inverseWorld.Inverse())
            inverseWorld = cMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        // Bits, not values: a row holding -0 is copied to a child's local as it is.
        inverseRowsIdentity =
            std::memcmp(inverseWorld.m, cMatrix::Identity().m, 3 * sizeof(inverseWorld.m[0])) == 0;
        inverseValid = 1;
    }
    return inverseWorld;
}

void cTransform::SetWorldMatrix(const cMatrix& m) {
    MarkPending();
    inverseValid = 0;
    worldDirty = 1;
    boundsDirty = 1;
    world = m;
    local = parent ? m * parent->GetInverseWorld() : m;
    localRowsIdentity = 0;
}

void cTransform::UpdateBounds() {
    worldBounds = localBounds;
    worldBounds.Transform(world); // an empty box stays empty
    boundsDirty = 0;
}

bool cTransform::SetLocalBounds(const float box[6]) {
    localBounds.min = cVector3d(box[0], box[1], box[2]);
    localBounds.max = cVector3d(box[3], box[4], box[5]);
    boundsDirty = 1;
    return true;
}

const cBoundingBox& cTransform::GetWorldBounds() {
    if (boundsDirty)
        UpdateBounds();
    return worldBounds;
}

sColor cTransform::ColorMin(const sColor& a, const sColor& b) {
    return sColor(b.r <= a.r ? b.r : a.r, b.g <= a.g ? b.g : a.g, b.b <= a.b ? b.b : a.b,
                  b.a <= a.a ? b.a : a.a);
}
