// The effect file format: what a well-formed file gives, and the line-numbered refusal of each fault.
#include <gtest/gtest.h>

#include <string>

#include "source/directx/shader/effect_file.h"

namespace {

using namespace platform;

// Parses effect files held in strings and checks both outcomes: the full contents of a well-formed
// file, and the refusal of a bad one with a message naming the fault. The well-formed text goes
// through Parse into lists of parameters, techniques and passes, and from a pass on into generated
// vertex and fragment sources. The fault cases start from valid pieces, so that a case adds little
// more than its fault. Several checks depend on positions in this text: its first line is the "# a
// test effect" comment, and adding or moving a line shifts the expected #line numbers or parameter
// indices.
const char* const kWellFormed = R"(# a test effect
zt-effect 1

[parameters]
g_mWorldViewProj matrix
g_cColor         float4   1 0.5 0.25 1
g_Texture0       texture
g_vLightPos      float4[2]
g_Bones          matrix[3]
g_fScale         float    2.5     # trailing comment
g_iMode          int      -3
g_bFog           bool     true
g_Texture1       texture

[common]
vec4 Tint(vec4 c) { return c * g_cColor; }

[vertex VS]
out vec2 uv;
void main() {
    uv = zt_TexCoord0.xy;
    zt_Output(g_mWorldViewProj * zt_Position);
}

[fragment PS]
in vec2 uv;
out vec4 color;
void main() { color = Tint(texture(g_Texture0, uv)); }

[technique RenderNoLight]
pass First
    vertex VS
    fragment PS
    state cull none
    state blend on
    state src_blend src_alpha
    state dest_blend inv_src_alpha
    state color_write rgb
    annotation fScaleX float 0.5
    annotation label string two words
pass Second
    vertex VS
    fragment PS
    state depth_write off

[technique RenderLight1]
pass Only
    fragment PS
    vertex VS
    define LIGHTS 1
)";

// Passes the pointer and the length, so that a NUL byte inside the text reaches the parser instead
// of ending the input; the "nul byte" case depends on this.
bool Parse(cEffectFile& file, const std::string& text, std::string& error) {
    return file.Parse(text.data(), text.size(), error);
}

TEST(EffectFile, WellFormedFileGivesItsParametersTechniquesAndPasses) {
    cEffectFile file;
    std::string error;
    ASSERT_TRUE(Parse(file, kWellFormed, error)) << error;

    // One parameter as the parser should store it. A count of 0 marks a single value rather than
    // an array, and numbers, ints and bools alike are held as floats, with array elements laid end
    // to end.
    struct sExpected {
        const char* name;
        eEffectType type;
        uint32_t count;
        std::vector<float> values;
    };
    // A matrix that is given no value starts as the identity, whereas a vector without one starts
    // as zeros.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // g_Bones is matrix[3], so its default is 3 x 16 = 48 floats, an identity for each element.
    std::vector<float> threeIdentities;
    for (int i = 0; i < 3; ++i)
        threeIdentities.insert(threeIdentities.end(), identity.begin(), identity.end());
    const std::vector<sExpected> expected = {
        {"g_mWorldViewProj", eEffectType::Matrix, 0, identity},
        {"g_cColor", eEffectType::Float4, 0, {1, 0.5f, 0.25f, 1}},
        {"g_Texture0", eEffectType::Texture, 0, {}},
        {"g_vLightPos", eEffectType::Float4, 2, std::vector<float>(8, 0.0f)},
        {"g_Bones", eEffectType::Matrix, 3, threeIdentities},
        {"g_fScale", eEffectType::Float, 0, {2.5f}},
        {"g_iMode", eEffectType::Int, 0, {-3}},
        {"g_bFog", eEffectType::Bool, 0, {1}},
        {"g_Texture1", eEffectType::Texture, 0, {}},
    };
    // An assertion and not an expectation, because the loop below indexes the parsed list by the
    // size of the expected one.
    ASSERT_EQ(file.GetParameters().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const sEffectParameterDesc& p = file.GetParameters()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_EQ(p.type, expected[i].type);
        EXPECT_EQ(p.count, expected[i].count);
        EXPECT_EQ(p.values, expected[i].values);
    }
    // Textures take the stages in the order they are declared.
    EXPECT_EQ(file.GetTextureStage(2), 0u);
    // The argument is an index into all parameters, not a count of textures: g_Texture1 is
    // parameter 8 but the second texture, so it gets stage 1.
    EXPECT_EQ(file.GetTextureStage(8), 1u);

    ASSERT_EQ(file.GetTechniques().size(), 2u);
    EXPECT_EQ(file.FindTechnique("RenderLight1"), 1);
    // A name that is not in the file gives -1 instead of an index, so callers have to test for it
    // before using the result.
    EXPECT_EQ(file.FindTechnique("RenderLight2"), -1);
    const sEffectTechnique& first = file.GetTechniques()[0];
    ASSERT_EQ(first.passes.size(), 2u);
    const sEffectPass& pass = first.passes[0];
    EXPECT_EQ(pass.name, "First");
    // States keep the order of the file, with their words turned into render state values: "on"
    // becomes 1, and "rgb" becomes the channel bits 1 | 2 | 4 = 7.
    const std::vector<std::pair<eRenderState, uint32_t>> states = {{kRsCullMode, kCullNone},
                                                                   {kRsAlphaBlendEnable, 1},
                                                                   {kRsSrcBlend, kBlendSrcAlpha},
                                                                   {kRsDestBlend, kBlendInvSrcAlpha},
                                                                   {kRsColorWriteEnable, 7}};
    EXPECT_EQ(pass.states, states);
    ASSERT_EQ(pass.annotations.size(), 2u);
    EXPECT_EQ(pass.annotations[0].name, "fScaleX");
    EXPECT_EQ(pass.annotations[0].values, std::vector<float>{0.5f});
    // A string annotation takes the rest of its line, inner space included, and is kept in text
    // rather than in values.
    EXPECT_EQ(pass.annotations[1].text, "two words");
    // Only the pass's own line shows up here: the states of "First" are not carried over into
    // "Second".
    EXPECT_EQ(first.passes[1].states, (std::vector<std::pair<eRenderState, uint32_t>>{{kRsDepthWrite, 0}}));

    // Sources: declarations, then the common block and the body marked with their file lines.
    std::string vertex = file.MakeVertexSource(pass);
    std::string fragment = file.MakeFragmentSource(pass);
    // Every parameter is declared in both sources, whether or not the shader uses it, and arrays
    // keep their size. Only the vertex inputs, the entries that start with "in ", are left to the
    // vertex source.
    for (const char* declared : {"in vec4 zt_Position;", "uniform mat4 g_mWorldViewProj;", "uniform vec4 g_cColor;",
                                 "uniform sampler2D g_Texture0;", "uniform vec4 g_vLightPos[2];",
                                 "uniform mat4 g_Bones[3];", "uniform float g_fScale;", "uniform int g_iMode;",
                                 "uniform bool g_bFog;"}) {
        EXPECT_NE(vertex.find(declared), std::string::npos) << declared;
        if (std::string(declared).compare(0, 3, "in ") != 0) {
            EXPECT_NE(fragment.find(declared), std::string::npos) << declared;
        }
    }
    EXPECT_EQ(fragment.find("zt_Position"), std::string::npos);
    EXPECT_NE(vertex.find("#line 16\nvec4 Tint"), std::string::npos) << vertex;
    EXPECT_NE(vertex.find("#line 19\nout vec2 uv;"), std::string::npos) << vertex;
    EXPECT_NE(fragment.find("#line 26\nin vec2 uv;"), std::string::npos) << fragment;
    // This pass has no define line, so nothing may be added for it.
    EXPECT_EQ(vertex.find("#define"), std::string::npos);
    // This pass names its fragment shader before its vertex shader, which shows that the order of
    // the two lines is free.
    const sEffectPass& lit = file.GetTechniques()[1].passes[0];
    // Position 0 means that the define comes before everything else in the source, so the common
    // block and the declarations see it too. Both shaders of the pass get it.
    EXPECT_EQ(file.MakeVertexSource(lit).find("#define LIGHTS 1\n"), 0u);
    EXPECT_EQ(file.MakeFragmentSource(lit).find("#define LIGHTS 1\n"), 0u);
}

TEST(EffectFile, CarriageReturnsAndCommentsBeforeTheHeaderAreAccepted) {
    std::string text = kWellFormed;
    std::string crlf;
    for (char c : text) {
        // Puts a carriage return before each line feed, which gives the same text with Windows
        // line ends.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    cEffectFile file;
    std::string error;
    ASSERT_TRUE(Parse(file, crlf, error)) << error;
    // g_cColor ends its line with a value, so a carriage return left in place would cling to the
    // last 1 and spoil the number.
    EXPECT_EQ(file.GetParameters()[1].values, (std::vector<float>{1, 0.5f, 0.25f, 1}));
    // Shader bodies are copied as text and not split into words, so the carriage returns have to
    // be gone from them as well.
    EXPECT_EQ(file.GetShaders()[0].body.find('\r'), std::string::npos);
}

TEST(EffectFile, FaultsAreRefusedWithTheirLine) {
    const std::string head = "zt-effect 1\n";
    // Defines V only as a vertex shader and F only as a fragment shader. The "vertex named as
    // fragment" case needs this to show that the two kinds are looked up separately.
    const std::string shaders = "[vertex V]\nvoid main() {}\n[fragment F]\nvoid main() {}\n";
    // Ends inside pass P, so a line appended to it belongs to that pass.
    const std::string technique = "[technique T]\npass P\nvertex V\nfragment F\n";
    struct sCase {
        const char* what;
        std::string text;
        const char* message; // a part of the error
    };
    const std::vector<sCase> cases = {
        {"empty file", "", "does not begin"},
        {"wrong header", "zt-effect 2\n", "line 1: the file does not begin"},
        {"no technique", head + shaders, "no technique"},
        {"unknown section", head + "[shaders]\n", "line 2: unknown section"},
        {"line outside sections", head + "g_cColor float4\n", "line 2: \"g_cColor\" stands outside"},
        {"unknown type", head + "[parameters]\nx float3\n", "line 3: unknown type"},
        {"reserved name", head + "[parameters]\nzt_Thing float\n", "not a parameter name"},
        {"bad name", head + "[parameters]\n9lives float\n", "not a parameter name"},
        {"duplicate parameter", head + "[parameters]\na float\na int\n", "line 4: parameter \"a\" is declared twice"},
        {"too few values", head + "[parameters]\nc float4 1 2 3\n", "takes 4 values, not 3"},
        {"not a number", head + "[parameters]\nc float nan\n", "is not a value of type float"},
        {"infinite", head + "[parameters]\nc float 1e39\n", "is not a value of type float"},
        {"fractional int", head + "[parameters]\nc int 1.5\n", "is not a value of type int"},
        {"bad bool", head + "[parameters]\nc bool maybe\n", "is not a value of type bool"},
        {"array of zero", head + "[parameters]\nb matrix[0]\n", "array size"},
        {"huge array", head + "[parameters]\nb matrix[100000]\n", "array size"},
        {"unclosed array", head + "[parameters]\nb matrix[4\n", "not closed"},
        {"texture array", head + "[parameters]\nt texture[2]\n", "textures cannot be arrays"},
        {"texture with value", head + "[parameters]\nt texture 1\n", "textures take no values"},
        {"string parameter", head + "[parameters]\ns string\n", "cannot be strings"},
        {"nine textures",
         head + "[parameters]\nt0 texture\nt1 texture\nt2 texture\nt3 texture\nt4 texture\nt5 texture\n"
                "t6 texture\nt7 texture\nt8 texture\n",
         "line 11: more than 8 textures"},
        {"shader defined twice", head + "[vertex V]\n[vertex V]\n", "line 3: vertex shader \"V\" is defined twice"},
        {"technique defined twice", head + shaders + technique + technique, "technique \"T\" is defined twice"},
        {"technique without pass", head + shaders + "[technique T]\n", "technique \"T\" has no pass"},
        {"line before the first pass", head + shaders + "[technique T]\nvertex V\n", "comes before the first pass"},
        {"missing fragment shader", head + shaders + "[technique T]\npass P\nvertex V\n", "names no fragment shader"},
        {"unknown shader", head + shaders + "[technique T]\npass P\nvertex W\nfragment F\n", "no vertex shader \"W\""},
        {"vertex named as fragment", head + shaders + "[technique T]\npass P\nvertex V\nfragment V\n",
         "no fragment shader \"V\""},
        {"shader named twice", head + shaders + technique + "vertex V\n", "names its vertex shader twice"},
        {"unknown state", head + shaders + technique + "state fog on\n", "unknown state \"fog\""},
        {"bad state value", head + shaders + technique + "state cull sideways\n", "has no value \"sideways\""},
        {"bad channels", head + shaders + technique + "state color_write rgbx\n", "not a set of r, g, b and a"},
        {"state twice", head + shaders + technique + "state cull none\nstate cull cw\n", "set twice"},
        {"annotation without value", head + shaders + technique + "annotation fScaleX float\n", "has no value"},
        {"matrix annotation", head + shaders + technique + "annotation m matrix 1\n", "annotations are single"},
        {"annotation twice", head + shaders + technique + "annotation a int 1\nannotation a int 2\n",
         "given twice"},
        {"pass twice", head + shaders + technique + "pass P\n", "pass \"P\" is defined twice"},
        {"define without value", head + shaders + technique + "define LIGHTS\n", "a define takes a name"},
        {"define of a statement", head + shaders + technique + "define X a;b\n", "is not a number or a name"},
        {"define twice", head + shaders + technique + "define X 1\ndefine X 2\n", "X is defined twice"},
        {"unknown technique line", head + shaders + technique + "blend on\n", "unknown technique line"},
        {"control character", head + "[parameters]\na float\x01\n", "line 3: control character 1"},
        {"nul byte", head + std::string("[vertex V]\nvoid main() {}\0\n", 27), "control character 0"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that nothing from an earlier parse can affect the checks
        // for empty lists.
        cEffectFile file;
        std::string error;
        EXPECT_FALSE(Parse(file, c.text, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused file leaves nothing half read: in the "duplicate parameter" case the first "a"
        // was valid, yet the list is empty.
        EXPECT_TRUE(file.GetParameters().empty());
        EXPECT_TRUE(file.GetTechniques().empty());
    }
}

TEST(EffectFile, SeventeenPassesAndOversizedFilesAreRefused) {
    std::string text = "zt-effect 1\n[vertex V]\n[fragment F]\n[technique T]\n";
    // The number in each pass name keeps the names distinct; otherwise the duplicate-pass check
    // would refuse the second pass before the limit of 16 is reached.
    for (int i = 0; i < 17; ++i)
        text += "pass P" + std::to_string(i) + "\nvertex V\nfragment F\n";
    cEffectFile file;
    std::string error;
    EXPECT_FALSE(Parse(file, text, error));
    EXPECT_NE(error.find("more than 16 passes"), std::string::npos) << error;

    // One byte over the limit. The text is all spaces and has no header either, so the message
    // checked below also shows that the size is tested before the contents.
    std::string large(cEffectFile::kMaxSize + 1, ' ');
    // The same object and error string are used again after the failed parse, and the new fault is
    // the one reported.
    EXPECT_FALSE(Parse(file, large, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

} // namespace
