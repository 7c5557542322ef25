// labels: threads
// Device objects made, filled and destroyed on a loading thread while the main thread resets the device
// again and again: dynamic buffers and depth-stencil buffers enter the device-object list from that thread
// and are made again by the resets. Every object that lives on has its GPU parts afterwards, and a reset
// never meets an object half made (the sanitizer build sees any unguarded access). Textures made and deleted
// there while the main thread binds its own to the stages.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "source/directx/stencil_buffer.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;

class DeviceObjectThreads : public cHeadlessGraphicsTest {};

struct sVertex {
    float x, y, z;
    uint32_t colour;
};

TEST_F(DeviceObjectThreads, ObjectsMadeOnTheLoadingThreadSurviveResetsOnTheMainThread) {
    constexpr int kRounds = 400;
    std::vector<std::unique_ptr<cVertexBuffer>> kept;
    std::vector<std::unique_ptr<cStencilBuffer>> keptDepth;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        const std::vector<sVertex> quad(6, sVertex{1, 2, 3, 0xFF00FF00u});
        for (int i = 0; i < kRounds; ++i) {
            std::unique_ptr<cVertexBuffer> buffer(new cVertexBuffer());
            buffer->SetDynamic(true);
            buffer->SetFormat(fvf::kXyz | fvf::kDiffuse, nullptr, 0);
            buffer->Fill(quad.data(), static_cast<uint32_t>(quad.size()));
            buffer->SetCount(static_cast<uint32_t>(12 + i % 50)); // grows: made again
            if (void* bits = buffer->Lock(0, 1)) {
                static_cast<sVertex*>(bits)->x = static_cast<float>(i);
                buffer->Unlock();
            }
            std::unique_ptr<cStencilBuffer> depth(new cStencilBuffer());
            if (i % 4 == 0) {
                kept.push_back(std::move(buffer));
                keptDepth.push_back(std::move(depth));
            }
            // the others go on this thread, leaving the list
        }
        done = true;
    });
    int resets = 0;
    while (!done || resets < 3) {
        ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
        ++resets;
    }
    loader.join();
    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));

    ASSERT_EQ(kept.size(), static_cast<size_t>(kRounds / 4));
    for (const std::unique_ptr<cVertexBuffer>& buffer : kept) {
        EXPECT_TRUE(IsDeviceObjectListed(buffer.get()));
        EXPECT_NE(buffer->GetBuffer(), nullptr);
        EXPECT_TRUE(buffer->IsContentsLost()) << "the last reset made it again";
    }
    for (const std::unique_ptr<cStencilBuffer>& depth : keptDepth) {
        EXPECT_TRUE(IsDeviceObjectListed(depth.get()));
        EXPECT_NE(depth->GetSurface(), nullptr);
    }
}

TEST_F(DeviceObjectThreads, TexturesDeletedOnTheLoadingThreadLeaveTheMainThreadsStagesAlone) {
    // What the main thread draws with, as the cursor and the overlay do outside the scene lock.
    cTexture picture(8, 8, PF_A8R8G8B8, eGpuPool::Managed, false);
    cTexture overlay(8, 8, PF_A8R8G8B8, eGpuPool::Managed, false);
    ASSERT_NE(picture.GetGpuTexture(), nullptr);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            std::unique_ptr<cTexture> made(new cTexture(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false));
            made.reset();
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames < 3) {
        graphics->BeginFrame();
        picture.Apply(0);
        overlay.Apply(1);
        cTexture::ResetStage(1);
        graphics->EndFrame();
        ++frames;
    }
    loader.join();
    picture.Apply(0);
    overlay.Apply(1);
    // A texture going away lets go of its own stages only.
    {
        cTexture gone(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false);
        gone.Apply(2);
    }
    const sGpuState& state = cGraphics::s_device->GetState();
    EXPECT_EQ(state.textures[0], picture.GetGpuTexture());
    EXPECT_EQ(state.textures[1], overlay.GetGpuTexture());
    EXPECT_EQ(state.textures[2], nullptr);
}

} // namespace
