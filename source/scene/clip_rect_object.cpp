#include "source/scene/clip_rect_object.h"

#include <cmath>

#include "source/scene/game_object_manager.h"

namespace {

// A box with nothing in it (no model yet) or with an edge that is no number has no planes to clip by.
bool IsClippable(const cBoundingBox& box) {
    return !box.IsEmpty() && std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y);
}

} // namespace

cClipRectObject::cClipRectObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), modelVisual(new cModelVisual(this)), clipCamera(nullptr) {
    SetVisual(modelVisual);
    clipCamera = new cCameraObject(name, this);
    if (cGameObjectManager::Exists()) {
        cGameObjectManager* manager = cGameObjectManager::Instance();
        // The loading thread builds screens too: the scene camera belongs to whoever holds the scene lock.
        cCriticalSectionLock lock(manager->sceneLock);
        if (cCameraObject* scene = manager->GetCamera())
            clipCamera->camera.CopyFrom(scene->camera);
    }
}

void cClipRectObject::CollectDrawItems(tDrawList& list, cCamera*& camera) {
    const cBoundingBox& box = transform.GetWorldBounds();
    // An empty rectangle shows nothing of what it clips; planes made from it would not be numbers.
    if (!IsClippable(box))
        return;
    cCamera* const outer = camera;
    const float rect[6] = {box.min.x, box.min.y, 0.0f, box.max.x, box.max.y, 1.0f};
    clipCamera->camera.SetClipRect(true, rect);
    camera = &clipCamera->camera;
    CollectSubtree(list, camera);
    camera = outer;
}
