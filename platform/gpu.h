#pragma once
// The GPU in the engine's terms: a state-machine device with a fixed-function subset (transforms, lights,
// material, texture stages, user clip planes, blending), vertex and 16-bit index buffers, vertex layouts,
// textures, render targets and depth-stencil surfaces, plus shader programs for effects.
//
// Conventions the engine relies on (every backend keeps them):
// - matrices are row-major for row vectors (p x M) and are used exactly as given;
// - clip-space depth runs 0..1, y up; pixel (0, 0) is the top-left one and a pixel's centre sits on
//   integer coordinates (so a quad from -0.5 to w - 0.5 covers w pixels exactly);
// - packed colours are 32-bit ARGB (in memory B, G, R, A);
// - front faces wind clockwise on screen; the default culling removes counter-clockwise ones.
//
// Threads: object creation, Lock/Unlock and Release may be called from any thread; everything else
// (state, binding, drawing, present, reset) belongs to the thread that created the device.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace platform {

// Pixel formats of textures and surfaces. The numbering is the engine's own pixel-format code.
enum class eGpuFormat : uint32_t {
    Unknown = 0,
    R8G8B8 = 1,
    A8R8G8B8 = 2,
    X8R8G8B8 = 3,
    R5G6B5 = 4,
    A1R5G5B5 = 5,
    A4R4G4B4 = 6,
    V8U8 = 7,
    Dxt3 = 8,
    Dxt1 = 9,
    X1R5G5B5 = 10,
    D24S8 = 11,
};

bool IsCompressedFormat(eGpuFormat format);
// Bytes of one row of pixels (of one row of 4 x 4 blocks for compressed formats); 0 for Unknown.
uint32_t GetFormatPitch(eGpuFormat format, uint32_t width);
// Rows of the pitch above that a surface of that height holds.
uint32_t GetFormatRows(eGpuFormat format, uint32_t height);

// Results. 0 is success; the others are shown as hexadecimal numbers in log lines.
enum eGpuResult : uint32_t {
    kGpuOk = 0,
    kGpuDeviceLost = 0x88760868,
    kGpuDeviceNotReset = 0x88760869,
    kGpuInvalidCall = 0x8876086C,
    kGpuNotAvailable = 0x8876086A,
    kGpuOutOfMemory = 0x8007000E,
};

// ---- Vertex layouts ----

// Flexible-format flags: which components a vertex holds, in this order in memory.
namespace fvf {
constexpr uint32_t kXyz = 0x002;
constexpr uint32_t kXyzRhw = 0x004;
constexpr uint32_t kNormal = 0x010;
constexpr uint32_t kPointSize = 0x020;
constexpr uint32_t kDiffuse = 0x040;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;
constexpr uint32_t kDeclared = 0xFFFFFFFF; // a layout given by elements instead of flags
inline constexpr uint32_t Tex(uint32_t count) {
    return count << kTexCountShift;
}
} // namespace fvf

// Bytes per vertex of a flag set (position forms 0x002..0x00E, normal, point size, colours, texture sets
// with their 1..4-float sizes in bits 16 and up).
uint32_t GetFvfStride(uint32_t flags);

// Element types: the numbering model files store.
enum eElementType : uint8_t {
    kElemFloat1 = 0,
    kElemFloat2 = 1,
    kElemFloat3 = 2,
    kElemFloat4 = 3,
    kElemColor = 4, // packed ARGB, read as B, G, R, A bytes scaled to 0..1
    kElemUByte4 = 5,
    kElemShort2 = 6,
    kElemShort4 = 7,
    kElemUByte4N = 8,
    kElemShort2N = 9,
    kElemShort4N = 10,
    kElemUShort2N = 11,
    kElemUShort4N = 12,
    kElemUDec3 = 13, // three unsigned 10-bit values
    kElemDec3N = 14, // three signed 10-bit values scaled to -1..1
    kElemFloat16x2 = 15,
    kElemFloat16x4 = 16,
    kElemUnused = 17,
};
enum eElementUsage : uint8_t {
    kUsePosition = 0,
    kUseBlendWeight = 1,
    kUseBlendIndices = 2,
    kUseNormal = 3,
    kUsePointSize = 4,
    kUseTexCoord = 5,
    kUseTangent = 6,
    kUseBinormal = 7,
    kUseTessFactor = 8,
    kUsePositionT = 9, // already transformed to screen pixels
    kUseColor = 10,
    kUseFog = 11,
    kUseDepth = 12,
    kUseSample = 13,
};
constexpr uint32_t kGpuTexCoordSets = 8;

// One component of a declared layout; 8 bytes, the layout model files store. A stream of 0xFF ends a
// list.
struct sVertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = kElemUnused;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};
static_assert(sizeof(sVertexElement) == 8, "element records are 8 bytes");

uint32_t GetElementSize(uint8_t type); // 0 for unknown types
// The elements a flag set stands for, in memory order.
std::vector<sVertexElement> GetFvfElements(uint32_t flags);
// The elements before the end marker (stream 0xFF or type unused), at most count of them.
std::vector<sVertexElement> TakeElements(const sVertexElement* elements, uint32_t count);
// Why a device cannot draw from these elements (empty when it can). Drawable: stream 0, the default
// method, every type above, and the usages position, normal, tangent, binormal, blend weights and
// indices (index 0 each), colours 0 and 1, texture sets 0..7 and point size (read for points only, so
// triangles skip it). Everything else, or a usage given twice, is refused.
std::string CheckLayout(const std::vector<sVertexElement>& elements);

// ---- State ----

enum eRenderState : uint32_t {
    kRsDepthEnable,
    kRsDepthWrite,
    kRsDepthFunc, // eCompare
    kRsCullMode,  // eCull
    kRsLighting,
    kRsAmbient,               // ARGB
    kRsDiffuseMaterialSource, // eMaterialSource
    kRsAmbientMaterialSource,
    kRsColorVertex,
    kRsSpecularEnable,
    kRsNormalizeNormals,
    kRsAlphaBlendEnable,
    kRsSrcBlend,  // eBlend
    kRsDestBlend, // eBlend
    kRsBlendOp,   // eBlendOp
    kRsSeparateAlphaBlendEnable,
    kRsSrcBlendAlpha,
    kRsDestBlendAlpha,
    kRsBlendOpAlpha,
    kRsAlphaTestEnable,
    kRsAlphaRef,
    kRsAlphaFunc,
    kRsTextureFactor,   // ARGB
    kRsClipPlaneEnable, // bit i enables plane i
    kRsIndexedVertexBlendEnable,
    kRsVertexBlend,      // eVertexBlend
    kRsColorWriteEnable, // bits 0 red, 1 green, 2 blue, 3 alpha
    kRenderStateCount
};

enum eCompare : uint32_t {
    kCmpNever = 1,
    kCmpLess,
    kCmpEqual,
    kCmpLessEqual,
    kCmpGreater,
    kCmpNotEqual,
    kCmpGreaterEqual,
    kCmpAlways
};
enum eCull : uint32_t { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum eBlend : uint32_t {
    kBlendZero = 1,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendDestColor,
    kBlendInvDestColor
};
enum eBlendOp : uint32_t { kOpAdd = 1, kOpSubtract, kOpRevSubtract, kOpMin, kOpMax };
enum eMaterialSource : uint32_t { kSourceMaterial = 0, kSourceColor1 = 1, kSourceColor2 = 2 };
enum eVertexBlend : uint32_t { kVertexBlendOff = 0, kVertexBlend1 = 1, kVertexBlend2 = 2, kVertexBlend3 = 3 };

constexpr uint32_t kGpuStages = 8;
constexpr uint32_t kGpuLights = 8;
constexpr uint32_t kGpuClipPlanes = 6;

enum eStageState : uint32_t {
    kTsColorOp,
    kTsColorArg1,
    kTsColorArg2,
    kTsAlphaOp,
    kTsAlphaArg1,
    kTsAlphaArg2,
    kTsTexCoordIndex,
    kTsTransformFlags, // eTexTransform
    kStageStateCount
};
enum eStageOp : uint32_t {
    kStageDisable = 1,
    kStageSelectArg1,
    kStageSelectArg2,
    kStageModulate,
    kStageModulate2x,
    kStageModulate4x,
    kStageAdd,
    kStageAddSigned,
    kStageAddSigned2x,
    kStageSubtract,
    kStageAddSmooth,
    kStageBlendDiffuseAlpha,
    kStageBlendTextureAlpha,
    kStageBlendFactorAlpha,
};
// Stage arguments; the two modifier bits may be or-ed in.
enum eStageArg : uint32_t {
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgFactor = 3,
    kArgSpecular = 4,
    kArgComplement = 0x10,
    kArgAlphaReplicate = 0x20
};
enum eTexTransform : uint32_t { kTexTransformOff = 0, kTexTransformCount2 = 2, kTexTransformCount3 = 3 };

enum eSamplerState : uint32_t {
    kSsMinFilter,
    kSsMagFilter,
    kSsMipFilter,
    kSsMaxAnisotropy,
    kSamplerStateCount
};
enum eFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };

// Transform slots: view, projection, the eight texture transforms (kTransformTexture0 + stage) and the world;
// the world matrices of vertex blending are kTransformWorld + index (index 0 is the world itself).
enum eTransform : uint32_t {
    kTransformView = 2,
    kTransformProjection = 3,
    kTransformTexture0 = 16,
    kTransformWorld = 256,
};
constexpr uint32_t kGpuBlendMatrices = 4;

struct sGpuMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool operator==(const sGpuMatrix& o) const;
};

struct sGpuViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const sGpuViewport& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && minZ == o.minZ &&
               maxZ == o.maxZ;
    }
};

struct sGpuColor {
    float r = 0, g = 0, b = 0, a = 0;
};

enum eLightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

struct sGpuLight {
    uint32_t type = kLightDirectional;
    sGpuColor diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};

struct sGpuMaterial {
    sGpuColor diffuse, ambient, specular, emissive;
    float power = 0;
};

enum eClearFlags : uint32_t { kClearTarget = 1, kClearDepth = 2, kClearStencil = 4 };

enum class eGpuPool : uint32_t {
    Managed,      // survives a reset
    Default,      // must be released before a reset
    SystemMemory, // CPU only: locked and read, never drawn
};

class cGpuDevice;

// A device object with a shared count. The creator holds one reference; Release at zero destroys it.
class cGpuObject {
public:
    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // Returns the references left.
    uint32_t Release();
    uint32_t GetRefCount() const { return m_refs.load(); }
    bool IsReleased() const { return m_released.load(); }
    uint32_t GetId() const { return m_id; }
    eGpuPool GetPool() const { return m_pool; }

protected:
    cGpuObject(cGpuDevice* device, eGpuPool pool);
    virtual ~cGpuObject() = default;
    friend class cGpuDeviceBase;
    cGpuDevice* m_device;
    eGpuPool m_pool;
    uint32_t m_id;
    std::atomic<uint32_t> m_refs{1};
    std::atomic<bool> m_released{false};
};

// A span of bytes (of a buffer) or of rows (of a texture) written since the backend last took it.
struct sDirtySpan {
    uint32_t begin = 0, end = 0; // empty when begin == end
    void Add(uint32_t from, uint32_t to) {
        if (begin == end) {
            begin = from;
            end = to;
        } else {
            begin = from < begin ? from : begin;
            end = to > end ? to : end;
        }
    }
    bool IsEmpty() const { return begin == end; }
};

// The processor's copy of a buffer's or a texture's contents and what of it was written since the backend
// last took it: bytes of a buffer, rows of a texture. Written between Lock and Unlock, from any thread, one
// lock at a time; the owner's draws take what was written.
class cGpuStaging {
public:
    const uint8_t* GetData() const { return m_data.data(); }
    // What the next upload will send.
    sDirtySpan GetDirtySpan() const;
    bool HasDirty() const { return m_hasDirty.load(std::memory_order_acquire); }
    // Bytes of the processor's copy held now.
    size_t GetStagingBytes() const { return m_data.capacity(); }

    // For backends. Everything goes up again (a new GPU copy), or nothing (the GPU holds it already).
    void MarkAllDirty();
    void MarkClean();
    // Calls upload(span, data) with what was written since the last call and forgets it; runs under the
    // lock of the contents, so no Lock starts meanwhile. Nothing while locked.
    template <typename F> void TakeDirty(F&& upload) {
        if (!m_hasDirty.load(std::memory_order_acquire))
            return; // the common case of a draw: nothing written, no lock taken
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_locked)
            return;
        if (!m_dirty.IsEmpty())
            upload(m_dirty, m_data.data());
        m_dirty = sDirtySpan();
        m_hasDirty.store(false, std::memory_order_release);
    }

protected:
    // units: how many bytes or rows the contents have (all of them are dirty at first).
    void InitStaging(size_t bytes, uint32_t units);
    // The same with contents already written (moved in).
    void InitStaging(std::vector<uint8_t>&& contents, uint32_t units);
    // For Lock: claims units [begin, end); false while another lock holds them.
    bool BeginWrite(uint32_t begin, uint32_t end);
    // For Unlock: what was claimed becomes dirty; false when nothing was locked.
    bool EndWrite();
    // The copy is let go (an object released for good keeps no contents).
    void DropStaging();
    // The copy is let go once the GPU holds all of it (nothing dirty, nothing locked); a later write gets
    // a new cleared copy (see RestoreStaging). False when it is kept.
    bool DropUploadedStaging();
    // After DropUploadedStaging: a cleared copy of the size it had, nothing dirty. False when none was
    // dropped.
    bool RestoreStaging();

    std::vector<uint8_t> m_data;
    uint32_t m_units = 0;
    mutable std::mutex m_mutex; // the lock state and the spans
    bool m_locked = false;
    // The bytes of the copy that DropUploadedStaging let go (0: none).
    size_t m_droppedBytes = 0;
    sDirtySpan m_locking;
    sDirtySpan m_dirty;
    std::atomic<bool> m_hasDirty{false};
};

// A vertex buffer or a 16-bit index buffer. Writes go to a CPU copy (reads are served from it); the bytes
// written reach the GPU when the buffer is next drawn after Unlock, and only those.
class cGpuBuffer : public cGpuObject, public cGpuStaging {
public:
    bool IsIndex() const { return m_index; }
    uint32_t GetSize() const { return m_size; }
    bool IsDynamic() const { return m_pool == eGpuPool::Default; }
    // A byte range; size 0 means to the end. Null for a range outside the buffer or while locked.
    void* Lock(uint32_t offset, uint32_t size);
    void Unlock();
    // Changes with every unlock: what was derived from the contents is stale when it differs.
    uint32_t GetVersion() const { return m_version.load(); }
    // The smallest and largest of count indices from first (an index buffer's); false while locked. Kept as
    // block ranges per version, so a draw's check costs its length over 256, not its length.
    bool GetIndexRange(uint32_t first, uint32_t count, uint32_t& lowest, uint32_t& highest);

protected:
    cGpuBuffer(cGpuDevice* device, eGpuPool pool, bool index, uint32_t size);
    friend class cGpuDeviceBase;
    bool m_index;
    uint32_t m_size;
    std::atomic<uint32_t> m_version{0};
    std::vector<std::pair<uint16_t, uint16_t>> m_blockRange;
    uint32_t m_blockVersion = 0xFFFFFFFF;
    // The device's thread alone asks for ranges: the last answer needs no lock.
    struct sIndexQuery {
        uint32_t version = 0xFFFFFFFF, first = 0, count = 0, lowest = 0, highest = 0;
    } m_lastQuery;

public:
    uint32_t nativeName = 0; // backend object
};

struct sLockedRect {
    void* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t rows = 0;
};

// A texture (one level), a render-target texture, the back buffer, or a depth-stencil surface.
class cGpuTexture : public cGpuObject, public cGpuStaging {
public:
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    eGpuFormat GetFormat() const { return m_format; }
    bool IsRenderTarget() const { return m_renderTarget; }
    bool IsDepthStencil() const { return m_format == eGpuFormat::D24S8; }
    bool IsBackBuffer() const { return m_backBuffer; }
    uint32_t GetPitch() const { return GetFormatPitch(m_format, m_width); }
    uint32_t GetRows() const { return GetFormatRows(m_format, m_height); }
    // Rows of level 0 from firstRow (rowCount 0: to the end), each GetPitch bytes; rows are rows of 4 x 4
    // blocks for compressed formats. Only the rows locked go up to the GPU. Not for render targets or
    // depth-stencil surfaces (their pixels live on the GPU: read them with cGpuDevice::ReadPixels).
    sLockedRect Lock(uint32_t firstRow = 0, uint32_t rowCount = 0);
    void Unlock();
    // A backend whose GPU keeps the pixels lets the processor's copy go after the upload: a picture is
    // not held twice. A later Lock writes into a new cleared copy, and only its rows go up again.
    bool DropUploadedCopy() { return DropUploadedStaging(); }
    bool HasProcessorCopy() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_data.empty();
    }

protected:
    // contents, when given, become level 0 (moved, not copied; its size is GetPitch() x GetRows()).
    cGpuTexture(cGpuDevice* device, eGpuPool pool, uint32_t width, uint32_t height, eGpuFormat format,
                bool renderTarget, bool backBuffer, std::vector<uint8_t>* contents = nullptr);
    friend class cGpuDeviceBase;
    uint32_t m_width, m_height;
    eGpuFormat m_format;
    bool m_renderTarget, m_backBuffer;

public:
    uint32_t nativeName = 0;
    uint32_t nativeDepth = 0;
};

// A vertex layout from flags or from elements.
class cGpuLayout : public cGpuObject {
public:
    uint32_t GetFvf() const { return m_fvf; }
    const std::vector<sVertexElement>& GetElements() const { return m_elements; }
    uint32_t GetStride() const { return m_stride; }

protected:
    cGpuLayout(cGpuDevice* device, uint32_t fvf, std::vector<sVertexElement> elements);
    friend class cGpuDeviceBase;
    uint32_t m_fvf;
    std::vector<sVertexElement> m_elements; // flags are turned into elements too
    uint32_t m_stride;

public:
    uint32_t nativeName = 0;
};

// A shader program for effect drawing, from GLSL sources: the device puts "#version 450 core" (and, for
// the vertex shader, its own helpers) in front, so the sources start with their declarations. The vertex
// shader ends with zt_Output(clipPosition), which applies the device's pixel-centre convention and the
// clip planes (in clip space while a program draws).
// Vertex inputs bind by name, whatever the layout's element types (integers and colours arrive as floats,
// colours as 0..1 in R, G, B, A order): zt_Position, zt_Normal, zt_Color (colour 0), zt_Specular (colour 1),
// zt_TexCoord0..7, zt_BlendWeight, zt_BlendIndices, zt_Tangent, zt_Binormal. Inputs the layout lacks read
// (0, 0, 0, 1), except zt_Color (1, 1, 1, 1) and zt_Specular (0, 0, 0, 0).
// Uniforms are set by name on the bound program (SetProgramVectors and the others); a name the program does
// not use is skipped.
// A uniform's value as the program keeps it: floats (scalars, 4-float vectors, 4 x 4 matrices) or ints
// (ints, bools and sampler stages), count elements of its type.
enum class eGpuUniform : uint8_t { Float, Vector, Matrix, Int };
struct sGpuUniform {
    eGpuUniform type = eGpuUniform::Float;
    uint32_t count = 0;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    int32_t native = -2; // the backend's handle; -2 until looked up
};

class cGpuProgram : public cGpuObject {
public:
    const std::string& GetVertexSource() const { return m_vertex; }
    const std::string& GetFragmentSource() const { return m_fragment; }
    // The values set on the program by name (device thread only); null for a name never set.
    const sGpuUniform* FindUniform(const std::string& name) const {
        auto found = uniforms.find(name);
        return found == uniforms.end() ? nullptr : &found->second;
    }

protected:
    cGpuProgram(cGpuDevice* device, std::string vertex, std::string fragment);
    friend class cGpuDeviceBase;
    std::string m_vertex, m_fragment;

public:
    std::atomic<bool> built{false};
    bool failed = false;
    std::string errors;
    uint32_t nativeName = 0;
    // Every value set on the program, kept with it whether or not it is bound (the transparent comparison
    // finds a name without making a string).
    std::map<std::string, sGpuUniform, std::less<>> uniforms;
};

// Everything a draw depends on. Both devices keep one, with the defaults of a fresh device.
struct sGpuState {
    uint32_t render[kRenderStateCount];
    uint32_t stage[kGpuStages][kStageStateCount];
    uint32_t sampler[kGpuStages][kSamplerStateCount];
    sGpuMatrix world, view, projection;
    sGpuMatrix texture[kGpuStages];
    sGpuMatrix blend[kGpuBlendMatrices];
    sGpuViewport viewport;
    sGpuLight lights[kGpuLights];
    bool lightEnabled[kGpuLights];
    sGpuMaterial material;
    float clipPlanes[kGpuClipPlanes][4];
    // Bound objects (not owned by a snapshot).
    cGpuBuffer* vertexBuffer = nullptr;
    uint32_t stride = 0;
    cGpuBuffer* indexBuffer = nullptr;
    cGpuLayout* layout = nullptr;
    cGpuTexture* textures[kGpuStages];
    cGpuTexture* renderTarget = nullptr;
    cGpuTexture* depthStencil = nullptr;
    cGpuProgram* program = nullptr;

    // The defaults; depth on when the device has a depth-stencil surface.
    void SetDefaults(bool depth);
};

struct sGpuPresent {
    uint32_t width = 0;
    uint32_t height = 0;
    eGpuFormat format = eGpuFormat::Unknown; // Unknown takes the display's format
    bool windowed = true;
    bool depthStencil = true; // a D24S8 surface of the back-buffer size
    WindowHandle window = nullptr;
};

struct sGpuCaps {
    uint32_t vertexShaderVersion = 0; // 0xFFFE0000 | major << 8 | minor
    uint32_t pixelShaderVersion = 0;  // 0xFFFF0000 | major << 8 | minor
    uint32_t maxVertexBlendMatrices = 0;
    uint32_t maxVertexBlendMatrixIndex = 0;
    uint32_t maxClipPlanes = kGpuClipPlanes;
    uint32_t maxTextureStages = kGpuStages;
};

struct sGpuDisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    eGpuFormat format = eGpuFormat::Unknown;
};

class cGpuDevice {
public:
    virtual ~cGpuDevice() = default;

    // Device health and mode.
    virtual uint32_t TestCooperativeLevel() = 0;
    // Only after every default-pool object and every extra reference to the back buffer and the
    // depth-stencil surface has been released; the state returns to the defaults.
    virtual uint32_t Reset(const sGpuPresent& present) = 0;
    virtual const sGpuPresent& GetPresent() const = 0;
    virtual uint32_t GetAvailableTextureMemory() = 0;
    virtual const sGpuCaps& GetCaps() const = 0;

    // Frame.
    virtual uint32_t BeginScene() = 0;
    virtual uint32_t EndScene() = 0;
    virtual uint32_t Present() = 0;

    // State.
    virtual void SetRenderState(eRenderState state, uint32_t value) = 0;
    virtual void SetStageState(uint32_t stage, eStageState state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t stage, eSamplerState state, uint32_t value) = 0;
    virtual void SetTransform(uint32_t slot, const sGpuMatrix& m) = 0;
    virtual void SetViewport(const sGpuViewport& viewport) = 0;
    virtual void SetLight(uint32_t index, const sGpuLight& light) = 0;
    virtual void EnableLight(uint32_t index, bool enable) = 0;
    virtual void SetMaterial(const sGpuMaterial& material) = 0;
    virtual void SetClipPlane(uint32_t index, const float plane[4]) = 0;
    virtual const sGpuState& GetState() const = 0;

    // Binding. Bound objects are held until unbound.
    virtual void SetTexture(uint32_t stage, cGpuTexture* texture) = 0;
    virtual void SetStreamSource(cGpuBuffer* buffer, uint32_t stride) = 0;
    virtual void SetIndices(cGpuBuffer* buffer) = 0;
    virtual void SetLayout(cGpuLayout* layout) = 0;
    // A render target resets the viewport to the whole target.
    virtual uint32_t SetRenderTarget(cGpuTexture* target) = 0;
    virtual void SetDepthStencil(cGpuTexture* surface) = 0;
    // These three return a new reference.
    virtual cGpuTexture* GetRenderTarget() = 0;
    virtual cGpuTexture* GetDepthStencil() = 0;
    virtual cGpuTexture* GetBackBuffer() = 0;
    virtual void SetProgram(cGpuProgram* program) = 0;
    // Uniforms of the bound program, which keeps them: count 4-float vectors, a 4 x 4 matrix (as for
    // SetTransform), or the stage a sampler reads. Nothing without a bound program.
    virtual void SetProgramVectors(const char* name, const float* values, uint32_t count) = 0;
    virtual void SetProgramMatrix(const char* name, const sGpuMatrix& m) = 0;
    virtual void SetProgramSampler(const char* name, uint32_t stage) = 0;
    // Scalars and arrays: count floats, count ints (bools as 0 and 1), count matrices.
    virtual void SetProgramFloats(const char* name, const float* values, uint32_t count) = 0;
    virtual void SetProgramInts(const char* name, const int32_t* values, uint32_t count) = 0;
    virtual void SetProgramMatrices(const char* name, const float* matrices, uint32_t count) = 0; // 16 floats each

    // Drawing. Clear touches only the viewport; it clears depth even while depth writes are off.
    virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual void DrawTriangles(uint32_t startVertex, uint32_t triangleCount) = 0;
    virtual void DrawIndexedTriangles(int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t triangleCount) = 0;
    // Fills a whole render target.
    virtual void ColorFill(cGpuTexture* target, uint32_t argb) = 0;
    // A render target, the back buffer or the current contents of a texture as ARGB, rows top first.
    virtual bool ReadPixels(cGpuTexture* surface, std::vector<uint32_t>& argb) = 0;

    // Creation (any thread). Null on failure.
    virtual cGpuBuffer* CreateVertexBuffer(uint32_t bytes, bool dynamic) = 0;
    virtual cGpuBuffer* CreateIndexBuffer(uint32_t indexCount) = 0;
    virtual cGpuLayout* CreateLayout(uint32_t fvf) = 0;
    // The elements up to the end marker; null when CheckLayout refuses them.
    virtual cGpuLayout* CreateLayout(const sVertexElement* elements, uint32_t count) = 0;
    virtual cGpuTexture* CreateTexture(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                                       bool renderTarget) = 0;
    // A texture (not a render target) whose level 0 is `pixels`, GetPitch() x GetRows() bytes, taken over
    // without a copy; null when their size is not that or creation fails.
    virtual cGpuTexture* CreateTextureFrom(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                                           std::vector<uint8_t>&& pixels) = 0;
    virtual cGpuTexture* CreateDepthStencil(uint32_t width, uint32_t height) = 0;
    // Built on the device's thread at BuildProgram or before its first draw; a program that fails to build
    // draws nothing, and its compiler text stays in cGpuProgram::errors.
    virtual cGpuProgram* CreateProgram(const std::string& vertexSource,
                                       const std::string& fragmentSource) = 0;
    // Builds now when called on the device's thread; false with the compiler's text on failure.
    virtual bool BuildProgram(cGpuProgram* program, std::string& errors) = 0;

    // Objects released while still used, out-of-range locks, live objects at reset: one line each.
    virtual std::vector<std::string> TakeMisuseReports() = 0;
    // Called by cGpuObject::Release at zero.
    virtual void Destroy(cGpuObject* object) = 0;

    // Drops the owner's hold (in place of deleting): the device goes now, or when the last of its objects
    // is released, so objects that outlive their owner at exit never touch a freed device.
    virtual void Release() = 0;
};

// The adapter: display modes, capabilities, device creation.
class cGpuSystem {
public:
    virtual ~cGpuSystem() = default;
    virtual std::vector<sGpuDisplayMode> GetDisplayModes(eGpuFormat format) = 0;
    virtual sGpuCaps GetCaps() = 0;
    // The device draws into the window of present.window; errorCode gets the reason on failure.
    virtual cGpuDevice* CreateDevice(const sGpuPresent& present, uint32_t& errorCode) = 0;
};

// The backend's adapter (the recording one when headless); null when there is no GPU at all.
cGpuSystem* CreateGpuSystem();

// An OpenGL device on an offscreen surfaceless context (no display needed), for tests and benchmarks that
// check real pixels. Null when no such context can be made.
cGpuDevice* CreateOffscreenGpuDevice(uint32_t width, uint32_t height, std::string* error = nullptr);

} // namespace platform
