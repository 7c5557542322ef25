#pragma once
// The engine's effect files ("fx"): typed parameters, GLSL shader bodies and techniques made of passes
// with their render states and annotations. Parsing needs no GPU, so effects load on any thread; the
// GLSL is compiled when a pass is first used. The format is described in content/data/shaders/effect_format.txt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu.h"

enum class eEffectType : uint8_t { Float, Float4, Matrix, Texture, Int, Bool, String };

// Floats per element: 1, 4, 16; ints and bools 1; textures and strings 0.
uint32_t GetEffectComponents(eEffectType type);
const char* GetEffectTypeName(eEffectType type);

struct sEffectParameterDesc {
    std::string name;
    eEffectType type = eEffectType::Float;
    uint32_t count = 0; // elements of an array; 0 for a single value
    // Components x max(count, 1) values: floats for the float types, 0/1 and integers for int and bool.
    // Matrices without values start as identities, everything else as zeros.
    std::vector<float> values;
    uint32_t line = 0;

    uint32_t Elements() const { return count ? count : 1; }
};

struct sEffectAnnotation {
    std::string name;
    eEffectType type = eEffectType::Float; // Float, Float4, Int, Bool or String
    std::vector<float> values;
    std::string text;
};

enum class eShaderStage : uint8_t { Vertex, Fragment };

struct sEffectShader {
    std::string name;
    eShaderStage stage = eShaderStage::Vertex;
    std::string body;
    uint32_t line = 0; // file line of the body's first line
};

struct sEffectPass {
    std::string name;
    int32_t vertex = -1; // index into the shaders
    int32_t fragment = -1;
    std::vector<std::pair<platform::eRenderState, uint32_t>> states;
    std::vector<sEffectAnnotation> annotations;
    // Macros defined for both of the pass's shaders, so that techniques can share one body.
    std::vector<std::pair<std::string, std::string>> defines;
    uint32_t line = 0;
};

struct sEffectTechnique {
    std::string name;
    std::vector<sEffectPass> passes;
    uint32_t line = 0;
};

class cEffectFile {
public:
    static constexpr uint32_t kMaxTextures = 8;    // one texture stage each
    static constexpr uint32_t kMaxArray = 1024;    // elements of one array parameter
    static constexpr uint32_t kMaxPasses = 16;     // per technique
    static constexpr uint32_t kMaxNameLength = 63; // parameter, shader, technique and pass names
    static constexpr uint32_t kMaxSize = 4u << 20; // bytes of one file

    // False with a message naming the line for anything the format does not allow; the file then holds
    // nothing.
    bool Parse(const char* text, size_t size, std::string& error);

    // The GLSL sources of a pass's program: the pass's macros, declarations of the vertex inputs and of
    // every parameter as a uniform, the common blocks, then the pass's shader body, with #line marks
    // pointing into the file.
    std::string MakeVertexSource(const sEffectPass& pass) const;
    std::string MakeFragmentSource(const sEffectPass& pass) const;

    // -1 when absent.
    int32_t FindParameter(const std::string& name) const;
    int32_t FindTechnique(const std::string& name) const;
    // The stage a texture parameter is bound to: its place among the file's texture parameters.
    uint32_t GetTextureStage(uint32_t parameter) const;

    const std::vector<sEffectParameterDesc>& GetParameters() const { return m_parameters; }
    const std::vector<sEffectShader>& GetShaders() const { return m_shaders; }
    const std::vector<sEffectTechnique>& GetTechniques() const { return m_techniques; }
    const std::vector<sEffectShader>& GetCommon() const { return m_common; }

private:
    void Clear();
    std::string Declarations(const sEffectPass& pass, bool vertex) const;
    std::string Common() const;

    std::vector<sEffectParameterDesc> m_parameters;
    std::vector<sEffectShader> m_shaders;
    std::vector<sEffectShader> m_common;
    std::vector<sEffectTechnique> m_techniques;
    std::vector<uint32_t> m_textureStages; // per parameter
};
