#pragma once
// The node of the one scene tree that holds every window, widget and world object: name, parent and
// ordered children, events by name, named text properties with the visibility and enable flags, the
// transform with inherited colour, the draw-order key, an optional visual, and the per-frame walks the
// scene manager drives (input, update, tree state, draw collection).
//
// Objects in the tree belong to the main thread and are touched only under the scene lock. A subtree
// built elsewhere stays detached (no parent) until the scene manager's posted attachment hands it over.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/delegate.h"
#include "source/property.h"
#include "source/scene/object_motions.h"
#include "source/scene/transform.h"

class cCamera;
class cGameObject;
class cObjectVisual;
struct sObjectDesc;

using tObjectHandler = cDelegateHolder<cGameObject*>;

// One entry of the draw list: the object and the camera of the subtree it was collected in (null when
// no camera object stands above it).
struct sDrawItem {
    cGameObject* object;
    cCamera* camera;
};
using tDrawList = std::vector<sDrawItem>;

class cObjectVisitor {
public:
    // Kinds answered by the built-in types: 1 geometry and its derivatives, 2 text, 3 emitter.
    virtual ~cObjectVisitor() = default;
    virtual int GetKind() const = 0;
    virtual void Visit(cGameObject* object) = 0;
};

// The children's flag bytes of a node. Most nodes have a few children, whose bytes sit in the node itself
// (on the lines the walks read for the list of children) instead of in an allocation of their own.
class cChildFlags {
public:
    cChildFlags() = default;
    cChildFlags(const cChildFlags&) = delete;
    cChildFlags& operator=(const cChildFlags&) = delete;
    ~cChildFlags() { delete[] m_heap; }

    size_t size() const { return m_size; }
    // Moves only when the list grows.
    const uint8_t* data() const { return Data(); }
    uint8_t& operator[](size_t i) { return Data()[i]; }
    uint8_t operator[](size_t i) const { return Data()[i]; }
    void push_back(uint8_t flags) {
        Reserve(m_size + 1);
        Data()[m_size++] = flags;
    }
    void pop_back() { --m_size; }
    void EraseAt(size_t at) {
        uint8_t* data = Data();
        std::memmove(data + at, data + at + 1, m_size - at - 1);
        --m_size;
    }
    void PushFront(uint8_t flags) {
        Reserve(m_size + 1);
        uint8_t* data = Data();
        std::memmove(data + 1, data, m_size);
        data[0] = flags;
        ++m_size;
    }

private:
    static constexpr uint32_t kInline = 16;
    uint8_t* Data() { return m_heap ? m_heap : m_inline; }
    const uint8_t* Data() const { return m_heap ? m_heap : m_inline; }
    void Reserve(size_t count) {
        if (count <= m_capacity)
            return;
        const uint32_t capacity = m_capacity * 2;
        uint8_t* grown = new uint8_t[capacity];
        std::memcpy(grown, Data(), m_size);
        delete[] m_heap;
        m_heap = grown;
        m_capacity = capacity;
    }

    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
    uint8_t* m_heap = nullptr;
    uint8_t m_inline[kInline];
};

class cGameObjectNode {
public:
    explicit cGameObjectNode(cGameObject* owner) : owner(owner) {}
    // Deletes the children, the last one first.
    virtual ~cGameObjectNode();
    void DeleteChildren();

    // Lookups compare names byte for byte; the first match in list order wins; a miss gives null.
    cGameObject* FindChild(const std::string& name) const;
    // "a/b/c"; a trailing "/" is ignored, a leading one looks for a child with an empty name.
    cGameObject* FindChildByPath(const std::string& path) const;
    cGameObject* FindChildByProperty(const std::string& propertyName, const std::string& value) const;
    // prefix + start, prefix + (start + 1), ... up to the first missing name.
    void FindNumberedChildren(std::vector<cGameObject*>& out, const std::string& prefix, int start) const;
    // One entry per name, null for a missing one.
    void FindChildrenByNames(std::vector<cGameObject*>& out, const std::vector<std::string>& names) const;

    // keepWorld leaves the object where it is in the world; otherwise its local matrix is kept.
    void SetParent(cGameObject* newParent, bool keepWorld);
    void MoveChild(cGameObject* child, bool toFront);

    cGameObject* parent = nullptr;
    cGameObject* owner;
    std::vector<cGameObject*> children;
    // One byte a child (kChildShown, kChildDeleting, kChildIdle and the update's line below), right after the
    // list.
    cChildFlags childFlags;
    // Where the last update walk went a few objects after this one: that object, its visual, its list of
    // children and its motion player if it played, as they were then. The walks ask for their lines when they
    // come here, so that they are at hand when they get there. Only ever prefetched, never read through:
    // stale after a change, harmless.
    const void* walkAhead[4] = {nullptr, nullptr, nullptr, nullptr};
    // How many objects the last update walk started here stepped: a big walk uses the hints above.
    uint32_t walkSteps = 0;
    // Set by the input and update walks before they walk children; cleared by every insertion and removal,
    // so a walk notices that a handler changed the list under it and stops.
    uint8_t listUnchanged = 0;
    // The children the input walk must visit, in child order: those shown and enabled at its last whole walk
    // of this list that were not quiet after it, those attached since (at the end, where they join the
    // children) and those shown, enabled or made not quiet since (at their place); one that goes leaves it.
    // Valid until a child moves, or one of those changes comes during an input walk (which must not see its
    // list change order under it); a quiet child stays quiet until then, so leaving it out changes nothing
    // the walk does. So while the list is valid, every child that is not quiet and shown and enabled is in it.
    std::vector<cGameObject*> inputChildren;
    bool inputChildrenValid = false;
    // The children a walk blocked here (the modal object outside) must visit: those of the list above that
    // were shown and enabled at the last such walk and not quiet, nor quiet while blocked, after it. A big
    // level blocked (before its start, under a dialog) has thousands of objects that only answer input when
    // it is not. Valid until anything changes below (every climb of UnquietInput passes here) or a child goes
    // or moves.
    std::vector<cGameObject*> blockedInputChildren;
    bool blockedInputValid = false;

    // A child left this list: it leaves the input list too.
    void ForgetInputChild(cGameObject* child);

    // One byte a child, in child order: its own visible flag, whether it waits for deletion and whether its
    // update has nothing to do (see SetUpdateIdle). The walks read these, not the child, so that a hidden or
    // idle child costs them no visit to its memory: most objects of a big level are hidden parts of its
    // buildings (popups, ranges, marks), scattered over the heap. Kept by every change of the list, of a
    // child's visible flag, by DeleteLater and by the child's idle state.
    static constexpr uint8_t kChildShown = 1;
    static constexpr uint8_t kChildDeleting = 2;
    static constexpr uint8_t kChildIdle = 4;
    // The byte's other bits: the child's update line (cGameObject::SetUpdateLine), 0 for none.
    static constexpr unsigned kChildUpdateLineShift = 3;
    static constexpr unsigned kMaxUpdateLine = 0xff >> kChildUpdateLineShift;
    void SetChildFlag(const cGameObject* child, uint8_t flag, bool on);
    void SetChildUpdateLine(const cGameObject* child, uint8_t line);
    // The child's byte; null when it is not a child here.
    uint8_t* FlagByteOf(const cGameObject* child);
    // Every byte is written through these, so that the count of children the update walk must step stays
    // true: a byte appended for a new last child, one taken out, one written in place.
    void AppendChildFlags(uint8_t flags);
    void EraseChildFlags(size_t at);
    void WriteChildFlags(uint8_t& byte, uint8_t flags);
    // A child the update walk steps (shown and not idle) or deletes.
    static bool StepsChild(uint8_t flags) {
        return (flags & (kChildShown | kChildIdle)) == kChildShown || (flags & kChildDeleting);
    }
    // How many children that is: while none, the owner's walk of its children would do nothing.
    uint32_t steppedChildren = 0;

    // What the owner's draw collection appended at its last walk, kept when that walk met only the base
    // collection (no camera, light, clip or render target below): the parent's walk appends these instead of
    // visiting the subtree, which for a big level is mostly buildings that stand still. The collection reads
    // only the tree's lists, the shown flags and marks, the visuals and the world alpha's threshold (not the
    // matrices: items are sorted after), and every change of those takes the items back up to the top
    // (cGameObject::OnDrawChanged). Valid only for the camera it was collected under.
    std::vector<sDrawItem> drawItems;
    cCamera* drawCamera = nullptr;
    bool drawItemsValid = false;
    // The owner's last collection of its children met only the base collection.
    bool childrenCollectedPlain = false;
};

// The visible and enabled flags. Writing one, by whatever path (the setters, the "visible" property, a plain
// assignment), flags its object for the next tree-state pass, which walks only down flagged paths.
// The input walk learns from the same writes that what it skipped may have changed.
class cTreeFlag {
public:
    cTreeFlag(cGameObject* owner, bool value) : m_owner(owner), m_value(value) {}
    cTreeFlag(const cTreeFlag&) = default;
    cTreeFlag& operator=(const cTreeFlag& other) { return *this = other.m_value; }
    inline cTreeFlag& operator=(bool on);
    operator bool() const { return m_value; }

private:
    cGameObject* m_owner;
    bool m_value;
};

// The object's named properties, with its visibility and enable flags.
class cObjectPropertySet : public PropertySet {
public:
    explicit cObjectPropertySet(cGameObject* owner);
    virtual ~cObjectPropertySet() = default;

    // A name without a property becomes a stored text; a bound property converts the text itself.
    void SetProperty(const std::string& name, const std::string& text);
    // Empty when the name has no property.
    std::string GetProperty(const std::string& name) const;
    // Stores the flag, then tells the owner (also when nothing changed).
    void SetEnabled(bool on);
    // True exactly when the object was just shown inside a hidden tree (the owner's justShown set).
    bool SetVisible(bool on);

    cGameObject* owner;
    cTreeFlag enabled;
    cTreeFlag visible;
    // Own flag and the parent's effective flag, refreshed by the tree-state pass.
    bool visibleInTree = false;
    bool enabledInTree = false;
};

// Animation requests over the visuals of an object's subtree.
class cObjectAnimations {
public:
    explicit cObjectAnimations(cGameObject* owner) : owner(owner) {}
    virtual ~cObjectAnimations() = default;

    void PlayAnimation(const std::string& name);
    void SetAnimationLooped(const std::string& name, bool looped);
    void SetAnimationSpeed(const std::string& name, float speed);
    void ResumeAnimations();
    void StopAnimations();
    void SetAnimationPosition(float fraction);
    // These act only where the visual's current animation is name.
    void ResumeAnimation(const std::string& name);
    void StopAnimation(const std::string& name);
    void SetNamedAnimationPosition(const std::string& name, float fraction);
    // The two playing queries descend only into children whose own visible flag is set.
    bool IsAnimationPlaying(const std::string& name) const;
    bool IsAnyAnimationPlaying() const;
    float GetMaxAnimationLength() const;
    float GetAnimationLength(const std::string& name) const;
    float GetMaxAnimationTime() const;
    std::string GetAnimationName() const;

    cGameObject* owner;
    std::string name;
};

class cGameObject {
public:
    // A null parent makes a detached object.
    cGameObject(const std::string& name, cGameObject* parent);
    cGameObject(const cGameObject&) = delete;
    cGameObject& operator=(const cGameObject&) = delete;

    // Called last when a subtree has been built from a description; types find their children here.
    virtual void OnCreate() {}
    // The first step of the input walk on this object. The base, which does nothing, notes that it ran: the
    // walk then knows that this object's type has none of its own (an override must not call it).
    virtual void PreInput() { inputHooks &= ~kOwnPreInput; }
    // The object's own input step; true keeps input from its subtree. The base notes that it ran, as above.
    virtual bool HandleInput() {
        inputHooks &= ~kOwnHandleInput;
        return false;
    }
    virtual void OnEnableChanged() {}
    virtual void SetModel(const std::string& modelName);
    virtual void Accept(cObjectVisitor*) {}
    virtual std::string GetTypeName() const { return "object"; }
    // Fires "on_delete" before anything goes, unlinks the object, then deletes its subtree.
    virtual ~cGameObject();
    virtual void Draw();
    // camera is carried by reference through the whole walk: a camera object replaces it for everything
    // collected after it. The base notes that it ran, so that the items of a subtree where only it runs may be
    // kept: an override calls CollectSubtree for the base's work, never this.
    virtual void CollectDrawItems(tDrawList& list, cCamera*& camera) {
        ownCollect = 0;
        CollectSubtree(list, camera);
    }
    // The base collection: the object's own item (unless its world alpha hides the subtree) and its shown
    // children's, a child's kept items in place of its walk where they are valid.
    void CollectSubtree(tDrawList& list, cCamera*& camera);
    // Something the draw collection reads changed at this object (its list of children, a child's shown flag
    // or mark, its visual, its world alpha's side of the threshold): the items kept here and above go. The
    // climb goes to the top, since a subtree not collected (hidden) may hold stale items below a valid parent.
    void OnDrawChanged();
    void SetJustShown(bool on) {
        if (on != justShown) {
            justShown = on;
            OnDrawChanged();
            if (updateIdle)
                NoteIdle();
        }
    }
    // For a type whose own update does nothing while `on` holds (its base update aside): while its parts also
    // have nothing to step and it is not just shown (IsIdle), its update would change nothing, and its
    // parent's update walk passes it by without a visit. The type tells every change; the base keeps the rest.
    // The plain, geometry and text objects the factory makes are idle types from the start: most of a level
    // is their still models and labels.
    void SetUpdateIdle(bool on) {
        if (on != static_cast<bool>(updateIdle)) {
            updateIdle = on;
            NoteIdle();
        }
    }
    // A plain object that holds others (the "object" type, and the holders the game fills from scenes): its
    // update is the base one, so it is an idle type and its parent's walk passes it by while what it holds has
    // nothing to step.
    static cGameObject* CreateHolder(const std::string& name, cGameObject* parent) {
        cGameObject* holder = new cGameObject(name, parent);
        holder->SetUpdateIdle(true);
        return holder;
    }
    // Whether the update has nothing to do here: the type says so, there is no just shown flag to clear, and
    // no part has anything to step: the visual (if any) sleeps, the motion player (if any) does not play, and
    // no child is stepped (each hidden or idle itself, and none waits for deletion).
    bool IsIdle() const;
    // The parent's copy of that follows (after any change of those).
    void NoteIdle();
    // The visual tells of a change of what it sleeps (cObjectVisual::Sleeps).
    void OnVisualSleepChanged();
    // The motion player tells when it starts or stops playing.
    void SetMotionPlaying(bool on);
    // Inline, so that a type's update that starts with this one spares the call for an object that never had
    // a visual, a motion player or children, as walkers in the open are.
    virtual void Update(float dt) {
        if (justShown)
            SetJustShown(false);
        if (hasParts)
            UpdateParts(dt);
    }
    // Draws the subtree in tree order, without sorting or lights.
    virtual void DrawTree();
    // Kept for callers that finish a subtree with it; visuals set themselves up at once.
    virtual void CompleteDeferredSetup() {}
    virtual void Broadcast(cObjectVisitor* visitor, bool recursive);

    // Applies a description to this object (model, animation speeds, matrix, colour, motion and clips,
    // properties), creates its children through the object factory (each built the same way) and ends with
    // OnCreate, so every object's OnCreate runs after its whole subtree exists. A null description is a
    // missing scene: logged, nothing changes, false.
    bool CreateChildren(const sObjectDesc* description);
    // The input walk over this subtree; the scene manager calls it on the root once per frame.
    void ProcessInput(bool blocked);
    void SetVisible(bool on);
    // Replaces the event's one handler (creating the entry).
    void SetEventHandler(const std::string& eventName, const tObjectHandler& handler);
    void FireEvent(const std::string& eventName);
    // The parent's next update deletes the object; the only way to remove an object during a walk.
    void DeleteLater();
    void SetModal(bool on);
    void SetSortRecursive(int key);
    void MoveInSiblings(bool toFront);
    // The scene's current mouse pick ray in this object's local space (direction not normalised).
    sRay GetLocalPickRay();
    bool HitTestTree();
    bool HitTestVisual(const sRay& ray);
    void UpdateTreeState(bool forceWorld, bool forceColour);
    static void UpdateTransformsFrom(cGameObject* object);
    // Asks for the lines the draw pass reads of an object before its visual: its first (type, visual, light
    // flag), its world matrix, its parent link and its sort key and window stamp.
    void PrefetchForDraw() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&transform.world.m[3][0]);
        __builtin_prefetch(&m_node.parent);
        __builtin_prefetch(&showOrder);
    }
    // A visible or enabled flag of this object was set, or a child came: the tree-state pass and the input
    // walk must look here again.
    void OnTreeChanged();
    // A flag was cleared: only the tree-state pass must look here again. The walks test both flags of each
    // child they step, so a hidden or disabled child is passed by wherever it is listed, and nothing becomes
    // any less quiet.
    void OnTreeNarrowed() { transform.MarkPending(); }
    // The own visible flag changed: the parent's copy of it follows.
    void OnShownChanged(bool on) {
        if (cGameObject* parent = node->parent) {
            parent->node->SetChildFlag(this, cGameObjectNode::kChildShown, on);
            parent->OnDrawChanged();
        }
    }

    // Installs a visual (owned), deleting the previous one.
    void SetVisual(cObjectVisual* newVisual);
    cGameObject* GetParent() const { return node->parent; }
    const std::vector<cGameObject*>& GetChildren() const { return node->children; }

    // The members up to the transform's world and local matrices come first and in this order: on an object
    // placed at a cache line's start (a walker is), its update's flags, its transform's parent and flags lie on
    // the first line and the two matrices it writes each fill one line of their own.
    cGameObjectNode* node;
    // Set once the object is given a visual, a motion player or a child, and never cleared: until then its
    // update has nothing of theirs to step, and reads none of them to learn so.
    uint8_t hasParts = 0;
    // Set once the object is given a motion player (never taken away but with the object), with the
    // player's playing bit (cMotionPlayer::kPlayingBit) while it plays: the update tests it here instead of
    // reading the motion facade and the player of every object it steps.
    uint8_t hasMotionPlayer = 0;
    // Shown while its tree was hidden: until its next update it takes no input and is not drawn. Changed only
    // through SetJustShown, which takes back the draw items kept above (their collection reads it).
    bool justShown = false;
    uint8_t deletePending = 0;
    // Set by types that draw themselves, so they are collected without a visual; in their constructor (the
    // draw items kept above do not learn of a later change).
    uint8_t drawWithoutVisual = 0;
    // Cleared when the base CollectDrawItems runs on the object: its type has no collection of its own.
    uint8_t ownCollect = 1;
    // Lighting is on while this object is drawn (when the frame started with lighting on).
    bool lightReceiver = false;
    // Set through SetUpdateIdle only.
    uint8_t updateIdle = 0;
    cObjectVisual* visual = nullptr;
    cObjectAnimations* animations;
    cObjectMotions* motions;
    cTransform transform;

private:
    // The node, the animation and the motion facades live in the object, right after the transform: the
    // walks read the node's list of children and the motion player of every object they step, and in
    // allocations of their own each was one more line fetched from far away. The destructor deletes the
    // children itself, before any member goes.
    cGameObjectNode m_node;
    cObjectAnimations m_animations;
    cObjectMotions m_motions;

public:
    std::string name;
    std::map<std::string, tObjectHandler> events;
    cObjectPropertySet properties;
    tObjectHandler* onDeleteEntry;
    // The draw pass reads the sort key and the window stamp of every item: together after a pointer, the
    // two never straddle a line.
    int sortKey = 0;
    // Stamped by a window each time it is shown, from one rising count (0: not a window, or never shown).
    // Among objects of one sort key the draw pass puts a window shown later over every window shown before
    // it, whatever depths their scenes use, and a window over the window it hangs in.
    uint32_t showOrder = 0;
    // The number scripts know this object by (object_handles.h); 0 until one is asked for.
    int32_t scriptHandle = 0;

    // What the input walk has learnt. The bits stay set until the base PreInput or HandleInput runs on the
    // object (so its type has none of its own); inputQuiet says that the last walk of the whole subtree met
    // nothing with an input step of its own, and nothing was shown, enabled or attached in it since: the
    // walk passes it by, as nothing in it would do anything.
    static constexpr uint8_t kOwnPreInput = 1;
    static constexpr uint8_t kOwnHandleInput = 2;
    uint8_t inputHooks = kOwnPreInput | kOwnHandleInput;
    bool inputQuiet = false;
    // The same for a subtree walked blocked with no modal object in it (only PreInput steps run there).
    bool inputQuietBlocked = false;

protected:
    // For a type whose update reads members of its own first, which lie far from the object's first line:
    // the parent's update walk then asks for the line holding `member` and the line after it a few children
    // ahead, with the first line, instead of waiting for them at the child's turn. Set in the constructor;
    // nothing beyond 31 lines from the object's start.
    void SetUpdateLine(const void* member);

private:
    friend class cGameObjectNode;
    // The line SetUpdateLine named, in 64 bytes from the object's start; 0 for none. Copied into the parent's
    // flag byte for the child.
    uint8_t updateLine = 0;
    // What the visual said at its last word: its update would change nothing (see IsIdle).
    bool visualAsleep = false;
    // Update's steps for the visual, the motion player and the children.
    void UpdateParts(float dt);
    // The update walk's step onto a child: the prefetch of what comes a few steps on, and the hint for next
    // time.
    static void StepWalk(cGameObject* child);
    // The transform's colour step, telling the draw collection when the world alpha crossed its threshold.
    void UpdateColour(bool& force);
    // The climb of OnTreeChanged: flagged when this object's own flag was set, not when a child came (which
    // the list has already).
    void UnquietInput(bool flagged);
    // ProcessInput's walk; true when the subtree was walked whole and is quiet.
    bool WalkInput(bool blocked);
    // The walk of the children from first on, each shown and enabled one in turn; those not quiet after it
    // are added to active when given. False when the walk must stop (input taken, or the list changed).
    bool WalkChildren(size_t first, bool blocked, bool& childrenQuiet, std::vector<cGameObject*>* active);
    // The walk of one of the node's lists of children, each shown and enabled one in turn; when a change
    // below takes the list back meanwhile (valid turns false), the children after the one walked last are
    // walked whole. Those that are neither quiet nor quiet while blocked after it are added to blockedActive
    // when given. False when the walk must stop.
    bool WalkListed(const std::vector<cGameObject*>& listed, const bool& valid, bool blocked,
                    bool& childrenQuiet, std::vector<cGameObject*>* blockedActive);
};

cTreeFlag& cTreeFlag::operator=(bool on) {
    if (on != m_value) {
        m_value = on;
        if (this == &m_owner->properties.visible)
            m_owner->OnShownChanged(on);
        if (on)
            m_owner->OnTreeChanged();
        else
            m_owner->OnTreeNarrowed();
    }
    return *this;
}

