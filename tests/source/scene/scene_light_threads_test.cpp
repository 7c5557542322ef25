// labels: threads
// Light and clip-rectangle objects built on a worker thread, as the loading thread builds screens, while
// the main thread walks the scene-light list and copies cameras in every frame: the worker enters lights
// in the list (and drops some it built) and copies the scene camera without racing the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/scene/clip_rect_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_light_object.h"
#include "source/scene/scene_lights.h"
#include "tests/support/headless_scene.h"

namespace {

namespace hl = platform::headless;

class SceneLightThreadsTest : public cHeadlessSceneTest {
protected:
    void Frame() {
        manager->Update(0.016f);
        graphics->BeginFrame();
        manager->Render();
        graphics->EndFrame();
        hl::ClearGpuRecords();
    }
};

struct sLightArrivals {
    int total = 0; // main thread only
    void Arrived(cGameObject* subtree) {
        ++total;
        // Most go again at once: lights enter and leave the list while frames walk it.
        if (total % 8)
            subtree->DeleteLater();
    }
};

TEST_F(SceneLightThreadsTest, WorkerBuildsAndDropsLightsWhileFramesWalkTheList) {
    constexpr int kScreens = 2000;
    sLightArrivals arrivals;
    const tObjectHandler arrived = MemberDelegate(&arrivals, &sLightArrivals::Arrived);
    cGameObject* target = new cGameObject("screens", manager->GetRoot());
    std::atomic<bool> posted{false};

    std::thread worker([&] {
        for (int i = 0; i < kScreens; ++i) {
            cGameObject* top = new cGameObject("screen" + std::to_string(i), nullptr);
            new cClipRectObject("clip", top);
            cSceneLightObject* lamp = new cSceneLightObject("lamp", top);
            lamp->properties.SetProperty("diffuse", "1 0.5 0.25");
            // A light the loading side built and dropped again before anyone saw it.
            delete new cSceneLightObject("dropped", top);
            manager->PostAttach(top, target, arrived);
        }
        posted = true;
    });
    int frames = 0;
    while (!posted || arrivals.total < kScreens) {
        Frame();
        {
            // Another scene camera, changed under the scene lock as the passes change it: the worker's
            // copies take it whole or not at all.
            cCriticalSectionLock lock(manager->sceneLock);
            manager->GetCamera()->camera.SetOrtho(0, 0, 1024.0f + static_cast<float>(frames % 3), 768, -10, 10);
        }
        if (++frames > 10000000)
            break;
    }
    worker.join();
    Frame(); // carries out the last deferred deletions
    Frame();

    EXPECT_EQ(arrivals.total, kScreens);
    // One light per kept screen; at most four hold a slot.
    EXPECT_EQ(GetSceneLightCount(), static_cast<size_t>(kScreens / 8));
    EXPECT_EQ(cLight::s_enabledCount, 4u);
    DeleteSceneObjects(*manager);
    EXPECT_EQ(GetSceneLightCount(), 0u);
    EXPECT_EQ(cLight::s_enabledCount, 0u);
}

} // namespace
