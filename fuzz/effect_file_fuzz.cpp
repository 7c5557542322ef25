// libFuzzer entry for the effect files: any bytes must parse or be refused with a message; what parses must
// have every pass naming shaders of the right stage and sources that can be made, and then runs as an
// effect on the recording device: every technique's passes, each uploading the parameters' values (ints
// kept as floats among them) to its program with a draw, again after a device reset.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/headless_graphics_setup.h"
#include "source/directx/shader/effect_file.h"
#include "source/directx/shader/shader_effect.h"

namespace {

// At most this many techniques of a file are run.
constexpr size_t kMaxTechniques = 8;

// Every pass of the technique with one draw each.
void RunPasses(cShaderEffect& effect, int32_t technique) {
    effect.SetTechnique(technique);
    uint32_t passes = 0;
    while (effect.NextPass()) {
        cGraphics::s_device->DrawTriangles(0, 1);
        fuzz::Check(++passes <= cEffectFile::kMaxPasses, "a run ends after its passes");
    }
    fuzz::Check(!effect.IsRunning(), "a run ends idle");
}

// A triangle's worth of positions to draw from, made once.
void EnsureTriangle() {
    static const bool made = [] {
        platform::cGpuDevice* device = cGraphics::s_device;
        device->SetStreamSource(device->CreateVertexBuffer(36, false), 12);
        device->SetLayout(device->CreateLayout(platform::fvf::kXyz));
        return true;
    }();
    (void)made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cEffectFile file;
    std::string error;
    if (!file.Parse(reinterpret_cast<const char*>(data), size, error)) {
        if (error.empty() || !file.GetTechniques().empty() || !file.GetParameters().empty())
            std::abort();
        return 0;
    }
    if (file.GetTechniques().empty())
        std::abort();
    const auto& shaders = file.GetShaders();
    for (const sEffectTechnique& technique : file.GetTechniques()) {
        if (technique.passes.empty() || technique.passes.size() > cEffectFile::kMaxPasses)
            std::abort();
        for (const sEffectPass& pass : technique.passes) {
            if (pass.vertex < 0 || static_cast<size_t>(pass.vertex) >= shaders.size() ||
                shaders[static_cast<size_t>(pass.vertex)].stage != eShaderStage::Vertex)
                std::abort();
            if (pass.fragment < 0 || static_cast<size_t>(pass.fragment) >= shaders.size() ||
                shaders[static_cast<size_t>(pass.fragment)].stage != eShaderStage::Fragment)
                std::abort();
            if (file.MakeVertexSource(pass).empty() || file.MakeFragmentSource(pass).empty())
                std::abort();
        }
    }
    for (const sEffectParameterDesc& parameter : file.GetParameters()) {
        if (parameter.values.size() != GetEffectComponents(parameter.type) * parameter.Elements())
            std::abort();
    }

    EnsureHeadlessGraphics();
    EnsureTriangle();
    {
        const size_t techniques = std::min(file.GetTechniques().size(), kMaxTechniques);
        cShaderEffect effect(file, "fuzzed");
        const float colour[4] = {1, 0.5f, 0.25f, 1};
        effect.SetColor(colour);
        for (size_t t = 0; t < techniques; ++t)
            RunPasses(effect, static_cast<int32_t>(t));
        // Values set between runs go up with the next; after a reset every value goes up again.
        for (const sEffectParameterDesc& parameter : file.GetParameters()) {
            const EffectHandle handle = effect.GetParameter(parameter.name).handle;
            const float extremes[4] = {2147483648.0f, -3e38f, 0.5f, -2147483904.0f};
            effect.SetFloatArray(handle, extremes, 4);
            effect.SetInt(handle, INT32_MAX);
        }
        RunPasses(effect, 0);
        effect.OnDeviceLost();
        effect.OnDeviceReset();
        RunPasses(effect, static_cast<int32_t>(techniques - 1));
    }
    EndHeadlessFrame();
    return 0;
}
