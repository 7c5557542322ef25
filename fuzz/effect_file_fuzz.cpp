// libFuzzer entry for the effect-file parser: any bytes must parse or be refused with a message, and
// what parses must have every pass naming shaders of the right stage and sources that can be made.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "source/directx/shader/effect_file.h"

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
    return 0;
}
