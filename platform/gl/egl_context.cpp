/*
 * Makes an OpenGL 4.5 core context that has neither window nor surface and builds a GPU device on
 * it, for pictures that are read back, not shown. CreateOffscreenGpuDevice runs Create, which
 * leaves the context current on the calling thread, then moves ownership into CreateGlDevice,
 * whose GL calls depend on that. A failed step gives a null device and, when the caller asked for
 * it, a reason.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/gl/gl_device.h"

namespace platform {

namespace gl {

namespace {

// A surfaceless context on Mesa's software rasteriser path: real pixels without any display.
class cEglContext : public cGlContext {
public:
    // The display stays initialised for the process: terminating it unloads the driver, and contexts
    // made later would load it again.
    ~cEglContext() override {
        if (m_display != EGL_NO_DISPLAY) {
            // Unbinding comes first because EGL only marks a current context for deletion and
            // keeps it alive until it is released.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT)
                eglDestroyContext(m_display, m_context);
        }
    }

    bool Create(std::string& error) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "no EGL platform displays";
            return false;
        }
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor)) {
            // Reset so that the destructor leaves a display that did not initialise alone.
            m_display = EGL_NO_DISPLAY;
            error = "no surfaceless EGL display";
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL without desktop OpenGL";
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        // No config is needed because the context never draws to an EGL surface; rendering goes to
        // framebuffer objects.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_context == EGL_NO_CONTEXT) {
            error = "no OpenGL 4.5 core context";
            return false;
        }
        if (!MakeCurrent()) {
            error = "context cannot be made current";
            return false;
        }
        return true;
    }

    bool MakeCurrent() override {
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }
    bool HasWindow() const override { return false; }
    // With HasWindow false the device's Present only flushes, so it uses neither this zero size
    // nor the empty swap.
    void GetDrawableSize(int& width, int& height) override { width = height = 0; }
    void SwapBuffers() override {}

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};

} // namespace

} // namespace gl

cGpuDevice* CreateOffscreenGpuDevice(uint32_t width, uint32_t height, std::string* error) {
    auto context = std::make_unique<gl::cEglContext>();
    // Create needs a string to write to, while the caller's error pointer may be null.
    std::string reason;
    if (!context->Create(reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    sGpuPresent present;
    present.width = width;
    present.height = height;
    present.format = eGpuFormat::A8R8G8B8;
    present.windowed = true;
    present.depthStencil = true;
    return gl::CreateGlDevice(std::move(context), present, gl::GlCaps(), error);
}

} // namespace platform
