#include "source/scene/camera_object.h"

void cCameraObject::CollectDrawItems(tDrawList& list, cCamera*& current) {
    current = &camera;
    cGameObject::CollectDrawItems(list, current);
}
