#pragma once
// Owns the scene: the root object "root" with the scene camera object "camera" below it, the scene lock,
// the object factory, the modal list, the attachments posted from other threads, the mouse pick ray of
// the frame and the draw list; and drives the per-frame input, update and render passes.

#include <atomic>
#include <cstdint>
#include <vector>

#include "source/scene/game_object.h"
#include "source/scene/object_factory.h"
#include "source/singleton.h"
#include "source/thread.h"

class cCameraObject;

struct sPostedCall {
    cGameObject* object;
    cGameObject* parent;
    tObjectHandler delegate;
};

class cGameObjectManager : public Singletone<cGameObjectManager> {
public:
    static constexpr size_t kDrawListReserve = 50000;

    cGameObjectManager();
    ~cGameObjectManager() override;

    // Alive and not yet being destroyed: objects leaving the tree at exit no longer touch the modal list.
    static bool Exists() { return s_exists.load(std::memory_order_acquire); }

    void ProcessInput();
    // Posted attachments first, then the tree, then the tree state.
    void Update(float dt);
    void Render();
    // Any thread: the next update attaches object below parent (keeping its local matrix) and then
    // invokes the delegate with it. The only way a subtree built on another thread enters the tree.
    void PostAttach(cGameObject* object, cGameObject* parent, const tObjectHandler& delegate);
    void SetModal(cGameObject* object, bool on);
    // The next stamp of a window being shown (never 0).
    uint32_t TakeShowOrder() { return ++lastShowOrder; }
    // Collects the subtree of root, switches the used scene lights on, sorts and draws.
    void DrawList(cGameObject* rootObject, tDrawList& list, cCamera* camera);

    bool IsTopModal(const cGameObject* object) const {
        return !modalList.empty() && modalList.back() == object;
    }
    // The last modal object that is in the tree, shown and enabled with all its parents: the one whose
    // subtree the input walk reaches while the others wait. A modal object hidden with its window (a
    // slider held under the pointer when a key closes the options) must not keep everything else from
    // input. Null when none is. Looked for again only after the walk starts or the modal list changes,
    // not by every object the walk visits; the search itself waits for a reader, since objects leave the
    // list while their parents are being destroyed.
    const cGameObject* GetInputModal() const {
        if (!inputModalKnown) {
            inputModal = FindInputModal();
            inputModalKnown = true;
        }
        return inputModal;
    }
    // The thread that made the manager, the one that runs the passes: the only thread that may link objects
    // into the live tree directly. Others build detached and post.
    bool IsSceneThread() const;
    cGameObject* GetRoot() { return &root; }
    cCameraObject* GetCamera() { return camera; }

    // Set by an object that takes a click; ends the input walk. Main thread only.
    static bool inputConsumed;

    // Recursive: handlers called inside a pass may post attachments or delete later on the same thread.
    // Taken before the resource manager's lock where the two nest, never after it.
    cCriticalSection sceneLock;
    cObjectFactory factory;
    std::vector<sPostedCall> postedAttaches;
    cGameObject root;
    cCameraObject* camera = nullptr;
    // World space; written by the camera object before each input walk.
    float pickRayOrigin[3] = {0.0f, 0.0f, 0.0f};
    float pickRayDirection[3] = {0.0f, 0.0f, 1.0f};
    std::vector<cGameObject*> modalList;
    mutable const cGameObject* inputModal = nullptr;
    mutable bool inputModalKnown = false;
    tDrawList drawList;
    bool lightingAtFrameStart = false;
    uint32_t sceneThreadId = 0;
    uint32_t lastShowOrder = 0;

private:
    const cGameObject* FindInputModal() const;
    void RegisterBuiltInTypes();

    static std::atomic<bool> s_exists;
};
