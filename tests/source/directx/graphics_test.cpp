// The graphics device, frame, render-target stack, clipping and reset, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/resource/resource_manager.h"
#include "source/directx/index_buffer.h"
#include "source/directx/stencil_buffer.h"
#include "source/directx/texture.h"
#include "sources/win32/application.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// Each test starts with a headless backend, a window and the graphics, but without a device;
// CreateWith makes that, so a test can still change the display or the settings first. Tests with
// many cases call TearDown and SetUp themselves to start each case afresh.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { StartOn(1920, 1080); }
    // The window and the graphics on a screen of that size.
    void StartOn(int32_t screenWidth, int32_t screenHeight) {
        // The backend is chosen and its records are cleared before the window and the graphics are
        // created on top of it.
        SetBackendForTests(eBackend::Headless);
        hl::Reset();
        hl::ResetGpu();
        hl::SetScreenSize(screenWidth, screenHeight);
        sStartupInfo info;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(cWin32Application::Create()->CreateAppWindow(info, "zt", "Loading..."));
        graphics = cGraphics::Create();
    }
    void TearDown() override {
        // The singletons own the graphics and the settings, so this also forgets what the last
        // case configured. The graphics pointer is stale until the next StartOn sets it.
        SingletoneBase::DestroyAll();
        hl::ResetGpu();
    }

    // Creates the device for the requested mode after the settings were given as text.
    void CreateWith(const std::vector<std::pair<std::string, std::string>>& settings) {
        // The settings go in first because GetRequestedMode builds the request from them. What is
        // not given keeps its default, such as 1024 x 768 in full screen.
        for (const auto& setting : settings)
            cConfig::Instance()->SetValue(setting.first, setting.second);
        ASSERT_TRUE(graphics->CreateDevice(graphics->GetRequestedMode()));
    }

    // Reduces the records to the kinds of call, so that a whole sequence can be compared at once.
    static std::vector<hl::eGpuCall> Calls() {
        std::vector<hl::eGpuCall> calls;
        for (const hl::sGpuRecord& record : hl::GetGpuRecords())
            calls.push_back(record.call);
        return calls;
    }

    // Not owned: DestroyAll in TearDown removes the object.
    cGraphics* graphics = nullptr;
};

// SetUp does not ask for a resource manager itself, so it must have been created along the way.
TEST_F(GraphicsTest, TheResourceManagerComesWithTheGraphics) {
    EXPECT_TRUE(cResourceManager::IsAlive());
}

TEST_F(GraphicsTest, ModeChoice) {
    struct sCase {
        const char* name;
        int32_t desktopWidth, desktopHeight;
        std::vector<std::pair<std::string, std::string>> settings;
        uint32_t width, height;
        bool windowed;
        eGpuFormat format;
    };
    // A window that is too large is cut to the desktop less 100 on one side and given a 4:3 shape:
    // 1024 - 100 = 924 with 924 * 3 / 4 = 693, or 768 - 100 = 668 with 668 * 4 / 3 = 890, rounded
    // down. In full screen an unlisted size moves to a listed mode, so 1100 x 700 becomes 1280 x
    // 1024. A depth of 15 falls back to the 32-bit format, and a width that is no number to the
    // default.
    const std::vector<sCase> cases = {
        {"windowed fits", 1920, 1080, {{"video.window", "1"}}, 1024, 768, true, eGpuFormat::Unknown},
        {"windowed as large as the desktop",
         1024,
         768,
         {{"video.window", "1"}},
         924,
         693,
         true,
         eGpuFormat::Unknown},
        {"windowed on a wide low desktop",
         1366,
         768,
         {{"video.window", "1"}},
         890,
         668,
         true,
         eGpuFormat::Unknown},
        {"small desktop runs full screen",
         800,
         600,
         {{"video.window", "1"}, {"video.width", "640"}, {"video.height", "480"}},
         640,
         480,
         false,
         eGpuFormat::A8R8G8B8},
        {"full screen listed", 1920, 1080, {{"video.window", "0"}}, 1024, 768, false, eGpuFormat::A8R8G8B8},
        {"full screen width missing",
         1920,
         1080,
         {{"video.width", "1100"}, {"video.height", "700"}},
         1280,
         1024,
         false,
         eGpuFormat::A8R8G8B8},
        {"full screen height missing",
         1920,
         1080,
         {{"video.height", "700"}},
         1024,
         768,
         false,
         eGpuFormat::A8R8G8B8},
        {"16 bits", 1920, 1080, {{"video.bpp", "16"}}, 1024, 768, false, eGpuFormat::R5G6B5},
        {"24 bits", 1920, 1080, {{"video.bpp", "24"}}, 1024, 768, false, eGpuFormat::R8G8B8},
        {"unusable depth", 1920, 1080, {{"video.bpp", "15"}}, 1024, 768, false, eGpuFormat::A8R8G8B8},
        {"bad width text",
         1920,
         1080,
         {{"video.window", "1"}, {"video.width", "wide"}},
         1024,
         768,
         true,
         eGpuFormat::Unknown},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Set after the window exists but before the device, since the mode is chosen when the
        // device is created.
        hl::SetScreenSize(c.desktopWidth, c.desktopHeight);
        CreateWith(c.settings);
        const sGpuPresent& present = graphics->GetPresent();
        EXPECT_EQ(present.width, c.width);
        EXPECT_EQ(present.height, c.height);
        EXPECT_EQ(present.windowed, c.windowed);
        EXPECT_EQ(present.format, c.format);
        // The device must have been given the same size that the graphics reports, and the window
        // must have followed into or out of full screen.
        EXPECT_EQ(cGraphics::s_device->GetPresent().width, c.width);
        EXPECT_EQ(cWin32Application::Instance()->IsFullScreen(), !c.windowed);
    }
}

TEST_F(GraphicsTest, FullScreenWithoutListedModesKeepsTheRequest) {
    // With an empty list there is nothing to match the request against. 1111 x 777 lies within the
    // 1920 x 1080 screen, so it is used as it stands.
    hl::SetDisplayModes({});
    CreateWith({{"video.width", "1111"}, {"video.height", "777"}});
    EXPECT_EQ(graphics->GetPresent().width, 1111u);
    EXPECT_EQ(graphics->GetPresent().height, 777u);
}

TEST_F(GraphicsTest, ExtremeWindowSettingsAreHeldToSaneValues) {
    // The ends of the int32_t range as text. Adding to them or subtracting from them, as placing a
    // window does, would overflow.
    const std::string kMax = "2147483647", kMin = "-2147483648";
    const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
        {{"video.window", "1"}, {"video.x", kMax}},
        {{"video.window", "1"}, {"video.x", kMin}, {"video.y", kMin}},
        {{"video.window", "1"}, {"video.width", kMax}, {"video.height", kMax}},
        {{"video.window", "1"}, {"video.x", kMax}, {"video.y", kMax}, {"video.width", kMax}, {"video.height", kMax}},
        {{"video.window", "1"}, {"video.x", kMin}, {"video.width", kMin}, {"video.height", kMin}},
        {{"video.window", "0"}, {"video.x", kMax}, {"video.width", kMax}, {"video.height", kMax}},
    };
    for (const auto& settings : cases) {
        // The trace gives only the number of settings in the case, not their values.
        SCOPED_TRACE(settings.size());
        TearDown();
        SetUp();
        CreateWith(settings);
        const sGpuPresent& present = graphics->GetPresent();
        EXPECT_GE(present.width, 1u);
        EXPECT_LE(present.width, 1u << 16);
        EXPECT_GE(present.height, 1u);
        EXPECT_LE(present.height, 1u << 16);
        const platform::sRect& client = cWin32Application::Instance()->GetClientRect();
        // The client area must equal the back buffer whatever was asked, so the limits apply to
        // the window and the device together.
        EXPECT_EQ(client.right, static_cast<int32_t>(present.width));
        EXPECT_EQ(client.bottom, static_cast<int32_t>(present.height));
    }
}

// A settings file may ask for a size or a place the display cannot take (a window of 65536 pixels makes X
// end the program): the window never gets it, not even for its first placement. The mode is brought inside
// the display, with one log line naming what was asked and what is used.
TEST_F(GraphicsTest, SettingsTheDisplayCannotTakeAreBroughtInsideItWithALogLine) {
    // listModes false empties the display's mode list. The logged text is the complete line, with
    // its final "!".
    struct sCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        bool listModes;
        uint32_t width, height;
        const char* logged;
    };
    // The display is 1280 x 1024. Too wide a window becomes 1280 - 100 = 1180 by 1180 * 3 / 4 =
    // 885. A position counts from the centred place: a 1024 x 768 window has (1280 - 1024) / 2 =
    // 128 pixels free on each side and (1024 - 768) / 2 = 128 above and below, so 100000 becomes
    // 128 and -90000 becomes -128. A zero or negative size takes the default for that side.
    const std::vector<sCase> cases = {
        {"a window of 65536 x 65536",
         {{"video.window", "1"}, {"video.width", "65536"}, {"video.height", "65536"}},
         true,
         1180,
         885,
         "Warning: Window 65536 x 65536 does not fit the 1280 x 1024 display, using 1180 x 885!"},
        {"a window wider than the display",
         {{"video.window", "1"}, {"video.width", "4000"}, {"video.height", "600"}},
         true,
         1180,
         885,
         "Warning: Window 4000 x 600 does not fit the 1280 x 1024 display, using 1180 x 885!"},
        {"a window far to one side",
         {{"video.window", "1"}, {"video.x", "100000"}},
         true,
         1024,
         768,
         "Warning: Window position 100000, 0 lies off the 1280 x 1024 display, using 128, 0!"},
        {"a window far up and to the other side",
         {{"video.window", "1"}, {"video.x", "-5000"}, {"video.y", "-90000"}},
         true,
         1024,
         768,
         "Warning: Window position -5000, -90000 lies off the 1280 x 1024 display, using -128, -128!"},
        {"a window of no width",
         {{"video.window", "1"}, {"video.width", "0"}},
         true,
         1024,
         768,
         "Warning: Video mode 0 x 768 unusable, using 1024 x 768!"},
        {"a window of negative height",
         {{"video.window", "1"}, {"video.height", "-5"}},
         true,
         1024,
         768,
         "Warning: Video mode 1024 x -5 unusable, using 1024 x 768!"},
        {"full screen past a display that lists no modes",
         {{"video.window", "0"}, {"video.width", "65536"}, {"video.height", "65536"}},
         false,
         1280,
         1024,
         "Warning: Video mode 65536 x 65536 is not offered by the display, using 1280 x 1024!"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // StartOn and not SetUp: the window is placed for the first time while it is created, so
        // the screen must already have its final size by then.
        StartOn(1280, 1024);
        if (!c.listModes)
            hl::SetDisplayModes({});
        testing::internal::CaptureStderr();
        CreateWith(c.settings);
        // A reset to the same request (as the options make) says nothing again.
        ASSERT_TRUE(graphics->ResetDevice(graphics->GetRequestedMode()));
        // The capture spans the creation and the reset, so a warning repeated by the reset would
        // be caught.
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string logged(c.logged, std::strlen(c.logged) - 1); // the debugger line has no "!"
        const size_t at = log.find(logged);
        EXPECT_NE(at, std::string::npos) << log;
        // Searching on from just after the first hit finds a repeat. If the line is missing
        // altogether, at + 1 wraps to 0 and this search fails too, so only the check above reports
        // it.
        EXPECT_EQ(log.find(logged, at + 1), std::string::npos) << "said once:\n" << log;
        EXPECT_EQ(graphics->GetPresent().width, c.width);
        EXPECT_EQ(graphics->GetPresent().height, c.height);
        // Every placement of the window, the first one included, lies wholly on the screen.
        const auto& placements = hl::GetRecord().placements;
        ASSERT_FALSE(placements.empty());
        for (const hl::sPlacement& placement : placements) {
            // Placements that keep the geometry are not held to the screen's bounds.
            if (placement.keepGeometry)
                continue;
            EXPECT_GE(placement.x, 0);
            EXPECT_GE(placement.y, 0);
            EXPECT_LE(placement.x + placement.width, 1280);
            EXPECT_LE(placement.y + placement.height, 1024);
        }
        // The settings keep what the player wrote: another display may take it.
        EXPECT_EQ(cConfig::Instance()->GetValue(c.settings.back().first), c.settings.back().second);
    }
}

TEST_F(GraphicsTest, LetterboxViewport) {
    struct sCase {
        uint32_t width, height;
        bool letterboxed;
        uint32_t x, viewportWidth;
        uint32_t y, viewportHeight;
    };
    // Bars on every display whose shape is not the picture's: beside it on wider ones (16:10, 3:2, 16:9),
    // above and below on narrower ones (5:4).
    const sCase cases[] = {{1280, 800, true, 107, 1066, 0, 800},  {1200, 800, true, 67, 1066, 0, 800},
                           {1920, 1080, true, 240, 1440, 0, 1080}, {800, 600, false, 0, 800, 0, 600},
                           {1024, 768, false, 0, 1024, 0, 768},    {1280, 1024, true, 0, 1280, 32, 960}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TearDown();
        SetUp();
        // The display offers this one mode, so the choice of a full-screen mode cannot move to
        // another size.
        hl::SetDisplayModes({{c.width, c.height, 60, eGpuFormat::X8R8G8B8}});
        CreateWith({{"video.width", std::to_string(c.width)}, {"video.height", std::to_string(c.height)}});
        EXPECT_EQ(graphics->IsLetterboxed(), c.letterboxed);
        EXPECT_EQ(cGraphics::s_viewport.x, c.x);
        EXPECT_EQ(cGraphics::s_viewport.width, c.viewportWidth);
        EXPECT_EQ(cGraphics::s_viewport.y, c.y);
        EXPECT_EQ(cGraphics::s_viewport.height, c.viewportHeight);

        // The frame's clear blackens the whole buffer, bars included; drawing then uses the column.
        hl::ClearGpuRecords();
        graphics->BeginFrame();
        // The clear must be the first call of the frame. Its recorded state shows the viewport at
        // that moment, while the device's state further down shows the one left for drawing.
        const hl::sGpuRecord& clear = hl::GetGpuRecords().front();
        ASSERT_EQ(clear.call, hl::eGpuCall::Clear);
        EXPECT_EQ(clear.state.viewport, (sGpuViewport{0, 0, c.width, c.height, 0.0f, 1.0f}));
        EXPECT_EQ(cGraphics::s_device->GetState().viewport,
                  (sGpuViewport{c.x, c.y, c.viewportWidth, c.viewportHeight, 0.0f, 1.0f}));
        graphics->EndFrame();
        // The box is in back-buffer pixels, so it starts at the bars' inner edge and not at 0.
        cBoundingBox box = graphics->GetViewportBox();
        EXPECT_EQ(box.min.x, static_cast<float>(c.x));
        EXPECT_EQ(box.max.x, static_cast<float>(c.x + c.viewportWidth));
        EXPECT_EQ(box.min.y, static_cast<float>(c.y));
        EXPECT_EQ(box.max.y, static_cast<float>(c.y + c.viewportHeight));
    }
}

TEST_F(GraphicsTest, FrameBracketOrderStateAndCounters) {
    CreateWith({});
    cIndexBuffer indices;
    // Stale values are planted here so that the checks after BeginFrame show a real reset. The
    // remembered index buffer has to be forgotten too: a buffer that is taken for bound might not
    // be bound again.
    cGraphics::s_currentIndexBuffer = &indices;
    cGraphics::s_triangleCount = 7;
    cGraphics::s_drawCallCount = 3;
    // Drops the calls made while the device was created, so that record 0 is the frame's clear.
    hl::ClearGpuRecords();
    graphics->BeginFrame();
    EXPECT_EQ(cGraphics::s_triangleCount, 0u);
    EXPECT_EQ(cGraphics::s_drawCallCount, 0u);
    EXPECT_EQ(cGraphics::s_currentIndexBuffer, nullptr);
    EXPECT_EQ(graphics->m_currentCamera, nullptr);

    // Two quads from the shared quad buffer.
    cGpuLayout* layout = cGraphics::s_device->CreateLayout(fvf::kXyz | fvf::kDiffuse | fvf::Tex(1));
    // A vertex is 24 bytes: 12 of position, 4 of colour and 8 for one pair of texture coordinates.
    // Eight of them make the two quads.
    cGpuBuffer* vertices = cGraphics::s_device->CreateVertexBuffer(24 * 8, true);
    cGraphics::s_device->SetLayout(layout);
    cGraphics::s_device->SetStreamSource(vertices, 24);
    graphics->GetQuadIndexBuffer()->Apply();
    // The arguments are the vertex count and the triangle count: both quads with 4 triangles, then
    // one quad with 2. That gives the 6 triangles and 2 calls checked next.
    cGraphics::DrawIndexedTriangles(8, 4);
    cGraphics::DrawIndexedTriangles(4, 2);
    EXPECT_EQ(cGraphics::s_triangleCount, 6u);
    EXPECT_EQ(cGraphics::s_drawCallCount, 2u);
    graphics->EndFrame();

    // The clear comes before BeginScene, and Present after EndScene; both draws lie between.
    const std::vector<hl::eGpuCall> expected = {hl::eGpuCall::Clear,       hl::eGpuCall::BeginScene,
                                                hl::eGpuCall::DrawIndexed, hl::eGpuCall::DrawIndexed,
                                                hl::eGpuCall::EndScene,    hl::eGpuCall::Present};
    EXPECT_EQ(Calls(), expected);
    const auto& records = hl::GetGpuRecords();
    EXPECT_EQ(records[0].args[0], kClearTarget | kClearDepth);
    EXPECT_EQ(records[0].args[1], 0xFF000000);
    EXPECT_EQ(records[0].z, 1.0f);
    // The state as it was at the first draw. The test sets only layout, vertices and indices
    // itself, so the rest is what the graphics prepared: alpha blending, depth, vertex colour, and
    // a single texture stage.
    const sGpuState& s = records[2].state;
    EXPECT_EQ(s.render[kRsAlphaBlendEnable], 1u);
    EXPECT_EQ(s.render[kRsSrcBlend], kBlendSrcAlpha);
    EXPECT_EQ(s.render[kRsDestBlend], kBlendInvSrcAlpha);
    EXPECT_EQ(s.render[kRsDepthEnable], 1u);
    EXPECT_EQ(s.render[kRsDiffuseMaterialSource], kSourceColor1);
    EXPECT_EQ(s.stage[0][kTsTransformFlags], kTexTransformCount2);
    EXPECT_EQ(s.stage[0][kTsColorArg2], kArgDiffuse);
    EXPECT_EQ(s.stage[1][kTsColorOp], kStageDisable);
    // A sampler well past the first is checked to show that the filter is not set for stage 0
    // alone.
    EXPECT_EQ(s.sampler[5][kSsMinFilter], kFilterLinear);
    EXPECT_EQ(s.indexBuffer, graphics->GetQuadIndexBuffer()->GetBuffer());
    // The second draw's triangle count, as it reached the device.
    EXPECT_EQ(records[3].args[4], 2);

    const uint16_t* quad =
        reinterpret_cast<const uint16_t*>(graphics->GetQuadIndexBuffer()->GetBuffer()->GetData());
    // Each quad is two triangles, 0 1 2 and 2 3 0, and the next quad adds 4 to every index.
    const uint16_t first[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    EXPECT_TRUE(std::equal(first, first + 12, quad));
    EXPECT_EQ(graphics->GetQuadIndexBuffer()->GetCount(), cGraphics::kQuadIndexCount);
    // Indices are 16-bit: quads past 16384 wrap around to the start of the vertices.
    EXPECT_EQ(quad[cGraphics::kQuadIndexCount - 1], (4 * (cGraphics::kQuadIndexCount / 6 - 1)) & 0xFFFF);

    // The layout and the vertex buffer are unbound before they are released, so the device does
    // not keep hold of objects that are gone.
    cGraphics::s_device->SetLayout(nullptr);
    cGraphics::s_device->SetStreamSource(nullptr, 0);
    layout->Release();
    vertices->Release();
    cGraphics::s_currentIndexBuffer = nullptr;
    // Two places are checked, because a report may have been taken and logged during the frame or
    // may still be waiting in the device.
    EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
    EXPECT_TRUE(graphics->GetLoggedDeviceReports().empty());
}

TEST_F(GraphicsTest, RenderTargetStack) {
    CreateWith({});
    // This takes a reference, which the Release at the end of the test gives back.
    cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
    // Popping an empty stack gives null and leaves the back buffer as the target.
    EXPECT_EQ(graphics->PopRenderTarget(), nullptr);
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, back);

    hl::ClearGpuRecords();
    graphics->PushRenderTarget();
    graphics->PushRenderTarget();
    ASSERT_EQ(graphics->GetRenderTargets().size(), 2u);
    cTexture* first = graphics->GetRenderTargets()[0];
    cTexture* second = graphics->GetRenderTargets()[1];
    EXPECT_EQ(first->GetWidth(), 1024u);
    // The latest push is the current target, and its viewport covers the whole texture.
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, second->GetGpuTexture());
    EXPECT_EQ(cGraphics::s_device->GetState().viewport, (sGpuViewport{0, 0, 1024, 768, 0.0f, 1.0f}));
    const auto& records = hl::GetGpuRecords();
    ASSERT_EQ(records.size(), 2u); // each new level is filled once
    EXPECT_EQ(records[0].call, hl::eGpuCall::ColorFill);
    EXPECT_EQ(records[0].args[1], 0x303030);

    // Pop returns the texture that was drawn to and makes the one below it the target again.
    EXPECT_EQ(graphics->PopRenderTarget(), second);
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, first->GetGpuTexture());

    // The frame's end drops what is still pushed; the next push reuses level 0 without filling it.
    graphics->BeginFrame();
    graphics->EndFrame();
    // -1 means that nothing is pushed. The textures of the levels are kept, which is why the next
    // push gets the first one again.
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, back);
    hl::ClearGpuRecords();
    graphics->PushRenderTarget();
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, first->GetGpuTexture());
    EXPECT_TRUE(hl::GetGpuRecords().empty());
    EXPECT_EQ(graphics->PopRenderTarget(), first);
    EXPECT_EQ(graphics->PopRenderTarget(), nullptr);
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, back);
    back->Release();
}

TEST_F(GraphicsTest, ClipRectanglePlanes) {
    CreateWith({});
    // The rectangle spans x from 10 to 110 and y from 20 to 220.
    cBoundingBox box(cVector3d(10, 20, 0), cVector3d(110, 220, 1));
    graphics->SetClipRect(true, box);
    EXPECT_TRUE(graphics->IsClipActive());
    // A reference to the device's live state, so the later checks through it see what each
    // following call changed.
    const sGpuState& s = cGraphics::s_device->GetState();
    // Bits 0 to 3, one for each edge of the rectangle.
    EXPECT_EQ(s.render[kRsClipPlaneEnable], 0x0Fu);
    // Inside points are on the positive side of all four planes, outside ones fail one.
    struct sProbe {
        float x, y;
        bool inside;
    };
    const sProbe probes[] = {{60, 120, true},   {10.5f, 20.5f, true}, {9, 120, false},
                             {111, 120, false}, {60, 19, false},      {60, 221, false}};
    for (const sProbe& p : probes) {
        bool inside = true;
        // Each plane is evaluated at z = 0, so its third coefficient drops out. A point is inside
        // when none of the four results is negative.
        for (int i = 0; i < 4; ++i)
            inside &= s.clipPlanes[i][0] * p.x + s.clipPlanes[i][1] * p.y + s.clipPlanes[i][3] >= 0;
        EXPECT_EQ(inside, p.inside) << p.x << ", " << p.y;
    }
    // Plane 0 is y - 20 >= 0, the edge at the box's smallest y.
    const float bottom[4] = {0, 1, 0, -20};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(s.clipPlanes[0][k], bottom[k], 1e-5f);

    // With shaders the device gets clip-space planes: a point's clip-space distance equals its world one.
    cGraphics::s_shadersAvailable = true;
    cMatrix view, projection;
    view.Translation(cVector3d(-50, -100, 10));
    projection.PerspectiveFovLH(1.0f, 1.3f, 1.0f, 500.0f);
    cGraphics::s_viewProjection = view * projection;
    graphics->SetClipRect(true, box);
    for (const sProbe& p : probes) {
        float clip[4];
        const float world[4] = {p.x, p.y, 0.5f, 1.0f};
        // The point is a row vector multiplied from the left, the same order as in view *
        // projection.
        for (int j = 0; j < 4; ++j) {
            clip[j] = 0;
            for (int i = 0; i < 4; ++i)
                clip[j] += world[i] * cGraphics::s_viewProjection.m[i][j];
        }
        // For each plane the distance in clip space must equal the world distance, so the inside
        // and outside of the rectangle are the same whichever kind the device holds. The tolerance
        // of 0.01 allows for float rounding through the matrices.
        for (int i = 0; i < 4; ++i) {
            const sPlane& w = graphics->GetWorldClipPlanes()[i];
            float expected = w.a * world[0] + w.b * world[1] + w.c * world[2] + w.d;
            float got = 0;
            for (int j = 0; j < 4; ++j)
                got += s.clipPlanes[i][j] * clip[j];
            EXPECT_NEAR(got, expected, 1e-2f);
        }
    }
    // Fixed-function drawing in between switches to the world planes and back.
    graphics->ApplyClipPlanes(true, false);
    EXPECT_EQ(s.clipPlanes[3][0], graphics->GetWorldClipPlanes()[3].a);
    graphics->ApplyClipPlanes(true, true);
    EXPECT_EQ(s.clipPlanes[3][0], graphics->GetClipSpacePlanes()[3].a);
    graphics->SetClipRect(false, box);
    EXPECT_EQ(s.render[kRsClipPlaneEnable], 0u);
    EXPECT_FALSE(graphics->IsClipActive());
}

// Notes every notification it gets, in order, into a shared log.
struct sNotedObject : cDirectXGraphicsObject {
    sNotedObject(std::vector<std::string>& log, const char* name) : log(log), name(name) {
        AddDeviceObject(this);
    }
    void OnDeviceLost() override { log.push_back(std::string("lost ") + name); }
    void OnDeviceReset() override { log.push_back(std::string("reset ") + name); }
    std::vector<std::string>& log;
    const char* name;
};

TEST_F(GraphicsTest, LostDeviceResetWalksTheListAndSurvivesFailedAttempts) {
    CreateWith({});
    // Set before the loss, to show at the end that the reset brings the state back on the device.
    graphics->SetLighting(true);
    std::vector<std::string> log;
    {
        sNotedObject a(log, "a");
        cStencilBuffer stencil;
        sNotedObject b(log, "b");
        // The constructor has already listed it, so a second entry is refused. Otherwise it would
        // be notified twice.
        EXPECT_EQ(AddDeviceObject(&a), false); // listed once
        ASSERT_NE(stencil.GetSurface(), nullptr);
        // Pushed and popped so that the stack holds a texture for level 0, which the reset must
        // release and create again.
        graphics->PushRenderTarget();
        // The allocator may hand the new texture the old one's address: objects are told apart by their
        // GPU texture's id, which is never reused.
        ASSERT_NE(graphics->GetRenderTargets()[0]->GetGpuTexture(), nullptr);
        uint32_t targetId = graphics->GetRenderTargets()[0]->GetGpuTexture()->GetId();
        graphics->PopRenderTarget();

        hl::SetDeviceLost(true);
        // The next three resets fail, so of the four activations below only the last succeeds.
        hl::FailResets(3, kGpuDeviceLost);
        EXPECT_FALSE(cGraphics::IsDeviceOk());
        ::testing::internal::CaptureStderr();
        for (int attempt = 0; attempt < 4; ++attempt)
            graphics->OnApplicationActivate(true);
        std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(cGraphics::IsDeviceOk());
        size_t failures = 0;
        // Counts the error lines by searching on from each hit; each failed reset must log one.
        for (size_t at = errors.find("Reset error: 88760868"); at != std::string::npos;
             at = errors.find("Reset error: 88760868", at + 1))
            ++failures;
        EXPECT_EQ(failures, 3u) << errors;

        // Each of the four attempts tells all objects of the loss before it tries the reset, so
        // "lost" can reach an object several times in a row and must be harmless when repeated.
        // "reset" comes once, after the attempt that succeeds, and both follow the order of the
        // list.
        const std::vector<std::string> expected = {"lost a", "lost b", "lost a", "lost b",  "lost a",
                                                   "lost b", "lost a", "lost b", "reset a", "reset b"};
        EXPECT_EQ(log, expected);
        // Surfaces were released once each: no misuse, and the objects hold fresh resources.
        EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
        EXPECT_NE(stencil.GetSurface(), nullptr);
        EXPECT_NE(cGraphics::s_depthStencil, nullptr);
        ASSERT_EQ(graphics->GetRenderTargets().size(), 1u);
        ASSERT_NE(graphics->GetRenderTargets()[0]->GetGpuTexture(), nullptr);
        EXPECT_NE(graphics->GetRenderTargets()[0]->GetGpuTexture()->GetId(), targetId); // a new texture
        // The setting survived, and the render state checked next shows that it was also sent to
        // the device again.
        EXPECT_TRUE(graphics->IsLighting());
        EXPECT_EQ(cGraphics::s_device->GetState().render[kRsLighting], 1u);
        EXPECT_EQ(cGraphics::s_device->GetState().render[kRsAmbient], 0xFFFFFFFFu);
    }
    // The two noted objects and the stencil buffer have left the list with the end of the block.
    EXPECT_EQ(GetDeviceObjectCount(), 1u); // the stack's render target
}

TEST_F(GraphicsTest, ModeChangeResizesAndActivationWithAWorkingDeviceDoesNothing) {
    CreateWith({{"video.window", "1"}});
    hl::ClearGpuRecords();
    // With a working device an activation must not reset anything, so no GPU call may be recorded.
    graphics->OnApplicationActivate(true);
    EXPECT_TRUE(hl::GetGpuRecords().empty());
    sVideoMode mode = graphics->GetRequestedMode();
    mode.width = 800;
    mode.height = 600;
    // The back buffer, the window's client area and the viewport must all follow the new mode. 800
    // x 600 is 4:3, so the viewport has the full width.
    EXPECT_TRUE(graphics->ResetDevice(mode));
    EXPECT_EQ(graphics->GetPresent().width, 800u);
    EXPECT_EQ(cWin32Application::Instance()->GetClientWidth(), 800);
    EXPECT_EQ(cGraphics::s_viewport.width, 800u);
}

TEST_F(GraphicsTest, StateHelpers) {
    CreateWith({});
    const sGpuState& s = cGraphics::s_device->GetState();
    // Without lighting the second colour argument of stage 0 is the constant factor, which is what
    // DrawColored uses for its colour.
    graphics->SetLighting(false);
    EXPECT_EQ(s.render[kRsLighting], 0u);
    EXPECT_EQ(s.stage[0][kTsColorArg2], kArgFactor);
    EXPECT_EQ(s.stage[0][kTsAlphaOp], kStageModulate);
    graphics->SetVertexBlend(true);
    EXPECT_EQ(s.render[kRsVertexBlend], kVertexBlend3);
    graphics->SetSeparateAlphaBlend(true, kOpMax);
    EXPECT_EQ(s.render[kRsSeparateAlphaBlendEnable], 1u);
    EXPECT_EQ(s.render[kRsBlendOpAlpha], kOpMax);
    graphics->SetDepthEnabled(false);
    EXPECT_EQ(s.render[kRsDepthEnable], 0u);
    EXPECT_FALSE(graphics->IsDepthOn());
    // The filter goes to the device for the later samplers too, as sampler 7 shows, but it does
    // not become the filter that GetTextureFilter returns.
    graphics->SetTextureFilter(kFilterNone);
    EXPECT_EQ(s.sampler[7][kSsMagFilter], kFilterNone);
    EXPECT_EQ(graphics->GetTextureFilter(), kFilterLinear); // the stored filter stays
    graphics->SetTextureQuality(false);
    EXPECT_EQ(cGraphics::s_defaultTextureFormat, PF_DXT3);
    graphics->SetTextureQuality(true);
    EXPECT_EQ(cGraphics::s_defaultTextureFormat, PF_A8R8G8B8);

    cMatrix world;
    world.Translation(cVector3d(1, 2, 3));
    // Sets the device's world matrix and, in the same call, the combined matrix, so the two cannot
    // drift apart.
    cGraphics::SetWorldTransform(world);
    EXPECT_EQ(s.world, ToGpuMatrix(world));
    EXPECT_EQ(cGraphics::s_worldViewProjection, world * cGraphics::s_viewProjection);
}

TEST_F(GraphicsTest, DrawColoredByLighting) {
    CreateWith({});
    cGpuLayout* layout = cGraphics::s_device->CreateLayout(fvf::kXyz);
    // Positions only, 12 bytes each; six vertices make two triangles.
    cGpuBuffer* vertices = cGraphics::s_device->CreateVertexBuffer(12 * 6, false);
    cGraphics::s_device->SetLayout(layout);
    cGraphics::s_device->SetStreamSource(vertices, 12);
    hl::ClearGpuRecords();
    graphics->SetLighting(false);
    // The arguments are the first vertex, the number of triangles and the colour. Without lighting
    // the colour goes into the texture factor: 0.5 * 255 = 127.5 is cut to 0x7F.
    cGraphics::DrawColored(0, 2, sColor(1, 0.5f, 0, 1));
    graphics->SetLighting(true);
    // With lighting the colour goes into the material instead, both diffuse and ambient, and the
    // material is made the source of the diffuse colour.
    cGraphics::DrawColored(3, 1, sColor(0, 0, 1, 0.5f));
    const auto& records = hl::GetGpuRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state.render[kRsTextureFactor], 0xFFFF7F00u);
    EXPECT_EQ(records[0].state.stage[0][kTsAlphaArg2], kArgFactor);
    EXPECT_EQ(records[1].args[0], 3);
    EXPECT_EQ(records[1].state.render[kRsDiffuseMaterialSource], kSourceMaterial);
    EXPECT_EQ(records[1].state.material.diffuse.b, 1.0f);
    EXPECT_EQ(records[1].state.material.ambient.a, 0.5f);
    // DrawColored does not count its draws, although two reached the device.
    EXPECT_EQ(cGraphics::s_drawCallCount, 0u);
    cGraphics::s_device->SetLayout(nullptr);
    cGraphics::s_device->SetStreamSource(nullptr, 0);
    layout->Release();
    vertices->Release();
}

TEST(MakeARGB, PacksAndClampsEachChannel) {
    struct sCase {
        float a, r, g, b;
        uint32_t expected;
    };
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 0x7F, and 0.25 gives 63.75 and so
    // 0x3F. Values outside 0 to 1 are held to the ends, infinities included, and NaN gives 0.
    const sCase cases[] = {{1, 1, 0, 0, 0xFFFF0000},
                           {0.5f, 1, 1, 1, 0x7FFFFFFF},
                           {0, 0, 0, 0, 0},
                           {1.5f, -0.2f, 2.0f, 0.25f, 0xFF00FF3F},
                           {NAN, 1, INFINITY, -INFINITY, 0x00FFFF00}};
    for (const sCase& c : cases)
        EXPECT_EQ(cGraphics::MakeARGB(c.a, c.r, c.g, c.b), c.expected) << c.a << " " << c.r << " " << c.g;
}

TEST_F(GraphicsTest, ShaderCheck) {
    CreateWith({});
    graphics->InitShaders(0x200, 0x200);
    EXPECT_TRUE(cGraphics::s_shadersAvailable);
    // Cleared by hand, so that the check below shows that the failed call did not turn it on.
    cGraphics::s_shadersAvailable = false;
    // Both versions are now below the request, ending in 0x0101 and 0x0104 against 0x200. The log
    // line must give the two values in hexadecimal, vertex first.
    hl::SetShaderVersions(0xFFFE0101, 0xFFFF0104);
    ::testing::internal::CaptureStderr();
    graphics->InitShaders(0x200, 0x200);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cGraphics::s_shadersAvailable);
    EXPECT_NE(errors.find("Could not initialize shaders. Vertex shader = fffe0101, Pixel shader = ffff0104"),
              std::string::npos)
        << errors;
}

TEST_F(GraphicsTest, DeviceFailuresEndTheProgram) {
    // The block runs in a child process, which must end with code 3 and the given text on stderr.
    // The missing GPU is therefore set only in the child and does not disturb the second check.
    EXPECT_EXIT(
        {
            hl::SetGpuMissing(true);
            graphics->CreateDevice(graphics->GetRequestedMode());
        },
        ::testing::ExitedWithCode(3), "Direct3D creation failed");
    EXPECT_EXIT(
        {
            hl::FailNextDeviceCreation(0x8876086A);
            graphics->CreateDevice(graphics->GetRequestedMode());
        },
        ::testing::ExitedWithCode(3), "Unable create 3d device. Error: 8876086a");
}

TEST_F(GraphicsTest, WhatTheDeviceReportsIsLoggedOnceALine) {
    CreateWith({});
    ::testing::internal::CaptureStderr();
    // The same mistake is made in three frames. The report must appear in the log the first time
    // and be recognised as known in the other two.
    for (int frame = 0; frame < 3; ++frame) {
        graphics->BeginFrame();
        cGraphics::s_device->SetStreamSource(nullptr, 0);
        cGraphics::s_device->DrawTriangles(0, 1); // nothing to draw from
        graphics->EndFrame();
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "GPU device: draw without vertex buffer or layout";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    // The graphics remembers the texts it has logged; the three equal reports make one entry.
    EXPECT_EQ(graphics->GetLoggedDeviceReports().size(), 1u);
}

TEST_F(GraphicsTest, IndexBufferGrowthAndBindingCache) {
    CreateWith({});
    cIndexBuffer indices;
    indices.SetCount(100);
    // The buffer is made with room to spare, 112 for 100, so a small growth up to 112 keeps the
    // same GPU buffer.
    EXPECT_EQ(indices.GetCapacity(), 112u);
    cGpuBuffer* first = indices.GetBuffer();
    indices.SetCount(112);
    EXPECT_EQ(indices.GetBuffer(), first);
    indices.Apply();
    EXPECT_EQ(cGraphics::s_device->GetState().indexBuffer, first);
    // The range 110 to 114 runs past the 112 indices and is still granted, because it starts
    // inside them. A lock that starts at 112 gives null, so the result has to be checked.
    EXPECT_EQ(indices.Lock(110, 5) != nullptr, true);
    indices.Unlock();
    EXPECT_EQ(indices.Lock(112, 1), nullptr);
    // Growing makes a new buffer; binding again must reach the device.
    indices.SetCount(113);
    EXPECT_EQ(indices.GetCapacity(), 126u);
    indices.Apply();
    EXPECT_EQ(cGraphics::s_device->GetState().indexBuffer, indices.GetBuffer());
    const uint16_t six[6] = {0, 1, 2, 2, 3, 0};
    indices.Fill(six, 6);
    // Fill sizes the buffer to exactly what it is given, here from 126 down to 6, without the
    // spare room that SetCount adds.
    EXPECT_EQ(indices.GetCapacity(), 6u);
    EXPECT_EQ(indices.GetCount(), 6u);
    // The index buffer is local to the test, so neither the device nor the static pointer may
    // still refer to it when it is destroyed.
    cGraphics::s_device->SetIndices(nullptr);
    cGraphics::s_currentIndexBuffer = nullptr;
}

} // namespace
