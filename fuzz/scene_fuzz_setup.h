#pragma once
// What the scene fuzz targets share: the headless scene manager (the object factory that reading scene
// descriptions needs, and the scene and motion resource types), made once for the whole run.

#include "platform/platform.h"
#include "source/scene/game_object_manager.h"

inline void EnsureSceneManager() {
    static const bool made = [] {
        platform::SetBackendForTests(platform::eBackend::Headless);
        cGameObjectManager::Instance();
        return true;
    }();
    (void)made;
}
