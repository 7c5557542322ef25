#pragma once
// A fixture with the application window and the graphics device on the recording GPU; every singleton goes
// in TearDown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/resource/resource_manager.h"
#include "source/singleton.h"
#include "sources/win32/application.h"
#include "tests/support/temp_folder.h"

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

// The same with resources read from files of a temporary folder; the test's resources go before the
// singletons, however many references they still hold.
class cFileResourceTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        manager = cResourceManager::Instance();
    }
    void TearDown() override {
        owned.clear();
        cHeadlessGraphicsTest::TearDown();
    }

    // A registered resource of the type reading the bytes from a file of the temporary folder.
    cResource* MakeFromFile(const std::string& type, const std::string& name, const std::string& bytes) {
        std::string path = folder / (name + ".bin");
        EXPECT_TRUE(cTempFolder::WriteFile(path, bytes));
        cResource* resource = manager->CreateResource(type, name, cResourceFile(path));
        resource->Register();
        owned.emplace_back(resource);
        return resource;
    }

    struct sUnregister {
        void operator()(cResource* r) const {
            while (r->GetRefCount() > 0)
                r->Release();
            r->Unregister();
            delete r;
        }
    };

    cResourceManager* manager = nullptr;
    cTempFolder folder;
    std::vector<std::unique_ptr<cResource, sUnregister>> owned;
};
