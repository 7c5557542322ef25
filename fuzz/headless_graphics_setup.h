#pragma once
// What the fuzz targets that draw share: the application window and the graphics device on the recording
// GPU (with shaders), made once for the whole run, and the check after each input that every draw and
// lock stayed inside its buffers.

#include "fuzz/fuzz_support.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "sources/win32/application.h"

inline cGraphics* EnsureHeadlessGraphics() {
    static cGraphics* graphics = [] {
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::Reset();
        platform::headless::ResetGpu();
        sStartupInfo info;
        fuzz::Check(cWin32Application::Create()->CreateAppWindow(info, "zt", "Loading..."), "the window is made");
        cGraphics* made = cGraphics::Create();
        fuzz::Check(made->CreateDevice(made->GetRequestedMode()), "the recording device is made");
        made->InitShaders(0x200, 0x200);
        return made;
    }();
    return graphics;
}

// After each input: nothing drawn outside its buffers, and no records kept for the next one. The frame ends
// as the game's do, with a present: the device lets go of what the input released only there, and a run of
// millions of inputs would otherwise keep every picture and shader it ever made.
inline void EndHeadlessFrame() {
    fuzz::Check(cGraphics::s_device->TakeMisuseReports().empty(), "the draws stay inside the buffers");
    cGraphics::s_device->Present();
    fuzz::Check(cGraphics::s_device->TakeMisuseReports().empty(), "nothing released is used again");
    platform::headless::ClearGpuRecords();
}
