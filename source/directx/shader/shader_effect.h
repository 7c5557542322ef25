#pragma once
// A shader effect: the parameters, techniques and passes of one effect file. The standard parameters are
// looked up once; before each technique run the current transforms are committed and a technique is
// chosen by the number of enabled lights; NextPass runs the passes one by one, so that every
// effect-drawn mesh follows the same loop: while the effect yields a pass, draw.
//
// Parameter values live in the effect and may be set whether or not a pass runs; a pass sends those that
// changed since its program last received them when it begins.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/graphics_object.h"
#include "source/directx/shader/effect_file.h"
#include "source/matrix.h"

class cMemoryStream;
class cShaderEffect;
class cTexture;

// A parameter or an annotation of an effect; 0 is none (the effect has no such parameter).
using EffectHandle = uint32_t;

struct cEffectParameter {
    cShaderEffect* effect = nullptr;
    EffectHandle handle = 0;

    bool IsValid() const { return effect && handle; }
};

class cShaderEffect : public cDirectXGraphicsObject {
public:
    static constexpr uint32_t kTextureSlots = 4;
    static constexpr uint32_t kLightTechniques = 5; // "RenderNoLight", "RenderLight1".."RenderLight4"

    // Parses the file held by the stream (all of it); a damaged file is logged at level 2 with the
    // effect's name and gives null.
    static cShaderEffect* Create(cMemoryStream& source, const std::string& name);
    cShaderEffect(cEffectFile file, const std::string& name);
    ~cShaderEffect() override;

    cEffectParameter GetParameter(const std::string& name);
    // Slot 0..3: the texture as "g_TextureN" and its transform as "g_TextureOffsetN"; nothing for null.
    void SetTexture(uint32_t slot, cTexture* texture);
    // "g_cColor" when the effect has it.
    void SetColor(const float rgba[4]);
    // The pass iterator: true once per pass of the chosen technique, then false (the run ends).
    bool NextPass();
    // Passes of the current technique.
    uint32_t GetPassCount() const;
    // An annotation of a pass of the current technique.
    cEffectParameter GetPassAnnotation(uint32_t pass, const std::string& name);

    // Programs survive a reset; their values are sent again afterwards.
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // Values by handle. Each writes at most the parameter's size and is false for a null handle, an
    // annotation or a parameter of another kind.
    bool SetMatrix(EffectHandle handle, const cMatrix& m);
    bool SetMatrixArray(EffectHandle handle, const cMatrix* matrices, uint32_t count);
    // Floats of a float, float4 or matrix parameter, from its first component on.
    bool SetFloatArray(EffectHandle handle, const float* values, uint32_t count);
    // count 4-float vectors into a float4 parameter.
    bool SetVectorArray(EffectHandle handle, const float* vectors, uint32_t count);
    bool SetFloat(EffectHandle handle, float value);
    bool SetInt(EffectHandle handle, int32_t value);
    bool SetBool(EffectHandle handle, bool value);
    // The effect holds a reference to the texture while it is set.
    bool SetTexture(EffectHandle handle, platform::cGpuTexture* texture);
    // The first value of a numeric parameter or annotation.
    bool GetFloat(EffectHandle handle, float& value) const;
    // The values of a numeric parameter (null otherwise), and the text of a string annotation.
    const std::vector<float>* GetValues(EffectHandle handle) const;
    platform::cGpuTexture* GetTextureValue(EffectHandle handle) const;

    // Techniques by index; -1 is none.
    int32_t GetTechniqueByName(const std::string& name) const { return m_file.FindTechnique(name); }
    int32_t GetCurrentTechnique() const { return m_currentTechnique; }
    int32_t GetDefaultTechnique() const { return m_defaultTechnique; }
    // Changes the technique (not while a run is in progress).
    void SetTechnique(int32_t technique);
    // Times the technique actually changed, for the tests of the choice's caching.
    uint32_t GetTechniqueChanges() const { return m_techniqueChanges; }
    // The program of a pass, made on first use; null without a device.
    platform::cGpuProgram* GetProgram(int32_t technique, uint32_t pass);
    bool IsRunning() const { return m_passCount != 0; }

    const std::string& GetName() const { return m_name; }
    const cEffectFile& GetFile() const { return m_file; }

private:
    struct sValue {
        std::vector<float> values;
        platform::cGpuTexture* texture = nullptr; // held
        uint32_t version = 1;
    };
    struct sPassState {
        platform::cGpuProgram* program = nullptr; // held
        bool failed = false;
        std::vector<uint32_t> sent; // version of each parameter the program has
    };

    // Index of the parameter of a handle, or -1.
    int32_t ParameterOf(EffectHandle handle, eEffectType a, eEffectType b = eEffectType::String,
                        eEffectType c = eEffectType::String) const;
    const sEffectAnnotation* AnnotationOf(EffectHandle handle) const;
    bool WriteFloats(int32_t parameter, const float* values, uint32_t count);
    EffectHandle Handle(const char* name) const;
    void CommitAndChooseTechnique();
    bool Begin();
    bool ApplyPass(uint32_t pass);
    void End();
    void Upload(sPassState& state);

    std::string m_name;
    cEffectFile m_file;
    std::vector<sValue> m_values; // per parameter
    std::vector<std::vector<sPassState>> m_passes; // per technique and pass
    std::vector<const sEffectAnnotation*> m_annotations;
    std::vector<std::vector<uint32_t>> m_annotationBase; // first annotation index per technique and pass

    uint32_t m_passCount = 0; // passes of the running technique; 0 when idle
    uint32_t m_currentPass = 0;
    int32_t m_defaultTechnique = -1;
    int32_t m_currentTechnique = -1;
    int32_t m_techniqueSetLast = -1;
    int32_t m_runningTechnique = -1;
    uint32_t m_techniqueChanges = 0;
    int32_t m_lightTechniques[kLightTechniques];

    EffectHandle m_textures[kTextureSlots];
    EffectHandle m_textureOffsets[kTextureSlots];
    EffectHandle m_color, m_world, m_view, m_projection, m_worldViewProjection, m_lightPos, m_lightColor;

    // Render states the running technique's passes change, with the values they had at its start.
    std::vector<std::pair<platform::eRenderState, uint32_t>> m_savedStates;
};
