/*
 * Runs the techniques of a parsed effect file on the device. Parameter values are kept here with a
 * version number, and programs are made from the file's GLSL when a pass first needs them. A draw
 * loops on NextPass, whose first call commits the transforms, picks a technique and remembers the
 * render states its passes touch. That call, like the later ones, applies one pass and uploads the
 * numeric values whose version differs from the one the pass's program last got. When no pass is
 * left, or one cannot be applied, the run ends and the remembered states go back to the device.
 */
#include "source/directx/shader/shader_effect.h"

#include <algorithm>
#include <cstring>

#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "sources/win32/memory_stream.h"

using namespace platform;

namespace {

// Int parameters up to this size go up without an allocation.
constexpr uint32_t kMaxInlineInts = 16;

// Annotation handles carry this bit; parameter handles are the parameter's index + 1 below it.
constexpr EffectHandle kAnnotationBit = 0x40000000u;

// Indexed by the number of lights a technique handles, which is how CommitAndChooseTechnique reads
// the indices looked up from it.
const char* const kTechniqueNames[cShaderEffect::kLightTechniques] = {
    "RenderNoLight", "RenderLight1", "RenderLight2", "RenderLight3", "RenderLight4"};

} // namespace

cShaderEffect* cShaderEffect::Create(cMemoryStream& source, const std::string& name) {
    cEffectFile file;
    std::string error;
    if (!file.Parse(source.GetBuffer(), source.GetSize(), error)) {
        ZT_LOG(2, "Effect '%s' is damaged: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    return new cShaderEffect(std::move(file), name);
}

cShaderEffect::cShaderEffect(cEffectFile file, const std::string& name)
    : m_name(name), m_file(std::move(file)) {
    const std::vector<sEffectParameterDesc>& parameters = m_file.GetParameters();
    m_values.resize(parameters.size());
    // Each value starts as a copy of the file's default at version 1, so a new program is sent the
    // defaults as well.
    for (size_t i = 0; i < parameters.size(); ++i)
        m_values[i].values = parameters[i].values;
    const std::vector<sEffectTechnique>& techniques = m_file.GetTechniques();
    m_passes.resize(techniques.size());
    m_annotationBase.resize(techniques.size());
    for (size_t t = 0; t < techniques.size(); ++t) {
        m_passes[t].resize(techniques[t].passes.size());
        // The annotations of all passes go into one flat list, with the index of each pass's first
        // one kept apart: passes with 2 and 3 annotations get the bases 0 and 2. The list holds
        // pointers into m_file, so the file must stay unmodified for the life of the effect.
        for (const sEffectPass& pass : techniques[t].passes) {
            m_annotationBase[t].push_back(static_cast<uint32_t>(m_annotations.size()));
            for (const sEffectAnnotation& annotation : pass.annotations)
                m_annotations.push_back(&annotation);
        }
    }
    // The file's first technique is current after creation.
    m_defaultTechnique = techniques.empty() ? -1 : 0;
    m_currentTechnique = m_defaultTechnique;

    // Names missing from the file give handle 0, which the setters by handle answer with false.
    for (uint32_t i = 0; i < kTextureSlots; ++i) {
        m_textures[i] = Handle(("g_Texture" + std::to_string(i)).c_str());
        m_textureOffsets[i] = Handle(("g_TextureOffset" + std::to_string(i)).c_str());
    }
    m_color = Handle("g_cColor");
    m_world = Handle("g_mWorld");
    m_view = Handle("g_mView");
    m_projection = Handle("g_mProj");
    m_worldViewProjection = Handle("g_mWorldViewProj");
    m_lightPos = Handle("g_vLightPos");
    m_lightColor = Handle("g_vLightColor");
    for (uint32_t i = 0; i < kLightTechniques; ++i)
        m_lightTechniques[i] = GetTechniqueByName(kTechniqueNames[i]);
    m_techniqueSetLast = -1;
    AddDeviceObject(this);
}

cShaderEffect::~cShaderEffect() {
    // A run still open would leave its render states on the device, so it is closed before
    // anything is released.
    if (m_passCount)
        End();
    for (sValue& value : m_values) {
        if (value.texture)
            value.texture->Release();
        value.texture = nullptr;
    }
    for (auto& technique : m_passes) {
        for (sPassState& pass : technique) {
            if (pass.program)
                pass.program->Release();
            pass.program = nullptr;
        }
    }
}

EffectHandle cShaderEffect::Handle(const char* name) const {
    int32_t index = m_file.FindParameter(name);
    return index < 0 ? 0 : static_cast<EffectHandle>(index) + 1;
}

cEffectParameter cShaderEffect::GetParameter(const std::string& name) {
    return cEffectParameter{this, Handle(name.c_str())};
}

int32_t cShaderEffect::ParameterOf(EffectHandle handle, eEffectType a, eEffectType b, eEffectType c) const {
    // The last valid handle equals the parameter count, hence > and not >=: with 3 parameters,
    // handles 1 to 3 map to the indices 0 to 2.
    if (handle == 0 || (handle & kAnnotationBit) || handle > m_values.size())
        return -1;
    int32_t index = static_cast<int32_t>(handle - 1);
    eEffectType type = m_file.GetParameters()[static_cast<size_t>(index)].type;
    return type == a || type == b || type == c ? index : -1;
}

const sEffectAnnotation* cShaderEffect::AnnotationOf(EffectHandle handle) const {
    if (!(handle & kAnnotationBit))
        return nullptr;
    uint32_t index = handle & ~kAnnotationBit;
    return index < m_annotations.size() ? m_annotations[index] : nullptr;
}

bool cShaderEffect::WriteFloats(int32_t parameter, const float* values, uint32_t count) {
    if (parameter < 0 || !values)
        return false;
    sValue& value = m_values[static_cast<size_t>(parameter)];
    // Input longer than the parameter is cut, and shorter input leaves the remaining components as
    // they were: 4 floats into an array of three float4 change the first vector only.
    size_t n = std::min<size_t>(count, value.values.size());
    // The version moves on only when some byte differs, which spares Upload from resending values
    // that callers set again every frame. Unchanged input still counts as success.
    if (n && std::memcmp(value.values.data(), values, n * sizeof(float)) != 0) {
        std::memcpy(value.values.data(), values, n * sizeof(float));
        ++value.version;
    }
    return true;
}

bool cShaderEffect::SetMatrix(EffectHandle handle, const cMatrix& m) {
    return WriteFloats(ParameterOf(handle, eEffectType::Matrix), &m.m[0][0], 16);
}

bool cShaderEffect::SetMatrixArray(EffectHandle handle, const cMatrix* matrices, uint32_t count) {
    int32_t parameter = ParameterOf(handle, eEffectType::Matrix);
    if (parameter < 0 || !matrices)
        return false;
    static_assert(sizeof(cMatrix) == 16 * sizeof(float), "matrices are 16 packed floats");
    uint32_t limit = m_file.GetParameters()[static_cast<size_t>(parameter)].Elements();
    // Clamping before the multiplication keeps the float count from overflowing: 80 matrices into
    // an array of 60 become 60 * 16 = 960 floats.
    return WriteFloats(parameter, &matrices[0].m[0][0], std::min(count, limit) * 16);
}

bool cShaderEffect::SetFloatArray(EffectHandle handle, const float* values, uint32_t count) {
    return WriteFloats(ParameterOf(handle, eEffectType::Float, eEffectType::Float4, eEffectType::Matrix), values,
                       count);
}

bool cShaderEffect::SetVectorArray(EffectHandle handle, const float* vectors, uint32_t count) {
    int32_t parameter = ParameterOf(handle, eEffectType::Float4);
    // A missing parameter gives a limit of 0 and still reaches WriteFloats, which turns the index
    // -1 into false.
    uint32_t limit = parameter < 0 ? 0 : m_file.GetParameters()[static_cast<size_t>(parameter)].Elements();
    return WriteFloats(parameter, vectors, std::min(count, limit) * 4);
}

// Writes the first component alone; the others of a vector, matrix or array keep their values.
bool cShaderEffect::SetFloat(EffectHandle handle, float value) {
    return WriteFloats(ParameterOf(handle, eEffectType::Float, eEffectType::Float4, eEffectType::Matrix), &value,
                       1);
}

bool cShaderEffect::SetInt(EffectHandle handle, int32_t value) {
    // Integers share the float storage; whole numbers up to 16777216 in size pass through it
    // exactly.
    float stored = static_cast<float>(value);
    return WriteFloats(ParameterOf(handle, eEffectType::Int), &stored, 1);
}

bool cShaderEffect::SetBool(EffectHandle handle, bool value) {
    float stored = value ? 1.0f : 0.0f;
    return WriteFloats(ParameterOf(handle, eEffectType::Bool), &stored, 1);
}

bool cShaderEffect::SetTexture(EffectHandle handle, cGpuTexture* texture) {
    int32_t parameter = ParameterOf(handle, eEffectType::Texture);
    if (parameter < 0)
        return false;
    sValue& value = m_values[static_cast<size_t>(parameter)];
    if (value.texture == texture)
        return true;
    // The new texture is referenced before the old one is let go, and the value owns that
    // reference until the next change or the destructor. No version is raised, since Upload binds
    // the textures in every pass anyway.
    if (texture)
        texture->AddRef();
    if (value.texture)
        value.texture->Release();
    value.texture = texture;
    return true;
}

bool cShaderEffect::GetFloat(EffectHandle handle, float& out) const {
    if (const sEffectAnnotation* annotation = AnnotationOf(handle)) {
        // An annotation without numbers gives false and leaves the output untouched.
        if (annotation->values.empty())
            return false;
        out = annotation->values[0];
        return true;
    }
    const std::vector<float>* values = GetValues(handle);
    if (!values || values->empty())
        return false;
    out = (*values)[0];
    return true;
}

const std::vector<float>* cShaderEffect::GetValues(EffectHandle handle) const {
    if (handle == 0 || (handle & kAnnotationBit) || handle > m_values.size())
        return nullptr;
    if (m_file.GetParameters()[handle - 1].type == eEffectType::Texture)
        return nullptr;
    // The pointer leads to the live values, so later setter calls show through it.
    return &m_values[handle - 1].values;
}

cGpuTexture* cShaderEffect::GetTextureValue(EffectHandle handle) const {
    int32_t parameter = ParameterOf(handle, eEffectType::Texture);
    return parameter < 0 ? nullptr : m_values[static_cast<size_t>(parameter)].texture;
}

void cShaderEffect::SetTexture(uint32_t slot, cTexture* texture) {
    if (!texture || slot >= kTextureSlots)
        return;
    texture->SetOnEffect(cEffectParameter{this, m_textures[slot]});
    // An effect that lacks the offset parameter still takes the texture; only the transform is
    // skipped.
    if (m_textureOffsets[slot])
        SetMatrix(m_textureOffsets[slot], texture->GetTransform());
}

void cShaderEffect::SetColor(const float rgba[4]) {
    if (m_color)
        SetFloatArray(m_color, rgba, 4);
}

uint32_t cShaderEffect::GetPassCount() const {
    if (m_currentTechnique < 0)
        return 0;
    return static_cast<uint32_t>(m_file.GetTechniques()[static_cast<size_t>(m_currentTechnique)].passes.size());
}

cEffectParameter cShaderEffect::GetPassAnnotation(uint32_t pass, const std::string& name) {
    cEffectParameter result{this, 0};
    if (m_currentTechnique < 0)
        return result;
    const sEffectTechnique& technique = m_file.GetTechniques()[static_cast<size_t>(m_currentTechnique)];
    if (pass >= technique.passes.size())
        return result;
    const std::vector<sEffectAnnotation>& annotations = technique.passes[pass].annotations;
    for (size_t i = 0; i < annotations.size(); ++i) {
        if (annotations[i].name == name) {
            // The third annotation of a pass with base 2 gets the handle 0x40000004. The flat list
            // does not change after construction, so the handle still works once another technique
            // is chosen.
            uint32_t base = m_annotationBase[static_cast<size_t>(m_currentTechnique)][pass];
            result.handle = kAnnotationBit | (base + static_cast<uint32_t>(i));
            break;
        }
    }
    return result;
}

void cShaderEffect::SetTechnique(int32_t technique) {
    if (m_passCount || technique < 0 || static_cast<size_t>(technique) >= m_passes.size())
        return;
    if (technique != m_currentTechnique)
        ++m_techniqueChanges;
    m_currentTechnique = technique;
}

void cShaderEffect::CommitAndChooseTechnique() {
    if (m_world)
        SetMatrix(m_world, cGraphics::s_world);
    if (m_view)
        SetMatrix(m_view, cGraphics::s_view);
    if (m_projection)
        SetMatrix(m_projection, cGraphics::s_projection);
    // Vectors are rows here, so the product reads from left to right: world first, projection
    // last.
    if (m_worldViewProjection)
        SetMatrix(m_worldViewProjection, cGraphics::s_world * cGraphics::s_view * cGraphics::s_projection);

    // Without lighting, or when the file has none of the usable light techniques, the choice stays
    // with the default.
    int32_t technique = m_defaultTechnique;
    cGraphics* graphics = cGraphics::Peek();
    if (graphics && graphics->IsLighting()) {
        uint32_t n = std::min<uint32_t>(cLight::s_enabledCount, 4);
        // Walks down from the number of enabled lights to the nearest technique the file has. With
        // 3 lights and only RenderNoLight and RenderLight2 present, k = 3 is skipped, k = 2 is
        // taken and the first 2 positions and colours are written; 6 lights count as 4.
        for (int32_t k = static_cast<int32_t>(n); k >= 0; --k) {
            if (m_lightTechniques[k] < 0)
                continue;
            if (k > 0) {
                if (m_lightPos)
                    SetVectorArray(m_lightPos, &cLight::s_positions[0][0], static_cast<uint32_t>(k));
                if (m_lightColor)
                    SetVectorArray(m_lightColor, &cLight::s_colors[0][0], static_cast<uint32_t>(k));
            }
            technique = m_lightTechniques[k];
            break;
        }
    }
    // The comparison is with the last automatic choice, not with the current technique, so a
    // technique set by hand between runs stays in force until the automatic choice itself changes.
    // The starting value of -1 makes the first run apply its choice.
    if (technique != m_techniqueSetLast) {
        SetTechnique(technique);
        m_techniqueSetLast = technique;
    }
}

cGpuProgram* cShaderEffect::GetProgram(int32_t technique, uint32_t pass) {
    if (technique < 0 || static_cast<size_t>(technique) >= m_passes.size() ||
        pass >= m_passes[static_cast<size_t>(technique)].size())
        return nullptr;
    sPassState& state = m_passes[static_cast<size_t>(technique)][pass];
    // Programs belong to a pass, not to a shader body, because the pass's macros are part of the
    // source. Without a device nothing is stored, and a later call tries again.
    if (!state.program && cGraphics::s_device) {
        const sEffectPass& desc = m_file.GetTechniques()[static_cast<size_t>(technique)].passes[pass];
        state.program =
            cGraphics::s_device->CreateProgram(m_file.MakeVertexSource(desc), m_file.MakeFragmentSource(desc));
        // Versions start at 1, so 0 marks every parameter as not yet sent to this program.
        state.sent.assign(m_values.size(), 0);
    }
    return state.program;
}

bool cShaderEffect::Begin() {
    if (m_currentTechnique < 0 || !cGraphics::s_device)
        return false;
    m_runningTechnique = m_currentTechnique;
    m_passCount = GetPassCount();
    m_savedStates.clear();
    const sGpuState& device = cGraphics::s_device->GetState();
    // The states of all passes are read before the first pass is applied, so the saved values are
    // the caller's. A state listed by two passes is saved once.
    for (const sEffectPass& pass : m_file.GetTechniques()[static_cast<size_t>(m_runningTechnique)].passes) {
        for (const auto& state : pass.states) {
            bool saved = false;
            for (const auto& entry : m_savedStates)
                saved |= entry.first == state.first;
            if (!saved)
                m_savedStates.emplace_back(state.first, device.render[state.first]);
        }
    }
    return m_passCount != 0;
}

bool cShaderEffect::ApplyPass(uint32_t pass) {
    // NextPass relies on this test to finish: after the passes 0 and 1 of a two-pass technique it
    // asks for pass 2, gets false and ends the run.
    if (pass >= m_passCount || !cGraphics::s_device)
        return false;
    cGpuDevice* device = cGraphics::s_device;
    cGpuProgram* program = GetProgram(m_runningTechnique, pass);
    sPassState& state = m_passes[static_cast<size_t>(m_runningTechnique)][pass];
    // A pass that failed once is refused from then on, without building or logging again.
    if (!program || state.failed)
        return false;
    const sEffectTechnique& technique = m_file.GetTechniques()[static_cast<size_t>(m_runningTechnique)];
    // The program may have been built before this call; then only its failed flag is taken over.
    if (!program->built.load()) {
        std::string errors;
        if (!device->BuildProgram(program, errors)) {
            state.failed = true;
            ZT_LOG(2, "Effect '%s': pass %s of technique %s does not compile: %s", m_name.c_str(),
                   technique.passes[pass].name.c_str(), technique.name.c_str(), errors.c_str());
            return false;
        }
    } else if (program->failed) {
        state.failed = true;
        return false;
    }
    // The program has to be current before Upload, whose calls name a uniform but no program.
    device->SetProgram(program);
    // States set here stay on for the following passes, until one of them overrides them or End
    // restores them.
    for (const auto& entry : technique.passes[pass].states)
        device->SetRenderState(entry.first, entry.second);
    Upload(state);
    return true;
}

void cShaderEffect::Upload(sPassState& state) {
    cGpuDevice* device = cGraphics::s_device;
    const std::vector<sEffectParameterDesc>& parameters = m_file.GetParameters();
    for (size_t i = 0; i < parameters.size(); ++i) {
        const sEffectParameterDesc& desc = parameters[i];
        sValue& value = m_values[i];
        if (desc.type == eEffectType::Texture) {
            uint32_t stage = m_file.GetTextureStage(static_cast<uint32_t>(i));
            {
                // The binding and its flag change under one lock, so a thread that takes the stage
                // lock sees them agree. The lock is let go before the sampler uniform is set.
                cCriticalSectionLock stages(&cGraphics::GetStageLock());
                device->SetTexture(stage, value.texture);
                if (stage > 0)
                    cGraphics::s_textureBound[stage] = true;
            }
            // The sampler uniform holds the stage number, which the file fixes, so sending it once
            // per program is enough even when the texture changes.
            if (state.sent[i] == 0) {
                device->SetProgramSampler(desc.name.c_str(), stage);
                state.sent[i] = 1;
            }
            continue;
        }
        // Each pass has its own list of sent versions, so a value changed once reaches every
        // program when its pass next runs.
        if (state.sent[i] == value.version)
            continue;
        state.sent[i] = value.version;
        const char* name = desc.name.c_str();
        switch (desc.type) {
        case eEffectType::Float:
            device->SetProgramFloats(name, value.values.data(), desc.Elements());
            break;
        case eEffectType::Float4:
            device->SetProgramVectors(name, value.values.data(), desc.Elements());
            break;
        case eEffectType::Matrix:
            device->SetProgramMatrices(name, value.values.data(), desc.Elements());
            break;
        case eEffectType::Int:
        case eEffectType::Bool: {
            int32_t ints[kMaxInlineInts];
            // Declared outside the branch so that the storage behind the output pointer lives
            // until SetProgramInts has been called.
            std::vector<int32_t> many;
            int32_t* out = ints;
            if (desc.Elements() > kMaxInlineInts) {
                many.resize(desc.Elements());
                out = many.data();
            }
            for (uint32_t e = 0; e < desc.Elements(); ++e)
                out[e] = FloatToInt32(value.values[e]);
            device->SetProgramInts(name, out, desc.Elements());
            break;
        }
        default:
            break;
        }
    }
}

// Also called after a failed Begin, so it has to cope with a missing device and an empty list of
// saved states.
void cShaderEffect::End() {
    if (cGraphics::s_device) {
        cGraphics::s_device->SetProgram(nullptr);
        for (const auto& entry : m_savedStates)
            cGraphics::s_device->SetRenderState(entry.first, entry.second);
    }
    m_savedStates.clear();
    // A count of zero marks the effect as idle: the next NextPass commits the transforms and
    // chooses a technique afresh, and SetTechnique is accepted again.
    m_passCount = 0;
    m_currentPass = 0;
    m_runningTechnique = -1;
}

// Callers should loop until this gives false, since only that last call restores the render
// states. After leaving the loop early the run stays open, and the next call goes on with the
// following pass.
bool cShaderEffect::NextPass() {
    if (m_passCount == 0) {
        CommitAndChooseTechnique();
        if (!Begin()) {
            End();
            return false;
        }
        m_currentPass = 0;
    }
    if (ApplyPass(m_currentPass)) {
        ++m_currentPass;
        return true;
    }
    End();
    return false;
}

void cShaderEffect::OnDeviceLost() {}

void cShaderEffect::OnDeviceReset() {
    // Every program gets all its values and sampler stages again at its next pass. A pass without
    // a program has an empty list and is left as it is.
    for (auto& technique : m_passes) {
        for (sPassState& pass : technique)
            std::fill(pass.sent.begin(), pass.sent.end(), 0);
    }
}
