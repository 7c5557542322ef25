#include "source/scene/game_object.h"

#include <algorithm>
#include <iterator>

#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_handles.h"
#include "source/scene/object_desc.h"
#include "source/scene/object_visual.h"

// ---- cGameObjectNode ----

namespace {

// Set while an input walk runs.
bool g_inputWalking = false;

// How many children ahead the update walk asks for a child's first cache line: far enough for the line to
// arrive while the children before it update (four measured best with 500 walkers).
constexpr size_t kUpdateLookAhead = 4;
constexpr size_t kCacheLine = 64;

// The update walk's last few steps, oldest first at `at`: each step leaves its object in the node of the
// object it steps past, as that one's walk-ahead. Per thread and per walk (emptied when the outermost update
// ends), and an object that goes leaves it, so that no hint is ever written to a deleted object.
constexpr size_t kWalkAhead = 6;
// Hints pay only where a walk's objects no longer fit in the caches (500 walkers walk a fifth slower with
// them; Palm Cove tiled 4 x 4 steps some 2,300 objects a frame, still ones passed by, and its frame is about
// a tenth faster): a walk uses them when the last walk from the same object stepped more objects than this.
constexpr uint32_t kHintedWalkSteps = 1024;
struct sWalkRing {
    cGameObject* steps[kWalkAhead] = {};
    size_t at = 0;
    size_t depth = 0;
    uint32_t stepped = 0;
    bool hinted = false;
};
thread_local sWalkRing t_walkRing;

// Counts the update walk's depth and steps; the outermost update decides whether its walk uses hints and
// leaves its step count for the next. Each list counts its own steps and adds them once, at its end.
class cWalkDepth {
public:
    explicit cWalkDepth(cGameObjectNode* node) : m_node(node) {
        if (t_walkRing.depth++ == 0)
            t_walkRing.hinted = node->walkSteps > kHintedWalkSteps;
        hinted = t_walkRing.hinted;
    }
    ~cWalkDepth() {
        t_walkRing.stepped += steps;
        if (--t_walkRing.depth == 0) {
            m_node->walkSteps = t_walkRing.stepped;
            t_walkRing = sWalkRing();
        }
    }
    cWalkDepth(const cWalkDepth&) = delete;
    cWalkDepth& operator=(const cWalkDepth&) = delete;

    bool hinted;
    uint32_t steps = 0;

private:
    cGameObjectNode* m_node;
};

void ForgetWalkStep(const cGameObject* object) {
    for (cGameObject*& step : t_walkRing.steps)
        if (step == object)
            step = nullptr;
}

// The object is the modal one or holds it: the modal object's own input step runs in its subtree. Asked each
// time a finding of a blocked walk would be used, so that one made while the modal object was elsewhere is
// never used for a subtree that holds it now.
bool HoldsModal(const cGameObject* object, const cGameObject* modal) {
    for (const cGameObject* at = modal; at; at = at->GetParent())
        if (at == object)
            return true;
    return false;
}

// Puts the child into its parent's input list at its place in child order, unless it is there already. The
// list holds some of the children in their order, so one pass over both finds the place.
void ListInputChild(cGameObjectNode* parent, cGameObject* child) {
    std::vector<cGameObject*>& listed = parent->inputChildren;
    size_t at = 0;
    for (cGameObject* sibling : parent->children) {
        const bool inList = at < listed.size() && listed[at] == sibling;
        if (sibling == child) {
            if (!inList)
                listed.insert(listed.begin() + static_cast<std::ptrdiff_t>(at), child);
            return;
        }
        at += inList;
    }
}

} // namespace

cGameObjectNode::~cGameObjectNode() {
    DeleteChildren();
}

void cGameObjectNode::DeleteChildren() {
    // Each child's destructor unlinks it from this list.
    while (!children.empty()) {
        cGameObject* last = children.back();
        delete last;
        // A child whose destructor could not unlink it (it must) would otherwise loop forever.
        if (!children.empty() && children.back() == last) {
            children.pop_back();
            EraseChildFlags(childFlags.size() - 1);
        }
    }
}

cGameObject* cGameObjectNode::FindChild(const std::string& name) const {
    for (cGameObject* child : children)
        if (child->name == name)
            return child;
    return nullptr;
}

cGameObject* cGameObjectNode::FindChildByPath(const std::string& path) const {
    const size_t slash = path.find('/');
    if (slash == std::string::npos)
        return FindChild(path);
    cGameObject* child = FindChild(path.substr(0, slash));
    if (!child)
        return nullptr;
    const std::string rest = path.substr(slash + 1);
    return rest.empty() ? child : child->node->FindChildByPath(rest);
}

cGameObject* cGameObjectNode::FindChildByProperty(const std::string& propertyName,
                                                  const std::string& value) const {
    for (cGameObject* child : children)
        if (child->properties.GetProperty(propertyName) == value)
            return child;
    return nullptr;
}

void cGameObjectNode::FindNumberedChildren(std::vector<cGameObject*>& out, const std::string& prefix,
                                           int start) const {
    for (long long n = start;; ++n) {
        cGameObject* child = FindChild(prefix + std::to_string(n));
        if (!child)
            return;
        out.push_back(child);
    }
}

void cGameObjectNode::FindChildrenByNames(std::vector<cGameObject*>& out,
                                          const std::vector<std::string>& names) const {
    for (const std::string& name : names)
        out.push_back(FindChild(name));
}

void cGameObjectNode::SetParent(cGameObject* newParent, bool keepWorld) {
    if (newParent == parent)
        return;
    cTransform& transform = owner->transform;
    const cMatrix savedWorld = transform.world;
    if (parent) {
        parent->node->ForgetInputChild(owner);
        // Searched from the end: a tree is taken down last child first and the newest child leaves
        // soonest, so with many siblings a detach costs what it moves, not a walk of the whole list.
        std::vector<cGameObject*>& siblings = parent->node->children;
        auto it = std::find(siblings.rbegin(), siblings.rend(), owner);
        if (it != siblings.rend()) {
            parent->node->EraseChildFlags(static_cast<size_t>(std::next(it).base() - siblings.begin()));
            siblings.erase(std::next(it).base());
            parent->node->listUnchanged = 0;
            parent->OnDrawChanged();
            transform.parent = nullptr;
        }
    }
    parent = newParent;
    if (newParent) {
        // An object is in a list exactly when that list's owner is its parent: it is not there yet.
        cGameObjectNode* target = newParent->node;
        target->listUnchanged = 0;
        // Last among the children, and not quiet yet: last in the input list too.
        if (target->inputChildrenValid)
            target->inputChildren.push_back(owner);
        target->children.push_back(owner);
        newParent->hasParts = 1;
        target->AppendChildFlags(static_cast<uint8_t>(
            (owner->properties.visible ? kChildShown : 0) | (owner->deletePending ? kChildDeleting : 0) |
            (owner->IsIdle() ? kChildIdle : 0) | (owner->updateLine << kChildUpdateLineShift)));
        newParent->OnDrawChanged();
        transform.parent = &newParent->transform;
    }
    if (keepWorld)
        transform.SetWorldMatrix(savedWorld);
    // The object is flagged as new to its place, and the new parent's chain with it even where the object
    // was flagged already (its old chain was another).
    transform.worldDirty = 1;
    transform.pending = 1;
    if (newParent) {
        newParent->transform.MarkPending();
        // The new parent's list has the object already; the chain above must learn that it is not quiet.
        newParent->UnquietInput(false);
    }
}

void cGameObjectNode::ForgetInputChild(cGameObject* child) {
    blockedInputValid = false;
    if (!inputChildrenValid)
        return;
    // From the end, as the children list: the newest leave soonest.
    auto it = std::find(inputChildren.rbegin(), inputChildren.rend(), child);
    if (it != inputChildren.rend())
        inputChildren.erase(std::next(it).base());
}

uint8_t* cGameObjectNode::FlagByteOf(const cGameObject* child) {
    // From the end, as the other searches: the newest children change most.
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] == child)
            return &childFlags[i];
    return nullptr;
}

void cGameObjectNode::SetChildFlag(const cGameObject* child, uint8_t flag, bool on) {
    if (uint8_t* byte = FlagByteOf(child))
        WriteChildFlags(*byte, static_cast<uint8_t>(on ? *byte | flag : *byte & ~flag));
}

void cGameObjectNode::SetChildUpdateLine(const cGameObject* child, uint8_t line) {
    constexpr uint8_t kFlags = (1u << kChildUpdateLineShift) - 1;
    if (uint8_t* byte = FlagByteOf(child))
        *byte = static_cast<uint8_t>((*byte & kFlags) | line << kChildUpdateLineShift);
}

void cGameObjectNode::AppendChildFlags(uint8_t flags) {
    childFlags.push_back(flags);
    if (StepsChild(flags) && steppedChildren++ == 0 && owner->updateIdle)
        owner->NoteIdle();
}

void cGameObjectNode::EraseChildFlags(size_t at) {
    const bool stepped = StepsChild(childFlags[at]);
    childFlags.EraseAt(at);
    if (stepped && --steppedChildren == 0 && owner->updateIdle)
        owner->NoteIdle();
}

void cGameObjectNode::WriteChildFlags(uint8_t& byte, uint8_t flags) {
    const bool was = StepsChild(byte), is = StepsChild(flags);
    byte = flags;
    if (was == is)
        return;
    // The owner's idleness may follow the first stepped child and the last, and its parent's with it. Only
    // an idle type's can: the others' bytes say not idle all along.
    if ((is ? steppedChildren++ == 0 : --steppedChildren == 0) && owner->updateIdle)
        owner->NoteIdle();
}

void cGameObjectNode::MoveChild(cGameObject* child, bool toFront) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    const size_t at = static_cast<size_t>(it - children.begin());
    const uint8_t flags = childFlags[at];
    children.erase(it);
    childFlags.EraseAt(at);
    if (toFront) {
        children.insert(children.begin(), child);
        childFlags.PushFront(flags);
    } else {
        children.push_back(child);
        childFlags.push_back(flags);
    }
    listUnchanged = 0;
    inputChildrenValid = false;
    blockedInputValid = false;
    owner->OnDrawChanged();
}

// ---- cObjectPropertySet ----

namespace {

// The "visible" property: the text of a bool, written through the flag so that the change is seen.
class cVisibleProperty : public PropertyValue {
public:
    explicit cVisibleProperty(cTreeFlag* flag) : m_flag(flag) {}
    void Set(const std::string& text) override {
        m_text.Set(text);
        *m_flag = m_value;
    }
    void Get(std::string& out) override {
        m_value = *m_flag;
        m_text.Get(out);
    }

private:
    cTreeFlag* m_flag;
    bool m_value = false;
    PropertyValueModifier<bool> m_text{&m_value};
};

} // namespace

cObjectPropertySet::cObjectPropertySet(cGameObject* owner)
    : owner(owner), enabled(owner, true), visible(owner, true) {}

void cObjectPropertySet::SetProperty(const std::string& name, const std::string& text) {
    Set(name, text);
}

std::string cObjectPropertySet::GetProperty(const std::string& name) const {
    std::string text;
    Get(name, text);
    return text;
}

void cObjectPropertySet::SetEnabled(bool on) {
    enabled = on;
    owner->OnEnableChanged();
}

bool cObjectPropertySet::SetVisible(bool on) {
    owner->SetJustShown(!visible && on && !visibleInTree);
    visible = on;
    return owner->justShown;
}

// ---- cObjectAnimations ----

namespace {

// Visits the object and every descendant, parents first, in child order.
template <class F> void ForEachInSubtree(cGameObject* object, const F& f) {
    f(object);
    for (cGameObject* child : object->node->children)
        ForEachInSubtree(child, f);
}

template <class F> void ForEachVisual(cGameObject* object, const F& f) {
    ForEachInSubtree(object, [&f](cGameObject* o) {
        if (o->visual)
            f(o->visual);
    });
}

// True when the object's visual or any visual reached through children with the own visible flag set
// answers yes.
template <class F> bool AnyVisibleVisual(cGameObject* object, const F& f) {
    if (object->visual && f(object->visual))
        return true;
    for (cGameObject* child : object->node->children)
        if (child->properties.visible && AnyVisibleVisual(child, f))
            return true;
    return false;
}

template <class F> float MaxOverVisuals(cGameObject* object, const F& f) {
    float best = 0.0f;
    ForEachVisual(object, [&](cObjectVisual* v) {
        float value;
        if (f(v, value) && value > best)
            best = value;
    });
    return best;
}

} // namespace

void cObjectAnimations::PlayAnimation(const std::string& clip) {
    ForEachVisual(owner, [&](cObjectVisual* v) { v->PlayAnimation(clip); });
}

void cObjectAnimations::SetAnimationLooped(const std::string& clip, bool looped) {
    ForEachVisual(owner, [&](cObjectVisual* v) { v->SetAnimationLooped(clip, looped); });
}

void cObjectAnimations::SetAnimationSpeed(const std::string& clip, float speed) {
    ForEachVisual(owner, [&](cObjectVisual* v) { v->SetAnimationSpeed(clip, speed); });
}

void cObjectAnimations::ResumeAnimations() {
    ForEachVisual(owner, [](cObjectVisual* v) { v->ResumeAnimation(); });
}

void cObjectAnimations::StopAnimations() {
    ForEachVisual(owner, [](cObjectVisual* v) { v->StopAnimation(); });
}

void cObjectAnimations::SetAnimationPosition(float fraction) {
    ForEachVisual(owner, [&](cObjectVisual* v) { v->SetAnimationPosition(fraction); });
}

void cObjectAnimations::ResumeAnimation(const std::string& clip) {
    ForEachVisual(owner, [&](cObjectVisual* v) {
        if (v->IsCurrentAnimation(clip))
            v->ResumeAnimation();
    });
}

void cObjectAnimations::StopAnimation(const std::string& clip) {
    ForEachVisual(owner, [&](cObjectVisual* v) {
        if (v->IsCurrentAnimation(clip))
            v->StopAnimation();
    });
}

void cObjectAnimations::SetNamedAnimationPosition(const std::string& clip, float fraction) {
    ForEachVisual(owner, [&](cObjectVisual* v) {
        if (v->IsCurrentAnimation(clip))
            v->SetAnimationPosition(fraction);
    });
}

bool cObjectAnimations::IsAnimationPlaying(const std::string& clip) const {
    return AnyVisibleVisual(owner, [&](cObjectVisual* v) { return v->IsAnimationPlaying(clip); });
}

bool cObjectAnimations::IsAnyAnimationPlaying() const {
    return AnyVisibleVisual(owner, [](cObjectVisual* v) { return v->IsAnimationPlaying(); });
}

float cObjectAnimations::GetMaxAnimationLength() const {
    return MaxOverVisuals(owner, [](cObjectVisual* v, float& out) {
        if (!v->IsAnimationPlaying())
            return false;
        out = v->GetAnimationLength();
        return true;
    });
}

float cObjectAnimations::GetAnimationLength(const std::string& clip) const {
    return MaxOverVisuals(owner, [&](cObjectVisual* v, float& out) {
        if (!v->IsCurrentAnimation(clip))
            return false;
        out = v->GetAnimationLength();
        return true;
    });
}

float cObjectAnimations::GetMaxAnimationTime() const {
    return MaxOverVisuals(owner, [](cObjectVisual* v, float& out) {
        if (!v->IsAnimationPlaying())
            return false;
        out = v->GetAnimationTime();
        return true;
    });
}

std::string cObjectAnimations::GetAnimationName() const {
    return owner->visual ? owner->visual->GetAnimationName() : std::string();
}

// ---- cGameObject ----

cGameObject::cGameObject(const std::string& name, cGameObject* parent)
    : node(&m_node), animations(&m_animations), motions(&m_motions), m_node(this), m_animations(this),
      m_motions(this), name(name), properties(this), onDeleteEntry(&events["on_delete"]) {
    node->SetParent(parent, false);
    UpdateTreeState(true, true);
    properties.BindInt("sort", &sortKey);
    properties.BindBool("light_rec", &lightReceiver);
    properties["visible"].SetModifier(cSharedPtr<PropertyValue>(new cVisibleProperty(&properties.visible)));
}

cGameObject::~cGameObject() {
    if (!onDeleteEntry->IsNull()) {
        // A copy keeps the handler alive even when it replaces itself while running.
        tObjectHandler handler = *onDeleteEntry;
        handler->Invoke(this);
    }
    if (scriptHandle != 0)
        ReleaseObjectHandle(this);
    ForgetWalkStep(this);
    node->SetParent(nullptr, false);
    if (cGameObjectManager::Exists())
        cGameObjectManager::Instance()->SetModal(this, false);
    // As the parts went when they had allocations of their own: the motion player, the visual, then the
    // children, while every member of this object is still there for their handlers.
    delete m_motions.player;
    m_motions.player = nullptr;
    delete visual;
    visual = nullptr;
    m_node.DeleteChildren();
}

bool cGameObject::CreateChildren(const sObjectDesc* d) {
    if (!d) {
        ZT_LOG(2, "No scene description for object %s", name.c_str());
        return false;
    }
    if (!d->model.empty())
        SetModel(d->model);
    if (visual)
        for (const sAnimationSpeed& animation : d->animations)
            visual->SetAnimationSpeed(animation.name, animation.speed);
    transform.SetLocal(d->local);
    transform.SetColour(d->colour);
    bool force = true;
    transform.UpdateWorld(force);
    force = true;
    UpdateColour(force);
    if (!d->motion.empty())
        motions->SetMotion(d->motion);
    if (motions->player)
        motions->player->AddClips(d->clips);
    for (const sObjectProperty& property : d->properties)
        properties.SetProperty(property.name, property.value);

    const int32_t shaders = cGraphics::s_shadersAvailable ? kShaderRequired : kShaderForbidden;
    cObjectFactory* factory = &cGameObjectManager::Instance()->factory;
    for (const sObjectDesc& c : d->children) {
        if (c.shaderRequirement != kShaderAny && c.shaderRequirement != shaders)
            continue;
        cGameObject* child = factory->Create(c.typeIndex, c.name, this);
        if (!child) {
            cLog::Report(2, "source/cGameObject", 237, "Parent: %s\n", name.c_str());
            cLog::Report(2, "source/cGameObject", 238, "Create object failed: %s, %i \n", c.name.c_str(),
                         c.typeIndex);
            cLog::Report(2, "source/cGameObject", 239, "possible type: %s\n",
                         factory->GetTypeName(c.typeIndex).c_str());
            continue;
        }
        child->properties.SetEnabled(c.enable != 0);
        child->SetVisible(c.visible != 0);
        child->CreateChildren(&c);
    }
    OnCreate();
    return true;
}

void cGameObject::SetModel(const std::string& modelName) {
    if (visual)
        visual->SetModel(modelName);
}

void cGameObject::Draw() {
    if (visual)
        visual->Draw();
}

namespace {

// Not a number does not hide: only a real alpha at or below the threshold hides the subtree.
bool HidesSubtree(const sColor& worldColour) {
    return worldColour.a <= 0.0001f;
}

} // namespace

void cGameObject::CollectSubtree(tDrawList& list, cCamera*& camera) {
    cGameObjectNode* own = node;
    own->childrenCollectedPlain = true;
    if (HidesSubtree(transform.worldColour))
        return;
    if (visual || drawWithoutVisual)
        list.push_back(sDrawItem{this, camera});
    const std::vector<cGameObject*>& children = own->children;
    const cChildFlags& flags = own->childFlags;
    bool plain = true;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!(flags[i] & cGameObjectNode::kChildShown))
            continue;
        cGameObject* child = children[i];
        if (child->justShown)
            continue;
        cGameObjectNode* below = child->node;
        if (below->drawItemsValid && below->drawCamera == camera) {
            list.insert(list.end(), below->drawItems.begin(), below->drawItems.end());
            continue;
        }
        const size_t first = list.size();
        cCamera* const entry = camera;
        child->CollectDrawItems(list, camera);
        if (child->ownCollect || !below->childrenCollectedPlain) {
            plain = false;
            continue;
        }
        // Kept only above a list of children: a leaf costs one visit either way.
        if (!below->children.empty()) {
            below->drawItems.assign(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
            below->drawCamera = entry;
            below->drawItemsValid = true;
        }
    }
    own->childrenCollectedPlain = plain;
}

void cGameObject::OnDrawChanged() {
    for (cGameObject* at = this; at; at = at->node->parent)
        at->node->drawItemsValid = false;
}

void cGameObject::UpdateColour(bool& force) {
    const bool hid = HidesSubtree(transform.worldColour);
    transform.UpdateColor(force);
    if (HidesSubtree(transform.worldColour) != hid)
        OnDrawChanged();
}

void cGameObject::StepWalk(cGameObject* child) {
    // The objects of a big level lie scattered far beyond the caches, and a walk down a tree waits for each
    // in turn. What this object's walk-ahead held at the last walk is asked for now, and the object a few
    // steps back learns that this child came after it.
    cGameObjectNode* at = child->node;
    for (const void* line : at->walkAhead)
        __builtin_prefetch(line);
    // The object ahead may be gone: its node's lines are found by address only, never through the object.
    if (const uintptr_t ahead = reinterpret_cast<uintptr_t>(at->walkAhead[0])) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(child);
        const uintptr_t list = reinterpret_cast<uintptr_t>(&at->children) - base;
        const uintptr_t hints = reinterpret_cast<uintptr_t>(&at->walkAhead) - base;
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + list));
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + hints));
    }
    cGameObject*& oldest = t_walkRing.steps[t_walkRing.at];
    if (oldest) {
        cGameObjectNode* back = oldest->node;
        back->walkAhead[0] = child;
        back->walkAhead[1] = child->visual;
        back->walkAhead[2] = at->children.empty() ? nullptr : at->children.data();
        const bool plays = child->hasMotionPlayer & cMotionPlayer::kPlayingBit;
        back->walkAhead[3] = plays ? child->motions->player : nullptr;
    }
    oldest = child;
    t_walkRing.at = (t_walkRing.at + 1) % kWalkAhead;
}

void cGameObject::UpdateParts(float dt) {
    if (visual)
        visual->Update(dt);
    // Most objects have no motion player, and most players do not play: the flag says which do.
    if (hasMotionPlayer & cMotionPlayer::kPlayingBit)
        motions->Advance(dt);
    cGameObjectNode* own = node;
    std::vector<cGameObject*>& children = own->children;
    cChildFlags& flags = own->childFlags;
    own->listUnchanged = 1;
    // A leaf (a walker in the open) walks nothing: it spares the walk's bookkeeping.
    if (children.empty())
        return;
    cWalkDepth walking(own);
    // Taken again after an erase here; any change to the list during a child's update ends the walk
    // (listUnchanged), so they stay valid across the children's updates. A flag byte may change in place and
    // is read at each step.
    cGameObject* const* list = children.data();
    size_t count = children.size();
    const uint8_t* flagBytes = flags.data();
    size_t i = 0;
    // Shown and not idle (an idle child's update would change nothing), and not going: one test for the
    // usual child.
    constexpr uint8_t kShownOrIdle = cGameObjectNode::kChildShown | cGameObjectNode::kChildIdle;
    constexpr uint8_t kStepMask = kShownOrIdle | cGameObjectNode::kChildDeleting;
    while (i < count) {
        const uint8_t flag = flagBytes[i];
        if ((flag & kStepMask) == cGameObjectNode::kChildShown) {
            // Children lie scattered over the heap: the first line of one a few places on (its type's table,
            // its update's flags, its transform's parent and flags) is asked for now, to be at hand at its
            // turn. So are the two lines its type's update reads first (a walker's path), from its flag byte:
            // for a type that names none, its first two lines.
            if (i + kUpdateLookAhead < count) {
                const char* ahead = reinterpret_cast<const char*>(list[i + kUpdateLookAhead]);
                __builtin_prefetch(ahead);
                const size_t line = flagBytes[i + kUpdateLookAhead] >> cGameObjectNode::kChildUpdateLineShift;
                const char* first = ahead + line * kCacheLine;
                __builtin_prefetch(first);
                __builtin_prefetch(first + kCacheLine);
            }
            cGameObject* child = list[i];
            if (walking.hinted)
                StepWalk(child);
            ++walking.steps;
            child->Update(dt);
            if (!own->listUnchanged)
                return;
        } else if (flag & cGameObjectNode::kChildDeleting) {
            cGameObject* child = list[i];
            // Out of the list first, so its unlinking finds nothing and leaves the walk going.
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            own->EraseChildFlags(i);
            own->ForgetInputChild(child);
            OnDrawChanged();
            delete child;
            list = children.data();
            count = children.size();
            flagBytes = flags.data();
            continue;
        }
        ++i;
    }
}

void cGameObject::SetUpdateLine(const void* member) {
    const ptrdiff_t offset = static_cast<const char*>(member) - reinterpret_cast<const char*>(this);
    const ptrdiff_t line = offset / static_cast<ptrdiff_t>(kCacheLine);
    updateLine = line > 0 && line <= static_cast<ptrdiff_t>(cGameObjectNode::kMaxUpdateLine)
                     ? static_cast<uint8_t>(line)
                     : 0;
    if (node->parent)
        node->parent->node->SetChildUpdateLine(this, updateLine);
}

void cGameObject::DrawTree() {
    if (!properties.visible)
        return;
    if (visual)
        visual->Draw();
    for (cGameObject* child : node->children)
        if (child->properties.visible && !child->justShown)
            child->DrawTree();
}

void cGameObject::Broadcast(cObjectVisitor* visitor, bool recursive) {
    if (!properties.visible)
        return;
    Accept(visitor);
    if (recursive)
        for (cGameObject* child : node->children)
            child->Broadcast(visitor, recursive);
}

void cGameObject::ProcessInput(bool blocked) {
    // A walk started from a handler is part of the walk that runs it.
    const bool outermost = !g_inputWalking;
    g_inputWalking = true;
    WalkInput(blocked);
    if (outermost)
        g_inputWalking = false;
}

bool cGameObject::WalkInput(bool blocked) {
    if (justShown)
        return false;
    // Nothing in a quiet subtree has an input step: the base steps it would run do nothing, and what
    // blocked would become there matters to no one.
    if (inputQuiet)
        return true;
    cGameObjectManager* manager = cGameObjectManager::Exists() ? cGameObjectManager::Instance() : nullptr;
    const cGameObject* modal = manager ? manager->GetInputModal() : nullptr;
    // Blocked, a subtree that does not hold the modal object runs only PreInput steps (a dialog over a level
    // blocks the whole level): one without any of its own is as quiet as long as it stays blocked and the
    // modal object stays outside it.
    const bool blockedHere = blocked && !HoldsModal(this, modal);
    if (blockedHere && inputQuietBlocked)
        return true;
    PreInput();
    if (!blocked || modal == this)
        blocked = HandleInput();
    bool childrenQuiet = true;
    node->listUnchanged = 1;
    if (blockedHere && node->blockedInputValid) {
        if (!WalkListed(node->blockedInputChildren, node->blockedInputValid, blocked, childrenQuiet, nullptr))
            return false;
    } else if (node->inputChildrenValid) {
        // Only the children that were not quiet: the others would return at once, quiet. Blocked here, the
        // walk notes which of them the next walk blocked here must visit.
        std::vector<cGameObject*>* blockedActive = nullptr;
        if (blockedHere) {
            blockedActive = &node->blockedInputChildren;
            blockedActive->clear();
            // Valid from here unless a change below takes it back meanwhile, as the list above.
            node->blockedInputValid = true;
        }
        const bool walked =
            WalkListed(node->inputChildren, node->inputChildrenValid, blocked, childrenQuiet, blockedActive);
        if (!walked) {
            if (blockedActive)
                node->blockedInputValid = false;
            return false;
        }
    } else {
        node->inputChildren.clear();
        // Valid from here unless a change below takes it back meanwhile; a walk cut short leaves it invalid.
        node->inputChildrenValid = true;
        if (!WalkChildren(0, blocked, childrenQuiet, &node->inputChildren)) {
            node->inputChildrenValid = false;
            return false;
        }
    }
    if (blockedHere) {
        inputQuietBlocked = childrenQuiet && !(inputHooks & kOwnPreInput);
        return inputQuietBlocked;
    }
    // A step not run yet (HandleInput while a modal object blocked this one) is not known to be the base one.
    inputQuiet = childrenQuiet && inputHooks == 0 && !blocked;
    return inputQuiet;
}

bool cGameObject::WalkListed(const std::vector<cGameObject*>& listed, const bool& valid, bool blocked,
                             bool& childrenQuiet, std::vector<cGameObject*>* blockedActive) {
    for (size_t i = 0; i < listed.size(); ++i) {
        if (cGameObjectManager::inputConsumed)
            return false;
        cGameObject* child = listed[i];
        // One hidden or disabled now is left out of the blocked list: showing or enabling it climbs through
        // here and takes that list back.
        if (!child->properties.visible || !child->properties.enabled)
            continue;
        childrenQuiet = child->WalkInput(blocked) && childrenQuiet;
        if (!node->listUnchanged)
            return false;
        if (!valid) {
            // Something below was shown, enabled or attached meanwhile: the children after this one are
            // walked whole, as they would have been without the list.
            const std::vector<cGameObject*>& children = node->children;
            const auto at = std::find(children.begin(), children.end(), child);
            const size_t next = static_cast<size_t>(at - children.begin()) + 1;
            return WalkChildren(next, blocked, childrenQuiet, nullptr);
        }
        if (blockedActive && !child->inputQuiet && !child->inputQuietBlocked)
            blockedActive->push_back(child);
    }
    return true;
}

bool cGameObject::WalkChildren(size_t first, bool blocked, bool& childrenQuiet, std::vector<cGameObject*>* active) {
    const std::vector<cGameObject*>& children = node->children;
    const cChildFlags& flags = node->childFlags;
    for (size_t i = first; i < children.size(); ++i) {
        if (cGameObjectManager::inputConsumed)
            return false;
        if (!(flags[i] & cGameObjectNode::kChildShown))
            continue;
        cGameObject* child = children[i];
        if (!child->properties.enabled)
            continue;
        childrenQuiet = child->WalkInput(blocked) && childrenQuiet;
        if (!node->listUnchanged)
            return false;
        if (active && !child->inputQuiet)
            active->push_back(child);
    }
    return true;
}

void cGameObject::OnTreeChanged() {
    transform.MarkPending();
    UnquietInput(true);
}

void cGameObject::UnquietInput(bool flagged) {
    if (flagged)
        node->inputChildrenValid = false;
    // Quiet parents may hold this object below a hidden one, which is not quiet itself: the climb goes to
    // the top. An object whose own flag was set may be missing from its parent's list (it was hidden or
    // disabled); above it, a list holds every child that is shown, enabled and not quiet, so it is made
    // again only where the child on the way was quiet, and so left out.
    // Outside an input walk the child is put in its place in the list, which costs a pass over the list of
    // child pointers; during one the list is made again, as the walk stepping through it then expects.
    bool mayBeMissing = flagged;
    for (cGameObject* at = this; at; at = at->node->parent) {
        const bool wasQuiet = at->inputQuiet;
        at->inputQuiet = at->inputQuietBlocked = false;
        at->node->blockedInputValid = false;
        cGameObject* parent = at->node->parent;
        if (parent && (mayBeMissing || wasQuiet)) {
            cGameObjectNode* siblings = parent->node;
            if (siblings->inputChildrenValid && !g_inputWalking)
                ListInputChild(siblings, at);
            else
                siblings->inputChildrenValid = false;
        }
        mayBeMissing = false;
    }
}

void cGameObject::SetVisible(bool on) {
    properties.SetVisible(on);
}

void cGameObject::SetEventHandler(const std::string& eventName, const tObjectHandler& handler) {
    events[eventName] = handler;
}

void cGameObject::FireEvent(const std::string& eventName) {
    auto it = events.find(eventName);
    if (it == events.end() || it->second.IsNull())
        return;
    // The handler may replace itself or remove the entry while it runs.
    tObjectHandler handler = it->second;
    handler->Invoke(this);
}

void cGameObject::DeleteLater() {
    auto mark = [this] {
        deletePending = 1;
        if (cGameObject* parent = node->parent)
            parent->node->SetChildFlag(this, cGameObjectNode::kChildDeleting, true);
    };
    if (cGameObjectManager::Exists()) {
        cCriticalSectionLock lock(cGameObjectManager::Instance()->sceneLock);
        mark();
    } else {
        mark();
    }
}

void cGameObject::SetModal(bool on) {
    if (!cGameObjectManager::Exists())
        return;
    cGameObjectManager::Instance()->SetModal(this, on);
    // The parts above a new modal object were passed by as blocked, by lists that leave out what has no
    // PreInput step (the object itself, maybe): they are made again, and a walk going through one of them
    // now (a PreInput step earlier in it made the object modal) walks the rest of that part whole.
    if (on)
        UnquietInput(false);
}

void cGameObject::SetSortRecursive(int key) {
    ForEachInSubtree(this, [key](cGameObject* o) { o->sortKey = key; });
}

void cGameObject::MoveInSiblings(bool toFront) {
    if (node->parent)
        node->parent->node->MoveChild(this, toFront);
}

sRay cGameObject::GetLocalPickRay() {
    sRay ray;
    if (!cGameObjectManager::Exists())
        return ray;
    cGameObjectManager* manager = cGameObjectManager::Instance();
    const cVector3d origin(manager->pickRayOrigin[0], manager->pickRayOrigin[1], manager->pickRayOrigin[2]);
    const cVector3d direction(manager->pickRayDirection[0], manager->pickRayDirection[1],
                              manager->pickRayDirection[2]);
    const cMatrix& inverse = transform.GetInverseWorld();
    cVector3d end;
    cVector3d::TransformCoord(ray.origin, origin, inverse);
    cVector3d::TransformCoord(end, origin + direction, inverse);
    ray.direction = end - ray.origin;
    return ray;
}

bool cGameObject::HitTestTree() {
    if (visual && visual->HitTestRay(GetLocalPickRay()))
        return true;
    for (cGameObject* child : node->children)
        if (child->properties.visible && child->properties.enabled && child->HitTestTree())
            return true;
    return false;
}

bool cGameObject::HitTestVisual(const sRay& ray) {
    return visual ? visual->HitTestRay(ray) : false;
}

void cGameObject::UpdateTreeState(bool forceWorld, bool forceColour) {
    transform.pending = 0;
    transform.UpdateWorld(forceWorld);
    UpdateColour(forceColour);
    const cGameObject* parent = node->parent;
    const bool visibleInTree = (!parent || parent->properties.visibleInTree) && properties.visible;
    const bool enabledInTree = (!parent || parent->properties.enabledInTree) && properties.enabled;
    const bool flagsChanged =
        visibleInTree != properties.visibleInTree || enabledInTree != properties.enabledInTree;
    properties.visibleInTree = visibleInTree;
    properties.enabledInTree = enabledInTree;
    // A child that nothing forces and that is not flagged would come out of the walk as it went in: its
    // local matrix, colour and flags are unchanged (each change flags it) and so are its parent's world,
    // colour and effective flags. Only the flagged ones are walked, unless this object changed for all.
    if (forceWorld || forceColour || flagsChanged) {
        for (cGameObject* child : node->children)
            child->UpdateTreeState(forceWorld, forceColour);
    } else {
        for (cGameObject* child : node->children)
            if (child->transform.pending)
                child->UpdateTreeState(false, false);
    }
}

void cGameObject::UpdateTransformsFrom(cGameObject* object) {
    if (object)
        object->UpdateTreeState(true, true);
}

void cGameObject::SetVisual(cObjectVisual* newVisual) {
    if (newVisual == visual)
        return;
    delete visual;
    visual = newVisual;
    OnDrawChanged();
    if (newVisual)
        hasParts = 1;
    visualAsleep = newVisual && newVisual->Sleeps();
    if (updateIdle)
        NoteIdle();
}

bool cGameObject::IsIdle() const {
    return updateIdle && !justShown && !(hasMotionPlayer & cMotionPlayer::kPlayingBit) && (!visual || visualAsleep) &&
           node->steppedChildren == 0;
}

void cGameObject::NoteIdle() {
    if (cGameObject* parent = node->parent)
        parent->node->SetChildFlag(this, cGameObjectNode::kChildIdle, IsIdle());
}

void cGameObject::OnVisualSleepChanged() {
    const bool asleep = visual && visual->Sleeps();
    if (asleep == visualAsleep)
        return;
    visualAsleep = asleep;
    if (updateIdle)
        NoteIdle();
}

void cGameObject::SetMotionPlaying(bool on) {
    const uint8_t flags = on ? hasMotionPlayer | cMotionPlayer::kPlayingBit
                             : hasMotionPlayer & static_cast<uint8_t>(~cMotionPlayer::kPlayingBit);
    if (flags == hasMotionPlayer)
        return;
    hasMotionPlayer = flags;
    if (updateIdle)
        NoteIdle();
}
