// Real pixels on the offscreen OpenGL context, through the scene: a render-target object fading its
// subtree as one picture over what was drawn before it, a post-effect object running its effect over
// what the frame drew before it, a text visual's glyphs inside its model's box in its owner's colour,
// a text object, an edit box with its blinking caret and the model cursor at the mouse in one frame, and
// a scroll area whose rows a clip rectangle cuts to its box while they scroll.
// The pictures are left in the test output folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/scene/clip_rect_object.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/editbox_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/scene/post_effect_object.h"
#include "source/scene/render_target_object.h"
#include "source/scene/text_object.h"
#include "source/scene/text_visual.h"
#include "source/singleton.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scripted_input.h"
#include "tests/support/test_font.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;
using namespace model_fixtures;

// Render targets and post effects lay their quads out for the 1024 x 768 screen.
constexpr uint32_t kScreenWidth = 1024, kScreenHeight = 768;

// A rectangle of the screen (y up, in pixels) showing the texture.
sTestModel Rectangle(float left, float bottom, float right, float top, const std::string& texture) {
    sTestModel m = TestQuadModel();
    m.vertices = TestVertices({{left, bottom, 0, 0, 1}, {left, top, 0, 0, 0}, {right, top, 0, 1, 0},
                               {right, bottom, 0, 1, 1}});
    for (int i = 0; i < 3; ++i) {
        m.boxMin[i] = -2000;
        m.boxMax[i] = 2000;
    }
    m.subsets[0].textures = {texture};
    return m;
}

class VisualPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartOffscreenGraphics(kScreenWidth, kScreenHeight, resources, graphics));
        resources.AddTexture("red", 0xFFFF0000);
        resources.AddTexture("blue", 0xFF0000FF);
        // Pixel centres lie on whole units: the edges between them, the others beyond the screen.
        resources.AddModel("square", Rectangle(-10, 384.5f, 511.5f, 800, "red"));
        resources.AddModel("backdrop", Rectangle(-10, -10, 1100, 800, "blue"));
        manager = cGameObjectManager::Create();
        // The scene camera shows the screen in pixels, y up, as the interface is laid out (once its first
        // update has made its own projection).
        manager->Update(0.0f);
        manager->GetCamera()->camera.SetOrtho(0, 0, static_cast<float>(kScreenWidth),
                                              static_cast<float>(kScreenHeight), -10, 10);
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        resources.Clear();
        // The text renderer holds the font: the singletons go first.
        SingletoneBase::DestroyAll();
        font.reset();
    }

    cGameObject* Geometry(const std::string& name, const std::string& model, cGameObject* parent) {
        cGameObject* object = cGeometryObject::Create(name, parent);
        object->SetModel(model);
        return object;
    }
    // One frame: the scene updated, then drawn through the scene camera onto the back buffer, then the
    // cursors when there are some.
    std::vector<uint32_t> Frame(const std::string& name, float dt = 0.02f) {
        manager->Update(dt);
        graphics->BeginFrame();
        cGraphics::s_device->SetRenderState(kRsCullMode, kCullNone);
        manager->Render();
        if (cCursors* cursors = cCursors::GetCurrent())
            cursors->Draw();
        std::vector<uint32_t> pixels;
        cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        graphics->EndFrame();
        EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
        SaveTestPicture(CurrentTestName() + "_" + name, kScreenWidth, kScreenHeight, pixels);
        return pixels;
    }
    static ::testing::AssertionResult Near(uint32_t got, uint32_t expected, int tolerance) {
        for (int shift : {16, 8, 0}) {
            const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
        }
        return ::testing::AssertionSuccess();
    }
    // Every pixel: `inside` in the top left quarter, `outside` elsewhere.
    static void ExpectQuarter(const std::vector<uint32_t>& pixels, uint32_t inside, uint32_t outside) {
        ASSERT_EQ(pixels.size(), kScreenWidth * kScreenHeight);
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            for (uint32_t x = 0; x < kScreenWidth; ++x) {
                const bool in = x < kScreenWidth / 2 && y < kScreenHeight / 2;
                ASSERT_TRUE(Near(pixels[y * kScreenWidth + x], in ? inside : outside, 3)) << x << ", " << y;
            }
        }
    }

    // Pixels the block font's patterns light for the text (each pattern cell two pixels square).
    static uint32_t LitPixelsOf(const std::u16string& text) {
        namespace bf = test::block_font;
        uint32_t lit = 0;
        for (char16_t c : text) {
            const char* const* rows = bf::Pattern(c);
            for (uint32_t y = 0; rows && y < 7; ++y)
                for (uint32_t x = 0; x < 5; ++x)
                    lit += rows[y][x] == '#' ? bf::kTexelsPerPixel * bf::kTexelsPerPixel : 0;
        }
        return lit;
    }
    // Pixels not black inside x0..x1, y0..y1 (rows top first, ends excluded).
    static uint32_t LitIn(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        uint32_t lit = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                lit += !Near(pixels[y * kScreenWidth + x], 0xFF000000, 8);
        return lit;
    }

    cGraphics* graphics = nullptr;
    cGameObjectManager* manager = nullptr;
    cTestResources resources;
    std::unique_ptr<test::cTestFont> font;
};

TEST_F(VisualPixelsTest, RenderTargetFadesItsSubtreeAsOnePicture) {
    Geometry("backdrop", "backdrop", manager->GetRoot());
    cGameObject* target = cRenderTargetObject::Create("fade", manager->GetRoot());
    target->properties.SetProperty("fill_color", "0");
    target->properties.SetProperty("force", "true");
    Geometry("square", "square", target);

    // Half the red square over the blue; the rest of the target is transparent. The fade is set before
    // the update, as a motion sets it.
    target->transform.SetColour(sColor(1, 1, 1, 0.5f));
    ExpectQuarter(Frame("half"), 0xFF800080, 0xFF0000FF);

    // Idle, the subtree is drawn directly and unfaded.
    target->properties.SetProperty("force", "false");
    ExpectQuarter(Frame("idle"), 0xFFFF0000, 0xFF0000FF);
}

TEST_F(VisualPixelsTest, PostEffectObjectRunsItsEffectOverWhatWasDrawnBeforeIt) {
    resources.AddEffect("invert",
                        "zt-effect 1\n[parameters]\ng_cColor float4 1 1 1 1\ng_Texture0 texture\n"
                        "[vertex Screen]\nout vec2 vUv;\nvoid main() {\n    vUv = zt_TexCoord0.xy;\n"
                        "    zt_Output(vec4(zt_Position.x / 512.0 - 1.0, zt_Position.y / 384.0 - 1.0, 0.0, 1.0));\n}\n"
                        "[fragment Picture]\nin vec2 vUv;\nout vec4 color;\nvoid main() {\n"
                        "    vec4 c = texture(g_Texture0, vUv);\n    color = vec4(1.0 - c.rgb, 1.0);\n}\n"
                        "[technique Render]\npass Main\nvertex Screen\nfragment Picture\nstate cull none\n"
                        "state depth_test off\nstate depth_write off\n");
    Geometry("square", "square", manager->GetRoot());
    cGameObject* effect = cPostEffectObject::Create("invert", manager->GetRoot());
    effect->properties.SetProperty("effect", "invert");
    // Red and black inverted: cyan and white.
    ExpectQuarter(Frame("inverted"), 0xFF00FFFF, 0xFFFFFFFF);

    // Hidden, it captures nothing and draws nothing.
    effect->SetVisible(false);
    ExpectQuarter(Frame("hidden"), 0xFFFF0000, 0xFF000000);
}

TEST_F(VisualPixelsTest, TextVisualDrawsItsGlyphsInsideItsBoxInItsOwnersColour) {
    namespace bf = test::block_font;
    font = test::MakeBlockFont();
    ASSERT_EQ(cGraphicsText::Instance()->SetFont(0, font->Get()), 0);
    // The text area: x 100 to 300, y 200 to 260 (y up), that is rows 508 to 568 of the picture.
    sTestModel area = TestQuadModel();
    area.boxMin[0] = 100;
    area.boxMin[1] = 200;
    area.boxMax[0] = 300;
    area.boxMax[1] = 260;
    resources.AddModel("area", area);
    cGameObject* label = new cGameObject("label", manager->GetRoot());
    cTextVisual* visual = new cTextVisual(label);
    label->SetVisual(visual);
    visual->SetModel("area");
    visual->SetFontId(0);
    visual->SetAlignment("rt");
    const std::u16string line = u"Hello 42";
    visual->SetText(line);
    ASSERT_GT(visual->GetTextLayout()->vertexCount, 0u);
    label->transform.SetColour(sColor(1, 1, 0, 1));
    // Half a pixel left and up, as the text renderer's own picture test draws.
    label->transform.SetLocal(cMatrix().Translation(cVector3d(-0.5f, 0.5f, 0.0f)));

    const std::vector<uint32_t> pixels = Frame("label");
    ASSERT_EQ(pixels.size(), kScreenWidth * kScreenHeight);
    // About as many pixels lit as the glyphs' patterns have (each pattern cell two pixels square; the
    // glyphs' edges may be filtered), most of them yellow, all inside the box.
    const uint32_t expected = LitPixelsOf(line);
    uint32_t lit = 0, outside = 0, yellow = 0;
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t p = pixels[y * kScreenWidth + x];
            if (Near(p, 0xFF000000, 8))
                continue;
            ++lit;
            outside += x < 100 || x >= 300 || y < 508 || y >= 568;
            yellow += Near(p, 0xFFFFFF00, 8);
        }
    }
    EXPECT_GT(expected, 100u);
    EXPECT_NEAR(static_cast<double>(lit), static_cast<double>(expected), expected / 8.0);
    EXPECT_EQ(outside, 0u);
    EXPECT_GE(yellow, expected * 6 / 10);
}

TEST_F(VisualPixelsTest, TextObjectEditBoxWithItsCaretAndTheModelCursorAtTheMouse) {
    font = test::MakeBlockFont();
    ASSERT_EQ(cGraphicsText::Instance()->SetFont(0, font->Get()), 0);
    // Two text areas (y up): the label's x 100 to 300, y 600 to 660 (rows 108 to 168), the edit box's
    // x 100 to 300, y 300 to 360 (rows 408 to 468).
    for (const auto& area : {std::make_pair("label_area", 600.0f), std::make_pair("field_area", 300.0f)}) {
        sTestModel box = TestQuadModel();
        box.boxMin[0] = 100;
        box.boxMax[0] = 300;
        box.boxMin[1] = area.second;
        box.boxMax[1] = area.second + 60;
        resources.AddModel(area.first, box);
    }
    // The cursor: a red square of 16 pixels hanging below and right of its hotspot.
    resources.AddModel("pointer", Rectangle(-0.5f, -15.5f, 15.5f, 0.5f, "red"));
    cGameObject* label = cTextObject::Create("label", manager->GetRoot());
    label->SetModel("label_area");
    label->properties.SetProperty("font_id", "0");
    label->properties.SetProperty("text", "Hello");
    cGameObject* field = cEditboxObject::Create("field", manager->GetRoot());
    field->SetModel("field_area");
    field->properties.SetProperty("font_id", "0");
    field->properties.SetProperty("text", "42");
    for (cGameObject* object : {label, field})
        object->transform.SetLocal(cMatrix().Translation(cVector3d(-0.5f, 0.5f, 0.0f)));

    sStartupInfo info;
    ASSERT_TRUE(cWin32Application::Create()->CreateAppWindow(info, "zt", "pixels"));
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cCursorManager* cursors = cCursorManager::Create();
    cursors->AddCursor("cursor", "pointer");
    cursors->SetCursor("cursor");
    cursors->Show(true);
    input.Cursor(600, 300);

    // The first update shows the caret; half a second later it is gone.
    const std::vector<uint32_t> caret = Frame("caret");
    const std::vector<uint32_t> blink = Frame("blink", 0.51f);
    for (const std::vector<uint32_t>* pixels : {&caret, &blink}) {
        ASSERT_EQ(pixels->size(), kScreenWidth * kScreenHeight);
        const uint32_t text = LitIn(*pixels, 100, 108, 300, 168);
        EXPECT_NEAR(static_cast<double>(text), static_cast<double>(LitPixelsOf(u"Hello")), 20.0);
        // The red square covers x 600 to 616 and rows 300 to 316, and nothing else is lit there.
        EXPECT_EQ(LitIn(*pixels, 590, 290, 630, 330), 256u);
        for (uint32_t y = 300; y < 316; ++y)
            for (uint32_t x = 600; x < 616; ++x)
                ASSERT_TRUE(Near((*pixels)[y * kScreenWidth + x], 0xFFFF0000, 3)) << x << ", " << y;
        EXPECT_EQ(LitIn(*pixels, 0, 0, kScreenWidth, kScreenHeight),
                  text + LitIn(*pixels, 100, 408, 300, 468) + 256u)
            << "nothing drawn outside the areas and the cursor";
    }
    const uint32_t withCaret = LitIn(caret, 100, 408, 300, 468);
    const uint32_t without = LitIn(blink, 100, 408, 300, 468);
    EXPECT_NEAR(static_cast<double>(withCaret), static_cast<double>(LitPixelsOf(u"42_")), 12.0);
    EXPECT_NEAR(static_cast<double>(without), static_cast<double>(LitPixelsOf(u"42")), 12.0);
    EXPECT_EQ(field->properties.GetProperty("text"), "42");

    // Hidden, the model cursor gives way to the window's arrow: the square is gone.
    cursors->SetHidden(true);
    EXPECT_EQ(LitIn(Frame("hidden"), 590, 290, 630, 330), 0u);
}

TEST_F(VisualPixelsTest, ClipRectCutsAScrollingListToItsBox) {
    resources.AddTexture("green", 0xFF00FF00);
    resources.AddTexture("white", 0xFFFFFFFF);
    resources.AddTexture("grey", 0xFF404040);
    // The view: x 200 to 600, y 200 to 500 (y up), its box exactly that.
    sTestModel view = Rectangle(200, 200, 600, 500, "grey");
    view.boxMin[0] = 200;
    view.boxMin[1] = 200;
    view.boxMax[0] = 600;
    view.boxMax[1] = 500;
    view.boxMin[2] = view.boxMax[2] = 0;
    resources.AddModel("view", view);
    // Rows 100 high and wider than the view: red, green, red, ... from y 0 up to 900.
    resources.AddModel("red_row", Rectangle(100, 0, 700, 100, "red"));
    resources.AddModel("green_row", Rectangle(100, 0, 700, 100, "green"));
    resources.AddModel("after", Rectangle(800, 50, 900, 150, "white"));

    cGameObject* clip = cClipRectObject::Create("view", manager->GetRoot());
    clip->SetModel("view");
    cGameObject* list = new cGameObject("list", clip);
    for (int i = 0; i < 9; ++i) {
        cGameObject* row = Geometry("row" + std::to_string(i), i % 2 ? "green_row" : "red_row", list);
        row->transform.SetLocal(cMatrix().Translation(cVector3d(0, 100.0f * static_cast<float>(i), 0)));
    }
    // Drawn after the view and outside it: not clipped.
    Geometry("after", "after", manager->GetRoot());

    // Inside the view the row at that height; outside it black, but for the white square. Pixel centres lie
    // on whole units (x = column, y = 768 - row); those within a unit of an edge are left out.
    auto nearEdge = [](float v, std::initializer_list<float> edges) {
        for (float e : edges)
            if (std::abs(v - e) <= 1.0f)
                return true;
        return false;
    };
    auto expectPicture = [&](const std::vector<uint32_t>& pixels, float scrolled) {
        ASSERT_EQ(pixels.size(), kScreenWidth * kScreenHeight);
        size_t inside = 0;
        for (uint32_t row = 0; row < kScreenHeight; ++row) {
            const float y = static_cast<float>(kScreenHeight - row);
            const float inRow = std::fmod(y - scrolled + 1000.0f, 100.0f);
            for (uint32_t column = 0; column < kScreenWidth; ++column) {
                const float x = static_cast<float>(column);
                if (nearEdge(x, {200, 600, 800, 900}) || nearEdge(y, {200, 500, 50, 150}) || inRow <= 1 || inRow >= 99)
                    continue;
                uint32_t expected = 0xFF000000;
                if (x > 200 && x < 600 && y > 200 && y < 500) {
                    expected = static_cast<int>((y - scrolled) / 100.0f) % 2 ? 0xFF00FF00 : 0xFFFF0000;
                    ++inside;
                } else if (x > 800 && x < 900 && y > 50 && y < 150) {
                    expected = 0xFFFFFFFF;
                }
                ASSERT_TRUE(Near(pixels[row * kScreenWidth + column], expected, 3)) << column << ", " << row;
            }
        }
        EXPECT_GT(inside, 100000u);
    };
    ASSERT_NO_FATAL_FAILURE(expectPicture(Frame("top"), 0.0f));
    // Scrolled up by 150: other rows pass through the view, still cut to it.
    list->transform.SetLocal(cMatrix().Translation(cVector3d(0, 150, 0)));
    ASSERT_NO_FATAL_FAILURE(expectPicture(Frame("scrolled"), 150.0f));
}

} // namespace
