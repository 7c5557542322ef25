#include <algorithm>

#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_backend.h"

namespace platform {

namespace {

class cSdlGlContext : public gl::cGlContext {
public:
    cSdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~cSdlGlContext() override { SDL_GL_DeleteContext(m_context); }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
    bool HasWindow() const override { return true; }
    void GetDrawableSize(int& width, int& height) override {
        SDL_GL_GetDrawableSize(m_window, &width, &height);
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
    void SetFullScreen(bool fullScreen) override {
        // Full screen is a request to the window manager; on a display without one nobody answers it, and
        // the window would stay at its old size while the picture is made for the whole screen. The window
        // covers its display itself first (leaving full screen restores the size the program set last).
        SDL_Rect bounds;
        if (fullScreen && !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) &&
            SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(m_window), 0), &bounds) == 0) {
            SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
            SDL_SetWindowSize(m_window, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

eGpuFormat FormatOfPixels(Uint32 format) {
    switch (SDL_BITSPERPIXEL(format)) {
    case 15:
        return eGpuFormat::X1R5G5B5;
    case 16:
        return eGpuFormat::R5G6B5;
    case 24:
        return SDL_BYTESPERPIXEL(format) == 4 ? eGpuFormat::X8R8G8B8 : eGpuFormat::R8G8B8;
    default:
        return eGpuFormat::X8R8G8B8;
    }
}

class cSdlGpuSystem : public cGpuSystem {
public:
    std::vector<sGpuDisplayMode> GetDisplayModes(eGpuFormat format) override {
        std::vector<sGpuDisplayMode> out;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0 || FormatOfPixels(mode.format) != format)
                continue;
            out.push_back(sGpuDisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                          static_cast<uint32_t>(mode.refresh_rate), format});
        }
        return out;
    }

    sGpuCaps GetCaps() override { return gl::GlCaps(); }

    cGpuDevice* CreateDevice(const sGpuPresent& present, uint32_t& errorCode) override {
        SDL_Window* window = sdl::GetNativeWindow(present.window);
        if (!window || present.width == 0 || present.height == 0) {
            errorCode = kGpuInvalidCall;
            return nullptr;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the back buffer is our own framebuffer object
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            errorCode = kGpuNotAvailable;
            return nullptr;
        }
        SDL_GL_MakeCurrent(window, context);
        // Wait for the retrace: adaptive where offered (a late frame is shown at once), else plain. Where
        // neither is (a virtual display, a software driver) the main loop spaces the frames itself.
        if (SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
        SDL_DisplayMode display;
        const bool known = SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0;
        NoteRetraceRate(SDL_GL_GetSwapInterval() == 0 ? 0u
                                                      : known && display.refresh_rate > 0
                                                            ? static_cast<uint32_t>(display.refresh_rate)
                                                            : 60u);
        std::string error;
        cGpuDevice* device = gl::CreateGlDevice(std::make_unique<cSdlGlContext>(window, context), present,
                                                gl::GlCaps(), &error);
        if (!device) {
            SDL_SetError("%s", error.c_str());
            errorCode = kGpuNotAvailable;
            return nullptr;
        }
        errorCode = kGpuOk;
        return device;
    }
};

} // namespace

cGpuSystem* CreateSdlGpuSystem() {
    if (!sdl::EnsureVideo())
        return nullptr;
    return new cSdlGpuSystem();
}

} // namespace platform
