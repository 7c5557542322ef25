// The frame-rate overlay on the recording device: the rate averaged over at least a second of drawn frames,
// and the line it prints with font 0 through its own camera, leaving the depth state as it found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/camera.h"
#include "source/directx/debug_manager.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/directx/texture.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/test_font.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

class DebugManagerTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        font = test::MakeBlockFont();
        text = cGraphicsText::Instance();
        text->textBox[2] = 1024;
        text->textBox[3] = 768;
        const float position[3] = {0.0f, 0.0f, 0.0f};
        overlay = std::make_unique<cDebugManager>(1024.0f, 768.0f, 1.0f, 2000.0f, position);
    }
    void TearDown() override {
        overlay.reset();
        SingletoneBase::DestroyAll();
        font.reset();
        hl::ResetGpu();
    }

    // Draws the overlay once and returns the line it printed ("" when nothing was drawn).
    std::string DrawLine() {
        hl::ClearGpuRecords();
        overlay->Draw();
        draws.clear();
        for (const hl::sGpuRecord& record : hl::GetGpuRecords())
            if (record.call == hl::eGpuCall::DrawIndexed)
                draws.push_back(record);
        if (draws.empty())
            return "";
        uint32_t width = 0, height = 0;
        test::block_font::Picture(width, height);
        const cVertexBuffer& buffer = text->GetVertexBuffer();
        return test::ShowQuads(
            *font->Get(), width, height,
            static_cast<const sTextVertex*>(static_cast<const void*>(buffer.GetBuffer()->GetData())),
            buffer.GetCount());
    }

    std::unique_ptr<test::cTestFont> font;
    cGraphicsText* text = nullptr;
    std::unique_ptr<cDebugManager> overlay;
    std::vector<hl::sGpuRecord> draws;
};

TEST_F(DebugManagerTest, TheRateAveragesDrawnFramesOverAtLeastASecond) {
    EXPECT_EQ(overlay->GetFps(), 0.0f);
    // Before a full second: still 0.
    for (int frame = 0; frame < 30; ++frame) {
        overlay->Draw();
        overlay->UpdateFps(0.025f);
    }
    EXPECT_EQ(overlay->GetFps(), 0.0f);
    EXPECT_EQ(overlay->GetFrameCount(), 30);
    overlay->UpdateFps(0.5f); // 30 frames in 1.25 s
    EXPECT_NEAR(overlay->GetFps(), 24.0f, 1e-3f);
    EXPECT_EQ(overlay->GetFrameCount(), 0);

    // 60 drawn frames over 1.02 s.
    for (int frame = 0; frame < 60; ++frame)
        overlay->Draw();
    overlay->UpdateFps(1.02f);
    EXPECT_NEAR(overlay->GetFps(), 58.8235f, 1e-3f);

    // Hidden for a second: updates go on, frames are not counted, so the rate falls to 0 and the first
    // second shown again reads 0.
    overlay->UpdateFps(0.5f);
    overlay->UpdateFps(0.5f);
    EXPECT_EQ(overlay->GetFps(), 0.0f);
    overlay->Draw();
    overlay->UpdateFps(0.5f);
    EXPECT_EQ(overlay->GetFps(), 0.0f);
}

TEST_F(DebugManagerTest, ThePrintedLineShowsTheRateAndTheFrameCounters) {
    ASSERT_EQ(text->SetFont(0, font->Get()), 0);
    graphics->BeginFrame();
    EXPECT_EQ(DrawLine(), "FPS=0.00, tri: 0, dip: 0") << "before a full second";

    for (int frame = 0; frame < 59; ++frame)
        overlay->Draw();
    overlay->UpdateFps(1.02f);
    cGraphics::s_triangleCount = 1234;
    cGraphics::s_drawCallCount = 56;
    EXPECT_EQ(DrawLine(), "FPS=58.82, tri: 1234, dip: 56");
    EXPECT_EQ(cGraphics::s_triangleCount, 1234u) << "the overlay's own draw is not counted";
    EXPECT_EQ(cGraphics::s_drawCallCount, 56u);

    ASSERT_EQ(draws.size(), 1u);
    const sGpuState& s = draws[0].state;
    EXPECT_EQ(s.render[kRsDepthEnable], 0u);
    EXPECT_EQ(s.render[kRsTextureFactor], 0xFFFFFFFFu);
    EXPECT_EQ(s.projection, ToGpuMatrix(overlay->GetCamera().GetProjection()));
    EXPECT_EQ(s.view, ToGpuMatrix(overlay->GetCamera().GetView()));
    // At the top left of the logical screen: y grows upwards, the line ends at the screen's top.
    EXPECT_FLOAT_EQ(s.world.m[12], 0.0f);
    EXPECT_FLOAT_EQ(s.world.m[13], 768.0f - float(test::block_font::kGlyphHeight));
}

TEST_F(DebugManagerTest, TheDepthStateIsLeftAsItWasFound) {
    ASSERT_EQ(text->SetFont(0, font->Get()), 0);
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth);
        graphics->SetDepthEnabled(depth);
        EXPECT_NE(DrawLine(), "");
        EXPECT_EQ(graphics->IsDepthOn(), depth);
        EXPECT_EQ(cGraphics::s_device->GetState().render[kRsDepthEnable], depth ? 1u : 0u);
    }
}

TEST_F(DebugManagerTest, WithoutFontZeroNothingIsPrinted) {
    ASSERT_EQ(text->SetFont(3, font->Get()), 3);
    EXPECT_EQ(DrawLine(), "");
    EXPECT_EQ(overlay->GetFrameCount(), 1) << "the frame is counted all the same";
}

} // namespace
