// labels: threads
// Subtrees built on a worker thread reach the tree only through the posted attachment, while the main
// thread runs the scene's passes; deferred deletion requested from another thread; texts laid out on a
// worker while the main thread lays out and draws its own, or resets the device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/scene/editbox_object.h"
#include "source/scene/text_object.h"
#include "source/scene/game_object_manager.h"
#include "sources/win32/application.h"
#include "tests/support/headless_scene.h"
#include "tests/support/test_font.h"

namespace {

namespace hl = platform::headless;

class SceneThreadsTest : public cHeadlessSceneTest {
protected:
    void Frame() {
        manager->ProcessInput();
        manager->Update(0.016f);
        cGraphics::Instance()->BeginFrame();
        manager->Render();
        cGraphics::Instance()->EndFrame();
        hl::ClearGpuRecords();
    }
};

struct sArrivals {
    std::vector<int> counts;
    int total = 0; // main thread only
    void Arrived(cGameObject* subtree) {
        const int index = std::stoi(subtree->properties.GetProperty("index"));
        ++counts[static_cast<size_t>(index)];
        ++total;
        // Every other subtree stays; the rest go again at once, so the tree stays of moderate size.
        if (index % 2)
            subtree->DeleteLater();
    }
};

TEST_F(SceneThreadsTest, WorkerPostsTenThousandSubtreesWhileTheMainThreadRuns) {
    constexpr int kSubtrees = 10000;
    sArrivals arrivals;
    arrivals.counts.assign(kSubtrees, 0);
    const tObjectHandler arrived = MemberDelegate(&arrivals, &sArrivals::Arrived);
    cGameObject* target = new cGameObject("screens", manager->GetRoot());
    std::atomic<bool> posted{false};

    std::thread worker([&] {
        for (int i = 0; i < kSubtrees; ++i) {
            // Built detached, without the lock: nobody else can reach it yet.
            cGameObject* top = new cGameObject("screen" + std::to_string(i), nullptr);
            top->properties.SetProperty("index", std::to_string(i));
            cGameObject* child = new cGameObject("panel", top);
            child->drawWithoutVisual = 1;
            child->sortKey = i % 7;
            new cGameObject("label", child);
            top->SetSortRecursive(i % 5);
            manager->PostAttach(top, target, arrived);
        }
        posted = true;
    });
    int frames = 0;
    while (!posted || arrivals.total < kSubtrees) {
        Frame();
        ++frames;
        if (posted && frames > 1000000)
            break;
        // The scene lock is not fair: a main thread that takes it again at once can leave the poster
        // waiting for most frames, and on an idle machine under the thread checker the test then ran for
        // minutes. A short rest between frames lets the worker post while the frames still run beside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    Frame(); // carries out the last deferred deletions

    EXPECT_EQ(arrivals.total, kSubtrees);
    for (int i = 0; i < kSubtrees; ++i)
        ASSERT_EQ(arrivals.counts[static_cast<size_t>(i)], 1) << "subtree " << i;
    EXPECT_EQ(target->GetChildren().size(), static_cast<size_t>(kSubtrees / 2));
    for (cGameObject* child : target->GetChildren())
        EXPECT_EQ(std::stoi(child->properties.GetProperty("index")) % 2, 0);
}

TEST_F(SceneThreadsTest, DeleteLaterFromAnotherThreadIsCarriedOutByTheMainThread) {
    constexpr int kObjects = 200;
    cGameObject* parent = new cGameObject("parent", manager->GetRoot());
    std::vector<cGameObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(new cGameObject("o" + std::to_string(i), parent));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (cGameObject* object : objects)
            object->DeleteLater();
        done = true;
    });
    while (!done)
        Frame();
    worker.join();
    Frame();
    EXPECT_TRUE(parent->GetChildren().empty());
}

TEST_F(SceneThreadsTest, TextsLaidOutOnAWorkerWhileTheMainThreadLaysOutAndDrawsItsOwn) {
    auto font = std::make_unique<test::cTestFont>("letters_font", test::LetterFontDescription("letters"),
                                                  "letters", 256, 256, std::vector<uint32_t>(256 * 256, ~0u));
    ASSERT_EQ(cGraphicsText::Instance()->SetFont(0, font->Get()), 0);
    cTextObject* label = new cTextObject("label", manager->GetRoot());
    label->properties.SetProperty("font_id", "0");
    label->properties.SetProperty("text", "shown every frame");
    cEditboxObject* field = new cEditboxObject("field", manager->GetRoot());
    field->properties.SetProperty("font_id", "0");

    constexpr int kScreens = 300;
    cGameObject* target = new cGameObject("screens", manager->GetRoot());
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < kScreens; ++i) {
            cGameObject* top = new cGameObject("screen", nullptr);
            cTextObject* text = new cTextObject("text", top);
            text->properties.SetProperty("font_id", "0");
            text->properties.SetProperty("alignment", i % 2 ? "cc" : "rt");
            text->properties.SetProperty("text", "built on the loading side");
            manager->PostAttach(top, target, tObjectHandler());
        }
        posted = true;
    });
    int frame = 0;
    while (!posted) {
        field->properties.SetProperty("text", frame++ % 2 ? "typed" : "typed again");
        Frame();
    }
    worker.join();
    Frame();
    ASSERT_EQ(target->GetChildren().size(), static_cast<size_t>(kScreens));
    for (cGameObject* top : target->GetChildren()) {
        auto* text = static_cast<cTextObject*>(top->node->FindChild("text"));
        ASSERT_NE(text, nullptr);
        // A quad for each of the 21 letters; spaces take none.
        EXPECT_EQ(text->textVisual->GetTextLayout()->vertexCount, 4u * 21) << top->name;
    }
    DeleteSceneObjects(*manager);
    SingletoneBase::DestroyAll();
}

TEST_F(SceneThreadsTest, TextsMadeOnAWorkerWhileTheMainThreadResetsTheDevice) {
    // A text takes the screen's box when it is made; a reset on the main thread (the player switching
    // away and back during loading) sets that box anew meanwhile.
    cGameObject* target = new cGameObject("screens", manager->GetRoot());
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            cGameObject* top = new cGameObject("screen", nullptr);
            new cTextObject("text", top);
            manager->PostAttach(top, target, tObjectHandler());
        }
        posted = true;
    });
    const sVideoMode mode = graphics->GetRequestedMode();
    while (!posted) {
        ASSERT_TRUE(graphics->ResetDevice(mode));
        Frame();
    }
    worker.join();
    Frame();
    EXPECT_EQ(target->GetChildren().size(), 200u);
    DeleteSceneObjects(*manager);
}

} // namespace
