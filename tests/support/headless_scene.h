#pragma once
// A fixture with the whole headless stack a scene needs: the application window, the graphics device on the
// recording GPU and the scene manager; every singleton goes in TearDown.

#include "source/scene/game_object_manager.h"
#include "tests/support/headless_graphics.h"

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
