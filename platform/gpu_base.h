#pragma once
// The part of a GPU device both backends share: the state mirror, object bookkeeping, references held by
// bindings, misuse reports and reset rules. Internal to platform/.

#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/gpu.h"
#include "platform/image.h"

namespace platform {

// Which parts of the state changed since the backend last looked; each setter marks only what it touched.
enum eGpuDirty : uint32_t {
    kDirtyRender = 1u << 0,    // depth, culling, blending, colour writes, clip-plane switches
    kDirtyStages = 1u << 1,    // stage operations and arguments
    kDirtySamplers = 1u << 2,
    kDirtyTransforms = 1u << 3, // world, view, projection
    kDirtyViewport = 1u << 4,
    kDirtyLights = 1u << 5,    // lights, material, ambient, material sources, vertex colour
    kDirtyClip = 1u << 6,      // clip-plane values
    kDirtyTextures = 1u << 7,
    kDirtyStream = 1u << 8,
    kDirtyTargets = 1u << 9,
    kDirtyProgram = 1u << 10,
    kDirtyKey = 1u << 11,           // what the fixed-function shader is made for
    kDirtyTexTransforms = 1u << 12, // texture matrices
    kDirtyFactor = 1u << 13,        // texture factor, alpha reference and function
    kDirtyAll = 0xFFFFFFFFu
};

enum class eDrawKind { Triangles, Indexed };

struct sDrawCall {
    eDrawKind kind = eDrawKind::Triangles;
    int32_t baseVertex = 0;
    uint32_t startVertex = 0;
    uint32_t minIndex = 0;
    uint32_t vertexCount = 0;
    uint32_t startIndex = 0;
    uint32_t triangleCount = 0;
};

class cGpuDeviceBase : public cGpuDevice {
public:
    explicit cGpuDeviceBase(const sGpuPresent& present, const sGpuCaps& caps);
    ~cGpuDeviceBase() override;

    const sGpuPresent& GetPresent() const override { return m_present; }
    const sGpuCaps& GetCaps() const override { return m_caps; }
    uint32_t Reset(const sGpuPresent& present) override;

    uint32_t BeginScene() override;
    uint32_t EndScene() override;

    void SetRenderState(eRenderState state, uint32_t value) override;
    void SetStageState(uint32_t stage, eStageState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, eSamplerState state, uint32_t value) override;
    void SetTransform(uint32_t slot, const sGpuMatrix& m) override;
    void SetViewport(const sGpuViewport& viewport) override;
    void SetLight(uint32_t index, const sGpuLight& light) override;
    void EnableLight(uint32_t index, bool enable) override;
    void SetMaterial(const sGpuMaterial& material) override;
    void SetClipPlane(uint32_t index, const float plane[4]) override;
    const sGpuState& GetState() const override { return m_state; }

    void SetTexture(uint32_t stage, cGpuTexture* texture) override;
    void SetStreamSource(cGpuBuffer* buffer, uint32_t stride) override;
    void SetIndices(cGpuBuffer* buffer) override;
    void SetLayout(cGpuLayout* layout) override;
    uint32_t SetRenderTarget(cGpuTexture* target) override;
    void SetDepthStencil(cGpuTexture* surface) override;
    cGpuTexture* GetRenderTarget() override;
    cGpuTexture* GetDepthStencil() override;
    cGpuTexture* GetBackBuffer() override;
    void SetProgram(cGpuProgram* program) override;
    void SetProgramVectors(const char* name, const float* values, uint32_t count) override;
    void SetProgramMatrix(const char* name, const sGpuMatrix& m) override;
    void SetProgramSampler(const char* name, uint32_t stage) override;
    void SetProgramFloats(const char* name, const float* values, uint32_t count) override;
    void SetProgramInts(const char* name, const int32_t* values, uint32_t count) override;
    void SetProgramMatrices(const char* name, const float* matrices, uint32_t count) override;

    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    void DrawTriangles(uint32_t startVertex, uint32_t triangleCount) override;
    void DrawIndexedTriangles(int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t triangleCount) override;
    void ColorFill(cGpuTexture* target, uint32_t argb) override;

    cGpuBuffer* CreateVertexBuffer(uint32_t bytes, bool dynamic) override;
    cGpuBuffer* CreateIndexBuffer(uint32_t indexCount) override;
    cGpuLayout* CreateLayout(uint32_t fvf) override;
    cGpuLayout* CreateLayout(const sVertexElement* elements, uint32_t count) override;
    cGpuTexture* CreateTexture(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                               bool renderTarget) override;
    cGpuTexture* CreateTextureFrom(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                                   std::vector<uint8_t>&& pixels) override;
    cGpuTexture* CreateDepthStencil(uint32_t width, uint32_t height) override;
    cGpuProgram* CreateProgram(const std::string& vertexSource, const std::string& fragmentSource) override;

    std::vector<std::string> TakeMisuseReports() override;
    void Destroy(cGpuObject* object) override;
    void Release() override;

    void ReportMisuse(const std::string& text);
    // Objects made and not yet released for good.
    size_t CountLiveObjects();
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }

protected:
    // Backend hooks.
    virtual bool CanCreate(cGpuObject* /*object*/) { return true; }
    virtual void OnClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual void OnDraw(const sDrawCall& call) = 0;
    // A uniform of the bound program changed (its record holds the new value).
    virtual void OnUniform(cGpuProgram* /*program*/, const std::string& /*name*/, sGpuUniform& /*uniform*/) {}
    virtual void OnColorFill(cGpuTexture* target, uint32_t argb) = 0;
    // The back buffer and depth-stencil objects exist anew at the present's size.
    virtual uint32_t OnReset(const sGpuPresent& present) = 0;
    // Frees what the backend made for an object; runs on the owner thread.
    virtual void OnDestroy(cGpuObject* /*object*/) {}
    // Whether released objects are kept (so later use can be reported) instead of freed.
    virtual bool KeepsReleasedObjects() const { return false; }
    // The owner let go (on the device's thread): free everything the backend holds now, since the device
    // itself may go later on whichever thread releases its last object.
    virtual void OnOwnerRelease() {}

    // Frees objects released from any thread; call on the owner thread.
    void CollectReleased();
    // Drops every binding and the device's own surfaces; backends call it first in their destructor.
    void Shutdown();
    std::vector<cGpuObject*> LiveObjects();
    void UnbindAll();
    void MakeSurfaces();
    // Checks a bound object before a draw.
    bool CheckLive(const cGpuObject* object, const char* what);

    sGpuPresent m_present;
    sGpuCaps m_caps;
    sGpuState m_state;
    uint32_t m_dirty = kDirtyAll;
    cGpuTexture* m_backBuffer = nullptr;
    cGpuTexture* m_autoDepth = nullptr;
    bool m_inScene = false;
    std::thread::id m_owner;

private:
    void Bind(cGpuObject*& slot, cGpuObject* object);
    void StoreUniform(const char* name, eGpuUniform type, const float* floats, const int32_t* ints,
                      uint32_t count, uint32_t size);
    void Register(cGpuObject* object);

    std::mutex m_mutex; // objects, release queue, misuse list
    std::unordered_set<cGpuObject*> m_live;
    std::vector<cGpuObject*> m_releasedQueue;
    std::vector<cGpuObject*> m_kept;
    static constexpr size_t kMisuseKept = 256;
    std::vector<std::string> m_misuse;
    uint64_t m_misuseDropped = 0;
    bool m_orphaned = false;
};

} // namespace platform
