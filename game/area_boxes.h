#pragma once
// The boxes of an area object's children in the world, gathered once so that many map objects can be
// tested against the same area: an income building tests every hotel against its range in every frame.
// While a `cAreaBoxes::cScope` of an area lives, `cMapObject::OverlapsArea` on that area reads the boxes
// gathered at its first test instead of walking the children again. The area must not move while its scope
// lives, nor may the ancestors of the objects tested (counting the hotels in a range moves nothing); an
// object itself may.

#include <cstddef>
#include <vector>

#include "source/scene/game_object.h"

// Recomputes from the highest ancestor (or the object) whose local matrix changed since the scene's pass.
void RefreshStaleWorld(cGameObject* object);

// Brings the object's world matrix up to date: the scene's pass keeps every world matrix once a frame, so
// only a change since then (a local matrix set on the object or an ancestor) is recomputed, from the highest
// changed ancestor down. The usual case, every transform up the chain clean, is one load a level: a
// transform links to its parent's transform as its object links to the parent object (the scene node sets
// both links together).
inline void RefreshWorldMatrix(cGameObject* object) {
    for (const cTransform* at = &object->transform; at; at = at->parent)
        if (at->worldDirty) {
            RefreshStaleWorld(object);
            return;
        }
}

// A child's box in the world, shrunk by 2.0 on each side in x and y: its world matrix is brought up to date
// first when it changed since the scene's pass.
struct sShrunkBox {
    float minX, minY, maxX, maxY;
};
sShrunkBox ShrunkWorldBox(cGameObject* child);

class cAreaBoxes {
public:
    cAreaBoxes() = default;
    cAreaBoxes(const cAreaBoxes&) = delete;
    cAreaBoxes& operator=(const cAreaBoxes&) = delete;

    // Refreshes the area's world matrix and its children's, and gathers their boxes in the world, each
    // shrunk by 2.0 on each side in x and y (null children are skipped). A null area gathers nothing.
    void Gather(cGameObject* area);
    // Whether the box (in the world, already shrunk) meets one of the gathered boxes; touching counts, and
    // a comparison with no number fails.
    bool Meets(float minX, float minY, float maxX, float maxY) const {
        // Four boxes at a time, every box tested without stopping at the first that meets: a branch per box
        // costs more than the few boxes of a range. The lanes past the last box hold no number and never
        // meet.
        const tLanes x0 = {minX, minX, minX, minX}, y0 = {minY, minY, minY, minY};
        const tLanes x1 = {maxX, maxX, maxX, maxX}, y1 = {maxY, maxY, maxY, maxY};
        tMask any = {0, 0, 0, 0};
        for (size_t i = 0; i < m_groupCount; ++i) {
            const sFour& g = m_groups[i];
            any |= (g.maxX >= x0) & (g.maxY >= y0) & (g.minX <= x1) & (g.minY <= y1);
        }
        return (any[0] | any[1] | any[2] | any[3]) != 0;
    }
    size_t GetCount() const { return m_count; }
    // Brings an object's world matrix up to date for its test, as RefreshWorldMatrix does, walking the
    // chain above its parent once a scope: the objects of one count mostly share their parent, and nothing
    // above them moves while the count is under way.
    void RefreshObject(cGameObject* object) const {
        const cTransform* parent = object->transform.parent;
        if (parent && parent == m_cleanParent && !object->transform.worldDirty)
            return;
        RefreshWorldMatrix(object);
        m_cleanParent = parent;
    }

    // The boxes of the area of the innermost live scope, gathered at their first use here; null when that
    // scope is of another area or none lives.
    static const cAreaBoxes* Current(cGameObject* area);

    class cScope;

private:
    typedef float tLanes __attribute__((vector_size(16)));
    typedef int tMask __attribute__((vector_size(16)));
    // Four boxes, a coordinate a row.
    struct sFour {
        tLanes minX, minY, maxX, maxY;
    };
    static const cAreaBoxes* GatherFor(cScope* scope);
    static cScope* s_innermost;

    // A range has a handful of children: they fit here without an allocation per count.
    static constexpr size_t kInlineGroups = 4;
    sFour m_inline[kInlineGroups];
    std::vector<sFour> m_more;
    const sFour* m_groups = m_inline;
    size_t m_groupCount = 0;
    size_t m_count = 0;
    // The parent whose chain up was last found (or made) up to date in this scope.
    mutable const cTransform* m_cleanParent = nullptr;
};

// While it lives, the area's tests read boxes gathered once. Scopes nest, on the main thread.
class cAreaBoxes::cScope {
public:
    explicit cScope(cGameObject* area) : m_area(area), m_outer(s_innermost) { s_innermost = this; }
    ~cScope() { s_innermost = m_outer; }
    cScope(const cScope&) = delete;
    cScope& operator=(const cScope&) = delete;

private:
    friend class cAreaBoxes;
    cGameObject* m_area;
    cScope* m_outer;
    bool m_gathered = false;
    cAreaBoxes m_boxes;
};

inline const cAreaBoxes* cAreaBoxes::Current(cGameObject* area) {
    cScope* scope = s_innermost;
    if (!scope || !area || scope->m_area != area)
        return nullptr;
    return scope->m_gathered ? &scope->m_boxes : GatherFor(scope);
}
