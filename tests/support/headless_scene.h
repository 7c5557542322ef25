#pragma once
// A fixture with the whole headless stack a scene needs: the application window, the graphics device on the
// recording GPU and the scene manager; every singleton goes in TearDown.

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "sources/win32/application.h"

class cHeadlessSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::Reset();
        platform::headless::ResetGpu();
        sStartupInfo info;
        ASSERT_TRUE(cWin32Application::Create()->CreateAppWindow(info, "zt", "Loading..."));
        cGraphics* graphics = cGraphics::Create();
        ASSERT_TRUE(graphics->CreateDevice(graphics->GetRequestedMode()));
        manager = cGameObjectManager::Create();
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        platform::headless::ResetGpu();
    }

    cGameObjectManager* manager = nullptr;
};
