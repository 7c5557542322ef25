// Effects on the recording device: technique choice by light count and its caching, the pass iterator,
// annotations, parameters that are absent, committed transforms and damaged files.
#include <gtest/gtest.h>


#include <memory>
#include <string>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// Shaders every test effect shares; the bodies only matter on a real device.
const std::string kShaders = R"(
[vertex V]
void main() { zt_Output(g_mWorldViewProj * zt_Position); }
[fragment F]
out vec4 color;
void main() { color = g_cColor; }
)";

// A parameter line gives name, type with optional array size, and optional starting values.
// Without starting values the light arrays read as zeros, which the light test relies on.
const std::string kParameters = R"(
[parameters]
g_mWorld          matrix
g_mView           matrix
g_mProj           matrix
g_mWorldViewProj  matrix
g_cColor          float4 1 1 1 1
g_vLightPos       float4[4]
g_vLightColor     float4[4]
g_Texture0        texture
g_TextureOffset0  matrix
)";

// Writes a technique section with passes P0, P1 and so on, putting the extra lines inside each of
// them. The text ends within the technique, so a caller can append another pass to it.
std::string Technique(const std::string& name, int passes = 1, const std::string& extra = "") {
    std::string text = "[technique " + name + "]\n";
    for (int i = 0; i < passes; ++i)
        text += "pass P" + std::to_string(i) + "\nvertex V\nfragment F\n" + extra;
    return text;
}

// Fixture for effects on a device that records draws with their state and uniforms instead of
// producing pixels. Tests build an effect with Make or from their own text, call Run, then look at
// the records or at the values the effect holds.
class ShaderEffectTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        graphics->InitShaders(0x200, 0x200);
        // A triangle's worth of positions to draw from.
        cGpuDevice* device = cGraphics::s_device;
        // Three positions of 12 bytes. They are left unwritten, since the checks look at recorded
        // calls and not at what the triangle covers.
        vertices = device->CreateVertexBuffer(36, false);
        layout = device->CreateLayout(fvf::kXyz);
        device->SetStreamSource(vertices, 12);
        device->SetLayout(layout);
    }
    // The effect and the buffers go before the base class takes down the graphics. The light
    // count, view and projection are statics that would otherwise leak into the next test.
    void TearDown() override {
        effect.reset();
        cGraphics::s_device->SetStreamSource(nullptr, 0);
        cGraphics::s_device->SetLayout(nullptr);
        vertices->Release();
        layout->Release();
        cLight::s_enabledCount = 0;
        cGraphics::s_view.SetIdentity();
        cGraphics::s_projection.SetIdentity();
        cHeadlessGraphicsTest::TearDown();
    }

    // Puts the shared parameters and shaders before the given techniques and replaces the current
    // effect. Values set on an earlier effect are gone afterwards, as are references into it.
    void Make(const std::string& body) {
        std::string text = "zt-effect 1\n" + kParameters + kShaders + body;
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        effect.reset(cShaderEffect::Create(stream, "test"));
        ASSERT_TRUE(effect);
    }

    // Runs the effect's passes with one draw each; returns the program bound at each draw.
    std::vector<const cGpuProgram*> Run() {
        // Clearing first limits the records to this run. They stay in place after Run returns, so
        // a test can still inspect uniforms and state until the next call.
        hl::ClearGpuRecords();
        while (effect->NextPass())
            cGraphics::s_device->DrawTriangles(0, 1);
        std::vector<const cGpuProgram*> programs;
        // Programs are taken from the records because the end of the run has already unbound the
        // last one.
        for (const hl::sGpuRecord& record : hl::GetGpuRecords()) {
            if (record.call == hl::eGpuCall::Draw)
                programs.push_back(record.state.program);
        }
        return programs;
    }

    // Finds out which technique ran by comparing the first drawn program with the first program of
    // each technique. This works because techniques have separate program objects even when they
    // name the same shaders.
    std::string RunTechniqueName() {
        std::vector<const cGpuProgram*> programs = Run();
        if (programs.empty())
            return "nothing drawn";
        const auto& techniques = effect->GetFile().GetTechniques();
        for (size_t t = 0; t < techniques.size(); ++t) {
            if (effect->GetProgram(static_cast<int32_t>(t), 0) == programs[0])
                return techniques[t].name;
        }
        return "unknown program";
    }

    std::unique_ptr<cShaderEffect> effect;
    cGpuBuffer* vertices = nullptr;
    cGpuLayout* layout = nullptr;
};

TEST_F(ShaderEffectTest, TechniqueFollowsTheEnabledLights) {
    struct sCase {
        const char* what;
        std::string techniques;
        bool lighting;
        uint32_t lights;
        const char* chosen;
        // How many leading entries of the two light arrays should come from cLight; the rest
        // should still be zero.
        uint32_t lightVectorsSet;
    };
    // Leaves gaps at one, three and four lights. The choice steps down to the nearest technique
    // present: three lights end at RenderLight2, and one light ends at RenderNoLight.
    const std::string sparse = Technique("Default") + Technique("RenderNoLight") + Technique("RenderLight2");
    const std::string full = Technique("Default") + Technique("RenderNoLight") + Technique("RenderLight1") +
                             Technique("RenderLight2") + Technique("RenderLight3") + Technique("RenderLight4");
    const std::vector<sCase> cases = {
        {"three lights, up to two", sparse, true, 3, "RenderLight2", 2},
        {"one light, none for one", sparse, true, 1, "RenderNoLight", 0},
        {"no light", sparse, true, 0, "RenderNoLight", 0},
        {"six lights count as four", full, true, 6, "RenderLight4", 4},
        {"six lights, up to two", sparse, true, 6, "RenderLight2", 2},
        {"three of four", full, true, 3, "RenderLight3", 3},
        {"lighting off", full, false, 3, "Default", 0},
        {"no light technique at all", Technique("Default") + Technique("Other"), true, 2, "Default", 0},
    };
    // Gives each component a distinct value other than zero, so a zero in the effect can only mean
    // unset. Light 2, for instance, has position x 21 and colour w 203 + 1 = 204.
    for (size_t i = 0; i < cLight::kSlots; ++i) {
        for (int c = 0; c < 4; ++c) {
            cLight::s_positions[i][c] = static_cast<float>(10 * i + c + 1);
            cLight::s_colors[i][c] = static_cast<float>(100 * i + c + 1);
        }
    }
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh effect for each case keeps light vectors of the previous case from passing as
        // set.
        Make(c.techniques);
        graphics->SetLighting(c.lighting);
        cLight::s_enabledCount = c.lights;
        // The run has to come before the arrays are read, as it is what picks the technique and
        // fills in the lights.
        EXPECT_EQ(RunTechniqueName(), c.chosen);
        const std::vector<float>& positions = *effect->GetValues(effect->GetParameter("g_vLightPos").handle);
        const std::vector<float>& colours = *effect->GetValues(effect->GetParameter("g_vLightColor").handle);
        for (uint32_t v = 0; v < 4; ++v) {
            bool set = v < c.lightVectorsSet;
            // The arrays are flat, four floats to a light: v * 4 is a position's x and v * 4 + 3 a
            // colour's w. With three lights and RenderLight2, entries 0 and 1 are set and entry 2
            // stays 0.
            EXPECT_EQ(positions[v * 4], set ? cLight::s_positions[v][0] : 0.0f) << v;
            EXPECT_EQ(colours[v * 4 + 3], set ? cLight::s_colors[v][3] : 0.0f) << v;
        }
    }
}

TEST_F(ShaderEffectTest, TheSameChoiceTwiceChangesTheTechniqueOnce) {
    Make(Technique("Default") + Technique("RenderNoLight") + Technique("RenderLight1"));
    graphics->SetLighting(true);
    cLight::s_enabledCount = 1;
    EXPECT_EQ(RunTechniqueName(), "RenderLight1");
    EXPECT_EQ(RunTechniqueName(), "RenderLight1");
    // The first run moved from the default technique to RenderLight1; the second found it already
    // current and did not count.
    EXPECT_EQ(effect->GetTechniqueChanges(), 1u);
    cLight::s_enabledCount = 0;
    EXPECT_EQ(RunTechniqueName(), "RenderNoLight");
    EXPECT_EQ(effect->GetTechniqueChanges(), 2u);
    graphics->SetLighting(false);
    EXPECT_EQ(RunTechniqueName(), "Default");
    // Turning lighting off returns to the default technique whatever the light count is.
    EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetDefaultTechnique());
}

TEST_F(ShaderEffectTest, PassesRunOneByOneAndTheRunRestoresTheState) {
    // The second pass joins technique Two because the helper's text ends inside it. The passes
    // change different states, so each can be checked separately.
    Make(Technique("Two", 1, "state cull none\nstate depth_write off\n") +
         "pass Second\nvertex V\nfragment F\nstate blend off\n");
    cGpuDevice* device = cGraphics::s_device;
    // Starting values are the opposite of what the passes set, which makes both the change and the
    // restoration visible.
    device->SetRenderState(kRsCullMode, kCullCounterClockwise);
    device->SetRenderState(kRsDepthWrite, 1);
    device->SetRenderState(kRsAlphaBlendEnable, 1);

    EXPECT_EQ(effect->GetPassCount(), 2u);
    ASSERT_TRUE(effect->NextPass());
    EXPECT_EQ(device->GetState().program, effect->GetProgram(0, 0));
    EXPECT_EQ(device->GetState().render[kRsCullMode], kCullNone);
    EXPECT_EQ(device->GetState().render[kRsDepthWrite], 0u);
    ASSERT_TRUE(effect->NextPass());
    EXPECT_EQ(device->GetState().program, effect->GetProgram(0, 1));
    EXPECT_EQ(device->GetState().render[kRsAlphaBlendEnable], 0u);
    EXPECT_TRUE(effect->IsRunning());
    // The call after the last pass is the one that ends the run: it returns false, unbinds the
    // program and puts back the three states.
    EXPECT_FALSE(effect->NextPass());
    EXPECT_FALSE(effect->IsRunning());
    EXPECT_EQ(device->GetState().program, nullptr);
    EXPECT_EQ(device->GetState().render[kRsCullMode], kCullCounterClockwise);
    EXPECT_EQ(device->GetState().render[kRsDepthWrite], 1u);
    EXPECT_EQ(device->GetState().render[kRsAlphaBlendEnable], 1u);

    // A caller that leaves the loop early gets the next pass of the same run.
    ASSERT_TRUE(effect->NextPass());
    ASSERT_TRUE(effect->NextPass());
    EXPECT_EQ(device->GetState().program, effect->GetProgram(0, 1));
    // The resumed run also has to be finished, or the Run below would continue it instead of
    // starting at the first pass.
    EXPECT_FALSE(effect->NextPass());
    EXPECT_EQ(Run().size(), 2u);
}

TEST_F(ShaderEffectTest, PassAnnotations) {
    Make(Technique("Post", 1, "annotation fScaleX float 0.5\nannotation fScaleY float 0.25\n") +
         "pass Plain\nvertex V\nfragment F\n");
    float value = 0;
    // Annotations are looked up by pass index and name, and their handles are read with the same
    // GetFloat as parameters.
    cEffectParameter scaleX = effect->GetPassAnnotation(0, "fScaleX");
    ASSERT_TRUE(scaleX.IsValid());
    ASSERT_TRUE(effect->GetFloat(scaleX.handle, value));
    EXPECT_EQ(value, 0.5f);
    ASSERT_TRUE(effect->GetFloat(effect->GetPassAnnotation(0, "fScaleY").handle, value));
    EXPECT_EQ(value, 0.25f);
    // Pass 1 exists but has no annotations, while index 2 is past the last pass. Both give an
    // invalid parameter and no error.
    EXPECT_FALSE(effect->GetPassAnnotation(1, "fScaleX").IsValid());
    EXPECT_FALSE(effect->GetPassAnnotation(2, "fScaleX").IsValid());
    // An annotation is not a parameter: setting it fails.
    EXPECT_FALSE(effect->SetFloat(scaleX.handle, 3.0f));
}

TEST_F(ShaderEffectTest, ParametersTheEffectLacksAreSkipped) {
    std::string text = "zt-effect 1\n[parameters]\ng_mWorldViewProj matrix\n" + kShaders + Technique("Only");
    // kShaders reads g_cColor; this effect does not declare it, so its GLSL would not compile on a real
    // device, which the recording device does not check.
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    effect.reset(cShaderEffect::Create(stream, "bare"));
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->GetParameter("g_cColor").IsValid());
    const float colour[4] = {1, 0, 0, 1};
    // The effect has neither a colour nor textures, so these calls must leave it usable without
    // the caller asking first what it declares.
    effect->SetColor(colour);
    cTexture texture(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false);
    effect->SetTexture(0, &texture);
    effect->SetTexture(7, &texture);
    // The cast tells the overloads apart, as a bare nullptr does not say which pointer type is
    // meant.
    effect->SetTexture(0u, static_cast<cTexture*>(nullptr));
    // Handle 0 and the handle of a parameter that was not found are both refused.
    EXPECT_FALSE(effect->SetMatrix(0, cMatrix()));
    EXPECT_FALSE(effect->SetMatrix(effect->GetParameter("g_cColor").handle, cMatrix()));
    EXPECT_EQ(Run().size(), 1u);
}

TEST_F(ShaderEffectTest, ValuesAreKeptWhileIdleAndTransformsCommittedAtTheRun) {
    Make(Technique("Only"));
    cEffectParameter colour = effect->GetParameter("g_cColor");
    const float red[4] = {1, 0, 0, 0.5f};
    effect->SetColor(red);
    // The value can be read back before any run has taken place.
    EXPECT_EQ(*effect->GetValues(colour.handle), (std::vector<float>{1, 0, 0, 0.5f}));
    // Writes never reach past the parameter.
    const float many[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Eight floats offered to a float4 count as success; the surplus is dropped and the stored
    // size stays 4.
    EXPECT_TRUE(effect->SetFloatArray(colour.handle, many, 8));
    EXPECT_EQ(effect->GetValues(colour.handle)->size(), 4u);

    cTexture texture(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false);
    // Row 3, column 0 is the x translation, element 3 * 4 + 0 = 12 of the flattened matrix.
    // Setting the texture copies this transform into g_TextureOffset0 along with the texture
    // itself.
    texture.GetTransform().m[3][0] = 0.25f;
    effect->SetTexture(0, &texture);
    EXPECT_EQ(effect->GetTextureValue(effect->GetParameter("g_Texture0").handle), texture.GetGpuTexture());
    EXPECT_EQ((*effect->GetValues(effect->GetParameter("g_TextureOffset0").handle))[12], 0.25f);

    cMatrix world, view, projection;
    world.Translation(cVector3d(1, 2, 3));
    view.Scaling(cVector3d(2, 2, 2));
    projection.RotationZ(0.5f);
    // Transforms are changed after the effect was made and without telling it; the run has to pick
    // them up from cGraphics.
    cGraphics::SetWorldTransform(world);
    cGraphics::s_view = view;
    cGraphics::s_projection = projection;
    ASSERT_EQ(Run().size(), 1u);
    // Row vectors pass through world first, then view, then projection. The rotation and the
    // translation do not commute, so a wrong order would change the result.
    cMatrix expected = world * view * projection;
    const std::vector<float>& wvp = *effect->GetValues(effect->GetParameter("g_mWorldViewProj").handle);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(wvp[static_cast<size_t>(i)], (&expected.m[0][0])[i]) << i;
    EXPECT_EQ((*effect->GetValues(effect->GetParameter("g_mView").handle))[0], 2.0f);
    // The run bound the texture to its stage.
    EXPECT_EQ(cGraphics::s_device->GetState().textures[0], texture.GetGpuTexture());
}

TEST_F(ShaderEffectTest, ValuesReachTheProgramWhenThePassBegins) {
    // Needs more types than the shared parameters offer: float, int array, bool, matrix array and
    // a second texture, most of them with starting values.
    std::string text = "zt-effect 1\n[parameters]\ng_mWorldViewProj matrix\ng_cColor float4 1 1 1 1\n"
                       "g_fScale float 2\ng_iModes int[2] 3 4\ng_bOn bool true\ng_Bones matrix[3]\n"
                       "g_Texture0 texture\ng_Texture1 texture\n" +
                       kShaders + Technique("Only");
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    effect.reset(cShaderEffect::Create(stream, "values"));
    ASSERT_TRUE(effect);
    cMatrix bones[4];
    for (int i = 0; i < 4; ++i)
        bones[i].Translation(cVector3d(static_cast<float>(i), 0, 0));
    // Set while idle; more bones than the effect holds are cut to its three.
    EXPECT_TRUE(effect->SetMatrixArray(effect->GetParameter("g_Bones").handle, bones, 4));
    // Overrides the starting value true, so the 0 expected below proves that the set value went
    // up.
    EXPECT_TRUE(effect->SetBool(effect->GetParameter("g_bOn").handle, false));
    cTexture texture(4, 4, PF_A8R8G8B8, eGpuPool::Managed, false);
    EXPECT_TRUE(texture.SetOnEffect(effect->GetParameter("g_Texture1")));
    // No g_Texture9 is declared, so the parameter is invalid and the call reports failure.
    EXPECT_FALSE(texture.SetOnEffect(effect->GetParameter("g_Texture9")));
    ASSERT_EQ(Run().size(), 1u);
    // Refers into the records, which the next Run clears; the checks after that run fetch the last
    // record again.
    const auto& uniforms = hl::GetGpuRecords().back().uniforms;
    EXPECT_EQ(uniforms.at("g_fScale").floats, std::vector<float>{2.0f});
    EXPECT_EQ(uniforms.at("g_iModes").ints, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(uniforms.at("g_bOn").ints, std::vector<int32_t>{0});
    EXPECT_EQ(uniforms.at("g_Bones").count, 3u);
    // Bone 2 starts at float 32 and its x translation is 12 further on. Bone i was moved by i,
    // hence 2.
    EXPECT_EQ(uniforms.at("g_Bones").floats[2 * 16 + 12], 2.0f);
    EXPECT_EQ(uniforms.at("g_cColor").floats, (std::vector<float>{1, 1, 1, 1}));
    // Samplers read the stages of the textures' order; the run bound each texture to its stage.
    EXPECT_EQ(uniforms.at("g_Texture0").ints, std::vector<int32_t>{0});
    // Stages follow the order in which textures are declared, so the second one gets stage 1 even
    // though nothing was set on stage 0.
    EXPECT_EQ(uniforms.at("g_Texture1").ints, std::vector<int32_t>{1});
    EXPECT_EQ(hl::GetGpuRecords().back().state.textures[1], texture.GetGpuTexture());

    // A change while idle goes up with the next run; what did not change stays with the program.
    effect->SetFloat(effect->GetParameter("g_fScale").handle, 5.0f);
    ASSERT_EQ(Run().size(), 1u);
    EXPECT_EQ(hl::GetGpuRecords().back().uniforms.at("g_fScale").floats, std::vector<float>{5.0f});
    EXPECT_EQ(hl::GetGpuRecords().back().uniforms.at("g_iModes").ints, (std::vector<int32_t>{3, 4}));
}

TEST_F(ShaderEffectTest, IntsBeyondWhatAFloatHoldsExactlyReachTheProgramClamped) {
    // An int is kept as a float: 2147483647 becomes 2^31, one past the largest int, on its way up.
    std::string text = "zt-effect 1\n[parameters]\ng_iModes int[3] 2147483647 -2147483648 -7\n" + kShaders +
                       Technique("Only");
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    effect.reset(cShaderEffect::Create(stream, "ints"));
    ASSERT_TRUE(effect);
    ASSERT_EQ(Run().size(), 1u);
    // The first value rounds up to 2147483648 as a float and is clamped back to the largest int.
    // The smallest int is a power of two and -7 is small, so both survive exactly.
    EXPECT_EQ(hl::GetGpuRecords().back().uniforms.at("g_iModes").ints, (std::vector<int32_t>{INT32_MAX, INT32_MIN, -7}));
    // 2147483646 also rounds to 2147483648, so it comes out as the largest int, not as the number
    // set. SetInt touches the first element and leaves the other two.
    EXPECT_TRUE(effect->SetInt(effect->GetParameter("g_iModes").handle, INT32_MAX - 1));
    ASSERT_EQ(Run().size(), 1u);
    EXPECT_EQ(hl::GetGpuRecords().back().uniforms.at("g_iModes").ints, (std::vector<int32_t>{INT32_MAX, INT32_MIN, -7}));
}

TEST_F(ShaderEffectTest, ShadersThatDoNotBuildAreLoggedOnceAndDrawNothing) {
    Make(Technique("Only"));
    // Switched on before the first run because programs are built when a pass begins, not when the
    // effect is created.
    hl::FailProgramBuilds(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Run().empty());
    std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "Error: Effect 'test': pass P0 of technique Only does not compile: injected build failure";
    // Has to be fatal: if the line were missing, npos + 1 would wrap to 0 and the search below
    // would start from the beginning.
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
    EXPECT_FALSE(effect->IsRunning());
}

TEST_F(ShaderEffectTest, DamagedFileIsNoEffectAndALogLine) {
    const std::string text = "zt-effect 1\n[technique T]\npass P\nvertex Missing\nfragment F\n";
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    testing::internal::CaptureStderr();
    cShaderEffect* damaged = cShaderEffect::Create(stream, "broken_fx");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(damaged, nullptr);
    EXPECT_NE(log.find("Error: Effect 'broken_fx' is damaged: line 3: no vertex shader \"Missing\""),
              std::string::npos)
        << log;
}

} // namespace
