// The text visual on the recording device: alignment codes, the layout with and without a font, the
// owner's bounds from the box and the laid-out block, the box of a model (and of a missing one), the
// typewriter's step timing, a text fitted to its box, and drawing at the box's corner in the owner's
// colour.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/scene/text_visual.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_scene.h"
#include "tests/support/test_font.h"

using namespace model_fixtures;
namespace hl = platform::headless;

namespace {

// Gives each test one label object under the root with a text visual attached, and a font
// registered in slot 3. The font is not given to the visual here: a test calls SetFontId(3)
// itself, so it can also look at a text that has no font yet. Layouts are checked by vertex count,
// four for each glyph, so "abc" makes 12 and "abcd" 16.
class TextVisualTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        cHeadlessSceneTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here before the manager is used.
        if (HasFatalFailure())
            return;
        font = std::make_unique<test::cTestFont>("letters_font", test::LetterFontDescription("letters"), "letters", 256, 256,
                                                 std::vector<uint32_t>(256 * 256, 0xFFFFFFFF));
        // SetFont returns the slot it filled; any other value would leave every SetFontId(3) below
        // without its font.
        ASSERT_EQ(cGraphicsText::Instance()->SetFont(3, font->Get()), 3);
        owner = new cGameObject("label", manager->GetRoot());
        visual = new cTextVisual(owner);
        owner->SetVisual(visual);
    }
    void TearDown() override {
        // The objects go before the models and the font that their visuals were given. owner and
        // visual are plain pointers into the scene and must not be used after this.
        DeleteSceneObjects(*manager);
        resources.Clear();
        // The text renderer holds the font: the singletons go first.
        SingletoneBase::DestroyAll();
        font.reset();
        hl::ResetGpu();
    }

    std::unique_ptr<test::cTestFont> font;
    cTestResources resources;
    cGameObject* owner = nullptr;
    cTextVisual* visual = nullptr;
};

// The first letter gives the horizontal flag (r = 1, c = 2) and the second the vertical one (t =
// 4, c = 12), so "rt" is 1 + 4 = 5 and "cc" is 2 + 12 = 14. Other letters add nothing, and case
// matters: "Cc" keeps only the 12 of its second letter.
TEST_F(TextVisualTest, AlignmentCodes) {
    struct sCase {
        const char* code;
        uint32_t flags;
    } cases[] = {{"rt", 5}, {"cc", 14}, {"x", 0}, {"", 0}, {"r", 1}, {"c", 2}, {"lt", 4}, {"lb", 0}, {"Cc", 12}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.code);
        visual->SetAlignment(c.code);
        EXPECT_EQ(visual->GetAlignment(), c.flags);
    }
}

TEST_F(TextVisualTest, WithoutAFontTheTextIsKeptButNothingIsLaidOutOrDrawn) {
    visual->SetText(u"abc");
    EXPECT_EQ(visual->GetText(), u"abc");
    EXPECT_EQ(visual->GetTextLayout()->vertexCount, 0u);
    // Drops the calls recorded during setup, so that the empty record below means Draw made no
    // device call at all, not merely no draw call.
    hl::ClearGpuRecords();
    visual->Draw();
    EXPECT_TRUE(hl::GetGpuRecords().empty());
    // The font comes later: the stored text is laid out then.
    visual->SetFontId(3);
    EXPECT_EQ(visual->GetTextLayout()->vertexCount, 12u);
    // An empty text draws nothing and leaves no glyphs behind.
    visual->SetText(u"");
    EXPECT_EQ(visual->GetTextLayout()->vertexCount, 0u);
    visual->Draw();
}

// Follows the box from the viewport to a model's box, then adds a text and checks that the owner's
// bounds cover both.
TEST_F(TextVisualTest, TheOwnersBoundsHoldTheBoxAndTheLaidOutBlock) {
    const cBoundingBox viewport = graphics->GetViewportBox();
    EXPECT_EQ(visual->GetBounds().max.x, viewport.max.x) << "the viewport at first";
    sTestModel area = TestQuadModel();
    for (int i = 0; i < 3; ++i) {
        area.boxMin[i] = 10;
        area.boxMax[i] = 20;
    }
    resources.AddModel("area", area);
    visual->SetModel("area");
    EXPECT_EQ(visual->GetBounds().min.x, 10.0f);
    EXPECT_EQ(visual->GetLocalMatrix().GetTranslation().x, 10.0f);
    // A missing model is reported only on stderr, so the log is captured to see that the name is
    // in it.
    testing::internal::CaptureStderr();
    visual->SetModel("nowhere");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no model nowhere"), std::string::npos) << log;
    EXPECT_EQ(visual->GetBounds().min.x, 10.0f) << "the box stays";

    visual->SetFontId(3);
    visual->SetText(u"abcd");
    const sTextLayout* layout = visual->GetTextLayout();
    ASSERT_EQ(layout->vertexCount, 16u);
    const cVector3d extent = layout->bounds.max;
    ASSERT_GT(extent.x, 0.0f);
    // These are the bounds on the owner's transform, not the visual's own box. The block lies
    // centred on the origin while the box spans 10 to 20, so the minimum comes from the text
    // (-extent / 2) and the maximum from whichever reaches further.
    const cBoundingBox& bounds = owner->transform.localBounds;
    EXPECT_FLOAT_EQ(bounds.min.x, std::min(10.0f, -extent.x / 2));
    EXPECT_FLOAT_EQ(bounds.max.x, std::max(20.0f, extent.x / 2));
    EXPECT_FLOAT_EQ(bounds.min.y, std::min(10.0f, -extent.y / 2));
    // The ray runs along z at x = y = 15, inside the box's 10 to 20; moved to 500 it passes
    // outside both box and text.
    sRay ray;
    ray.origin = cVector3d(15, 15, -5);
    ray.direction = cVector3d(0, 0, 10);
    cVector3d point;
    EXPECT_TRUE(visual->HitTestRay(ray));
    EXPECT_TRUE(visual->HitTest(ray, point));
    ray.origin = cVector3d(500, 500, -5);
    EXPECT_FALSE(visual->HitTestRay(ray));
}

TEST_F(TextVisualTest, AModelBoxOfNoNumberOrWiderThanAnIntLaysOutAndDraws) {
    // The box comes from the model's file; its width goes to the text renderer as an int.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN edge makes the width NaN, and 3e9 is above the largest 32-bit int, 2147483647.
    // Converting such a float to int is undefined in C++, so each width needs handling before the
    // conversion.
    const float boxes[][2] = {{nan, 20}, {0, 3e9f}, {-3e9f, 3e9f}, {0, std::numeric_limits<float>::infinity()}};
    visual->SetFontId(3);
    visual->SetText(u"abcd");
    int n = 0;
    for (const auto& edges : boxes) {
        SCOPED_TRACE(edges[1]);
        sTestModel area = TestQuadModel();
        for (int i = 0; i < 2; ++i) {
            area.boxMin[i] = edges[0];
            area.boxMax[i] = edges[1];
        }
        const std::string name = "box" + std::to_string(n++);
        resources.AddModel(name, area);
        visual->SetModel(name);
        // Set again so that the text is laid out against the new box; all four glyphs must still
        // come out, 16 vertices.
        visual->SetText(u"abcd");
        EXPECT_EQ(visual->GetTextLayout()->vertexCount, 16u);
        visual->Draw();
    }
}

// Seven letters make 28 vertices, and at two a step they need 28 / 2 = 14 updates. Each update is
// 0.051 s, just over the twentieth of a second, so each one gives exactly one step. With anim_text
// off nothing plays, and the loop ends before its first update.
TEST_F(TextVisualTest, TypewriterStepsTwoVerticesAboutEveryTwentiethOfASecond) {
    struct sCase {
        bool animText;
        int playingUpdates;
    } cases[] = {{true, 14}, {false, 0}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.animText);
        owner->properties.SetProperty("anim_text", c.animText ? "true" : "false");
        owner->properties.SetProperty("appear_text", "true");
        visual->SetFontId(3);
        visual->SetText(u"abcdefg");
        ASSERT_EQ(visual->GetTextLayout()->vertexCount, 28u);
        owner->properties.SetProperty("anim_restart", "true");
        int playing = 0;
        // The limit of 40 only keeps an animation that never ends from hanging the test.
        for (int i = 0; i < 40 && visual->IsAnimationPlaying(); ++i) {
            visual->Update(0.051f);
            ++playing;
        }
        EXPECT_EQ(playing, c.playingUpdates);
        if (c.animText) {
            EXPECT_EQ(visual->GetShownCount(), 28);
            EXPECT_EQ(owner->properties.GetProperty("appear_text"), "false");
        }
    }
    // A step shorter than the timer shows nothing new.
    owner->properties.SetProperty("anim_text", "true");
    owner->properties.SetProperty("appear_text", "true");
    // Back to no vertices shown. The first 0.03 s stays under the 0.05 s step; the second brings
    // the sum to 0.06 s and shows the first two vertices.
    visual->RestartAppear();
    visual->Update(0.03f);
    EXPECT_EQ(visual->GetShownCount(), 0);
    visual->Update(0.03f);
    EXPECT_EQ(visual->GetShownCount(), 2);
}

// A label that does not type sleeps, and the frames pass it and its holder by: told to appear, it types in
// them to its end, and again when told again.
TEST_F(TextVisualTest, AStillLabelInAStillHolderTypesInTheFramesWhenItsTextAppears) {
    cGameObject* holder = cGameObject::CreateHolder("holder", manager->GetRoot());
    cGameObject* label = cGameObject::CreateHolder("typed", holder);
    auto* typed = new cTextVisual(label);
    label->SetVisual(typed);
    label->properties.SetProperty("anim_text", "true");
    typed->SetFontId(3);
    typed->SetText(u"abcdefg");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A frame with nothing to type comes first, so the label is idle when it is told to
        // appear. In the second round it still shows all 28 vertices from the first, which makes
        // the zero below a real restart.
        manager->Update(0.051f);
        label->properties.SetProperty("appear_text", "true");
        label->properties.SetProperty("anim_restart", "true");
        EXPECT_EQ(typed->GetShownCount(), 0);
        // Only the manager's frames drive the typing here, never the visual directly; appear_text
        // turning "false" is the sign that it has finished.
        for (int frame = 0; frame < 40 && label->properties.GetProperty("appear_text") == "true"; ++frame)
            manager->Update(0.051f);
        EXPECT_EQ(typed->GetShownCount(), 28);
        EXPECT_EQ(label->properties.GetProperty("appear_text"), "false");
    }
}

TEST_F(TextVisualTest, AFittedTextIsDrawnSmallerUntilItFitsItsBox) {
    // A box 100 wide and 40 high: two lines of 16 fit, at full size.
    sTestModel area = TestQuadModel();
    area.boxMin[0] = area.boxMin[1] = area.boxMin[2] = 0;
    area.boxMax[0] = 100;
    area.boxMax[1] = 40;
    area.boxMax[2] = 0;
    resources.AddModel("area", area);
    visual->SetModel("area");
    visual->SetFontId(3);
    visual->SetAlignment("cc");
    struct sCase {
        const char* what;
        std::u16string text;
        bool fit;
        bool smaller;
        // Whether the shown block must end up within the box, apart from whether it was shrunk:
        // the last case is shrunk and still sticks out.
        bool inside;
        const char* logged;
    };
    std::u16string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += u"ab\n";
    // Four lines of 16 are 64 high against a box of 40, so they need a scale of 0.625 or less. A
    // thousand lines would need about 40 / 16000 = 0.0025, which is below the smallest scale
    // allowed, so that text is logged instead of fitted.
    const sCase cases[] = {
        {"fits", u"ab cd", true, false, true, nullptr},
        {"too tall", u"ab\ncd\nef\ngh", true, true, true, nullptr},
        {"cut into too many lines", u"abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz", true, true,
         true, nullptr},
        {"not fitted", u"ab\ncd\nef\ngh", false, false, false, nullptr},
        {"fits nowhere", thousand, true, true, false, "does not fit its box"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        visual->SetFitBox(c.fit);
        // Started after SetFitBox, so only what SetText logs is compared; the cases that fit must
        // log nothing.
        testing::internal::CaptureStderr();
        visual->SetText(c.text);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(visual->GetFitScale() < 1.0f, c.smaller) << visual->GetFitScale();
        // The factor 0.95 lets the scale end slightly under the minimum; even the text that fits
        // nowhere must not go further down.
        EXPECT_GE(visual->GetFitScale(), cTextVisual::kMinFitScale * 0.95f);
        const cBoundingBox shown = visual->GetShownBounds();
        const bool inside =
            shown.min.x >= -0.5f && shown.max.x <= 100.5f && shown.min.y >= -0.5f && shown.max.y <= 40.5f;
        EXPECT_EQ(inside, c.inside) << shown.min.x << " " << shown.min.y << " " << shown.max.x << " "
                                    << shown.max.y;
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
        visual->Draw();
    }
}

// Draws two glyphs directly, without a manager update, and checks the recorded call, the colour
// and that the renderer's shared state is left as it was.
TEST_F(TextVisualTest, DrawsAtTheBoxCornerInTheOwnersColour) {
    visual->SetFontId(3);
    visual->SetAlignment("rt");
    visual->SetText(u"ab");
    owner->transform.SetColour(sColor(1, 0, 0, 0.5f));
    // No frame runs in this test, so the new colour has to be carried through the transforms by
    // hand before Draw reads it.
    cGameObject::UpdateTransformsFrom(owner);
    // The text box belongs to the renderer singleton and is shared by whatever draws text. Four
    // different values show a lost or swapped edge.
    const int32_t before[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        cGraphicsText::Instance()->textBox[i] = before[i];
    hl::ClearGpuRecords();
    visual->Draw();
    std::vector<hl::sGpuRecord> draws;
    for (const hl::sGpuRecord& record : hl::GetGpuRecords())
        if (record.call == hl::eGpuCall::DrawIndexed)
            draws.push_back(record);
    ASSERT_EQ(draws.size(), 1u);
    // Each glyph is a quad of two triangles, so two glyphs make four primitives.
    EXPECT_EQ(draws[0].args[4], 4) << "two glyphs";
    // MakeARGB takes alpha first while sColor takes it last, so the 0.5 changes place between the
    // two calls.
    EXPECT_EQ(draws[0].state.render[platform::kRsTextureFactor], cGraphics::MakeARGB(0.5f, 1, 0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cGraphicsText::Instance()->textBox[i], before[i]) << "the text box is given back";
    EXPECT_EQ(visual->GetTextLayout()->alignment, 5u);
}

} // namespace
