// Implements the GPU device on OpenGL 4.5. State collects in m_state with change bits in m_dirty;
// OnDraw creates missing GL objects, lets ApplyState turn the bits into GL calls, uploads changed
// bytes and draws. Without an effect program the state is reduced to a sFixedKey, from which GLSL
// is generated, linked and cached. Uniform groups carry serial numbers, so a program catches up
// when it is next used. The context must be current for GL calls, and TearDown frees the GL
// objects before letting it go.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/gl/gl_device.h"
#include "platform/gpu_base.h"
#include "platform/input_backend.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// The S3TC formats belong to an extension, so a core-only GL header may lack these names.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace platform::gl {

namespace {

// Vertex attribute locations shared by the fixed-function shader and effect programs: the sixteen every
// OpenGL 4.5 device has.
enum eAttrib : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrColor = 2,
    kAttrSpecular = 3,
    kAttrTex0 = 4, // sets 0..7 at 4..11
    kAttrBlendWeight = 12,
    kAttrBlendIndices = 13,
    kAttrTangent = 14,
    kAttrBinormal = 15,
};

// The position in this array is the attribute location: Link binds entry i to location i, so the
// order must match eAttrib. Entry 7, zt_TexCoord3, is kAttrTex0 + 3. The generated fixed-function
// shader repeats the same numbers in its layout qualifiers.
const char* const kAttribNames[] = {"zt_Position",    "zt_Normal",       "zt_Color",     "zt_Specular",
                                    "zt_TexCoord0",   "zt_TexCoord1",    "zt_TexCoord2", "zt_TexCoord3",
                                    "zt_TexCoord4",   "zt_TexCoord5",    "zt_TexCoord6", "zt_TexCoord7",
                                    "zt_BlendWeight", "zt_BlendIndices", "zt_Tangent",   "zt_Binormal"};

// Where an element goes; false for one no shader reads (point size: the device draws no points).
bool AttribOf(const sVertexElement& e, GLuint& location) {
    switch (e.usage) {
    case kUsePosition:
        location = kAttrPosition;
        return true;
    case kUseNormal:
        location = kAttrNormal;
        return true;
    case kUseColor:
        location = e.usageIndex == 0 ? kAttrColor : kAttrSpecular;
        return true;
    case kUseTexCoord:
        // The location is written before the range check, so it means something only when the
        // result is true. Set 3 gives 4 + 3 = 7; a set past the last one would run into the blend
        // weights at 12 and is refused.
        location = kAttrTex0 + e.usageIndex;
        return e.usageIndex < kGpuTexCoordSets;
    case kUseBlendWeight:
        location = kAttrBlendWeight;
        return true;
    case kUseBlendIndices:
        location = kAttrBlendIndices;
        return true;
    case kUseTangent:
        location = kAttrTangent;
        return true;
    case kUseBinormal:
        location = kAttrBinormal;
        return true;
    }
    return false;
}

// The attribute format of an element type: components, GL type, normalised.
bool AttribFormat(uint8_t type, GLint& size, GLenum& glType, GLboolean& normalised) {
    // Starts from four plain floats, so each case below sets only what differs. The caller passes
    // the result to glVertexArrayAttribFormat, which always delivers floats to the shader: an
    // unnormalised byte of 200 arrives as 200.0, a normalised one as 200/255.
    size = 4;
    glType = GL_FLOAT;
    normalised = GL_FALSE;
    switch (type) {
    case kElemFloat1:
    case kElemFloat2:
    case kElemFloat3:
    case kElemFloat4:
        // Relies on the four float types being numbered 0 to 3 in order, so that the number plus
        // one is the component count.
        size = type + 1;
        return true;
    case kElemColor:
        // GL_BGRA in place of a count makes GL swap red and blue while fetching, which suits
        // colours stored as blue, green, red, alpha bytes. GL accepts it only with normalised
        // formats, hence GL_TRUE below.
        size = GL_BGRA;
        glType = GL_UNSIGNED_BYTE;
        normalised = GL_TRUE;
        return true;
    case kElemUByte4:
    case kElemUByte4N:
        glType = GL_UNSIGNED_BYTE;
        normalised = type == kElemUByte4N;
        return true;
    case kElemShort2:
    case kElemShort4:
    case kElemShort2N:
    case kElemShort4N:
        size = type == kElemShort2 || type == kElemShort2N ? 2 : 4;
        glType = GL_SHORT;
        normalised = type == kElemShort2N || type == kElemShort4N;
        return true;
    case kElemUShort2N:
    case kElemUShort4N:
        size = type == kElemUShort2N ? 2 : 4;
        glType = GL_UNSIGNED_SHORT;
        normalised = GL_TRUE;
        return true;
    case kElemUDec3:
        glType = GL_UNSIGNED_INT_2_10_10_10_REV; // the top two bits land in w, which nothing reads
        return true;
    case kElemDec3N:
        glType = GL_INT_2_10_10_10_REV;
        normalised = GL_TRUE;
        return true;
    case kElemFloat16x2:
    case kElemFloat16x4:
        size = type == kElemFloat16x2 ? 2 : 4;
        glType = GL_HALF_FLOAT;
        return true;
    }
    return false;
}

// Geometry lands half a pixel right and down of where GL would put it, so that pixel centres sit on
// integer coordinates; the clip distances are taken before that shift.
const char* const kVertexPrelude = R"(#version 450 core
uniform vec2 zt_PixelOffset;
void zt_OutputPosition(vec4 clip) {
    clip.xy += zt_PixelOffset * clip.w;
    gl_Position = clip;
}
)";

// Effect programs take their clip planes in clip space.
const char* const kEffectPrelude = R"(uniform vec4 zt_ClipPlanes[6];
out float gl_ClipDistance[6];
void zt_Output(vec4 clip) {
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = dot(zt_ClipPlanes[i], clip);
    zt_OutputPosition(clip);
}
#line 1
)";

// The #line directive restarts numbering after the prelude, so line numbers in compile errors
// count from the caller's own source.
const char* const kFragmentPrelude = "#version 450 core\n#line 1\n";

// The fixed-function subset as shaders made for the state in force: transforms, per-vertex lighting
// (directional, point and spot lights with material or vertex colours), texture-coordinate transforms,
// world-space clip planes, and the texture stages as one expression each. One program per combination,
// made on first use: a software rasteriser runs much faster without branches on state.
//
// The key is bytes, compared and hashed as they are: operations (1..14) and arguments (base 0..4 with the
// two modifier bits) are brought into range when the key is made, so every byte is defined.
struct sFixedStage {
    uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, texIndex, flags;
};
// Bits of sFixedStage::flags. Both change the generated text: the first decides whether the stage
// samples its texture or takes white, the second whether its coordinates pass through uTexMatrix.
constexpr uint8_t kStageTextured = 1, kStageTransformed = 2;

// Everything that changes the text of the generated shaders belongs here, and values that can be
// uniforms stay out, or each new value would cost a compile. The zero initialisers matter: stages
// past the active count must be equal in two keys for the byte comparison to match.
struct sFixedKey {
    uint8_t lighting = 0;
    uint8_t clipMask = 0;
    uint8_t alphaTest = 0;
    uint8_t stages = 0; // active stages, up to the first disabled one; the others stay zero
    sFixedStage stage[kGpuStages] = {};

    bool operator==(const sFixedKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};
static_assert(sizeof(sFixedKey) == 4 + 8 * kGpuStages, "keys compare as bytes: no padding");

// Read by Variant when it builds a program for a new key; variants already cached keep working.
std::atomic<bool> g_breakFixedBuilds{false};

// Copies the key into 8-byte words, rounding the size up. The key is 4 + 8 * kGpuStages bytes, so
// it fills kGpuStages + 1 words and the last four bytes stay zero from the initialiser. The final
// shift folds the high half into the low bits, which hash buckets depend on most.
struct sFixedKeyHash {
    size_t operator()(const sFixedKey& key) const {
        uint64_t words[(sizeof(sFixedKey) + 7) / 8] = {};
        std::memcpy(words, &key, sizeof(key));
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint64_t w : words)
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

const char* const kFixedVertexHead = R"(
layout(location = 0) in vec4 zt_Position;
layout(location = 1) in vec3 zt_Normal;
layout(location = 2) in vec4 zt_Color;
layout(location = 4) in vec4 zt_TexCoord0;
layout(location = 5) in vec4 zt_TexCoord1;
layout(location = 6) in vec4 zt_TexCoord2;
layout(location = 7) in vec4 zt_TexCoord3;
layout(location = 8) in vec4 zt_TexCoord4;
layout(location = 9) in vec4 zt_TexCoord5;
layout(location = 10) in vec4 zt_TexCoord6;
layout(location = 11) in vec4 zt_TexCoord7;
uniform mat4 uWorldViewProj;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform vec4 uWorldClip[6];
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform int uDiffuseFromVertex;
uniform int uAmbientFromVertex;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightDir[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightAtt[8];
uniform vec4 uLightSpot[8];
uniform mat4 uTexMatrix[8];
out vec4 vColor;
)";

// Pasted into main() after `world` is computed. uLightPos.w holds the light type: 3 is
// directional, 2 a spot, and the rest are treated as points. Attenuation scales both the diffuse
// and the ambient share: factors 1, 0, 0.25 at distance 2 give k = 2 and atten 0.5. The spot
// values are cosines, so a larger rho is nearer the axis: with inner 0.9, outer 0.8, falloff 2 and
// rho 0.85, the factor is 0.5 squared, 0.25.
const char* const kFixedLighting = R"(
    vec4 diffuse = uDiffuseFromVertex != 0 ? zt_Color : uMatDiffuse;
    vec4 ambient = uAmbientFromVertex != 0 ? zt_Color : uMatAmbient;
    vec3 n = uNormalMatrix * zt_Normal;
    float len = length(n);
    n = len > 0.0 ? n / len : n;
    vec3 lit = uMatEmissive.rgb + ambient.rgb * uGlobalAmbient.rgb;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight;
        float atten = 1.0;
        if (uLightPos[i].w == 3.0) {
            toLight = -uLightDir[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - world.xyz;
            float dist = length(d);
            if (dist > uLightAtt[i].w)
                continue;
            toLight = dist > 0.0 ? d / dist : vec3(0.0);
            float k = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
            atten = k > 0.0 ? 1.0 / k : 1.0;
            if (uLightPos[i].w == 2.0) {
                float rho = dot(-toLight, uLightDir[i].xyz);
                float inner = uLightSpot[i].x, outer = uLightSpot[i].y;
                if (rho <= outer)
                    atten = 0.0;
                else if (rho < inner)
                    atten *= pow((rho - outer) / max(inner - outer, 1e-6), uLightDir[i].w);
            }
        }
        float nl = max(dot(n, toLight), 0.0);
        lit += atten * (diffuse.rgb * uLightDiffuse[i].rgb * nl + ambient.rgb * uLightAmbient[i].rgb);
    }
    vColor = clamp(vec4(lit, diffuse.a), 0.0, 1.0);
)";

// Builds the vertex shader by joining text. The order matters: `world` must exist before the clip
// and lighting parts use it, and zt_OutputPosition, which comes from kVertexPrelude, takes the
// unshifted clip position last.
std::string FixedVertexSource(const sFixedKey& key) {
    std::string src = kFixedVertexHead;
    // GLSL has no zero-length arrays, so at least one varying is declared. FixedFragmentSource
    // computes the same count, because the two declarations must agree for the program to link.
    uint32_t varyings = std::max<uint32_t>(key.stages, 1u);
    src += "out vec2 vTex[" + std::to_string(varyings) + "];\nvoid main() {\n";
    src += "    vec4 local = vec4(zt_Position.xyz, 1.0);\n    vec4 world = uWorld * local;\n";
    // Only enabled planes are written. The constant indices also let GLSL size gl_ClipDistance by
    // itself, from the highest index used.
    for (uint32_t i = 0; i < kGpuClipPlanes; ++i) {
        if (key.clipMask & (1u << i))
            src += "    gl_ClipDistance[" + std::to_string(i) + "] = dot(uWorldClip[" + std::to_string(i) +
                   "], world);\n";
    }
    src += key.lighting ? kFixedLighting : "    vColor = zt_Color;\n";
    for (uint32_t s = 0; s < key.stages; ++s) {
        std::string set = "zt_TexCoord" + std::to_string(std::min<uint32_t>(key.stage[s].texIndex, kGpuTexCoordSets - 1)) + ".xy";
        std::string out = "    vTex[" + std::to_string(s) + "] = ";
        // The coordinate is extended to (u, v, 1, 0), so the third row of the row-major matrix
        // acts as the translation: u' = u * m[0] + v * m[4] + m[8]. A scroll offset therefore
        // belongs in m[8] and m[9], not in the fourth row.
        if (key.stage[s].flags & kStageTransformed)
            src += out + "(uTexMatrix[" + std::to_string(s) + "] * vec4(" + set + ", 1.0, 0.0)).xy;\n";
        else
            src += out + set + ";\n";
    }
    // With no active stage the single varying is still declared, so it is given a defined value.
    if (key.stages == 0)
        src += "    vTex[0] = vec2(0.0);\n";
    src += "    zt_OutputPosition(uWorldViewProj * local);\n}\n";
    return src;
}

// Turns a stage argument into a GLSL vec4 expression. The low four bits pick the base and the
// modifier bits wrap it, complement first and alpha replication second: base 2 with both becomes
// vec4((vec4(1.0) - tex).a). Each result is a single name, a call or a bracketed term, so OpText
// can paste it between operators without changing precedence.
std::string ArgText(uint32_t arg) {
    static const char* const kBase[] = {"vColor", "current", "tex", "uFactor", "vec4(0.0)"};
    std::string text = kBase[std::min<uint32_t>(arg & 15, 4)];
    if (arg & kArgComplement)
        text = "(vec4(1.0) - " + text + ")";
    if (arg & kArgAlphaReplicate)
        text = "vec4(" + text + ".a)";
    return text;
}

// Gives the whole operation as one vec4 expression; the caller picks .rgb or .a from it, so colour
// and alpha can use different operations. In the blend cases the alpha is the weight of the first
// argument: 0.25 gives a quarter of arg1 and three quarters of arg2.
std::string OpText(uint32_t op, uint32_t arg1, uint32_t arg2) {
    std::string a = ArgText(arg1), b = ArgText(arg2);
    switch (op) {
    case kStageSelectArg2:
        return b;
    case kStageModulate:
        return "(" + a + " * " + b + ")";
    case kStageModulate2x:
        return "(" + a + " * " + b + " * 2.0)";
    case kStageModulate4x:
        return "(" + a + " * " + b + " * 4.0)";
    case kStageAdd:
        return "(" + a + " + " + b + ")";
    case kStageAddSigned:
        return "(" + a + " + " + b + " - 0.5)";
    case kStageAddSigned2x:
        return "((" + a + " + " + b + " - 0.5) * 2.0)";
    case kStageSubtract:
        return "(" + a + " - " + b + ")";
    case kStageAddSmooth:
        return "(" + a + " + " + b + " - " + a + " * " + b + ")";
    case kStageBlendDiffuseAlpha:
        return "mix(" + b + ", " + a + ", vColor.a)";
    case kStageBlendTextureAlpha:
        return "mix(" + b + ", " + a + ", tex.a)";
    case kStageBlendFactorAlpha:
        return "mix(" + b + ", " + a + ", uFactor.a)";
    }
    // Reached for kStageSelectArg1 and for operations without a case above.
    return a;
}

// Chains the stages through the variable `current`, which starts as the vertex colour. Colour and
// alpha of a stage are written in one assignment, so both read the result of the stage before and
// neither sees the other's new value.
std::string FixedFragmentSource(const sFixedKey& key) {
    uint32_t varyings = std::max<uint32_t>(key.stages, 1u);
    std::string src = "in vec4 vColor;\nin vec2 vTex[" + std::to_string(varyings) + "];\n";
    src += R"(uniform sampler2D uTex[8];
uniform vec4 uFactor;
uniform int uAlphaFunc;
uniform float uAlphaRef;
out vec4 oColor;

bool Passes(float a) {
    float ref = uAlphaRef;
    switch (uAlphaFunc) {
    case 1: return false;
    case 2: return a < ref;
    case 3: return a == ref;
    case 4: return a <= ref;
    case 5: return a > ref;
    case 6: return a != ref;
    case 7: return a >= ref;
    }
    return true;
}

void main() {
    vec4 current = vColor;
    vec4 tex;
)";
    for (uint32_t s = 0; s < key.stages; ++s) {
        const sFixedStage& st = key.stage[s];
        std::string index = std::to_string(s);
        // A stage without a texture reads white, so modulating by it leaves the other argument
        // unchanged.
        src += (st.flags & kStageTextured) ? "    tex = texture(uTex[" + index + "], vTex[" + index + "]);\n"
                           : "    tex = vec4(1.0);\n";
        // A disabled alpha operation passes the earlier alpha through while the colour operation
        // still runs.
        std::string alpha =
            st.alphaOp == kStageDisable ? "current.a" : OpText(st.alphaOp, st.alphaArg1, st.alphaArg2) + ".a";
        // The clamp after each stage is part of the result: doubling 0.8 * 0.75 gives 1.2, and the
        // next stage must start from 1.0.
        src += "    current = clamp(vec4(" + OpText(st.colorOp, st.colorArg1, st.colorArg2) + ".rgb, " +
               alpha + "), 0.0, 1.0);\n";
    }
    // Alpha is rounded to a whole step of 0 to 255 before the test, the scale in which
    // ApplyFixedUniforms sends uAlphaRef. This makes the equality tests exact: alpha 0.5 becomes
    // floor(128.0) = 128 and equals a reference of 128.
    if (key.alphaTest)
        src += "    if (!Passes(floor(current.a * 255.0 + 0.5)))\n        discard;\n";
    src += "    oColor = current;\n}\n";
    return src;
}

// How one texture format is stored and uploaded. alphaOne and blueAlphaOne become swizzles in
// EnsureTexture that make the channel read as 1; for compressed formats, format and type are
// unused and stay 0.
struct sFormatInfo {
    GLenum internal, format, type;
    bool alphaOne, blueAlphaOne, compressed;
};

// The X formats share storage with their A twins and differ only in alphaOne, because their top
// bits carry no alpha. GL_BGRA with unsigned bytes matches a little-endian 0xAARRGGBB pixel, and
// the packed _REV types put alpha in the highest bits. A format without a case is handled as
// A8R8G8B8.
sFormatInfo FormatInfo(eGpuFormat format) {
    switch (format) {
    case eGpuFormat::A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false, false, false};
    case eGpuFormat::X8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true, false, false};
    case eGpuFormat::R8G8B8:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false, false, false};
    case eGpuFormat::R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, false};
    case eGpuFormat::A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, false};
    case eGpuFormat::X1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, false, false};
    case eGpuFormat::A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false, false};
    case eGpuFormat::V8U8:
        return {GL_RG8_SNORM, GL_RG, GL_BYTE, true, true, false};
    case eGpuFormat::Dxt1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, false, false, true};
    case eGpuFormat::Dxt3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, false, false, true};
    default:
        break;
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false, false, false};
}

// Indexed directly by the compare value; 0 and 8 both mean always, and values from 9 up fall back
// to less-or-equal.
GLenum CompareFunc(uint32_t f) {
    static const GLenum kFuncs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? kFuncs[f] : GL_LEQUAL;
}

GLenum BlendFactor(uint32_t b) {
    switch (b) {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    // Unknown factors count as one.
    return GL_ONE;
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case kOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kOpMin:
        return GL_MIN;
    case kOpMax:
        return GL_MAX;
    }
    // Addition, and also the answer for unknown operations.
    return GL_FUNC_ADD;
}

// Row-major product for row vectors, so `a` is applied first: ApplyFixedUniforms forms world, then
// view, then projection, by multiplying from left to right.
sGpuMatrix Multiply(const sGpuMatrix& a, const sGpuMatrix& b) {
    sGpuMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    }
    return r;
}

// Inverse transpose of the upper 3 x 3 (row-major, for row vectors): normals through a scaled world.
void NormalMatrix(const sGpuMatrix& w, float out[9]) {
    // Names the nine values row by row; A, B and C are the cofactors of the first row, so they
    // serve both the determinant and the result. For a scale of 2 along x, det is 2, out[0] is 1/2
    // and out[4] is 2/2 = 1: normals shrink along the stretched axis, which keeps them
    // perpendicular to the surface.
    const float* m = w.m;
    float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A world matrix that flattens space, or scales evenly by less than about 0.0001, has almost
    // no determinant. The identity avoids dividing by it; the lighting shader normalises the
    // normal anyway.
    if (std::fabs(det) < 1e-12f) {
        const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(id, id + 9, out);
        return;
    }
    float inv = 1.0f / det;
    // Cofactor matrix / det is the inverse transpose.
    float cof[9] = {A,
                    B,
                    C,
                    -(b * i - c * h),
                    a * i - c * g,
                    -(a * h - b * g),
                    b * f - c * e,
                    -(a * f - c * d),
                    a * e - b * d};
    for (int k = 0; k < 9; ++k)
        out[k] = cof[k] * inv;
}

// Splits 0xAARRGGBB into red, green, blue, alpha from 0 to 1: 0x80FF0000 gives 1, 0, 0 and about
// 0.502.
void ColorOf(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

// Returns 0 on failure and appends the log to `errors` without clearing it, so that Link can
// gather the logs of both shaders.
GLuint Compile(GLenum kind, const std::string& source, std::string& errors) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length can be 0 when the driver gives no log, and &log[0] needs at least one
        // character. Appending through c_str() below stops at the terminating zero, so none ends
        // up inside the message.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, &log[0]);
        errors += log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Puts the preludes in front, compiles both shaders and links them; returns 0 with the logs
// appended to `errors` if a step fails. Both are compiled even when the first fails, so one
// attempt reports the errors of both. `effect` adds the clip-space planes and zt_Output; generated
// fixed-function shaders write their own clip distances and go without.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& errors, bool effect = true) {
    GLuint vs = Compile(GL_VERTEX_SHADER,
                        std::string(kVertexPrelude) + (effect ? kEffectPrelude : "") + vertex, errors);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentPrelude + fragment, errors);
    if (!vs || !fs) {
        // One of the two may be 0 here, which glDeleteShader ignores.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations bound by name take effect at the next link, so this must come before
    // glLinkProgram. Names a shader does not declare are ignored.
    for (GLuint i = 0; i < sizeof(kAttribNames) / sizeof(kAttribNames[0]); ++i)
        glBindAttribLocation(program, i, kAttribNames[i]);
    glLinkProgram(program);
    // The shaders are only marked for deletion while attached, and go when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, &log[0]);
        errors += log.c_str();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The groups of uniforms, each uploaded to a program only when its state changed since that program last
// got it: every group has a serial number that counts its changes, and every program the serials it saw.
enum eUniformGroup : uint32_t {
    kGroupTransforms,    // world, view, projection
    kGroupTexTransforms, // texture matrices
    kGroupLights,        // lights, material, ambient, material sources, vertex colour
    kGroupClip,          // plane values
    kGroupFactor,        // texture factor, alpha test
    kGroupViewport,      // the pixel-centre offset
    kGroupCount
};

// Uniform locations of one variant. A uniform that the generated text lacks, or that the linker
// dropped as unused, has location -1; GL ignores writes to -1, so the checks at upload mostly save
// work.
struct sFixedLocations {
    GLint worldViewProj, world, normalMatrix, worldClip, pixelOffset;
    GLint globalAmbient, matDiffuse, matAmbient, matEmissive, diffuseFromVertex, ambientFromVertex;
    GLint lightCount, lightPos, lightDir, lightDiffuse, lightAmbient, lightAtt, lightSpot;
    GLint texMatrix, tex, factor, alphaFunc, alphaRef;
};

// A linked fixed-function program with the state it last received. `seen` starts at 0 while the
// device's serials start at 1, so a new program takes each group it needs on its first draw.
struct sVariant {
    sFixedKey key;
    GLuint program = 0; // 0: it failed to build, and draws with this state draw nothing
    sFixedLocations loc{};
    uint32_t seen[kGroupCount] = {};
};

// An effect program's own uniforms.
struct sProgramRecord {
    GLint clipPlanes = -1, pixelOffset = -1;
    uint32_t seen[kGroupCount] = {};
};

// The device itself. The base class keeps the requested state and calls the On... hooks; this
// class translates that state and caches what GL currently has. It owns the context, and native
// names of textures, buffers, layouts and programs are stored in the objects themselves, so
// OnDestroy can free them one at a time.
class cGlDevice : public cGpuDeviceBase {
public:
    cGlDevice(std::unique_ptr<cGlContext> context, const sGpuPresent& present, const sGpuCaps& caps)
        : cGpuDeviceBase(present, caps), m_context(std::move(context)) {}

    bool Init(std::string* error) {
        std::string errors;
        // The variant for a default key is built first, as a trial of the shader compiler: if this
        // fails, no other GL object has been made yet.
        if (!Variant(sFixedKey(), errors)->program) {
            if (error)
                *error = "fixed-function shader: " + errors;
            return false;
        }
        // Makes row 0 of a target its top row and clip depth run from 0 to 1. Viewports, scissors
        // and pixel reads rely on it by passing y without flipping it.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glFrontFace(GL_CCW);
        // Rows are exchanged without padding. At GL's default alignment of 4, a three-pixel row of
        // a 24-bit format, 9 bytes, would be taken as 12 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glVertexAttrib4f(kAttrColor, 1, 1, 1, 1); // vertices without a colour are white
        glVertexAttrib4f(kAttrSpecular, 0, 0, 0, 0);
        // Sampler objects override the parameters stored in textures, so filtering follows the
        // stage and not the texture. They stay bound to units 0 and up for the device's lifetime;
        // ApplySamplers changes only their parameters.
        glCreateSamplers(kGpuStages, m_samplers);
        for (uint32_t i = 0; i < kGpuStages; ++i) {
            glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
            glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
            glBindSampler(i, m_samplers[i]);
        }
        // A core context refuses draws with no vertex array bound, so this one stands in while no
        // layout is set.
        glCreateVertexArrays(1, &m_emptyVao);
        m_context->SetFullScreen(!m_present.windowed);
        MakeSurfaces();
        return true;
    }

    ~cGlDevice() override { TearDown(); }

    // GL objects go on the device's thread, with the context current: at the owner's release, or here when
    // the device is deleted directly.
    void TearDown() {
        // The context is given up at the end, so a second call, from the destructor after
        // OnOwnerRelease, returns here.
        if (!m_context)
            return;
        m_context->MakeCurrent();
        Shutdown();
        // This must come before m_context.reset(): OnDestroy does nothing once the context is
        // gone. It also removes the framebuffers that use each destroyed texture, leaving few or
        // none for the loop below.
        for (cGpuObject* object : LiveObjects())
            OnDestroy(object);
        for (auto& entry : m_framebuffers)
            glDeleteFramebuffers(1, &entry.second);
        m_framebuffers.clear();
        glDeleteSamplers(kGpuStages, m_samplers);
        glDeleteVertexArrays(1, &m_emptyVao);
        // Variants that failed to build hold program 0, which glDeleteProgram ignores.
        for (auto& entry : m_variants)
            glDeleteProgram(entry.second.program);
        m_variants.clear();
        // It points into the map just cleared.
        m_variant = nullptr;
        m_context.reset();
    }

    uint32_t TestCooperativeLevel() override { return kGpuOk; }
    // A fixed 512 MiB, 536870912 bytes; the driver is not asked.
    uint32_t GetAvailableTextureMemory() override { return 512u << 20; }

    // Scales the back buffer into the window with its proportions kept, or only flushes when there
    // is no window or no back buffer. Released objects are collected first in both cases.
    uint32_t Present() override {
        CollectReleased();
        if (m_context->HasWindow() && m_backBuffer) {
            EnsureTexture(m_backBuffer);
            int width = 0, height = 0;
            m_context->GetDrawableSize(width, height);
            sPictureRect picture = FitPicture(m_backBuffer->GetWidth(), m_backBuffer->GetHeight(), width, height);
            GLuint source = Framebuffer(m_backBuffer, nullptr);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Clears and blits obey the scissor, and clears obey the colour mask, so both are
            // opened before the bars are drawn.
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            const float black[4] = {0, 0, 0, 1};
            glClearBufferfv(GL_COLOR, 0, black); // the bars
            // Our rows run top first; the window's run bottom first.
            int bottom = height - (picture.top + picture.height);
            bool exact = picture.width == int(m_backBuffer->GetWidth()) && picture.height == int(m_backBuffer->GetHeight());
            // The destination's y values run from high to low, which flips the picture. For a 640
            // x 480 back buffer in an 800 x 605 window the picture is 800 x 600 with top 2, so
            // bottom is 605 - 602 = 3 and the rows go from 603 down to 3. At equal sizes nearest
            // filtering copies pixels unchanged.
            glBlitNamedFramebuffer(source, 0, 0, 0, m_backBuffer->GetWidth(), m_backBuffer->GetHeight(), picture.left,
                                   bottom + picture.height, picture.left + picture.width, bottom,
                                   GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
            // The input backend gets the rectangle counted from the top, with the drawable and
            // back-buffer sizes: enough to turn a window position into a picture position.
            input::NotePicture(width, height, picture.left, picture.top, picture.width, picture.height,
                               static_cast<int32_t>(m_backBuffer->GetWidth()),
                               static_cast<int32_t>(m_backBuffer->GetHeight()));
            m_context->SwapBuffers();
            // The window's framebuffer is bound now and the colour mask is open. Forgetting the
            // target and raising the bits makes the next draw bind the real target and restore the
            // masks.
            m_boundTarget = nullptr;
            m_dirty |= kDirtyTargets | kDirtyRender;
        } else {
            // Without a swap nothing else would push the queued commands to the driver; this does
            // not wait for them to finish.
            glFlush();
        }
        return kGpuOk;
    }

    // Writes one named uniform into the program. Locations exist only after linking, so an unbuilt
    // program is built first; a failure here is not lost, because BuildProgram keeps the messages
    // in program->errors. The glProgramUniform calls address the program by name, so the program
    // in use stays as it is.
    void OnUniform(cGpuProgram* program, const std::string& name, sGpuUniform& uniform) override {
        if (!program->built.load()) {
            std::string errors;
            BuildProgram(program, errors);
        }
        if (program->failed || !program->nativeName)
            return;
        // -2 means not looked up yet. The lookup replaces it with a location or with -1, so each
        // uniform asks the driver once.
        if (uniform.native == -2)
            uniform.native = glGetUniformLocation(program->nativeName, name.c_str());
        if (uniform.native < 0)
            return; // a name the program does not use
        GLuint p = program->nativeName;
        GLint location = uniform.native;
        GLsizei count = static_cast<GLsizei>(uniform.count);
        switch (uniform.type) {
        case eGpuUniform::Float:
            glProgramUniform1fv(p, location, count, uniform.floats.data());
            break;
        case eGpuUniform::Vector:
            glProgramUniform4fv(p, location, count, uniform.floats.data());
            break;
        case eGpuUniform::Matrix:
            glProgramUniformMatrix4fv(p, location, count, GL_FALSE, uniform.floats.data());
            break;
        case eGpuUniform::Int:
            glProgramUniform1iv(p, location, count, uniform.ints.data());
            break;
        }
    }

    // Links a program at most once. A failure is remembered like a success: later calls return the
    // same result and the same messages without compiling again. A null program gives false with
    // no message.
    bool BuildProgram(cGpuProgram* program, std::string& errors) override {
        errors.clear();
        if (!program)
            return false;
        // GL objects can be made only where the context is current, so another thread gets an
        // error and the program stays unbuilt for a later try.
        if (!OnOwnerThread()) {
            errors = "programs are built on the device's thread";
            return false;
        }
        if (!program->built.load()) {
            program->nativeName =
                Link(program->GetVertexSource(), program->GetFragmentSource(), program->errors);
            program->failed = program->nativeName == 0;
            // Stored last, so that a thread which loads true also sees the finished nativeName and
            // failed.
            program->built.store(true);
        }
        errors = program->errors;
        return !program->failed;
    }

    // Reads a surface as 0xAARRGGBB pixels in one of three ways: decoding the processor's copy if
    // it still exists, fetching an uploaded texture back in its own format and decoding that, or
    // reading a render target through a framebuffer. Depth surfaces, released ones and null give
    // false.
    bool ReadPixels(cGpuTexture* surface, std::vector<uint32_t>& argb) override {
        if (!surface || surface->IsDepthStencil() || surface->IsReleased())
            return false;
        if (!surface->IsRenderTarget() && surface->HasProcessorCopy())
            return DecodeToArgb(surface->GetFormat(), surface->GetWidth(), surface->GetHeight(),
                                surface->GetData(), argb);
        if (!surface->IsRenderTarget()) {
            // Its processor copy went after the upload: the GPU's pixels, in the texture's own format.
            UploadTexture(surface);
            sFormatInfo info = FormatInfo(surface->GetFormat());
            // Pitch times rows also fits compressed textures, whose rows are rows of 4 x 4 blocks.
            // The size is passed on as the limit of what GL may write.
            std::vector<uint8_t> bytes(static_cast<size_t>(surface->GetPitch()) * surface->GetRows());
            const GLsizei size = static_cast<GLsizei>(bytes.size());
            if (info.compressed)
                glGetCompressedTextureImage(surface->nativeName, 0, size, bytes.data());
            else
                glGetTextureImage(surface->nativeName, 0, info.format, info.type, size, bytes.data());
            return DecodeToArgb(surface->GetFormat(), surface->GetWidth(), surface->GetHeight(), bytes.data(),
                                argb);
        }
        EnsureTexture(surface);
        argb.assign(static_cast<size_t>(surface->GetWidth()) * surface->GetHeight(), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(surface, nullptr));
        // GL_BGRA bytes land in each 32-bit word as 0xAARRGGBB on a little-endian machine. Row 0
        // is the top row because of the clip control set in Init, so nothing is flipped.
        glReadPixels(0, 0, surface->GetWidth(), surface->GetHeight(), GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return true;
    }

protected:
    // Clears part or all of the current targets at once, without going through ApplyState; hence
    // it binds the targets itself.
    void OnClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override {
        BindTargets();
        const sGpuViewport& v = m_state.viewport;
        // GL clears ignore the viewport, so the scissor box confines them to it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.x, v.y, v.width, v.height);
        if (flags & kClearTarget) {
            float c[4];
            ColorOf(argb, c);
            // Clears obey the write masks left by the last draw. With colour or depth writes off,
            // the clear would change nothing.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearBufferfv(GL_COLOR, 0, c);
        }
        if (flags & (kClearDepth | kClearStencil)) {
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            // Depth and stencil share one 24 + 8 bit buffer, and clearing both in one call spares
            // the driver from preserving the other half.
            if ((flags & kClearDepth) && (flags & kClearStencil))
                glClearBufferfi(GL_DEPTH_STENCIL, 0, z, static_cast<GLint>(stencil));
            else if (flags & kClearDepth)
                glClearBufferfv(GL_DEPTH, 0, &z);
            else {
                GLint s = static_cast<GLint>(stencil);
                glClearBufferiv(GL_STENCIL, 0, &s);
            }
        }
        // No draw path here uses the scissor test, so it is switched off again at once;
        // ApplyRender would not do it.
        glDisable(GL_SCISSOR_TEST);
        m_dirty |= kDirtyRender; // masks
    }

    // Fills the whole surface, whatever the viewport, through a framebuffer with no depth
    // attached.
    void OnColorFill(cGpuTexture* target, uint32_t argb) override {
        EnsureTexture(target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(target, nullptr));
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        float c[4];
        ColorOf(argb, c);
        glClearBufferfv(GL_COLOR, 0, c);
        // ApplyState zeroes m_dirty before it calls BindTargets, so there it is this null,
        // differing from the render target in force, that causes the rebind. The dirty bit is what
        // gets BindTargets called at all; both are needed.
        m_boundTarget = nullptr;
        m_dirty |= kDirtyTargets | kDirtyRender;
    }

    // Runs one draw in a fixed order: build the program, create the buffers, apply the state,
    // upload contents, draw. Leaving early skips the draw but keeps unsent buffer changes marked
    // for the next one.
    void OnDraw(const sDrawCall& call) override {
        cGpuProgram* program = m_state.program;
        if (program && !program->built.load()) {
            std::string errors;
            BuildProgram(program, errors);
        }
        // A failed effect drops the draw and does not fall back to the fixed-function path.
        if (program && program->failed)
            return;
        // Buffers must have names before ApplyState, because ApplyStream attaches them to the
        // vertex array. Creating one raises kDirtyStream, which ApplyState then picks up in this
        // same draw.
        EnsureBuffer(m_state.vertexBuffer);
        EnsureBuffer(m_state.indexBuffer);
        if (!ApplyState())
            return;
        UploadBuffer(m_state.vertexBuffer);
        if (call.kind == eDrawKind::Indexed)
            UploadBuffer(m_state.indexBuffer);
        // ApplyTextures runs only when the stage bindings change. This loop catches textures that
        // were written again while they stayed bound.
        for (uint32_t s = 0; s < kGpuStages; ++s) {
            cGpuTexture* texture = m_state.textures[s];
            if (texture)
                UploadTexture(texture);
        }
        if (call.kind == eDrawKind::Indexed) {
            // Indices are 16 bits wide and the start is given to GL as a byte offset: startIndex 6
            // and two triangles read 6 indices from byte 12. baseVertex is added to each index
            // after it is read.
            glDrawElementsBaseVertex(
                GL_TRIANGLES, static_cast<GLsizei>(call.triangleCount * 3), GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * 2), call.baseVertex);
        } else {
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(call.startVertex),
                         static_cast<GLsizei>(call.triangleCount * 3));
        }
    }

    void OnOwnerRelease() override { TearDown(); }

    // Only the window mode is handled here.
    uint32_t OnReset(const sGpuPresent& present) override {
        m_context->SetFullScreen(!present.windowed);
        return kGpuOk;
    }

    void OnDestroy(cGpuObject* object) override {
        if (!m_context)
            return; // torn down: the GL names went with the context
        // The kind is found by dynamic_cast, so this must be called while the object is still
        // whole, not from a base-class destructor.
        if (auto* texture = dynamic_cast<cGpuTexture*>(object)) {
            // The cache is keyed by raw pointers. An entry left behind would hand the old
            // framebuffer to a new texture that happens to get the same address.
            for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
                if (it->first.first == texture || it->first.second == texture) {
                    glDeleteFramebuffers(1, &it->second);
                    it = m_framebuffers.erase(it);
                } else {
                    ++it;
                }
            }
            if (texture->nativeName)
                glDeleteTextures(1, &texture->nativeName);
            if (texture->nativeDepth)
                glDeleteRenderbuffers(1, &texture->nativeDepth);
            texture->nativeName = texture->nativeDepth = 0;
            if (m_boundTarget == texture || m_boundDepth == texture)
                m_dirty |= kDirtyTargets;
        } else if (auto* buffer = dynamic_cast<cGpuBuffer*>(object)) {
            if (buffer->nativeName)
                glDeleteBuffers(1, &buffer->nativeName);
            buffer->nativeName = 0;
        } else if (auto* layout = dynamic_cast<cGpuLayout*>(object)) {
            if (layout->nativeName)
                glDeleteVertexArrays(1, &layout->nativeName);
            layout->nativeName = 0;
            m_boundVao = 0;
        } else if (auto* program = dynamic_cast<cGpuProgram*>(object)) {
            if (program->nativeName)
                glDeleteProgram(program->nativeName);
            // GL may give the freed name to a later program. If the cached name stayed, UseProgram
            // would take that new program for the one already in use and skip the call.
            if (m_usedProgram == program->nativeName)
                m_usedProgram = 0;
            program->nativeName = 0;
            // Erased for the same reason as the framebuffers: a new program at this address must
            // not inherit old uniform locations and serials.
            m_programs.erase(program);
        }
    }

private:
    // Creates GL storage on first need and does nothing afterwards. Contents are not sent here;
    // UploadTexture does that.
    void EnsureTexture(cGpuTexture* texture) {
        if (texture->IsDepthStencil()) {
            // Depth surfaces become renderbuffers, which can be attached and cleared but not
            // sampled.
            if (!texture->nativeDepth) {
                glCreateRenderbuffers(1, &texture->nativeDepth);
                glNamedRenderbufferStorage(texture->nativeDepth, GL_DEPTH24_STENCIL8, texture->GetWidth(),
                                           texture->GetHeight());
            }
            return;
        }
        if (texture->nativeName)
            return;
        // Render targets are stored as 32-bit RGBA whatever format they declare, the layout in
        // which ReadPixels fetches them.
        sFormatInfo info =
            texture->IsRenderTarget() ? FormatInfo(eGpuFormat::A8R8G8B8) : FormatInfo(texture->GetFormat());
        glCreateTextures(GL_TEXTURE_2D, 1, &texture->nativeName);
        // The storage is immutable with a single level, so size and format cannot change later.
        // The maximum level of 0 below tells GL that the texture is complete without mipmaps.
        glTextureStorage2D(texture->nativeName, 1, info.internal, texture->GetWidth(), texture->GetHeight());
        glTextureParameteri(texture->nativeName, GL_TEXTURE_MAX_LEVEL, 0);
        if (info.alphaOne)
            glTextureParameteri(texture->nativeName, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (info.blueAlphaOne)
            glTextureParameteri(texture->nativeName, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        // A render target gets its pixels from drawing, so there is nothing waiting to be
        // uploaded.
        if (texture->IsRenderTarget())
            texture->MarkClean();
    }

    // Only the rows written since the last upload go up.
    void UploadTexture(cGpuTexture* texture) {
        EnsureTexture(texture);
        if (texture->IsRenderTarget())
            return;
        bool uploaded = false;
        // TakeDirty calls back with the changed rows, if there are some; `uploaded` records that
        // it did, so the processor's copy is not dropped for a call that sent nothing.
        texture->TakeDirty([&](const sDirtySpan& rows, const uint8_t* data) {
            uploaded = true;
            eGpuFormat format = texture->GetFormat();
            sFormatInfo info = FormatInfo(format);
            uint32_t pitch = texture->GetPitch();
            const uint8_t* first = data + static_cast<size_t>(rows.begin) * pitch;
            if (info.compressed) {
                // Compressed rows count blocks four pixels high. In a texture 10 high, block row 2
                // starts at y = 8 and covers min(10 - 8, 4) = 2 pixels: GL wants the true
                // remaining height at the edge, not the padded one.
                uint32_t y = rows.begin * 4;
                uint32_t height = std::min(texture->GetHeight() - y, (rows.end - rows.begin) * 4);
                glCompressedTextureSubImage2D(texture->nativeName, 0, 0, static_cast<GLint>(y),
                                              texture->GetWidth(), height, info.internal,
                                              static_cast<GLsizei>((rows.end - rows.begin) * pitch), first);
            } else {
                glTextureSubImage2D(texture->nativeName, 0, 0, static_cast<GLint>(rows.begin),
                                    texture->GetWidth(), rows.end - rows.begin, info.format, info.type, first);
            }
        });
        // The GPU holds the pixels now: the processor's copy goes (a picture is not kept twice).
        if (uploaded)
            texture->DropUploadedCopy();
    }

    // Creates the buffer object once, with a fixed size. A null buffer is allowed, so callers need
    // not check.
    void EnsureBuffer(cGpuBuffer* buffer) {
        if (!buffer || buffer->nativeName)
            return;
        glCreateBuffers(1, &buffer->nativeName);
        // Immutable storage refuses glNamedBufferSubData unless GL_DYNAMIC_STORAGE_BIT is given,
        // and UploadBuffer depends on that call.
        glNamedBufferStorage(buffer->nativeName, buffer->GetSize(), nullptr, GL_DYNAMIC_STORAGE_BIT);
        // The new storage has undefined contents, so the whole buffer must go up, including bytes
        // written long ago.
        buffer->MarkAllDirty();
        m_dirty |= kDirtyStream;
    }

    // Only the bytes written since the last upload go up.
    void UploadBuffer(cGpuBuffer* buffer) {
        if (!buffer)
            return;
        buffer->TakeDirty([&](const sDirtySpan& bytes, const uint8_t* data) {
            glNamedBufferSubData(buffer->nativeName, bytes.begin, bytes.end - bytes.begin, data + bytes.begin);
        });
    }

    // Finds or makes the framebuffer for a colour and depth pair; either may be null. The same
    // colour surface with and without depth gives two entries. Surfaces get their storage first,
    // since an attachment needs a name. Entries live until OnDestroy removes one of their surfaces
    // or TearDown runs.
    GLuint Framebuffer(cGpuTexture* color, cGpuTexture* depth) {
        auto key = std::make_pair(color, depth);
        auto found = m_framebuffers.find(key);
        if (found != m_framebuffers.end())
            return found->second;
        GLuint fbo = 0;
        glCreateFramebuffers(1, &fbo);
        if (color) {
            EnsureTexture(color);
            glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, color->nativeName, 0);
        }
        if (depth) {
            EnsureTexture(depth);
            glNamedFramebufferRenderbuffer(fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           depth->nativeDepth);
        }
        m_framebuffers[key] = fbo;
        return fbo;
    }

    // Binds the framebuffer for the render target and depth surface in force, and skips GL when
    // both match the last ones and no change is marked.
    void BindTargets() {
        if (m_boundTarget == m_state.renderTarget && m_boundDepth == m_state.depthStencil &&
            !(m_dirty & kDirtyTargets))
            return;
        m_boundTarget = m_state.renderTarget;
        m_boundDepth = m_state.depthStencil;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(m_boundTarget, m_boundDepth));
        m_dirty &= ~kDirtyTargets;
    }

    // Selects the vertex array of the layout and attaches the current buffers to it. The attribute
    // formats are recorded once per layout; buffers and stride vary between draws with the same
    // layout, so they are set again on each stream change.
    void ApplyStream() {
        cGpuLayout* layout = m_state.layout;
        if (layout && !layout->nativeName) {
            glCreateVertexArrays(1, &layout->nativeName);
            for (const sVertexElement& e : layout->GetElements()) {
                GLuint location;
                GLint size;
                GLenum type;
                GLboolean normalised;
                // Elements without a location or a known format are left out. An attribute left
                // disabled this way reads the constant set in the context, which for colour is the
                // white from Init.
                if (!AttribOf(e, location) || !AttribFormat(e.type, size, type, normalised))
                    continue;
                glEnableVertexArrayAttrib(layout->nativeName, location);
                glVertexArrayAttribFormat(layout->nativeName, location, size, type, normalised, e.offset);
                glVertexArrayAttribBinding(layout->nativeName, location, 0);
            }
        }
        GLuint vao = layout ? layout->nativeName : m_emptyVao;
        glBindVertexArray(vao);
        m_boundVao = vao;
        cGpuBuffer* vb = m_state.vertexBuffer;
        glVertexArrayVertexBuffer(vao, 0, vb ? vb->nativeName : 0, 0, static_cast<GLsizei>(m_state.stride));
        cGpuBuffer* ib = m_state.indexBuffer;
        // The index buffer binding is part of the vertex array, so it has to be renewed for each
        // layout and not just once for the context.
        glVertexArrayElementBuffer(vao, ib ? ib->nativeName : 0);
        bool hasColor = false;
        if (layout) {
            for (const sVertexElement& e : layout->GetElements())
                hasColor |= e.usage == kUseColor && e.usageIndex == 0;
        }
        // Lit drawing takes its colours from the vertices only when they have one.
        if (hasColor != m_hasVertexColor) {
            m_hasVertexColor = hasColor;
            ++m_serial[kGroupLights];
        }
    }

    void ApplyRender() {
        const uint32_t* rs = m_state.render;
        // GL writes no depth while the depth test is off, so depth writing matters only in the
        // first branch.
        if (rs[kRsDepthEnable]) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(rs[kRsDepthFunc]));
            glDepthMask(rs[kRsDepthWrite] ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
        // Clockwise on screen is front; with the upper-left origin GL sees that winding as its back.
        switch (rs[kRsCullMode]) {
        case kCullNone:
            glDisable(GL_CULL_FACE);
            break;
        case kCullClockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        }
        if (rs[kRsAlphaBlendEnable]) {
            glEnable(GL_BLEND);
            // Without separate alpha blending, alpha takes the colour factors and the colour
            // operation.
            bool separate = rs[kRsSeparateAlphaBlendEnable] != 0;
            glBlendFuncSeparate(BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]),
                                BlendFactor(separate ? rs[kRsSrcBlendAlpha] : rs[kRsSrcBlend]),
                                BlendFactor(separate ? rs[kRsDestBlendAlpha] : rs[kRsDestBlend]));
            glBlendEquationSeparate(BlendEquation(rs[kRsBlendOp]),
                                    BlendEquation(separate ? rs[kRsBlendOpAlpha] : rs[kRsBlendOp]));
        } else {
            glDisable(GL_BLEND);
        }
        uint32_t mask = rs[kRsColorWriteEnable];
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes the colour
        // and leaves the target's alpha alone.
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        // Switches the clip distances on by plane. Fixed-function shaders write just the enabled
        // ones, which works because the same mask is in their key.
        for (uint32_t i = 0; i < kGpuClipPlanes; ++i) {
            if (rs[kRsClipPlaneEnable] & (1u << i))
                glEnable(GL_CLIP_DISTANCE0 + i);
            else
                glDisable(GL_CLIP_DISTANCE0 + i);
        }
    }

    void ApplyViewport() {
        const sGpuViewport& v = m_state.viewport;
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        glDepthRange(v.minZ, v.maxZ);
        // Clip space is 2 wide across the viewport, so half a pixel is 1 / width: at 800 pixels,
        // 0.00125 * 400 = 0.5. The y offset is negative because clip y points up and the shift
        // goes down. The shader multiplies by w so that the offset survives the perspective
        // division. An empty viewport gives 0 instead of a division by zero.
        m_pixelOffset[0] = v.width ? 1.0f / v.width : 0.0f;
        m_pixelOffset[1] = v.height ? -1.0f / v.height : 0.0f;
    }

    // Sends a fixed-function program the groups that changed since it last drew. Stale stands
    // first in each condition, so a group is marked seen even if the program has no such uniform;
    // that loses nothing, since locations never change after linking.
    void ApplyFixedUniforms(sVariant& v) {
        const sFixedLocations& l = v.loc;
        GLuint p = v.program;
        if (Stale(v.seen, kGroupViewport) && l.pixelOffset >= 0)
            glProgramUniform2fv(p, l.pixelOffset, 1, m_pixelOffset);
        if (Stale(v.seen, kGroupTransforms)) {
            sGpuMatrix wvp = Multiply(Multiply(m_state.world, m_state.view), m_state.projection);
            // The matrices are row-major for row vectors. Sent without transposing, their rows
            // become GLSL columns, so matrix * vector in the shader equals vector * matrix here.
            // Passing GL_TRUE would break the generated shaders, the normal matrix included.
            glProgramUniformMatrix4fv(p, l.worldViewProj, 1, GL_FALSE, wvp.m);
            if (l.world >= 0)
                glProgramUniformMatrix4fv(p, l.world, 1, GL_FALSE, m_state.world.m);
            if (l.normalMatrix >= 0) {
                float normal[9];
                NormalMatrix(m_state.world, normal);
                glProgramUniformMatrix3fv(p, l.normalMatrix, 1, GL_FALSE, normal);
            }
        }
        // The texture matrices lie one after another in m_state, so one call sends as many as
        // there are active stages.
        if (Stale(v.seen, kGroupTexTransforms) && l.texMatrix >= 0)
            glProgramUniformMatrix4fv(p, l.texMatrix, v.key.stages, GL_FALSE, m_state.texture[0].m);
        // Planes go up whether enabled or not, because the generated shader reads only those in
        // its clip mask.
        if (Stale(v.seen, kGroupClip) && l.worldClip >= 0) {
            float planes[24];
            for (uint32_t i = 0; i < kGpuClipPlanes; ++i)
                std::copy(m_state.clipPlanes[i], m_state.clipPlanes[i] + 4, planes + 4 * i);
            glProgramUniform4fv(p, l.worldClip, 6, planes);
        }
        // Unlit variants skip the work. Their key has no lighting for as long as they exist, so
        // marking the group seen cannot starve them.
        if (Stale(v.seen, kGroupLights) && v.key.lighting)
            ApplyLights(l, p);
        if (Stale(v.seen, kGroupFactor)) {
            if (l.factor >= 0) {
                float factor[4];
                ColorOf(m_state.render[kRsTextureFactor], factor);
                glProgramUniform4fv(p, l.factor, 1, factor);
            }
            // These uniforms exist only in variants that test alpha. The reference stays on the 0
            // to 255 scale of the generated test.
            if (l.alphaFunc >= 0) {
                glProgramUniform1i(p, l.alphaFunc, static_cast<GLint>(m_state.render[kRsAlphaFunc]));
                glProgramUniform1f(p, l.alphaRef, static_cast<float>(m_state.render[kRsAlphaRef] & 0xFF));
            }
        }
    }

    // Packs the enabled lights to the front of the shader's arrays: with lights 0 and 3 on, they
    // take slots 0 and 1 and uLightCount is 2. Each array holds 8 lights of 4 floats, so
    // kGpuLights must not exceed 8 without changing both these sizes and the shader.
    void ApplyLights(const sFixedLocations& l, GLuint p) {
        const uint32_t* rs = m_state.render;
        float ambient[4];
        ColorOf(rs[kRsAmbient], ambient);
        glProgramUniform4fv(p, l.globalAmbient, 1, ambient);
        const sGpuMaterial& mat = m_state.material;
        // Passing the address of r sends four floats, so the colour struct must keep its four
        // components adjacent, in the order r, g, b, a.
        glProgramUniform4fv(p, l.matDiffuse, 1, &mat.diffuse.r);
        glProgramUniform4fv(p, l.matAmbient, 1, &mat.ambient.r);
        glProgramUniform4fv(p, l.matEmissive, 1, &mat.emissive.r);
        // Vertex colours count only if the state allows them and the layout has a colour;
        // otherwise the material is used, not the white default of the attribute.
        bool colorVertex = rs[kRsColorVertex] && m_hasVertexColor;
        glProgramUniform1i(p, l.diffuseFromVertex, colorVertex && rs[kRsDiffuseMaterialSource] == kSourceColor1);
        glProgramUniform1i(p, l.ambientFromVertex, colorVertex && rs[kRsAmbientMaterialSource] == kSourceColor1);
        float pos[32], dir[32], diffuse[32], amb[32], att[32], spot[32];
        int count = 0;
        for (uint32_t i = 0; i < kGpuLights; ++i) {
            if (!m_state.lightEnabled[i])
                continue;
            const sGpuLight& light = m_state.lights[i];
            float* ps = pos + 4 * count;
            ps[0] = light.position[0];
            ps[1] = light.position[1];
            ps[2] = light.position[2];
            // The type travels as a float in w; small whole numbers are exact, so the shader can
            // compare with == 2.0 and == 3.0.
            ps[3] = static_cast<float>(light.type);
            float len = std::sqrt(light.direction[0] * light.direction[0] + light.direction[1] * light.direction[1] +
                                  light.direction[2] * light.direction[2]);
            float* ds = dir + 4 * count;
            // Directions are normalised because the shader uses them in dot products as they come.
            // A zero direction stays zero instead of dividing by zero.
            for (int k = 0; k < 3; ++k)
                ds[k] = len > 0 ? light.direction[k] / len : 0.0f;
            ds[3] = light.falloff;
            std::copy(&light.diffuse.r, &light.diffuse.r + 4, diffuse + 4 * count);
            std::copy(&light.ambient.r, &light.ambient.r + 4, amb + 4 * count);
            float* as = att + 4 * count;
            as[0] = light.attenuation0;
            as[1] = light.attenuation1;
            as[2] = light.attenuation2;
            as[3] = light.range;
            float* ss = spot + 4 * count;
            // theta and phi are full cone angles, so half of each is measured from the axis.
            // Sending the cosines lets the shader compare them with a dot product directly: a phi
            // of 90 degrees gives cos 45, about 0.707.
            ss[0] = std::cos(light.theta * 0.5f);
            ss[1] = std::cos(light.phi * 0.5f);
            ss[2] = ss[3] = 0;
            ++count;
        }
        glProgramUniform1i(p, l.lightCount, count);
        // With no light on, the shader's loop does not run and the array contents do not matter.
        if (count) {
            glProgramUniform4fv(p, l.lightPos, count, pos);
            glProgramUniform4fv(p, l.lightDir, count, dir);
            glProgramUniform4fv(p, l.lightDiffuse, count, diffuse);
            glProgramUniform4fv(p, l.lightAmbient, count, amb);
            glProgramUniform4fv(p, l.lightAtt, count, att);
            glProgramUniform4fv(p, l.lightSpot, count, spot);
        }
    }

    void ApplySamplers() {
        for (uint32_t s = 0; s < kGpuStages; ++s) {
            // Takes the higher of the two filters, so anisotropy applies when either asks for it.
            // This, like the >= tests below, relies on the filter values rising from point through
            // linear to anisotropic. Mip filters play no part, since textures have one level.
            uint32_t filter = std::max(m_state.sampler[s][kSsMinFilter], m_state.sampler[s][kSsMagFilter]);
            GLenum minFilter = m_state.sampler[s][kSsMinFilter] >= kFilterLinear ? GL_LINEAR : GL_NEAREST;
            GLenum magFilter = m_state.sampler[s][kSsMagFilter] >= kFilterLinear ? GL_LINEAR : GL_NEAREST;
            glSamplerParameteri(m_samplers[s], GL_TEXTURE_MIN_FILTER, minFilter);
            glSamplerParameteri(m_samplers[s], GL_TEXTURE_MAG_FILTER, magFilter);
            // GL rejects an anisotropy below 1, so a setting of 0 is raised to 1, which also means
            // off.
            float anisotropy = filter == kFilterAnisotropic
                                   ? static_cast<float>(std::max(1u, m_state.sampler[s][kSsMaxAnisotropy]))
                                   : 1.0f;
            glSamplerParameterf(m_samplers[s], GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
        }
    }

    void ApplyTextures() {
        for (uint32_t s = 0; s < kGpuStages; ++s) {
            cGpuTexture* texture = m_state.textures[s];
            // The upload creates the GL name if needed, so it must precede the bind. An empty
            // stage is bound to 0, which removes the previous texture.
            if (texture)
                UploadTexture(texture);
            glBindTextureUnit(s, texture ? texture->nativeName : 0);
        }
    }

    // Looks up the device's own uniforms in an effect program once and remembers them. The program
    // must be linked by now, which OnDraw ensures before ApplyState.
    sProgramRecord& ProgramRecord(cGpuProgram* program) {
        auto found = m_programs.find(program);
        if (found != m_programs.end())
            return found->second;
        sProgramRecord& record = m_programs[program];
        record.clipPlanes = glGetUniformLocation(program->nativeName, "zt_ClipPlanes");
        record.pixelOffset = glGetUniformLocation(program->nativeName, "zt_PixelOffset");
        return record;
    }

    void ApplyProgramUniforms(cGpuProgram* program) {
        // The record is held by reference so that Stale updates the stored serials. The effect's
        // other uniforms are not handled here; they go in through OnUniform.
        sProgramRecord& record = ProgramRecord(program);
        if (Stale(record.seen, kGroupClip) && record.clipPlanes >= 0) {
            // A plane switched off goes up as zero, which keeps everything: the driver may still clip by a
            // distance the program writes for a disabled plane.
            float planes[24] = {};
            const uint32_t enabled = m_state.render[kRsClipPlaneEnable];
            for (uint32_t i = 0; i < kGpuClipPlanes; ++i)
                if (enabled & (1u << i))
                    std::copy(m_state.clipPlanes[i], m_state.clipPlanes[i] + 4, planes + 4 * i);
            glProgramUniform4fv(program->nativeName, record.clipPlanes, 6, planes);
        }
        if (Stale(record.seen, kGroupViewport) && record.pixelOffset >= 0)
            glProgramUniform2fv(program->nativeName, record.pixelOffset, 1, m_pixelOffset);
    }

    // True (and marked seen) when the group changed since this program last got it.
    bool Stale(uint32_t* seen, eUniformGroup group) const {
        // Several changes between two draws cost one upload: seen 1 against serial 3 sends the
        // current values once and sets seen to 3.
        if (seen[group] == m_serial[group])
            return false;
        seen[group] = m_serial[group];
        return true;
    }

    // Reduces the state to what shapes the shader text. Values are normalised on the way, so that
    // states which would generate the same text tend to share a key and a program.
    sFixedKey MakeKey() const {
        sFixedKey key;
        const uint32_t* rs = m_state.render;
        key.lighting = rs[kRsLighting] != 0;
        key.clipMask = static_cast<uint8_t>(rs[kRsClipPlaneEnable] & 0x3F);
        // A test that always passes is left out of the shader. The function and the reference are
        // uniforms, so changing them does not call for another program unless the function becomes
        // or stops being "always".
        key.alphaTest = rs[kRsAlphaTestEnable] != 0 && rs[kRsAlphaFunc] != kCmpAlways;
        // An operation outside the known range becomes kStageSelectArg1, which is also what OpText
        // would emit for it.
        auto op = [](uint32_t v) {
            return static_cast<uint8_t>(v >= kStageDisable && v <= kStageBlendFactorAlpha ? v : kStageSelectArg1);
        };
        // The low four bits are capped at kArgSpecular and the two modifier bits kept; other bits
        // are dropped, so they cannot split one shader into several keys.
        auto arg = [](uint32_t v) {
            return static_cast<uint8_t>(std::min<uint32_t>(v & 15, kArgSpecular) |
                                        (v & (kArgComplement | kArgAlphaReplicate)));
        };
        for (uint32_t s = 0; s < kGpuStages; ++s) {
            const uint32_t* st = m_state.stage[s];
            // The first disabled stage ends the chain, even if later ones are set up. Their
            // entries stay zero and do not affect the key.
            if (st[kTsColorOp] == kStageDisable)
                break;
            sFixedStage& out = key.stage[key.stages++];
            out.colorOp = op(st[kTsColorOp]);
            out.colorArg1 = arg(st[kTsColorArg1]);
            out.colorArg2 = arg(st[kTsColorArg2]);
            out.alphaOp = op(st[kTsAlphaOp]);
            out.alphaArg1 = arg(st[kTsAlphaArg1]);
            out.alphaArg2 = arg(st[kTsAlphaArg2]);
            // Only the low 16 bits name the coordinate set; higher bits are ignored and the number
            // is capped at the last set.
            out.texIndex = static_cast<uint8_t>(std::min<uint32_t>(st[kTsTexCoordIndex] & 0xFFFF, kGpuTexCoordSets - 1));
            out.flags = static_cast<uint8_t>((m_state.textures[s] ? kStageTextured : 0) |
                                             (st[kTsTransformFlags] != kTexTransformOff ? kStageTransformed : 0));
        }
        return key;
    }

    // The program for a key, made on first use. One that fails to build is reported once and kept with
    // program 0, so that state draws nothing instead of drawing with another state's program.
    sVariant* Variant(const sFixedKey& key, std::string& errors) {
        // Failed builds are found here too, so they are neither compiled nor reported again.
        auto found = m_variants.find(key);
        if (found != m_variants.end())
            return &found->second;
        // The test switch replaces the fragment source with text that cannot compile, which takes
        // the same path as a real failure.
        std::string fragment = g_breakFixedBuilds.load() ? "not a shader" : FixedFragmentSource(key);
        GLuint program = Link(FixedVertexSource(key), fragment, errors, false);
        // References into an unordered_map survive later insertions, so the returned pointer, kept
        // in m_variant, stays valid until TearDown clears the map.
        sVariant& v = m_variants[key];
        v.key = key;
        v.program = program;
        if (!program) {
            ReportMisuse("fixed-function shader failed to build; draws with that state draw nothing: " +
                         errors.substr(0, 400));
            return &v;
        }
        sFixedLocations& l = v.loc;
        auto at = [&](const char* name) {
            return glGetUniformLocation(program, name);
        };
        l.worldViewProj = at("uWorldViewProj");
        l.world = at("uWorld");
        l.normalMatrix = at("uNormalMatrix");
        l.worldClip = at("uWorldClip");
        l.pixelOffset = at("zt_PixelOffset");
        l.globalAmbient = at("uGlobalAmbient");
        l.matDiffuse = at("uMatDiffuse");
        l.matAmbient = at("uMatAmbient");
        l.matEmissive = at("uMatEmissive");
        l.diffuseFromVertex = at("uDiffuseFromVertex");
        l.ambientFromVertex = at("uAmbientFromVertex");
        l.lightCount = at("uLightCount");
        l.lightPos = at("uLightPos");
        l.lightDir = at("uLightDir");
        l.lightDiffuse = at("uLightDiffuse");
        l.lightAmbient = at("uLightAmbient");
        l.lightAtt = at("uLightAtt");
        l.lightSpot = at("uLightSpot");
        l.texMatrix = at("uTexMatrix");
        l.tex = at("uTex");
        l.factor = at("uFactor");
        l.alphaFunc = at("uAlphaFunc");
        l.alphaRef = at("uAlphaRef");
        // Sampler s reads texture unit s, matching ApplyTextures and the sampler objects. A
        // program keeps its uniform values, so setting this once is enough.
        const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        if (l.tex >= 0)
            glProgramUniform1iv(program, l.tex, 8, units);
        return &v;
    }

    void UseProgram(GLuint program) {
        // Skips the call when the program is already in use. This is right only while glUseProgram
        // is called nowhere else in this context.
        if (m_usedProgram == program)
            return;
        glUseProgram(program);
        m_usedProgram = program;
    }

    // Brings GL up to the state in force; false when the draw must not happen (no program for the state).
    bool ApplyState() {
        // The bits are copied and cleared before the steps run, so a bit raised by a step would be
        // kept for the next draw and not wiped at the end.
        uint32_t dirty = m_dirty;
        m_dirty = 0;
        if (dirty & kDirtyTargets)
            BindTargets();
        if (dirty & kDirtyRender)
            ApplyRender();
        if (dirty & kDirtyViewport) {
            ApplyViewport();
            // Counted after ApplyViewport has computed the new offset. The group is uploaded
            // later, to whichever program draws.
            ++m_serial[kGroupViewport];
        }
        if (dirty & kDirtyStream)
            ApplyStream();
        if (dirty & kDirtySamplers)
            ApplySamplers();
        if (dirty & kDirtyTextures)
            ApplyTextures();
        // Changes to uniform state are only counted here. Uploading now would reach one program,
        // while others that need the same values would miss them; the serial lets each catch up
        // when it is next used.
        if (dirty & kDirtyTransforms)
            ++m_serial[kGroupTransforms];
        if (dirty & kDirtyTexTransforms)
            ++m_serial[kGroupTexTransforms];
        if (dirty & kDirtyLights)
            ++m_serial[kGroupLights];
        if (dirty & kDirtyClip)
            ++m_serial[kGroupClip];
        if (dirty & kDirtyFactor)
            ++m_serial[kGroupFactor];
        // A key change seen while an effect program draws waits for the fixed-function path.
        m_keyStale |= (dirty & kDirtyKey) != 0;
        if (cGpuProgram* program = m_state.program) {
            // The program must be selected before the draw; its uniforms could be written without
            // that. The fixed-function variant is kept for when the effect is switched off.
            UseProgram(program->nativeName);
            ApplyProgramUniforms(program);
            return true;
        }
        if (m_keyStale || !m_variant) {
            sFixedKey key = MakeKey();
            // Many state changes lead back to the same key; comparing with the current variant
            // first saves hashing it and searching the map.
            if (!m_variant || !(key == m_variant->key)) {
                std::string errors;
                m_variant = Variant(key, errors);
            }
            m_keyStale = false;
        }
        if (!m_variant->program)
            return false;
        UseProgram(m_variant->program);
        ApplyFixedUniforms(*m_variant);
        return true;
    }

    // Owned here and released last in TearDown; a null value means the device has been torn down.
    std::unique_ptr<cGlContext> m_context;
    std::unordered_map<sFixedKey, sVariant, sFixedKeyHash> m_variants;
    // Points into m_variants; null until the first fixed-function draw.
    sVariant* m_variant = nullptr;
    bool m_keyStale = true;
    // One entry per uniform group, all starting at 1 so that they differ from a new program's
    // zeros. A new group needs its own 1 here: a serial left at 0 would look already seen, and its
    // first values would not be sent.
    uint32_t m_serial[kGroupCount] = {1, 1, 1, 1, 1, 1};
    GLuint m_usedProgram = 0;
    GLuint m_samplers[kGpuStages] = {};
    GLuint m_emptyVao = 0;
    GLuint m_boundVao = 0;
    bool m_hasVertexColor = false;
    float m_pixelOffset[2] = {0, 0};
    // What BindTargets bound last. These pointers are compared with the state and do not own the
    // surfaces.
    cGpuTexture* m_boundTarget = nullptr;
    cGpuTexture* m_boundDepth = nullptr;
    std::map<std::pair<cGpuTexture*, cGpuTexture*>, GLuint> m_framebuffers;
    std::unordered_map<cGpuProgram*, sProgramRecord> m_programs;
};

} // namespace

// Finds the largest centred rectangle with the back buffer's proportions. A 640 x 480 buffer in
// 1920 x 1080 gives width (1080 * 640 + 240) / 480 = 1440 and left (1920 - 1440) / 2 = 240.
// Negative drawable sizes count as 0, and with an empty side on either part the drawable's size is
// returned unscaled.
sPictureRect FitPicture(uint32_t backWidth, uint32_t backHeight, int drawableWidth, int drawableHeight) {
    sPictureRect r;
    r.width = std::max(drawableWidth, 0);
    r.height = std::max(drawableHeight, 0);
    if (backWidth == 0 || backHeight == 0 || r.width == 0 || r.height == 0)
        return r;
    // Products of two 32-bit sizes can exceed 32 bits, so the comparison is made in 64.
    int64_t bw = backWidth, bh = backHeight, dw = r.width, dh = r.height;
    // Cross-multiplying compares the aspect ratios without division. Equal ratios take this branch
    // and come out at the full width with no bars. Adding half the divisor below rounds to the
    // nearest pixel.
    if (dw * bh >= dh * bw) {
        r.width = static_cast<int>((dh * bw + bh / 2) / bh); // bars left and right
        r.left = (drawableWidth - r.width) / 2;
    } else {
        r.height = static_cast<int>((dw * bh + bw / 2) / bw); // bars above and below
        r.top = (drawableHeight - r.height) / 2;
    }
    return r;
}

void BreakFixedFunctionBuildsForTests(bool broken) {
    g_breakFixedBuilds.store(broken);
}

// Fixed values: nothing is asked of GL, so no current context is needed.
sGpuCaps GlCaps() {
    sGpuCaps caps;
    caps.vertexShaderVersion = 0xFFFE0300;
    caps.pixelShaderVersion = 0xFFFF0300;
    caps.maxVertexBlendMatrices = 4;
    caps.maxVertexBlendMatrixIndex = 0;
    return caps;
}

// Takes ownership of the context, which must already be current on this thread, since the version
// query runs before anything else. The caller gets a device to own, or null with the reason in
// `error` if that is given; on failure the context is destroyed as well.
cGpuDevice* CreateGlDevice(std::unique_ptr<cGlContext> context, const sGpuPresent& present,
                           const sGpuCaps& caps, std::string* error) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Joins the version into one number: 4.5 gives 45 and passes, 3.3 gives 33 and does not.
    if (major * 10 + minor < 45) {
        if (error)
            *error = "OpenGL 4.5 is needed, the context offers " + std::to_string(major) + "." +
                     std::to_string(minor);
        return nullptr;
    }
    auto* device = new cGlDevice(std::move(context), present, caps);
    if (!device->Init(error)) {
        // The destructor runs TearDown, which copes with a half-finished Init because GL ignores
        // deleting names that are still 0.
        delete device;
        return nullptr;
    }
    return device;
}

} // namespace platform::gl
