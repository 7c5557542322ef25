#pragma once
// What the content tests that draw real pixels share: an offscreen GL device of the game's 1024 x 768, the
// bundled content mounted with the game's fonts, and the interface camera as the game's start sets it up.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "tests/content/content_fixture.h"

namespace content_test {

class cScreenPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform::cGpuDevice* device = platform::CreateOffscreenGpuDevice(kWidth, kHeight, &error);
        ASSERT_NE(device, nullptr) << error;
        graphics = cGraphics::Create();
        ASSERT_TRUE(graphics->AttachDevice(device));
        graphics->InitShaders(0x200, 0x200);
        // The scene manager brings the scene description type and the object factory before the mount.
        manager = cGameObjectManager::Create();
        Mount(ContentFolder());
        std::map<std::string, std::string> cursors;
        config = LoadGameConfig(fonts, cursors);
        ASSERT_NE(config, nullptr);
        for (const auto& font : fonts) {
            cFontResource* resource = FindResource<cFontResource>(font.second);
            EXPECT_EQ(cGraphicsText::Instance()->SetFont(font.first, resource), font.first) << font.second;
            ReleaseResource(resource);
        }
        manager->Update(0.0f);
        // The interface screen seen from in front of the origin.
        cCamera& camera = manager->GetCamera()->camera;
        camera.SetOrtho(0.0f, 0.0f, float(kWidth), float(kHeight), 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
        eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
        camera.SetTransform(eye);
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        ReleaseResource(config);
        SingletoneBase::DestroyAll();
    }

    cGraphics* graphics = nullptr;
    cGameObjectManager* manager = nullptr;
    cXmlResource* config = nullptr;
    std::map<int, std::string> fonts;
};

} // namespace content_test
