// One whole frame of the main menu at rest, on the bundled content and the headless platform: the game's menu
// window made from the scene "mainmenu" (with its options and player windows), its appear animation run to
// the end, then each frame the scene's update (the title's pulse and the button panel's clip, both looping)
// and its draw. Against a plain loop that issues the same frame's recorded draws straight to the device: per
// draw its world, textures, texture factor, blending, program, buffers and layout, then the draw. The two
// sides' draw records are compared before timing. The device records and draws nothing, so the times are the
// processor's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "source/windows/main_menu.h"
#include "sources/win32/application.h"
#include "tests/content/content_fixture.h"

namespace {

using namespace platform;
using headless::sGpuRecord;

constexpr float kFrame = 1.0f / 30.0f;
// The render states the plain loop sets per draw, as the menu's pictures and texts change them.
const eRenderState kPlainStates[] = {kRsTextureFactor, kRsAlphaBlendEnable, kRsSrcBlend, kRsDestBlend};

struct sMenu {
    cGraphics* graphics = nullptr;
    cGameObjectManager* manager = nullptr;
    cMainMenuScreen* menu = nullptr;
    cXmlResource* config = nullptr;
    // The draws of the last menu frame, replayed by the plain loop.
    std::vector<sGpuRecord> draws;

    // False, with a line, when something is missing.
    bool Start() {
        SetBackendForTests(eBackend::Headless);
        headless::Reset();
        headless::ResetGpu();
        sStartupInfo info;
        if (!cWin32Application::Create()->CreateAppWindow(info, "zt", "bench"))
            return false;
        graphics = cGraphics::Create();
        if (!graphics->CreateDevice(graphics->GetRequestedMode()))
            return false;
        manager = cGameObjectManager::Create();
        content_test::Mount(content_test::ContentFolder());
        std::map<int, std::string> fonts;
        std::map<std::string, std::string> cursors;
        config = content_test::LoadGameConfig(fonts, cursors);
        if (!config) {
            std::fprintf(stderr, "no game_config in %s\n", content_test::ContentFolder().c_str());
            return false;
        }
        for (const auto& font : fonts) {
            cFontResource* resource = FindResource<cFontResource>(font.second);
            cGraphicsText::Instance()->SetFont(font.first, resource);
            ReleaseResource(resource);
        }
        manager->Update(0.0f);
        // The interface camera as the game's start sets it up.
        const sViewport& viewport = cGraphics::s_viewport;
        cCamera& camera = manager->GetCamera()->camera;
        camera.SetOrtho(0.0f, 0.0f, float(viewport.width), float(viewport.height), 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
        eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
        camera.SetTransform(eye);

        menu = new cMainMenuScreen();
        // A known player: the first show's question for a name is left out.
        menu->firstShow = false;
        menu->Show();
        for (int frame = 0; frame < 600 && menu->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        if (menu->GetState() != cGameWindow::kWorking) {
            std::fprintf(stderr, "the main menu never came in\n");
            return false;
        }
        // A second into its rest, so that the idle animations are under way.
        for (int frame = 0; frame < 30; ++frame)
            MenuFrame();
        return true;
    }

    void MenuFrame() {
        headless::ClearGpuRecords();
        manager->Update(kFrame);
        graphics->BeginFrame();
        manager->Render();
        graphics->EndFrame();
    }

    // The last menu frame's draws kept for the plain loop.
    void KeepDraws() {
        draws.clear();
        for (const sGpuRecord& record : headless::GetGpuRecords())
            if (record.call == headless::eGpuCall::Draw || record.call == headless::eGpuCall::DrawIndexed)
                draws.push_back(record);
    }

    void PlainFrame() {
        headless::ClearGpuRecords();
        cGpuDevice& d = *cGraphics::s_device;
        d.BeginScene();
        for (const sGpuRecord& draw : draws) {
            const sGpuState& s = draw.state;
            d.SetTransform(kTransformWorld, s.world);
            d.SetStreamSource(s.vertexBuffer, s.stride);
            d.SetLayout(s.layout);
            d.SetIndices(s.indexBuffer);
            d.SetTexture(0, s.textures[0]);
            d.SetTexture(1, s.textures[1]);
            d.SetProgram(s.program);
            for (eRenderState state : kPlainStates)
                d.SetRenderState(state, s.render[state]);
            if (draw.call == headless::eGpuCall::DrawIndexed)
                d.DrawIndexedTriangles(
                    static_cast<int32_t>(draw.args[0]), static_cast<uint32_t>(draw.args[1]),
                    static_cast<uint32_t>(draw.args[2]), static_cast<uint32_t>(draw.args[3]),
                    static_cast<uint32_t>(draw.args[4]));
            else
                d.DrawTriangles(static_cast<uint32_t>(draw.args[0]), static_cast<uint32_t>(draw.args[1]));
        }
        d.EndScene();
        // The engine's buffers are bound afresh by its next draw.
        cGraphics::s_currentVertexBuffer = nullptr;
        cGraphics::s_currentIndexBuffer = nullptr;
    }

    void Stop() {
        if (manager)
            DeleteSceneObjects(*manager);
        ReleaseResource(config);
        SingletoneBase::DestroyAll();
        headless::ResetGpu();
    }
};

sMenu g_menu;

// The plain loop's draws against the menu frame's: the same calls with the same arguments, world, textures,
// texture factor, blending, program, buffers and layout, in the same order.
bool SameDraws() {
    g_menu.MenuFrame();
    g_menu.KeepDraws();
    if (g_menu.draws.empty()) {
        std::fprintf(stderr, "the main menu drew nothing\n");
        return false;
    }
    g_menu.PlainFrame();
    std::vector<sGpuRecord> plain;
    for (const sGpuRecord& record : headless::GetGpuRecords())
        if (record.call == headless::eGpuCall::Draw || record.call == headless::eGpuCall::DrawIndexed)
            plain.push_back(record);
    if (plain.size() != g_menu.draws.size()) {
        std::fprintf(stderr, "%zu plain draws for the menu's %zu\n", plain.size(), g_menu.draws.size());
        return false;
    }
    for (size_t i = 0; i < plain.size(); ++i) {
        const sGpuRecord& a = g_menu.draws[i];
        const sGpuRecord& b = plain[i];
        bool sameStates = true;
        for (eRenderState state : kPlainStates)
            sameStates = sameStates && a.state.render[state] == b.state.render[state];
        if (!sameStates || a.call != b.call || std::memcmp(a.args, b.args, sizeof a.args) != 0 ||
            std::memcmp(&a.state.world, &b.state.world, sizeof a.state.world) != 0 ||
            a.state.textures[0] != b.state.textures[0] || a.state.textures[1] != b.state.textures[1] ||
            a.state.program != b.state.program || a.state.vertexBuffer != b.state.vertexBuffer ||
            a.state.stride != b.state.stride || a.state.indexBuffer != b.state.indexBuffer ||
            a.state.layout != b.state.layout) {
            std::fprintf(stderr, "draw %zu of the plain loop differs from the menu's\n", i);
            return false;
        }
    }
    // The idle animations at work: draws whose place or colour changed over a third of a second (the loops
    // last whole seconds).
    const std::vector<sGpuRecord> before = g_menu.draws;
    for (int frame = 0; frame < 10; ++frame)
        g_menu.MenuFrame();
    g_menu.KeepDraws();
    size_t changed = 0;
    for (size_t i = 0; i < before.size() && i < g_menu.draws.size(); ++i)
        changed +=
            std::memcmp(&before[i].state.world, &g_menu.draws[i].state.world, sizeof(sGpuMatrix)) != 0 ||
            before[i].state.render[kRsTextureFactor] != g_menu.draws[i].state.render[kRsTextureFactor] ||
            before[i].state.textures[0] != g_menu.draws[i].state.textures[0];
    std::printf("main menu frame: %zu draws, %zu of them changed over a third of a second\n", before.size(),
                changed);
    return true;
}

void BM_MainMenuFrame(benchmark::State& state) {
    for (auto _ : state)
        g_menu.MenuFrame();
}

void BM_PlainDraws(benchmark::State& state) {
    for (auto _ : state)
        g_menu.PlainFrame();
}

#define MENU_BENCHMARK(name)                                                                                 \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.2)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
MENU_BENCHMARK(BM_MainMenuFrame);
MENU_BENCHMARK(BM_PlainDraws);

} // namespace

int main(int argc, char** argv) {
    // The bundled content of this source tree, unless the caller names another.
    setenv("ZT_SOURCE_DIR", ZT_SOURCE_DIR, 0);
    if (!g_menu.Start() || !SameDraws()) {
        g_menu.Stop();
        return 1;
    }
    const int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_MainMenuFrame", "BM_PlainDraws",
                            "main menu at rest, one frame / plain loop, same draws");
    });
    g_menu.Stop();
    return result;
}
