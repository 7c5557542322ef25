/*
 * Takes the place of a graphics card: it draws nothing, but logs scene, clear, draw, fill, present
 * and reset calls, each with a copy of the device state at that moment. The system object creates
 * the device; the base class keeps the state and calls the hooks here, which write the records.
 * One process-wide script, guarded by its own mutex, holds the records together with the modes,
 * versions and failures that tests set through the headless functions. Of the picture itself only
 * the last clear or fill colour of a target is remembered, and ReadPixels answers from that.
 */
#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/gpu_base.h"
#include "platform/headless_gpu.h"

namespace platform {

namespace {

struct sGpuScript {
    // Not recursive: code that holds it must not call Record, GetCaps or another function that
    // locks it again.
    std::mutex mutex;
    bool missing = false;
    std::vector<sGpuDisplayMode> modes;
    uint32_t vertexVersion = 0xFFFE0300;
    uint32_t pixelVersion = 0xFFFF0300;
    uint32_t textureMemory = 256u << 20;
    // Zero means no failure is waiting; any other value is the error code the next CreateDevice
    // returns, once.
    uint32_t failCreation = 0;
    bool lost = false;
    int failResets = 0;
    // Zero makes failing resets return kGpuDeviceLost.
    uint32_t failResetCode = 0;
    bool failObjects = false;
    bool failPrograms = false;
    std::vector<headless::sGpuRecord> records;
    // Off: calls are counted only, each written over one scratch record.
    bool recording = true;
    // Indexed by the value of eGpuCall, and counted whether or not recording is on.
    size_t counts[8] = {};
    headless::sGpuRecord scratch;
    // The device constructed last, or null once that one is destroyed.
    cGpuDevice* device = nullptr;

    // Leaves the device pointer alone, so a device that outlives ResetGpu can still be found by
    // GetRecordingDevice.
    void Defaults() {
        missing = false;
        modes = {{640, 480, 60, eGpuFormat::X8R8G8B8},
                 {800, 600, 60, eGpuFormat::X8R8G8B8},
                 {1024, 768, 60, eGpuFormat::X8R8G8B8},
                 {1280, 1024, 60, eGpuFormat::X8R8G8B8}};
        vertexVersion = 0xFFFE0300;
        pixelVersion = 0xFFFF0300;
        textureMemory = 256u << 20;
        failCreation = 0;
        lost = false;
        failResets = 0;
        failResetCode = 0;
        failObjects = false;
        failPrograms = false;
        records.clear();
        recording = true;
        std::fill(std::begin(counts), std::end(counts), 0);
    }
    sGpuScript() { Defaults(); }
};

sGpuScript& Script() {
    static sGpuScript script;
    return script;
}

class cRecordingDevice : public cGpuDeviceBase {
public:
    cRecordingDevice(const sGpuPresent& present, const sGpuCaps& caps) : cGpuDeviceBase(present, caps) {
        // Runs in this constructor's body, where virtual calls already reach the hooks of this
        // class, and before the script makes the device visible to others.
        MakeSurfaces();
        std::lock_guard<std::mutex> lock(Script().mutex);
        Script().device = this;
    }
    ~cRecordingDevice() override {
        // Has to come first: while this body runs, OnDestroy still resolves to this class and
        // m_fills still exists. The script lock is not yet held here either.
        Shutdown();
        std::lock_guard<std::mutex> lock(Script().mutex);
        // A newer device may have taken the place in the meantime, and its pointer must stay.
        if (Script().device == this)
            Script().device = nullptr;
    }

    uint32_t TestCooperativeLevel() override {
        std::lock_guard<std::mutex> lock(Script().mutex);
        // A lost device reports at once that it can be reset, while Present goes on returning
        // kGpuDeviceLost until a reset succeeds.
        return Script().lost ? kGpuDeviceNotReset : kGpuOk;
    }

    uint32_t GetAvailableTextureMemory() override {
        std::lock_guard<std::mutex> lock(Script().mutex);
        return Script().textureMemory;
    }

    uint32_t BeginScene() override {
        uint32_t result = cGpuDeviceBase::BeginScene();
        // Recorded after the base has run and whatever it returned, so a refused call shows up in
        // the log as well.
        Record(headless::eGpuCall::BeginScene);
        return result;
    }
    uint32_t EndScene() override {
        uint32_t result = cGpuDeviceBase::EndScene();
        Record(headless::eGpuCall::EndScene);
        return result;
    }
    uint32_t Present() override {
        // Frees objects released on other threads, which ties Present to the owner thread.
        CollectReleased();
        // Record locks the script mutex itself, so it must finish before the lock on the next
        // line; the other way round would deadlock.
        headless::sGpuRecord& record = Record(headless::eGpuCall::Present);
        std::lock_guard<std::mutex> lock(Script().mutex);
        record.args[0] = Script().lost ? kGpuDeviceLost : kGpuOk;
        return static_cast<uint32_t>(record.args[0]);
    }

    bool BuildProgram(cGpuProgram* program, std::string& errors) override {
        errors.clear();
        if (!program)
            return false;
        // The outcome is settled at the first build and kept. Changing FailProgramBuilds later
        // affects only programs not yet built.
        if (!program->built.load()) {
            std::lock_guard<std::mutex> lock(Script().mutex);
            program->failed = Script().failPrograms;
            program->errors = program->failed ? "injected build failure" : "";
            // Stored last, so that whoever finds it set also finds the result and the error text
            // filled in.
            program->built.store(true);
        }
        errors = program->errors;
        return !program->failed;
    }

    bool ReadPixels(cGpuTexture* surface, std::vector<uint32_t>& argb) override {
        if (!surface || surface->IsDepthStencil() || surface->IsReleased())
            return false;
        // Draws leave no trace here: a target reads back as one colour throughout, or as zeros if
        // it was never cleared or filled. A 640 by 480 target gives 307200 equal values. Other
        // textures are decoded from their own data.
        if (surface->IsRenderTarget() || surface->IsBackBuffer()) {
            auto found = m_fills.find(surface);
            argb.assign(size_t(surface->GetWidth()) * surface->GetHeight(), found == m_fills.end() ? 0 : found->second);
            return true;
        }
        return DecodeToArgb(surface->GetFormat(), surface->GetWidth(), surface->GetHeight(),
                            surface->GetData(), argb);
    }

protected:
    bool CanCreate(cGpuObject*) override {
        std::lock_guard<std::mutex> lock(Script().mutex);
        return !Script().failObjects;
    }
    bool KeepsReleasedObjects() const override { return true; }

    void OnClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override {
        // A clear of depth or stencil alone keeps the remembered colour. With the target flag the
        // colour counts for the whole surface, whatever the viewport.
        if ((flags & kClearTarget) && m_state.renderTarget)
            m_fills[m_state.renderTarget] = argb;
        headless::sGpuRecord& record = Record(headless::eGpuCall::Clear);
        record.args[0] = flags;
        record.args[1] = argb;
        record.args[2] = stencil;
        record.z = z;
    }
    void OnDraw(const sDrawCall& call) override {
        cGpuProgram* program = m_state.program;
        // A program nobody has built yet is built at its first draw, so an injected build failure
        // takes effect here too.
        if (program && !program->built.load()) {
            std::string errors;
            BuildProgram(program, errors);
        }
        // Such a draw is neither recorded nor counted, so CountGpuCalls does not include it.
        if (program && program->failed)
            return; // as a real device: a program that does not build draws nothing
        headless::sGpuRecord* record = nullptr;
        if (call.kind == eDrawKind::Triangles) {
            record = &Record(headless::eGpuCall::Draw);
            record->args[0] = call.startVertex;
            record->args[1] = call.triangleCount;
        } else {
            record = &Record(headless::eGpuCall::DrawIndexed);
            record->args[0] = call.baseVertex;
            record->args[1] = call.minIndex;
            record->args[2] = call.vertexCount;
            record->args[3] = call.startIndex;
            record->args[4] = call.triangleCount;
        }
        // A copy, so uniforms set after this draw do not alter its record. With recording off it
        // is skipped, as the scratch record is overwritten by the next call.
        if (program && Script().recording)
            record->uniforms = program->uniforms;
    }
    void OnColorFill(cGpuTexture* target, uint32_t argb) override {
        m_fills[target] = argb;
        headless::sGpuRecord& record = Record(headless::eGpuCall::ColorFill);
        record.args[0] = target->GetId();
        record.args[1] = argb;
    }
    uint32_t OnReset(const sGpuPresent& present) override {
        uint32_t result = kGpuOk;
        {
            std::lock_guard<std::mutex> lock(Script().mutex);
            // Each failing reset uses up one count and leaves the lost flag as it was; the first
            // one past the count clears it. After FailResets(2, 0) two resets return
            // kGpuDeviceLost and the third succeeds.
            if (Script().failResets > 0) {
                --Script().failResets;
                result = Script().failResetCode ? Script().failResetCode : kGpuDeviceLost;
            } else {
                Script().lost = false;
            }
        }
        // Outside the block above, as Record takes the same lock.
        headless::sGpuRecord& record = Record(headless::eGpuCall::Reset);
        record.args[0] = result;
        record.args[1] = present.width;
        record.args[2] = present.height;
        return result;
    }

    // The address may be given to a later object, which would otherwise read back the colour of
    // this one.
    void OnDestroy(cGpuObject* object) override { m_fills.erase(object); }

private:
    std::unordered_map<const cGpuObject*, uint32_t> m_fills; // the last clear or fill of each target

    // Counts the call and returns its record for the caller to fill in. The reference holds only
    // until the next Record or a clearing of the list, since adding a record may move the others.
    headless::sGpuRecord& Record(headless::eGpuCall call) {
        std::lock_guard<std::mutex> lock(Script().mutex);
        ++Script().counts[static_cast<size_t>(call)];
        if (!Script().recording) {
            // Only the call kind is rewritten; arguments left by earlier calls stay in the scratch
            // record.
            Script().scratch.call = call;
            return Script().scratch;
        }
        Script().records.push_back(headless::sGpuRecord{call, {0, 0, 0, 0, 0}, 0.0f, m_state, {}});
        return Script().records.back();
    }
};

class cRecordingSystem : public cGpuSystem {
public:
    std::vector<sGpuDisplayMode> GetDisplayModes(eGpuFormat format) override {
        std::lock_guard<std::mutex> lock(Script().mutex);
        std::vector<sGpuDisplayMode> out;
        for (const sGpuDisplayMode& mode : Script().modes) {
            // The default modes share one format, so asking for another gives an empty list until
            // SetDisplayModes adds some.
            if (mode.format == format)
                out.push_back(mode);
        }
        return out;
    }
    sGpuCaps GetCaps() override {
        std::lock_guard<std::mutex> lock(Script().mutex);
        sGpuCaps caps;
        caps.vertexShaderVersion = Script().vertexVersion;
        caps.pixelShaderVersion = Script().pixelVersion;
        caps.maxVertexBlendMatrices = 4;
        caps.maxVertexBlendMatrixIndex = 0;
        return caps;
    }
    cGpuDevice* CreateDevice(const sGpuPresent& present, uint32_t& errorCode) override {
        {
            std::lock_guard<std::mutex> lock(Script().mutex);
            // Checked before the arguments, so a scripted failure is used up even by a request
            // that would have been refused anyway.
            if (Script().failCreation) {
                errorCode = Script().failCreation;
                Script().failCreation = 0;
                return nullptr;
            }
        }
        // Only a windowed device may leave the format open; full screen needs a definite one.
        if (present.format == eGpuFormat::Unknown && !present.windowed) {
            errorCode = kGpuInvalidCall;
            return nullptr;
        }
        errorCode = kGpuOk;
        // GetCaps and the device's constructor both lock the script, hence the closed block above.
        return new cRecordingDevice(present, GetCaps());
    }
};

} // namespace

cGpuSystem* CreateHeadlessGpuSystem() {
    {
        std::lock_guard<std::mutex> lock(Script().mutex);
        if (Script().missing)
            return nullptr;
    }
    return new cRecordingSystem();
}

namespace headless {

void SetGpuMissing(bool missing) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().missing = missing;
}
void SetDisplayModes(const std::vector<sGpuDisplayMode>& modes) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().modes = modes;
}
void SetShaderVersions(uint32_t vertexVersion, uint32_t pixelVersion) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().vertexVersion = vertexVersion;
    Script().pixelVersion = pixelVersion;
}
void SetTextureMemory(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().textureMemory = bytes;
}
void FailNextDeviceCreation(uint32_t code) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().failCreation = code;
}
void SetDeviceLost(bool lost) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().lost = lost;
}
void FailResets(int count, uint32_t code) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().failResets = count;
    Script().failResetCode = code;
}
void FailProgramBuilds(bool fail) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().failPrograms = fail;
}
void FailObjectCreation(bool fail) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().failObjects = fail;
}
// Hands out the live list, not a copy: read it between device calls, and copy whatever must
// survive the next one.
const std::vector<sGpuRecord>& GetGpuRecords() {
    return Script().records;
}
// Zeroes the counts as well, so CountGpuCalls covers the time since the last clearing.
void ClearGpuRecords() {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().records.clear();
    std::fill(std::begin(Script().counts), std::end(Script().counts), 0);
}
// Switching off keeps the records made so far; only new calls stop being added.
void SetGpuRecording(bool on) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().recording = on;
}
size_t CountGpuCalls(eGpuCall call) {
    std::lock_guard<std::mutex> lock(Script().mutex);
    return Script().counts[static_cast<size_t>(call)];
}
cGpuDevice* GetRecordingDevice() {
    std::lock_guard<std::mutex> lock(Script().mutex);
    return Script().device;
}
size_t CountLiveGpuObjects() {
    // Not under the script's lock: the device takes its own.
    cGpuDevice* device = GetRecordingDevice();
    // The cast holds because cRecordingDevice, which derives from cGpuDeviceBase, is the one class
    // that enters itself in the script.
    return device ? static_cast<cGpuDeviceBase*>(device)->CountLiveObjects() : 0;
}
void ResetGpu() {
    std::lock_guard<std::mutex> lock(Script().mutex);
    Script().Defaults();
}

} // namespace headless

} // namespace platform
