#pragma once
// A fixture with the whole headless stack a scene needs: the application window, the graphics device on the
// recording GPU and the scene manager; every singleton goes in TearDown.

#include <vector>

#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "tests/support/headless_graphics.h"

// Deletes every object of the scene but its camera, so that resources they hold can go before the scene.
inline void DeleteSceneObjects(cGameObjectManager& manager) {
    const std::vector<cGameObject*> children = manager.GetRoot()->GetChildren();
    for (cGameObject* child : children)
        if (child != manager.GetCamera())
            delete child;
}

class cHeadlessSceneTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = cGameObjectManager::Create();
    }

    cGameObjectManager* manager = nullptr;
};
