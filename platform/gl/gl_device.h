#pragma once
// The OpenGL device over a context made elsewhere (SDL window or EGL surfaceless). Internal to platform/.

#include <memory>
#include <string>

#include "platform/gpu.h"

namespace platform::gl {

// A context current on the device's thread. Without a window, Present only flushes.
class cGlContext {
public:
    virtual ~cGlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual bool HasWindow() const = 0;
    virtual void GetDrawableSize(int& width, int& height) = 0;
    virtual void SwapBuffers() = 0;
    // A full-screen device covers the screen with its window.
    virtual void SetFullScreen(bool /*fullScreen*/) {}
};

// The context must be current. Null (with a reason) when the context lacks what the device needs.
cGpuDevice* CreateGlDevice(std::unique_ptr<cGlContext> context, const sGpuPresent& present,
                           const sGpuCaps& caps, std::string* error);

// Shader versions a 4.5 core context offers, in the engine's version words.
sGpuCaps GlCaps();

// Where a back buffer is shown in a drawable: the largest rectangle of its shape, centred, with black bars
// beside or above it (top-left origin).
struct sPictureRect {
    int left = 0, top = 0, width = 0, height = 0;
};
sPictureRect FitPicture(uint32_t backWidth, uint32_t backHeight, int drawableWidth, int drawableHeight);

// Tests: fixed-function shaders made from now on fail to build (as a driver might refuse one).
void BreakFixedFunctionBuildsForTests(bool broken);

} // namespace platform::gl
