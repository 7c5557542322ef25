#pragma once
// Scripting and inspecting the recording GPU device of the headless backend: failures to inject, adapter
// answers, and the typed record of what was drawn with the state in force.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gpu.h"

namespace platform::headless {

enum class eGpuCall { BeginScene, EndScene, Clear, Draw, DrawIndexed, ColorFill, Present, Reset };

struct sGpuRecord {
    eGpuCall call;
    // Clear: flags, colour, stencil; Draw: start vertex, triangles; DrawIndexed: base vertex, min index,
    // vertex count, start index, triangles; ColorFill: target id, colour; Reset: result, width, height.
    int64_t args[5] = {0, 0, 0, 0, 0};
    float z = 0.0f;
    sGpuState state; // what was in force (bound objects by identity only)
    // Draws with a program: every value the program had (cGpuProgram::uniforms).
    std::map<std::string, sGpuUniform, std::less<>> uniforms;
};

// Adapter answers.
void SetGpuMissing(bool missing); // CreateGpuSystem returns null
void SetDisplayModes(const std::vector<sGpuDisplayMode>& modes);
void SetShaderVersions(uint32_t vertexVersion, uint32_t pixelVersion);
void SetTextureMemory(uint32_t bytes);

// Failures.
void FailNextDeviceCreation(uint32_t code);
void SetDeviceLost(bool lost); // TestCooperativeLevel fails until a reset succeeds
void FailResets(int count, uint32_t code);
void FailObjectCreation(bool fail); // buffers, textures and surfaces
// Programs fail to build (with the compiler text "injected build failure") until turned off.
void FailProgramBuilds(bool fail);

// The recording device draws nothing: ReadPixels of a render target or the back buffer gives every pixel
// the colour it was last cleared or filled with (0 before that).

const std::vector<sGpuRecord>& GetGpuRecords();
// Empties the record and the counts.
void ClearGpuRecords();
// Off, the device keeps no record and copies nothing for one: it only counts its calls (a benchmark's frames
// then cost what the game does, not what the test device keeps). On by default and after ResetGpu.
void SetGpuRecording(bool on);
// The calls of a kind since the last ClearGpuRecords, recorded or not.
size_t CountGpuCalls(eGpuCall call);
// The last recording device made (null when none is alive).
cGpuDevice* GetRecordingDevice();
// Its buffers, textures, surfaces, layouts and programs made and not yet released (0 without a device).
size_t CountLiveGpuObjects();

// Forgets every setting above and the record.
void ResetGpu();

} // namespace platform::headless
