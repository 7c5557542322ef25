/*
 * Collects the shrunken world boxes of an area's children into groups of four, laid out for a
 * vector overlap test. World matrices are refreshed from the area downward before the boxes are
 * read. A scope gathers on its first use and then serves the same boxes until it ends.
 */
#include "game/area_boxes.h"

#include <limits>

cAreaBoxes::cScope* cAreaBoxes::s_innermost = nullptr;

void RefreshStaleWorld(cGameObject* object) {
    cGameObject* stale = nullptr;
    // The walk goes on to the root, so the last dirty transform found is the highest; updating
    // from there covers any dirty ones below it on this chain.
    for (cGameObject* at = object; at; at = at->GetParent())
        if (at->transform.worldDirty)
            stale = at;
    if (stale)
        cGameObject::UpdateTransformsFrom(stale);
}

sShrunkBox ShrunkWorldBox(cGameObject* child) {
    if (child->transform.worldDirty) {
        bool force = true;
        child->transform.UpdateWorld(force);
    }
    // Only the translation of the world matrix is applied: local x from 0 to 10 at world x 100
    // gives 102 to 108.
    const cBoundingBox& box = child->transform.localBounds;
    const float cx = child->transform.world.m[3][0];
    const float cy = child->transform.world.m[3][1];
    return {box.min.x + cx + 2.0f, box.min.y + cy + 2.0f, box.max.x + cx - 2.0f, box.max.y + cy - 2.0f};
}

void cAreaBoxes::Gather(cGameObject* area) {
    m_count = 0;
    m_groupCount = 0;
    m_groups = m_inline;
    m_cleanParent = nullptr;
    if (!area)
        return;
    RefreshWorldMatrix(area);
    const std::vector<cGameObject*>& children = area->GetChildren();
    // Null children are counted too, so this is an upper bound: 5 children take 2 groups, and more
    // than 16 go to the vector.
    const size_t groups = (children.size() + 3) / 4;
    sFour* out = m_inline;
    if (groups > kInlineGroups) {
        m_more.resize(groups);
        out = m_more.data();
    }
    for (cGameObject* child : children) {
        if (!child)
            continue;
        const sShrunkBox box = ShrunkWorldBox(child);
        sFour& group = out[m_count / 4];
        const size_t lane = m_count % 4;
        group.minX[lane] = box.minX;
        group.minY[lane] = box.minY;
        group.maxX[lane] = box.maxX;
        group.maxY[lane] = box.maxY;
        ++m_count;
    }
    m_groupCount = (m_count + 3) / 4;
    const float none = std::numeric_limits<float>::quiet_NaN();
    // With 5 boxes, lanes 5 to 7 are filled, so no leftover values there can pass for a box.
    for (size_t lane = m_count; lane < m_groupCount * 4; ++lane) {
        sFour& group = out[lane / 4];
        group.minX[lane % 4] = group.minY[lane % 4] = group.maxX[lane % 4] = group.maxY[lane % 4] = none;
    }
    m_groups = out;
}

const cAreaBoxes* cAreaBoxes::GatherFor(cScope* scope) {
    scope->m_boxes.Gather(scope->m_area);
    scope->m_gathered = true;
    return &scope->m_boxes;
}
