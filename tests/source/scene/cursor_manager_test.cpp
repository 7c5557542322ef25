// The cursor manager on the headless stack: which cursor the window shows in each mode (the model cursor,
// hidden, system mode), cursors selected by name with their models and hotspots, the model drawn at the
// mouse through the cursor's own camera without depth or lighting, and the frame's current cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/scene/cursor_manager.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/math_expect.h"
#include "tests/support/scripted_input.h"

namespace {

namespace hl = platform::headless;
using namespace model_fixtures;

class CursorManagerTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        resources.AddTexture("white");
        sTestModel arrow = TestQuadModel();
        arrow.subsets[0].textures = {"white"};
        resources.AddModel("arrow", arrow);
        resources.AddModel("shovel", arrow);
        cursors = cCursorManager::Create();
    }
    void TearDown() override {
        // The cursors hold their models: the singletons go before the resources.
        SingletoneBase::DestroyAll();
        resources.Clear();
        hl::ResetGpu();
    }

    // Whether the window shows its arrow now (the last cursor the window was given).
    static bool ArrowShown() {
        const std::vector<bool>& shown = hl::GetRecord().cursorsVisible;
        return !shown.empty() && shown.back();
    }
    // The draws one cursor draw makes.
    std::vector<hl::sGpuRecord> DrawCursor() {
        hl::ClearGpuRecords();
        cursors->Draw();
        return IndexedDraws();
    }

    cTestResources resources;
    cCursorManager* cursors = nullptr;
};

TEST_F(CursorManagerTest, EachModeLeavesTheWindowWithTheCursorItShouldShow) {
    cursors->AddCursor("cursor", "arrow");
    cursors->SetCursor("cursor");
    enum eStep { kShow, kHideCursor, kHidden, kShown, kSystem, kModel };
    struct sCase {
        const char* what;
        std::vector<std::pair<eStep, bool>> steps;
        bool arrow;
        bool modelDrawn;
    } cases[] = {
        {"not shown yet", {}, false, false},
        {"model cursor", {{kShow, true}}, false, true},
        {"hidden while shown: the arrow at once", {{kShow, true}, {kHidden, true}}, true, false},
        {"unhidden again: the model", {{kShow, true}, {kHidden, true}, {kHidden, false}}, false, true},
        {"hidden but not shown", {{kHidden, true}, {kShow, false}}, false, false},
        {"hidden, then shown", {{kHidden, true}, {kShow, true}}, true, false},
        {"system mode, then shown: the arrow", {{kSystem, true}, {kShow, true}}, true, false},
        {"shown, then system mode", {{kShow, true}, {kSystem, true}}, true, false},
        {"system mode hidden again", {{kShow, true}, {kSystem, true}, {kShow, false}}, false, false},
        {"back from system mode", {{kShow, true}, {kSystem, true}, {kSystem, false}}, false, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // From a shown window arrow and a cursor neither shown, hidden nor in system mode.
        cursors->SetSystemMode(false);
        cursors->SetHidden(false);
        cursors->Show(false);
        cWin32Application::Instance()->SetCursor(cWin32Application::Instance()->GetArrowCursor());
        for (const auto& step : c.steps) {
            if (step.first == kShow)
                cursors->Show(step.second);
            else if (step.first == kHidden)
                cursors->SetHidden(step.second);
            else if (step.first == kSystem)
                cursors->SetSystemMode(step.second);
        }
        if (!c.steps.empty()) {
            EXPECT_EQ(ArrowShown(), c.arrow);
        }
        EXPECT_EQ(DrawCursor().size(), c.modelDrawn ? 1u : 0u);
    }
}

TEST_F(CursorManagerTest, CursorsAreSelectedByNameWithTheirModelsAndHotspots) {
    cursors->AddCursor("cursor", "arrow");
    cursors->SetHotspot("cursor", 5, -7, 3);
    cursors->AddCursor("demolish", "shovel");
    testing::internal::CaptureStderr();
    cursors->AddCursor("road", "no such model");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cursor road: no model no such model"), std::string::npos) << log;

    cursors->SetCursor("cursor");
    ASSERT_NE(cursors->GetCurrentModel(), nullptr);
    cModelInstance* arrow = cursors->GetCurrentModel();
    EXPECT_EQ(arrow->GetModelResource()->GetNameString(), "arrow");
    EXPECT_VEC3_NEAR(cursors->GetCurrentHotspot(), 5, -7, 3, 0);
    // A cursor without a hotspot keeps the last one's.
    cursors->SetCursor("demolish");
    EXPECT_EQ(cursors->GetCurrentModel()->GetModelResource()->GetNameString(), "shovel");
    EXPECT_VEC3_NEAR(cursors->GetCurrentHotspot(), 5, -7, 3, 0);
    // A name of no cursor changes only the name.
    cursors->SetCursor("nothing");
    EXPECT_EQ(cursors->GetCurrentName(), "nothing");
    EXPECT_EQ(cursors->GetCurrentModel()->GetModelResource()->GetNameString(), "shovel");
    // In system mode only the name changes; leaving it selects the cursor of that name.
    cursors->SetSystemMode(true);
    cursors->SetCursor("cursor");
    EXPECT_EQ(cursors->GetCurrentModel()->GetModelResource()->GetNameString(), "shovel");
    cursors->SetSystemMode(false);
    EXPECT_EQ(cursors->GetCurrentModel(), arrow);
    // Declaring a cursor again gives it the new model; a cursor without a model draws nothing.
    cursors->AddCursor("cursor", "shovel");
    EXPECT_EQ(cursors->GetCurrentModel(), arrow);
    EXPECT_EQ(arrow->GetModelResource()->GetNameString(), "shovel");
    cursors->Show(true);
    EXPECT_EQ(DrawCursor().size(), 1u);
    cursors->SetCursor("road");
    EXPECT_EQ(cursors->GetCurrentModel()->GetModel(), nullptr);
    EXPECT_TRUE(DrawCursor().empty());
    cursors->Update(0.1f);
}

TEST_F(CursorManagerTest, TheModelIsDrawnAtTheMouseMovedByItsHotspotWithoutDepthOrLight) {
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cursors->AddCursor("cursor", "arrow");
    cursors->SetHotspot("cursor", 4, -6, 50);
    cursors->SetCursor("cursor");
    cursors->Show(true);
    input.Cursor(100, 200);
    graphics->SetLighting(true);
    graphics->SetDepthEnabled(true);
    ASSERT_TRUE(graphics->IsDepthOn());

    const std::vector<hl::sGpuRecord> draws = DrawCursor();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.render[platform::kRsDepthEnable], 0u);
    EXPECT_EQ(draws[0].state.render[platform::kRsLighting], 0u);
    EXPECT_TRUE(graphics->IsLighting()) << "restored";
    EXPECT_TRUE(graphics->IsDepthOn()) << "restored";
    // The screen in pixels with y up: client row 200 of 768 is y 568; the hotspot's z takes no part.
    EXPECT_VEC3_NEAR(cGraphics::s_world.GetTranslation(), 104, 562, 0, 1e-3f);
    EXPECT_EQ(graphics->m_currentCamera, &cursors->GetCamera()) << "the cursor's camera stays current";
    // The camera looks from 1000 in front of the screen over depths 1 to 2000.
    EXPECT_VEC3_NEAR(cursors->GetCamera().GetView().GetTranslation(), 0, 0, 1000, 1e-3f);

    // An empty screen keeps the last projection rather than one of no size.
    const cMatrix projection = cursors->GetCamera().GetProjection();
    const uint32_t none[4] = {0, 0, 0, 0};
    graphics->SetScreenRect(none);
    testing::internal::CaptureStderr();
    cursors->SetupCamera();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cursor camera"), std::string::npos);
    EXPECT_EQ(cursors->GetCamera().GetProjection(), projection);
}

TEST_F(CursorManagerTest, TheManagerIsTheFramesCursorsWhileItLives) {
    EXPECT_EQ(cCursors::GetCurrent(), cursors);
    cCursors* current = cCursors::GetCurrent();
    current->AddCursor("cursor", "arrow");
    current->SetHotspot("cursor", 1, 2, 3);
    cursors->SetCursor("cursor");
    EXPECT_VEC3_NEAR(cursors->GetCurrentHotspot(), 1, 2, 3, 0);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(cCursors::GetCurrent(), nullptr);
}

} // namespace
