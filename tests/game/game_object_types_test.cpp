// The game's own scene object types on the headless device: "ignore_z" draws its model without depth and
// gives the frame back the depth state it found.
#include "game/game_object_types.h"

#include <gtest/gtest.h>

#include "source/directx/graphics.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/recording_visual.h"

namespace {

// Notes the device's depth state at the moment it is drawn.
class cDepthProbe : public cRecordingVisual {
public:
    explicit cDepthProbe(cGameObject* owner) : cRecordingVisual(owner, nullptr) {}
    void Draw() override {
        const platform::sGpuState& state = cGraphics::s_device->GetState();
        depthTest = state.render[platform::kRsDepthEnable];
        depthWrite = state.render[platform::kRsDepthWrite];
        ++draws;
    }
    uint32_t depthTest = 7;
    uint32_t depthWrite = 7;
    int draws = 0;
};

class IgnoreZTest : public cHeadlessGraphicsTest {};

TEST_F(IgnoreZTest, DrawsWithoutDepthAndPutsBackTheDepthStateItFound) {
    cIgnoreZ object("badge", nullptr);
    auto* probe = new cDepthProbe(&object);
    object.SetVisual(probe);
    const platform::sGpuState& state = cGraphics::s_device->GetState();
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "depth on" : "depth off");
        graphics->SetDepthEnabled(before);
        ASSERT_EQ(graphics->IsDepthOn(), before);
        object.Draw();
        EXPECT_EQ(probe->depthTest, 0u);
        EXPECT_EQ(probe->depthWrite, 0u);
        EXPECT_EQ(graphics->IsDepthOn(), before);
        EXPECT_EQ(state.render[platform::kRsDepthEnable], before ? 1u : 0u);
        EXPECT_EQ(state.render[platform::kRsDepthWrite], before ? 1u : 0u);
    }
    EXPECT_EQ(probe->draws, 2);
}

} // namespace
