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

// The main thread's side of a test: true when it may take its next step (at least three, the last after the
// loader is done), which it may once the loader has finished a round since its last step. A main thread that
// takes the device's lock again and again may keep the loader from ever getting it (the lock is not fair: the
// thread that lets it go may take it straight back): under the thread sanitizer on a loaded machine its
// resets once ran on for minutes, every call recorded, until the memory ran out.
class cPace {
public:
    bool NextStep(const std::atomic<int>& rounds, const std::atomic<bool>& done) {
        for (;;) {
            // Read before done: a loader done after this read has finished every round counted here.
            const int now = rounds.load();
            const bool finished = done.load();
            if (finished && m_steps >= 3)
                return false;
            if (finished || now != m_seen) {
                m_seen = now;
                ++m_steps;
                return true;
            }
            std::this_thread::yield();
        }
    }
    int Steps() const { return m_steps; }

private:
    int m_seen = -1;
    int m_steps = 0;
};

struct sVertex {
    float x, y, z;
    uint32_t colour;
};

TEST_F(DeviceObjectThreads, ObjectsMadeOnTheLoadingThreadSurviveResetsOnTheMainThread) {
    constexpr int kRounds = 400;
    std::vector<std::unique_ptr<cVertexBuffer>> kept;
    std::vector<std::unique_ptr<cStencilBuffer>> keptDepth;
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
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
            ++rounds;
        }
        done = true;
    });
    cPace pace;
    while (pace.NextStep(rounds, done)) {
        if (!graphics->ResetDevice(graphics->GetCurrentMode())) {
            loader.join();
            FAIL() << "reset " << pace.Steps() << " failed";
        }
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
    std::atomic<int> rounds{0};
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            std::unique_ptr<cTexture> made(new cTexture(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false));
            made.reset();
            ++rounds;
        }
        done = true;
    });
    cPace pace;
    while (pace.NextStep(rounds, done)) {
        graphics->BeginFrame();
        picture.Apply(0);
        overlay.Apply(1);
        cTexture::ResetStage(1);
        graphics->EndFrame();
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
