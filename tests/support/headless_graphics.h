#pragma once
// A fixture with the application window and the graphics device on the recording GPU; every singleton goes
// in TearDown.

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/singleton.h"
#include "sources/win32/application.h"

class cHeadlessGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::Reset();
        platform::headless::ResetGpu();
        if (desktopWidth > 0)
            platform::headless::SetScreenSize(desktopWidth, desktopHeight);
        sStartupInfo info;
        ASSERT_TRUE(cWin32Application::Create()->CreateAppWindow(info, "zt", "Loading..."));
        graphics = cGraphics::Create();
        ASSERT_TRUE(graphics->CreateDevice(graphics->GetRequestedMode()));
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        platform::headless::ResetGpu();
    }

    cGraphics* graphics = nullptr;
    // The desktop the device is made on, when a derived fixture sets it before SetUp; else the backend's.
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
};
