#pragma once
// The graphics device and the frame: video-mode choice, device creation and reset, the frame bracket, the
// render-state helpers, the render-target stack, rectangle clipping and the logical screen. Beside the
// object, the render state every drawing part shares (static members).

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/bounding_box.h"
#include "source/color.h"
#include "source/delegate.h"
#include "source/directx/graphics_object.h"
#include "source/frustum.h"
#include "source/matrix.h"
#include "source/singleton.h"
#include "source/thread.h"

class cCamera;
class cIndexBuffer;
class cTexture;
class cVertexBuffer;

// A video mode; also the layout of the six "video.*" settings. Height comes before width.
struct sVideoMode {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 768;
    int32_t width = 1024;
    int32_t bpp = 32;
    bool windowed = false;
};

inline platform::sGpuMatrix ToGpuMatrix(const cMatrix& m) {
    platform::sGpuMatrix out;
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}

class cGraphics : public cDirectXGraphicsObject, public Singletone<cGraphics> {
public:
    static constexpr uint32_t kQuadIndexCount = 180000;

    cGraphics();
    ~cGraphics() override;

    // Creates the device for the mode (a copy of the requested one); ends the process when there is no
    // GPU or the device is refused.
    bool CreateDevice(const sVideoMode& mode);
    // Graphics on a device made elsewhere (the offscreen context of real-pixel tests and tools): its present
    // parameters give the back buffer, windowed, without an adapter. Takes the caller's hold of the device.
    // False when a device exists already.
    bool AttachDevice(platform::cGpuDevice* device);
    // Versions as major << 8 | minor (0x200 is 2.0).
    void InitShaders(int vertexVersion, int pixelVersion);
    // Applies a mode to the existing device: lost-device recovery and mode changes.
    bool ResetDevice(const sVideoMode& mode);
    void OnApplicationActivate(bool active);
    // Fills the shared quad index buffer on the current device. CreateDevice and AttachDevice do it; runs that
    // put a device of their own in place by hand call it themselves.
    void BuildQuadIndices();
    static bool IsDeviceOk();

    void BeginFrame();
    void EndFrame();

    void SetScreenRect(const uint32_t rect[4]);
    void SetTextureQuality(bool high);
    void SetTextureFilter(uint32_t filter);
    void SetLighting(bool on);
    void SetDepthEnabled(bool on);
    void SetVertexBlend(bool on);
    void SetSeparateAlphaBlend(bool enable, uint32_t blendOpAlpha);

    void SetClipRect(bool enable, const cBoundingBox& box);
    void ApplyClipPlanes(bool enable, bool clipSpace);

    void PushRenderTarget();
    cTexture* PopRenderTarget();

    cBoundingBox GetViewportBox() const;

    static void SetWorldTransform(const cMatrix& m);
    static void SetBlendMatrix(uint32_t index, const cMatrix& m);
    static void DrawIndexedTriangles(uint32_t vertexCount, uint32_t triangleCount);
    static void DrawColored(uint32_t startVertex, uint32_t triangleCount, const sColor& colour);
    // Channels are clamped to 0..1 first, so one cannot spill into its neighbour.
    static uint32_t MakeARGB(float a, float r, float g, float b);
    // The current viewport on the device.
    static void ApplyViewport();

    // The object's state, read by other parts.
    const sVideoMode& GetRequestedMode() const { return m_requestedMode; }
    sVideoMode& RequestedMode() { return m_requestedMode; }
    const sVideoMode& GetCurrentMode() const { return m_currentMode; }
    int32_t GetDesktopWidth() const { return m_desktopWidth; }
    int32_t GetDesktopHeight() const { return m_desktopHeight; }
    const platform::sGpuPresent& GetPresent() const { return m_present; }
    const platform::sGpuCaps& GetCaps() const { return m_caps; }
    bool IsDepthOn() const { return m_depthOn; }
    bool IsDepthAllowed() const { return m_depthAllowed; }
    bool IsLighting() const { return m_lighting; }
    bool IsVertexBlend() const { return m_vertexBlend; }
    bool IsLetterboxed() const { return m_letterboxed; }
    bool IsClipActive() const { return m_clipActive; }
    const sPlane* GetWorldClipPlanes() const { return m_worldPlanes; }
    const sPlane* GetClipSpacePlanes() const { return m_clipSpacePlanes; }
    int32_t GetRenderTargetIndex() const { return m_renderTargetIndex; }
    const std::vector<cTexture*>& GetRenderTargets() const { return m_renderTargets; }
    const uint32_t* GetScreenRect() const { return m_screenRect; }
    uint32_t GetTextureMemory() const { return m_textureMemory; }
    uint32_t GetAmbient() const { return m_ambient; }
    uint32_t GetTextureFilter() const { return m_textureFilter; }
    // Only the run function writes this, before the device exists.
    void SetStoredTextureFilter(uint32_t filter) { m_textureFilter = filter; }
    cIndexBuffer* GetQuadIndexBuffer() const { return m_quadIndices; }
    // The one picture drawn wherever a model's picture is missing or cannot be read (made at the first
    // need); null without a device.
    cTexture* GetMissingPicture();
    platform::cGpuSystem* GetSystem() const { return m_system; }
    // The device's reports that EndFrame has logged.
    const std::set<std::string>& GetLoggedDeviceReports() const { return m_loggedReports; }

    cCamera* m_currentCamera = nullptr; // the camera applied last in this frame

    // Process-wide render state.
    static platform::cGpuDevice* s_device;
    static sViewport s_viewport;
    static cMatrix s_world;
    static cMatrix s_view;
    static cMatrix s_projection;
    static cMatrix s_viewProjection;
    static cMatrix s_worldViewProjection;
    static uint32_t s_triangleCount;
    static uint32_t s_drawCallCount;
    static bool s_shadersAvailable;
    // Atomic: buffers made on the loading thread compare themselves with them.
    static std::atomic<cVertexBuffer*> s_currentVertexBuffer;
    static std::atomic<cIndexBuffer*> s_currentIndexBuffer;
    // Under GetStageLock, as are the device's texture bindings: a texture deleted on the loading thread
    // lets go of its stages while the main thread binds others.
    static bool s_textureBound[8];
    // A leaf lock: nothing else is taken while it is held.
    static cCriticalSection& GetStageLock();
    static platform::cGpuTexture* s_depthStencil; // the device's own depth-stencil surface
    static uint32_t s_defaultTextureFormat;       // an ePixelFormat

private:
    // The display-mode choice: the mode the display offers nearest the request.
    sVideoMode ChooseMode(const sVideoMode& requested);
    // The present parameters of a chosen mode, and the window sized to them.
    platform::sGpuPresent MakePresent(const sVideoMode& mode);
    void ApplyViewportRule();
    // The render state every usable device starts from (after creation and after each reset).
    void ApplyDeviceState();
    void ReleaseSurfaces();
    void FetchSurfaces();
    void ChangeDefaultTextureFormat(uint32_t format);
    void LogDeviceReports();

    platform::cGpuSystem* m_system = nullptr;
    platform::sGpuCaps m_caps;
    platform::sGpuPresent m_present;
    platform::cGpuTexture* m_backBuffer = nullptr;
    bool m_depthOn = false;
    bool m_depthAllowed = true;
    sVideoMode m_requestedMode;
    sVideoMode m_currentMode;
    int32_t m_desktopWidth = 0;
    int32_t m_desktopHeight = 0;
    // The last request ChooseMode reported on: a reset to the same request says nothing again.
    sVideoMode m_reportedRequest;
    bool m_choiceReported = false;
    std::vector<cTexture*> m_renderTargets;
    int32_t m_renderTargetIndex = -1;
    bool m_clipActive = false;
    sPlane m_clipSpacePlanes[4];
    sPlane m_worldPlanes[4];
    bool m_letterboxed = false;
    uint32_t m_textureFilter = platform::kFilterLinear;
    int64_t m_appliedFilter = -1;
    uint32_t m_screenRect[4] = {0, 0, 0, 0};
    uint32_t m_textureMemory = 0;
    uint32_t m_ambient = 0xFFFFFFFF;
    bool m_lighting = false;
    bool m_vertexBlend = false;
    cIndexBuffer* m_quadIndices = nullptr;
    cTexture* m_missingPicture = nullptr;
    std::set<std::string> m_loggedReports;
    cDelegateHolder<bool> m_activationListener;
    bool m_listening = false;
};
