/*
 * Owns the GPU device and the render state that drawing code shares. CreateDevice or AttachDevice
 * supplies the device, ResetDevice rebuilds what a reset destroys, and BeginFrame and EndFrame
 * bracket the drawing of a frame. A requested video mode goes through ChooseMode, which fits it to
 * the display, and then MakePresent, which turns it into device parameters and sizes the window.
 * The device, viewport, matrices and counters are static, so the static draw calls work without an
 * instance. The viewport and the texture stages have a lock each.
 */
#include "source/directx/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/window.h"
#include "source/config.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/particles/particle_resources.h"
#include "source/resource/resource_manager.h"
#include "source/thread.h"
#include "sources/win32/application.h"

using namespace platform;

cGpuDevice* cGraphics::s_device = nullptr;
sViewport cGraphics::s_viewport;
cMatrix cGraphics::s_world;
cMatrix cGraphics::s_view;
cMatrix cGraphics::s_projection;
// SetWorldTransform and SetClipRect derive their results from this product when they are called,
// so it has to be current before either runs.
cMatrix cGraphics::s_viewProjection;
cMatrix cGraphics::s_worldViewProjection;
uint32_t cGraphics::s_triangleCount = 0;
uint32_t cGraphics::s_drawCallCount = 0;
bool cGraphics::s_shadersAvailable = false;
std::atomic<cVertexBuffer*> cGraphics::s_currentVertexBuffer{nullptr};
std::atomic<cIndexBuffer*> cGraphics::s_currentIndexBuffer{nullptr};
bool cGraphics::s_textureBound[8] = {};
cGpuTexture* cGraphics::s_depthStencil = nullptr;
uint32_t cGraphics::s_defaultTextureFormat = PF_A8R8G8B8;

namespace {

// The viewport is written on the main thread (device made or reset) and its box read also by screens
// built on the loading thread.
cCriticalSection s_viewportLock;
// Guards s_textureBound and the sampler and stage settings written along with it. ResetDevice
// holds it across the reset too, so code that takes it through GetStageLock cannot work on a stage
// halfway through.
cCriticalSection s_stageLock;

sGpuViewport ToGpuViewport(const sViewport& v) {
    return sGpuViewport{v.x, v.y, v.width, v.height, v.minZ, v.maxZ};
}

// (a, b, c, d) x m, as a row vector.
sPlane TransformPlane(const sPlane& p, const cMatrix& m) {
    const float v[4] = {p.a, p.b, p.c, p.d};
    float out[4];
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
    return sPlane{out[0], out[1], out[2], out[3]};
}

sPlane Normalized(const sPlane& p) {
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    // The negated test catches a NaN length as well as zero. Such a plane comes back unchanged
    // instead of being divided by it.
    if (!(length > 0.0f))
        return p;
    return sPlane{p.a / length, p.b / length, p.c / length, p.d / length};
}

// Loads the four planes first and then enables them together: each bit of 0x0F stands for one of
// planes 0 to 3. Callers have to check s_device themselves.
void SetPlanes(const sPlane* planes) {
    for (uint32_t i = 0; i < 4; ++i) {
        const float plane[4] = {planes[i].a, planes[i].b, planes[i].c, planes[i].d};
        cGraphics::s_device->SetClipPlane(i, plane);
    }
    cGraphics::s_device->SetRenderState(kRsClipPlaneEnable, 0x0F);
}

// Two modes ask for the same thing.
bool SameMode(const sVideoMode& a, const sVideoMode& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.bpp == b.bpp &&
           a.windowed == b.windowed;
}

} // namespace

// Ties the video settings to m_requestedMode and marks them for saving, but makes no device. Until
// CreateDevice or AttachDevice succeeds, s_device stays null and methods that test it skip their
// device work.
cGraphics::cGraphics() {
    PropertySet& settings = cConfig::Instance()->GetSettings();
    settings.BindInt("video.x", &m_requestedMode.x);
    settings.BindInt("video.y", &m_requestedMode.y);
    settings.BindInt("video.height", &m_requestedMode.height);
    settings.BindInt("video.width", &m_requestedMode.width);
    settings.BindInt("video.bpp", &m_requestedMode.bpp);
    settings.BindBool("video.window", &m_requestedMode.windowed);
    for (const char* key : {"video.x", "video.y", "video.height", "video.width", "video.bpp", "video.window"})
        cConfig::Instance()->Persist(key);
    s_world.SetIdentity();
    s_viewProjection.SetIdentity();
    s_worldViewProjection.SetIdentity();
    m_activationListener = MemberDelegate(this, &cGraphics::OnApplicationActivate);
    // The application object may not exist yet. m_listening records whether the listener was
    // added, so the destructor knows whether there is one to remove.
    if (cWin32Application::IsAlive()) {
        cWin32Application::Instance()->AddListener(m_activationListener);
        m_listening = true;
    }
    // The resource manager comes with the graphics, so it is listed (and destroyed) right after it.
    cResourceManager::Instance();
    RegisterGraphicsResourceTypes();
    RegisterParticleResourceTypes();
}

// Tears down in order of dependence: textures, index buffer and surfaces go while the device still
// exists, then the device reference, and the system that made the device last. Clearing the static
// pointers lets later static calls see that there is no device.
cGraphics::~cGraphics() {
    for (cTexture* texture : m_renderTargets)
        delete texture;
    m_renderTargets.clear();
    m_renderTargetIndex = -1;
    if (m_listening && cWin32Application::IsAlive())
        cWin32Application::Instance()->RemoveListener(m_activationListener);
    delete m_quadIndices;
    m_quadIndices = nullptr;
    delete m_missingPicture;
    m_missingPicture = nullptr;
    ReleaseSurfaces();
    if (s_device)
        s_device->Release(); // goes once the objects still held elsewhere are released too
    s_device = nullptr;
    delete m_system;
    m_system = nullptr;
    s_currentIndexBuffer = nullptr;
    s_currentVertexBuffer = nullptr;
    s_shadersAvailable = false;
}

// Made on first request and kept until the destructor deletes it, so callers borrow the pointer
// and must not delete it.
cTexture* cGraphics::GetMissingPicture() {
    if (!m_missingPicture)
        m_missingPicture = cTexture::CreateMissingPicture();
    return m_missingPicture;
}

void cGraphics::ReleaseSurfaces() {
    // Each surface is released once and forgotten: a failed reset must not release it again.
    if (s_depthStencil)
        s_depthStencil->Release();
    s_depthStencil = nullptr;
    if (m_backBuffer)
        m_backBuffer->Release();
    m_backBuffer = nullptr;
}

// Requires a device. Dropping the old pair first means that a repeated call, as after a reset,
// does not leave references behind.
void cGraphics::FetchSurfaces() {
    ReleaseSurfaces();
    s_depthStencil = s_device->GetDepthStencil();
    m_backBuffer = s_device->GetBackBuffer();
}

void cGraphics::ChangeDefaultTextureFormat(uint32_t format) {
    // Stored before the reload, since the textures made again there are meant to pick up this
    // value.
    s_defaultTextureFormat = format;
    cTextureResource::ReloadAll(); // loaded textures follow the new format
}

// Chooses a mode, sizes the window, makes the device, reads its abilities and ends with a full
// ResetDevice, so first start and later resets set up state along the same path. If it fails
// early, whatever was already made stays in the members for the destructor to free.
bool cGraphics::CreateDevice(const sVideoMode& mode) {
    // Comes first because ChooseMode and ResetDevice compare the requested size with the desktop
    // size stored here.
    GetScreenSize(m_desktopWidth, m_desktopHeight);
    m_system = CreateGpuSystem();
    if (!m_system) {
        ZT_LOG(3, "Direct3D creation failed");
        return false;
    }
    cWin32Application* app = cWin32Application::Instance();
    // The window never sees a size or place the display cannot take, not even for a moment: X ends the
    // program on a window of 65536 pixels.
    const sVideoMode chosen = ChooseMode(mode);
    app->SetWindowMode(chosen.x, chosen.y, chosen.width, chosen.height, !chosen.windowed);
    m_present = MakePresent(chosen);
    uint32_t code = kGpuOk;
    s_device = m_system->CreateDevice(m_present, code);
    if (!s_device) {
        ZT_LOG(3, "Unable create 3d device. Error: %x", code);
        return false;
    }
    FetchSurfaces();
    m_caps = s_device->GetCaps();
    // Skinned drawing then never picks the fixed-function vertex blending.
    m_caps.maxVertexBlendMatrices = 0;
    m_caps.maxVertexBlendMatrixIndex = 0;
    m_textureMemory = s_device->GetAvailableTextureMemory();
    // Uncompressed 32-bit textures are used only when the device reports texture memory; a report
    // of 0 selects the compressed DXT3 format. Loaded textures are reloaded only if that changes
    // the current format.
    uint32_t format = m_textureMemory > 0 ? PF_A8R8G8B8 : PF_DXT3;
    if (format != s_defaultTextureFormat)
        ChangeDefaultTextureFormat(format);
    app->AddListener(m_activationListener);
    m_listening = true;
    // Four zeros mean that no rectangle has been set. One given earlier through SetScreenRect is
    // kept; otherwise the requested size, starting at 0, 0, is used.
    if (!m_screenRect[0] && !m_screenRect[1] && !m_screenRect[2] && !m_screenRect[3]) {
        m_screenRect[2] = static_cast<uint32_t>(m_requestedMode.width);
        m_screenRect[3] = static_cast<uint32_t>(m_requestedMode.height);
    }
    BuildQuadIndices();
    // Gets the mode as requested, not the chosen one, because ResetDevice runs ChooseMode again.
    // An unchanged request is not logged a second time.
    return ResetDevice(mode);
}

// Takes over a device made elsewhere instead of creating one. It refuses null and refuses to
// replace an existing device. The reference passes to this object, whose destructor releases it.
bool cGraphics::AttachDevice(cGpuDevice* device) {
    if (!device || s_device)
        return false;
    s_device = device;
    m_present = device->GetPresent();
    // No display is queried on this path: the size of the device's back buffer stands in for the
    // desktop size and for the requested and current modes.
    m_desktopWidth = static_cast<int32_t>(m_present.width);
    m_desktopHeight = static_cast<int32_t>(m_present.height);
    m_requestedMode.width = m_desktopWidth;
    m_requestedMode.height = m_desktopHeight;
    m_requestedMode.windowed = true;
    m_currentMode = m_requestedMode;
    FetchSurfaces();
    m_caps = s_device->GetCaps();
    m_caps.maxVertexBlendMatrices = 0;
    m_caps.maxVertexBlendMatrixIndex = 0;
    m_textureMemory = s_device->GetAvailableTextureMemory();
    m_screenRect[2] = m_present.width;
    m_screenRect[3] = m_present.height;
    BuildQuadIndices();
    // No reset happens here, so the steps that ResetDevice takes after a successful reset,
    // viewport rule and then device state, are run directly.
    m_renderTargetIndex = -1;
    ApplyViewportRule();
    ApplyDeviceState();
    return true;
}

// Builds a shared index list for drawing quads as two triangles each. Quad n uses vertices 4n to
// 4n + 3, so quad 1 gives 4, 5, 6 and 6, 7, 4. The old buffer is deleted first, which allows
// repeated calls.
void cGraphics::BuildQuadIndices() {
    std::vector<uint16_t> indices(kQuadIndexCount);
    for (uint32_t i = 0; i + 6 <= kQuadIndexCount; i += 6) {
        // Indices are 16 bits wide, so the vertex numbers must stay below 65536, which leaves room
        // for 16384 quads at the most.
        uint16_t base = static_cast<uint16_t>(i / 6 * 4);
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3),
                                  base};
        std::copy(quad, quad + 6, indices.begin() + i);
    }
    delete m_quadIndices;
    m_quadIndices = new cIndexBuffer();
    m_quadIndices->Fill(indices.data(), kQuadIndexCount);
}

// Turns a request into a mode the display can take, using the stored desktop size and, for full
// screen, the modes listed by m_system. The request itself is left alone. Windowed modes are
// shrunk and moved onto the desktop; full-screen sizes are matched to the list, with x, y and bpp
// passed through.
sVideoMode cGraphics::ChooseMode(const sVideoMode& requested) {
    // The "video.*" settings come from a file the player can edit: whatever it holds, the game starts in a
    // mode the display offers. Each value that cannot be used is logged once with what is used instead.
    const bool report = !m_choiceReported || !SameMode(requested, m_reportedRequest);
    m_choiceReported = true;
    m_reportedRequest = requested;
    sVideoMode mode = requested;
    if (mode.width <= 0 || mode.height <= 0) {
        // A damaged "video.width" or "video.height" must not size the back buffer to nothing.
        if (report)
            ZT_LOG(1, "Video mode %i x %i unusable, using 1024 x 768", static_cast<int>(mode.width),
                   static_cast<int>(mode.height));
        mode.width = 1024;
        mode.height = 768;
    }
    const int32_t askedWidth = mode.width, askedHeight = mode.height;
    if (mode.windowed) {
        // A window as large as the desktop is cut to 100 pixels less, in 4:3 shape. Asking for
        // 1920 x 1080 on a desktop of that size first gives 1820 x 1365; that is too tall, so the
        // height test below makes it 1306 x 980.
        if (m_desktopWidth <= mode.width) {
            mode.width = m_desktopWidth - 100;
            mode.height = mode.width * 3 / 4;
        }
        if (m_desktopHeight <= mode.height) {
            mode.height = m_desktopHeight - 100;
            mode.width = mode.height * 4 / 3;
        }
        // A display too small for the rule still gets a window it can show.
        mode.width = std::clamp(mode.width, 1, std::max(m_desktopWidth, 1));
        // On a desktop 100 pixels high or less the subtraction above gives zero or a negative
        // size, which this brings back to at least 1.
        mode.height = std::clamp(mode.height, 1, std::max(m_desktopHeight, 1));
        if (report && (mode.width != askedWidth || mode.height != askedHeight))
            ZT_LOG(1, "Window %i x %i does not fit the %i x %i display, using %i x %i",
                   static_cast<int>(askedWidth), static_cast<int>(askedHeight),
                   static_cast<int>(m_desktopWidth), static_cast<int>(m_desktopHeight),
                   static_cast<int>(mode.width), static_cast<int>(mode.height));
        // x and y move the window from the display's middle: it stays wholly on the display.
        const int32_t roomX = std::max(0, (m_desktopWidth - mode.width) / 2);
        const int32_t roomY = std::max(0, (m_desktopHeight - mode.height) / 2);
        const int32_t askedX = mode.x, askedY = mode.y;
        // The offsets count from the centred position, so each may go as far as half the free
        // space either way: a window 1306 wide on a 1920 desktop allows -307 to 307.
        mode.x = std::clamp(mode.x, -roomX, roomX);
        mode.y = std::clamp(mode.y, -roomY, roomY);
        if (report && (mode.x != askedX || mode.y != askedY))
            ZT_LOG(1, "Window position %i, %i lies off the %i x %i display, using %i, %i",
                   static_cast<int>(askedX), static_cast<int>(askedY), static_cast<int>(m_desktopWidth),
                   static_cast<int>(m_desktopHeight), static_cast<int>(mode.x), static_cast<int>(mode.y));
        return mode;
    }
    // Gathers the modes of all four formats in one list. Duplicates do no harm, since the list is
    // only searched for a match and for a maximum.
    std::vector<sGpuDisplayMode> modes;
    for (eGpuFormat format :
         {eGpuFormat::X1R5G5B5, eGpuFormat::R5G6B5, eGpuFormat::R8G8B8, eGpuFormat::X8R8G8B8}) {
        std::vector<sGpuDisplayMode> some = m_system->GetDisplayModes(format);
        modes.insert(modes.end(), some.begin(), some.end());
    }
    if (!modes.empty()) {
        bool widthListed = false;
        uint32_t widest = 0;
        for (const sGpuDisplayMode& m : modes) {
            widthListed |= static_cast<int32_t>(m.width) == mode.width;
            widest = std::max(widest, m.width);
        }
        // The width is settled before the height. Falling back to the widest listed mode ensures
        // that the next loop finds at least one mode of this width, so tallest cannot stay 0.
        if (!widthListed)
            mode.width = static_cast<int32_t>(widest);
        bool heightListed = false;
        uint32_t tallest = 0;
        for (const sGpuDisplayMode& m : modes) {
            if (static_cast<int32_t>(m.width) != mode.width)
                continue;
            heightListed |= static_cast<int32_t>(m.height) == mode.height;
            tallest = std::max(tallest, m.height);
        }
        // Only heights offered with the chosen width count. With 1280 x 720 and 1920 x 1080
        // listed, a request for 1280 x 1024 becomes 1280 x 720, and one for 1600 x 900 becomes
        // 1920 x 1080.
        if (!heightListed)
            mode.height = static_cast<int32_t>(tallest);
    } else if (m_desktopWidth > 0 && m_desktopHeight > 0) {
        // With no mode listed the requested size stays, as far as the display reaches.
        mode.width = std::min(mode.width, m_desktopWidth);
        mode.height = std::min(mode.height, m_desktopHeight);
    }
    if (report && (mode.width != askedWidth || mode.height != askedHeight))
        ZT_LOG(1, "Video mode %i x %i is not offered by the display, using %i x %i",
               static_cast<int>(askedWidth), static_cast<int>(askedHeight), static_cast<int>(mode.width),
               static_cast<int>(mode.height));
    return mode;
}

// Besides filling in the device parameters this moves and sizes the window, so call it only when
// the mode is about to be used. The colour depth matters in full screen alone; a window leaves the
// format open.
sGpuPresent cGraphics::MakePresent(const sVideoMode& mode) {
    sGpuPresent present;
    // Sizes are raised to at least 1 before the conversion, because a negative number would become
    // a huge unsigned one.
    present.width = static_cast<uint32_t>(std::max(mode.width, 1));
    present.height = static_cast<uint32_t>(std::max(mode.height, 1));
    present.depthStencil = true;
    present.window = cWin32Application::Instance()->GetWindow();
    present.windowed = mode.windowed;
    if (mode.windowed) {
        present.format = eGpuFormat::Unknown;
    } else {
        switch (mode.bpp) {
        case 16:
            present.format = eGpuFormat::R5G6B5;
            break;
        case 24:
            present.format = eGpuFormat::R8G8B8;
            break;
        case 32:
            present.format = eGpuFormat::A8R8G8B8;
            break;
        default:
            // A back buffer of no format is refused, and would end the program at every start.
            ZT_LOG(1, "Video depth %i unusable, using 32 bits", static_cast<int>(mode.bpp));
            present.format = eGpuFormat::A8R8G8B8;
            break;
        }
    }
    // The window gets the size from present, not from mode, so that it agrees with the back buffer
    // even where the minimum of 1 applied.
    cWin32Application::Instance()->SetWindowMode(mode.x, mode.y, static_cast<int32_t>(present.width),
                                                 static_cast<int32_t>(present.height), !mode.windowed);
    return present;
}

// Makes shaders available if the hardware reaches both versions. The abilities come from the
// system object, or from the device when it was attached without one; with neither, default values
// are tested.
void cGraphics::InitShaders(int vertexVersion, int pixelVersion) {
    sGpuCaps caps = m_system ? m_system->GetCaps() : s_device ? s_device->GetCaps() : sGpuCaps();
    // Only the low 16 bits are compared, so 0xFFFE0200 counts as 0x0200. The versions passed in
    // must use that same encoding.
    int vertex = static_cast<int>(caps.vertexShaderVersion & 0xFFFF);
    int pixel = static_cast<int>(caps.pixelShaderVersion & 0xFFFF);
    if (vertex >= vertexVersion && pixel >= pixelVersion) {
        RegisterShaderResourceType();
        s_shadersAvailable = true;
    } else {
        ZT_LOG(2, "Could not initialize shaders. Vertex shader = %x, Pixel shader = %x\n",
               caps.vertexShaderVersion, caps.pixelShaderVersion);
    }
}

// Gives up everything tied to the device, resets it with a newly chosen mode and builds it all
// again. On failure it returns false with the surfaces released and the objects still lost;
// m_currentMode is kept, so OnApplicationActivate can try again.
bool cGraphics::ResetDevice(const sVideoMode& mode) {
    if (!s_device)
        return false;
    m_currentMode = mode;
    // A desktop of at most 800 pixels in width or 600 in height is always run in full screen,
    // whatever was requested.
    if (m_desktopWidth <= 800 || m_desktopHeight <= 600)
        m_currentMode.windowed = false;
    // The stack of pushed targets is dropped, since its textures are replaced further down.
    m_renderTargetIndex = -1;
    for (uint32_t stage = 0; stage < 8; ++stage)
        cTexture::ResetStage(stage);
    // Until the objects are made again nobody may make, fill or enter one (see cDeviceObjectsLock).
    cDeviceObjectsLock holdObjects;
    // Direct3D refuses a reset while certain resources or the surfaces fetched from the device are
    // still held, so both are let go before Reset.
    NotifyDeviceObjectsLost();
    ReleaseSurfaces();
    m_present = MakePresent(ChooseMode(m_currentMode));
    uint32_t code;
    {
        // The reset unbinds every stage.
        cCriticalSectionLock stages(&s_stageLock);
        code = s_device->Reset(m_present);
    }
    if (code != kGpuOk) {
        ZT_LOG(2, "Reset error: %x\n", code);
        return false;
    }
    // Needs the new m_present, whose size decides the letterbox. It only records and sets the
    // viewport; ApplyDeviceState sets it once more after changing the render target.
    ApplyViewportRule();
    FetchSurfaces();
    NotifyDeviceObjectsReset();
    // Replaced in place, so the list keeps its length and its order. A texture pointer obtained
    // from PopRenderTarget before the reset is no longer valid.
    for (cTexture*& texture : m_renderTargets) {
        delete texture;
        texture = cTexture::CreateRenderTarget();
    }
    ApplyDeviceState();
    return true;
}

cCriticalSection& cGraphics::GetStageLock() {
    return s_stageLock;
}

// Puts the device into the state that the members describe, because a reset returns it to
// defaults. s_device and the back buffer must be in place, so it runs after FetchSurfaces.
void cGraphics::ApplyDeviceState() {
    m_depthOn = m_depthAllowed;
    s_device->SetRenderState(kRsDepthEnable, m_depthOn);
    s_device->SetRenderState(kRsDepthWrite, m_depthOn);
    SetLighting(m_lighting);
    s_device->SetRenderState(kRsAmbient, m_ambient);
    m_clipActive = false;
    // Stages 1 to 7 are switched off, but their arguments are prepared so that enabling one
    // combines the result so far with its texture. Stage 0 was set up by SetLighting above.
    for (uint32_t stage = 1; stage < 8; ++stage) {
        s_device->SetStageState(stage, kTsColorOp, kStageDisable);
        s_device->SetStageState(stage, kTsColorArg1, kArgCurrent);
        s_device->SetStageState(stage, kTsColorArg2, kArgTexture);
        s_device->SetStageState(stage, kTsAlphaOp, kStageDisable);
        s_device->SetStageState(stage, kTsAlphaArg1, kArgCurrent);
        s_device->SetStageState(stage, kTsAlphaArg2, kArgTexture);
    }
    s_device->SetRenderTarget(m_backBuffer);
    // The render target's change resets the device viewport; the rule's viewport stays current.
    ApplyViewport();
    // Recorded because the loop below sets this filter directly; SetTextureFilter then skips a
    // request for the same one.
    m_appliedFilter = m_textureFilter;
    cCriticalSectionLock stages(&s_stageLock);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        s_textureBound[stage] = stage == 0;
        s_device->SetSamplerState(stage, kSsMinFilter, m_textureFilter);
        s_device->SetSamplerState(stage, kSsMagFilter, m_textureFilter);
        s_device->SetSamplerState(stage, kSsMaxAnisotropy, 4);
    }
    m_vertexBlend = false;
    s_device->SetRenderState(kRsIndexedVertexBlendEnable, 0);
    s_device->SetRenderState(kRsVertexBlend, kVertexBlendOff);
}

// Works out the largest centred 4:3 area of the back buffer, stores it as the current viewport and
// hands it to the device.
void cGraphics::ApplyViewportRule() {
    if (!s_device)
        return;
    uint32_t width = m_present.width, height = m_present.height;
    // The picture keeps its 4:3 shape on every display: bars beside it on a wider one, above and below it
    // on a narrower one (5:4), none only where the shapes agree.
    sViewport viewport;
    // Cross-multiplying compares the shapes exactly, without rounding, and 64 bits keep the
    // products from overflowing. For 1920 x 1080 it compares 5760 with 4320.
    const uint64_t wide = uint64_t(width) * 3, tall = uint64_t(height) * 4;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = width;
    viewport.height = height;
    if (wide > tall) {
        // 1920 x 1080 gives a width of 1440 and x = 240. In the narrower case below, 1280 x 1024
        // gives a height of 960 and y = 32.
        viewport.width = height * 4 / 3;
        viewport.x = (width - viewport.width) / 2;
    } else if (wide < tall) {
        viewport.height = width * 3 / 4;
        viewport.y = (height - viewport.height) / 2;
    }
    m_letterboxed = wide != tall;
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    {
        // Held just for the copy, so a reader on another thread gets a whole viewport and does not
        // wait for the device call.
        cCriticalSectionLock lock(s_viewportLock);
        s_viewport = viewport;
    }
    ApplyViewport();
}

// Reads s_viewport without the lock, so it belongs on the main thread, the one that writes it.
void cGraphics::ApplyViewport() {
    if (s_device)
        s_device->SetViewport(ToGpuViewport(s_viewport));
}

// A device can be lost while the program is in the background. Coming back is the moment to reset
// it, in the mode last used; when the device reports no trouble nothing happens.
void cGraphics::OnApplicationActivate(bool active) {
    if (active && s_device && s_device->TestCooperativeLevel() != kGpuOk)
        ResetDevice(m_currentMode);
}

bool cGraphics::IsDeviceOk() {
    return s_device && s_device->TestCooperativeLevel() == kGpuOk;
}

// Starts a frame: zeroes the counters, clears the targets and puts back the states that drawing
// may have changed. EndFrame is its counterpart.
void cGraphics::BeginFrame() {
    if (!s_device)
        return;
    m_currentCamera = nullptr;
    s_triangleCount = 0;
    s_drawCallCount = 0;
    // Clear is confined to the viewport, so it is widened to the whole back buffer first;
    // otherwise the letterbox bars would not be cleared.
    if (m_letterboxed)
        s_device->SetViewport(sGpuViewport{0, 0, m_present.width, m_present.height, 0.0f, 1.0f});
    s_currentVertexBuffer = nullptr;
    s_currentIndexBuffer = nullptr;
    // A post effect pushed its targets during the update, so the clear below reaches only the captured
    // level: the back buffer is cleared too, or its letterbox bars would keep old pixels.
    if (m_renderTargetIndex >= 0 && m_backBuffer) {
        s_device->SetRenderTarget(m_backBuffer);
        s_device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        // Goes back to the pushed target, so that the scene is still drawn into the texture and
        // not onto the back buffer.
        m_renderTargets[static_cast<size_t>(m_renderTargetIndex)]->SetAsRenderTarget();
    }
    s_device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    if (m_letterboxed)
        ApplyViewport();
    s_device->BeginScene();
    s_device->SetRenderState(kRsAlphaBlendEnable, 1);
    s_device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    s_device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    s_device->SetStageState(0, kTsTransformFlags, kTexTransformCount2);
    s_device->SetStageState(0, kTsTexCoordIndex, 0);
    SetDepthEnabled(m_depthAllowed);
    // -1 matches no filter, which forces the next call to set the samplers again even if the
    // filter is unchanged.
    m_appliedFilter = -1;
    SetTextureFilter(m_textureFilter);
    // Taken only after SetTextureFilter, which uses the same lock and marks stage 0 as bound. The
    // flags are cleared here so that the frame starts with no stage marked.
    cCriticalSectionLock stages(&s_stageLock);
    for (bool& bound : s_textureBound)
        bound = false;
    for (uint32_t stage = 1; stage < 8; ++stage) {
        s_device->SetStageState(stage, kTsColorOp, kStageDisable);
        s_device->SetStageState(stage, kTsAlphaOp, kStageDisable);
    }
}

// Ends the scene, shows it and logs the device's reports. Targets still pushed at this point are
// dropped, so the next frame starts on the back buffer unless something pushes again.
void cGraphics::EndFrame() {
    if (!s_device)
        return;
    s_device->EndScene();
    s_device->Present(); // loss is found by the activation listener and IsDeviceOk
    LogDeviceReports();
    if (m_renderTargetIndex >= 0) {
        m_renderTargetIndex = -1;
        if (m_backBuffer)
            s_device->SetRenderTarget(m_backBuffer);
    }
}

void cGraphics::LogDeviceReports() {
    // What the device could not return as a result (misuse, a shader it failed to build) goes to the log,
    // each line once: a fault repeated every frame must not fill the log.
    constexpr size_t kRemembered = 1024;
    for (const std::string& report : s_device->TakeMisuseReports()) {
        // Once 1024 different reports are remembered, nothing more is logged. The set stops
        // growing there, which also means that the closing notice below appears only once.
        if (m_loggedReports.size() >= kRemembered)
            return;
        if (m_loggedReports.insert(report).second)
            ZT_LOG(2, "GPU device: %s\n", report.c_str());
        if (m_loggedReports.size() == kRemembered)
            ZT_LOG(2, "GPU device: further reports are not logged\n");
    }
}

// Order is left, top, then the two values that CreateDevice fills with width and height. It is
// only stored here; the device is not touched.
void cGraphics::SetScreenRect(const uint32_t rect[4]) {
    std::copy(rect, rect + 4, m_screenRect);
}

void cGraphics::SetTextureQuality(bool high) {
    // High quality has an effect only when the device reported texture memory; otherwise DXT3
    // stays. The comparison below avoids reloading every texture for an unchanged format.
    uint32_t format = high && m_textureMemory > 0 ? PF_A8R8G8B8 : PF_DXT3;
    if (format != s_defaultTextureFormat)
        ChangeDefaultTextureFormat(format);
}

// Changes the filter of all eight stages until the next BeginFrame, which returns to
// m_textureFilter. The widening to 64 bits keeps every filter value distinct from the -1 used to
// force an update.
void cGraphics::SetTextureFilter(uint32_t filter) {
    if (static_cast<int64_t>(filter) == m_appliedFilter || !s_device)
        return;
    m_appliedFilter = filter;
    cCriticalSectionLock stages(&s_stageLock);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        s_textureBound[stage] = stage == 0;
        s_device->SetSamplerState(stage, kSsMinFilter, filter);
        s_device->SetSamplerState(stage, kSsMagFilter, filter);
    }
}

// Chooses what the stage 0 texture is multiplied by: the lit diffuse colour, or the constant
// texture factor when lighting is off. The choice is stored even without a device, and
// ApplyDeviceState applies it later.
void cGraphics::SetLighting(bool on) {
    m_lighting = on;
    if (!s_device)
        return;
    s_device->SetRenderState(kRsLighting, on);
    uint32_t second = on ? kArgDiffuse : kArgFactor;
    s_device->SetStageState(0, kTsColorOp, kStageModulate);
    s_device->SetStageState(0, kTsColorArg1, kArgTexture);
    s_device->SetStageState(0, kTsColorArg2, second);
    s_device->SetStageState(0, kTsAlphaOp, kStageModulate);
    s_device->SetStageState(0, kTsAlphaArg1, kArgTexture);
    s_device->SetStageState(0, kTsAlphaArg2, second);
}

// Depth test and depth write are switched together. m_depthAllowed has the last word: while it is
// false, asking for depth leaves it off, and m_depthOn records the outcome.
void cGraphics::SetDepthEnabled(bool on) {
    m_depthOn = on && m_depthAllowed;
    if (!s_device)
        return;
    s_device->SetRenderState(kRsDepthEnable, m_depthOn);
    s_device->SetRenderState(kRsDepthWrite, m_depthOn);
}

void cGraphics::SetVertexBlend(bool on) {
    m_vertexBlend = on;
    if (!s_device)
        return;
    s_device->SetRenderState(kRsIndexedVertexBlendEnable, on);
    s_device->SetRenderState(kRsVertexBlend, on ? kVertexBlend3 : kVertexBlendOff);
}

// No copy is kept in a member, so a device reset loses this setting and the caller has to make it
// again.
void cGraphics::SetSeparateAlphaBlend(bool enable, uint32_t blendOpAlpha) {
    if (!s_device)
        return;
    s_device->SetRenderState(kRsSeparateAlphaBlendEnable, enable);
    s_device->SetRenderState(kRsBlendOpAlpha, blendOpAlpha);
}

// Limits drawing to the x and y range of box with four planes: lowest y, highest x, highest y,
// lowest x. There is no limit in z, but the box needs some depth: with equal z values two of the
// three points of a plane coincide and define none.
void cGraphics::SetClipRect(bool enable, const cBoundingBox& box) {
    m_clipActive = enable;
    if (!s_device)
        return;
    if (!enable) {
        s_device->SetRenderState(kRsClipPlaneEnable, 0);
        return;
    }
    const cVector3d& lo = box.min;
    const cVector3d& hi = box.max;
    // Each plane keeps the inside of the rectangle on its positive side.
    m_worldPlanes[0].FromPoints(cVector3d(hi.x, lo.y, lo.z), cVector3d(lo.x, lo.y, lo.z),
                                cVector3d(lo.x, lo.y, hi.z));
    m_worldPlanes[1].FromPoints(cVector3d(hi.x, hi.y, lo.z), cVector3d(hi.x, lo.y, lo.z),
                                cVector3d(hi.x, hi.y, hi.z));
    m_worldPlanes[2].FromPoints(cVector3d(lo.x, hi.y, lo.z), cVector3d(hi.x, hi.y, lo.z),
                                cVector3d(hi.x, hi.y, hi.z));
    m_worldPlanes[3].FromPoints(cVector3d(lo.x, lo.y, lo.z), cVector3d(lo.x, hi.y, lo.z),
                                cVector3d(lo.x, lo.y, hi.z));
    // With shaders, clip planes are given in clip space, so the world planes are converted with
    // the current view-projection. They have to be set again when the camera changes.
    if (s_shadersAvailable) {
        cMatrix m = s_viewProjection;
        // A plane transforms by the transposed inverse of the matrix used for points. If the
        // view-projection halves x, the plane (1, 0, 0, -10) becomes (2, 0, 0, -10): the point x =
        // 10 moves to 5 and still lies on it. A matrix without an inverse is replaced by the
        // identity.
        if (!m.Inverse())
            m.SetIdentity();
        m.Transpose();
        for (int i = 0; i < 4; ++i)
            m_clipSpacePlanes[i] = TransformPlane(Normalized(m_worldPlanes[i]), m);
        SetPlanes(m_clipSpacePlanes);
    } else {
        SetPlanes(m_worldPlanes);
    }
}

// Switches clipping for a draw using the planes from the last SetClipRect, without computing them
// again. The clip-space set is used only when shaders are available, since SetClipRect fills it in
// that case alone.
void cGraphics::ApplyClipPlanes(bool enable, bool clipSpace) {
    if (!s_device)
        return;
    if (!enable) {
        s_device->SetRenderState(kRsClipPlaneEnable, 0);
        return;
    }
    SetPlanes(clipSpace && s_shadersAvailable ? m_clipSpacePlanes : m_worldPlanes);
}

// Enters the next level of a stack of render targets. Textures stay in the list after a pop and
// are used again, so the 0x303030 clear happens only when one is first made; a reused one still
// holds its old picture.
void cGraphics::PushRenderTarget() {
    ++m_renderTargetIndex;
    if (static_cast<size_t>(m_renderTargetIndex) >= m_renderTargets.size()) {
        cTexture* texture = cTexture::CreateRenderTarget();
        m_renderTargets.push_back(texture);
        texture->Clear(0x303030);
    }
    m_renderTargets[static_cast<size_t>(m_renderTargetIndex)]->SetAsRenderTarget();
}

// Leaves the current level and returns its texture, or null if nothing was pushed. After two
// pushes, a pop returns texture 1 and makes texture 0 the target; the next returns to the back
// buffer. The texture still belongs to the stack, and the next push at that level draws over it.
cTexture* cGraphics::PopRenderTarget() {
    if (m_renderTargetIndex < 0)
        return nullptr;
    cTexture* taken = m_renderTargets[static_cast<size_t>(m_renderTargetIndex)];
    --m_renderTargetIndex;
    if (m_renderTargetIndex >= 0)
        m_renderTargets[static_cast<size_t>(m_renderTargetIndex)]->SetAsRenderTarget();
    else if (s_device && m_backBuffer)
        s_device->SetRenderTarget(m_backBuffer);
    return taken;
}

// Gives the viewport as corners in back-buffer pixels, with its depth range as z: 1920 x 1080
// gives 240, 0, 0 to 1680, 1080, 1. The copy under the lock keeps position and size consistent.
cBoundingBox cGraphics::GetViewportBox() const {
    cBoundingBox box;
    sViewport v;
    {
        cCriticalSectionLock lock(s_viewportLock);
        v = s_viewport;
    }
    box.min = cVector3d(static_cast<float>(v.x), static_cast<float>(v.y), v.minZ);
    box.max = cVector3d(static_cast<float>(v.x + v.width), static_cast<float>(v.y + v.height), v.maxZ);
    return box;
}

void cGraphics::SetWorldTransform(const cMatrix& m) {
    s_world = m;
    // Points are row vectors, so the world matrix stands on the left and acts first. The product
    // is not updated when the view-projection changes later; set the world matrix again after a
    // camera change.
    s_worldViewProjection = m * s_viewProjection;
    if (s_device)
        s_device->SetTransform(kTransformWorld, ToGpuMatrix(m));
}

// Index 0 is the device's world matrix slot, so it replaces what SetWorldTransform sent there,
// while s_world and the combined matrix stay as they were.
void cGraphics::SetBlendMatrix(uint32_t index, const cMatrix& m) {
    if (s_device)
        s_device->SetTransform(kTransformWorld + index, ToGpuMatrix(m));
}

// Draws from the buffers already set on the device, starting at vertex 0 and index 0. The colour
// sources are set each time because DrawColored leaves them pointing at a material or a constant
// colour.
void cGraphics::DrawIndexedTriangles(uint32_t vertexCount, uint32_t triangleCount) {
    if (!s_device)
        return;
    s_device->SetRenderState(kRsDiffuseMaterialSource, kSourceColor1);
    s_device->SetStageState(0, kTsColorOp, kStageModulate);
    s_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    s_device->SetStageState(0, kTsAlphaArg2, kArgDiffuse);
    s_triangleCount += triangleCount;
    s_drawCallCount += 1;
    s_device->DrawIndexedTriangles(0, 0, vertexCount, 0, triangleCount);
}

// Draws unindexed triangles in one colour, multiplied by the texture through the stage 0 operation
// that is already set. The colour has to travel by the route that matches the lighting: as a
// material when lit, as the texture factor when not.
void cGraphics::DrawColored(uint32_t startVertex, uint32_t triangleCount, const sColor& colour) {
    if (!s_device)
        return;
    // This method is static and there may be no graphics object; it then draws as if lighting were
    // off.
    cGraphics* graphics = Peek();
    if (graphics && graphics->m_lighting) {
        sGpuMaterial material;
        material.diffuse = sGpuColor{colour.r, colour.g, colour.b, colour.a};
        material.ambient = material.diffuse;
        material.emissive = sGpuColor{0, 0, 0, 0};
        material.power = 0.0f;
        s_device->SetMaterial(material);
        s_device->SetRenderState(kRsDiffuseMaterialSource, kSourceMaterial);
        s_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
        s_device->SetStageState(0, kTsAlphaArg2, kArgDiffuse);
    } else {
        s_device->SetRenderState(kRsTextureFactor, MakeARGB(colour.a, colour.r, colour.g, colour.b));
        s_device->SetStageState(0, kTsColorArg2, kArgFactor);
        s_device->SetStageState(0, kTsAlphaArg2, kArgFactor);
    }
    s_device->DrawTriangles(startVertex, triangleCount);
}

// Alpha comes first in the arguments, unlike the red, green, blue, alpha order used to fill the
// material in DrawColored.
uint32_t cGraphics::MakeARGB(float a, float r, float g, float b) {
    return PackARGBTruncated(a, r, g, b);
}
