/*
 * Reads a line-based text format for shader effects into parameters, shader blocks and techniques,
 * and builds GLSL source from the result. Parse splits the text into numbered lines and walks them
 * once, with the current section deciding how a line is read. Passes name their shaders, and those
 * names become indices only after the walk. Any error empties the object and reports one message,
 * with a line number where one applies. The Make*Source methods then join a pass's declarations,
 * the common blocks and one shader body, so they need a successful Parse and a pass taken from the
 * same object.
 */
#include "source/directx/shader/effect_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// Compared with the first two words joined by one space, so extra spaces or tabs between them in
// the text make no difference.
constexpr const char* kHeader = "zt-effect 1";

// A view into the text given to Parse, not a copy: it is not null-terminated, so size must go with
// it, and it lasts only as long as that text. Numbers count from 1.
struct sLine {
    const char* text;
    size_t size;
    uint32_t number;
};

// Splits at runs of spaces and tabs. Only a word that starts with '#' opens a comment, so "a #b"
// gives "a" while "a#b" stays one word. There is no quoting, and a returned word is never empty.
std::vector<std::string> Words(const sLine& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size) {
        while (i < line.size && (line.text[i] == ' ' || line.text[i] == '\t'))
            ++i;
        if (i >= line.size)
            break;
        size_t start = i;
        while (i < line.size && line.text[i] != ' ' && line.text[i] != '\t')
            ++i;
        std::string word(line.text + start, i - start);
        if (word[0] == '#')
            break; // the rest of the line is a comment
        words.push_back(word);
    }
    return words;
}

bool IsIdentifier(const std::string& name) {
    if (name.empty() || name.size() > cEffectFile::kMaxNameLength)
        return false;
    // The casts matter: the ctype functions are undefined for negative values, which a plain char
    // can hold for bytes from 0x80 up.
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

// Names the GLSL side keeps for itself.
bool IsReserved(const std::string& name) {
    // compare() clamps the length to the name's own, so a name shorter than three characters
    // simply does not match.
    return name.compare(0, 3, "zt_") == 0 || name.compare(0, 3, "gl_") == 0;
}

// The whole word must be used up, so "1.5f" fails at the 'f'. from_chars also accepts "inf" and
// "nan", which isfinite turns away. A refused word may already have changed value, so callers must
// not use it after false.
bool ParseFloat(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Decimal only: "0x10" stops at the 'x' and fails the end check. A number outside int32_t fails
// through result.ec.
bool ParseInt(const std::string& word, int32_t& value) {
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Gives 1 or 0 as a float because values of all numeric types share one float array. The match is
// case-sensitive, and value is left alone on failure.
bool ParseBool(const std::string& word, float& value) {
    if (word == "true" || word == "1" || word == "on") {
        value = 1.0f;
        return true;
    }
    if (word == "false" || word == "0" || word == "off") {
        value = 0.0f;
        return true;
    }
    return false;
}

// The words here are the same as those GetEffectTypeName returns, so a new type needs an entry in
// both.
bool ParseType(const std::string& word, eEffectType& type) {
    static const std::pair<const char*, eEffectType> kTypes[] = {
        {"float", eEffectType::Float}, {"float4", eEffectType::Float4}, {"matrix", eEffectType::Matrix},
        {"texture", eEffectType::Texture}, {"int", eEffectType::Int}, {"bool", eEffectType::Bool},
        {"string", eEffectType::String}};
    for (const auto& entry : kTypes) {
        if (word == entry.first) {
            type = entry.second;
            return true;
        }
    }
    return false;
}

// One value of a numeric type into `out`.
bool ParseValue(eEffectType type, const std::string& word, float& out) {
    switch (type) {
    case eEffectType::Int: {
        int32_t value = 0;
        if (!ParseInt(word, value))
            return false;
        // Integers are stored as floats, which hold every whole number exactly only up to 16777216
        // in magnitude.
        out = static_cast<float>(value);
        return true;
    }
    case eEffectType::Bool:
        return ParseBool(word, out);
    default:
        return ParseFloat(word, out);
    }
}

struct sStateValue {
    const char* word;
    uint32_t value;
};

// Narrower than ParseBool: a state takes these four words but not "1" or "0".
const sStateValue kOnOff[] = {{"on", 1}, {"off", 0}, {"true", 1}, {"false", 0}};
const sStateValue kCull[] = {{"none", kCullNone}, {"cw", kCullClockwise}, {"ccw", kCullCounterClockwise}};
const sStateValue kCompare[] = {{"never", kCmpNever},           {"less", kCmpLess},
                                {"equal", kCmpEqual},           {"less_equal", kCmpLessEqual},
                                {"greater", kCmpGreater},       {"not_equal", kCmpNotEqual},
                                {"greater_equal", kCmpGreaterEqual}, {"always", kCmpAlways}};
const sStateValue kBlend[] = {{"zero", kBlendZero},           {"one", kBlendOne},
                              {"src_color", kBlendSrcColor},   {"inv_src_color", kBlendInvSrcColor},
                              {"src_alpha", kBlendSrcAlpha},   {"inv_src_alpha", kBlendInvSrcAlpha},
                              {"dest_alpha", kBlendDestAlpha}, {"inv_dest_alpha", kBlendInvDestAlpha},
                              {"dest_color", kBlendDestColor}, {"inv_dest_color", kBlendInvDestColor}};
const sStateValue kBlendOps[] = {
    {"add", kOpAdd}, {"subtract", kOpSubtract}, {"rev_subtract", kOpRevSubtract}, {"min", kOpMin}, {"max", kOpMax}};

// One row ties a state's word in the text to the render state and the list of words it may take.
// The count is stored because the pointer does not carry the array's length.
struct sStateKey {
    const char* word;
    eRenderState state;
    const sStateValue* values; // null: colour-write letters
    size_t valueCount;
};

// Takes the array by reference so its length is known at compile time; passing a pointer would not
// compile.
template <size_t N> constexpr size_t Count(const sStateValue (&)[N]) {
    return N;
}

// ParseState knows only the states listed here, so supporting another one means adding a row.
const sStateKey kStates[] = {
    {"cull", kRsCullMode, kCull, Count(kCull)},
    {"depth_test", kRsDepthEnable, kOnOff, Count(kOnOff)},
    {"depth_write", kRsDepthWrite, kOnOff, Count(kOnOff)},
    {"depth_func", kRsDepthFunc, kCompare, Count(kCompare)},
    {"blend", kRsAlphaBlendEnable, kOnOff, Count(kOnOff)},
    {"src_blend", kRsSrcBlend, kBlend, Count(kBlend)},
    {"dest_blend", kRsDestBlend, kBlend, Count(kBlend)},
    {"blend_op", kRsBlendOp, kBlendOps, Count(kBlendOps)},
    {"color_write", kRsColorWriteEnable, nullptr, 0},
};

// The first row whose word matches settles the result; the loop does not go on after it. On
// failure, error holds a message without a line number, which Parse adds, and state may already
// have been written.
bool ParseState(const std::string& key, const std::string& word, eRenderState& state, uint32_t& value,
                std::string& error) {
    for (const sStateKey& entry : kStates) {
        if (key != entry.word)
            continue;
        state = entry.state;
        if (!entry.values) {
            // Letters of the channels written: "rgba", "rgb", "a", or "none".
            value = 0;
            if (word == "none")
                return true;
            // Each letter sets one bit: "rgb" gives 1 + 2 + 4 = 7 and "rgba" gives 15, in any
            // order. An unknown letter yields no bit and a repeated one finds its bit already set,
            // so both "rx" and "rr" are refused.
            for (char c : word) {
                uint32_t bit = c == 'r' ? 1u : c == 'g' ? 2u : c == 'b' ? 4u : c == 'a' ? 8u : 0u;
                if (!bit || (value & bit)) {
                    error = "colour channels \"" + word + "\" are not a set of r, g, b and a";
                    return false;
                }
                value |= bit;
            }
            return true;
        }
        for (size_t i = 0; i < entry.valueCount; ++i) {
            if (word == entry.values[i].word) {
                value = entry.values[i].value;
                return true;
            }
        }
        error = "state " + key + " has no value \"" + word + "\"";
        return false;
    }
    error = "unknown state \"" + key + "\"";
    return false;
}

// Reads "type[count]" or "type".
bool ParseTypeWord(const std::string& word, eEffectType& type, uint32_t& count, std::string& error) {
    size_t bracket = word.find('[');
    // Zero means "not an array" and stays distinct from "[1]", which gives 1 and is later declared
    // as an array of one.
    count = 0;
    // Without a bracket, find returns npos and substr takes the whole word.
    if (!ParseType(word.substr(0, bracket), type)) {
        error = "unknown type \"" + word + "\"";
        return false;
    }
    if (bracket == std::string::npos)
        return true;
    if (word.back() != ']') {
        error = "array size in \"" + word + "\" is not closed";
        return false;
    }
    int32_t value = 0;
    // For "float4[3]" the bracket is at 6 and the size is 9, so this takes 9 - 6 - 2 = 1 character
    // from position 7: "3". The check for a closing ']' must come first, since it keeps the
    // subtraction from going below zero.
    std::string digits = word.substr(bracket + 1, word.size() - bracket - 2);
    if (!ParseInt(digits, value) || value < 1 || static_cast<uint32_t>(value) > cEffectFile::kMaxArray) {
        error = "array size in \"" + word + "\" is not 1.." + std::to_string(cEffectFile::kMaxArray);
        return false;
    }
    count = static_cast<uint32_t>(value);
    return true;
}

// Numeric values of a parameter or annotation: none, or exactly components x elements.
bool ParseValues(eEffectType type, uint32_t elements, const std::vector<std::string>& words, size_t first,
                 std::vector<float>& values, std::string& error) {
    // Unsigned, so words must hold at least first entries. Parse checks this before both calls: 2
    // words for a parameter, 3 for an annotation.
    size_t given = words.size() - first;
    uint32_t total = GetEffectComponents(type) * elements;
    // Zeros are the defaults when no values follow. Textures have no components, so their list
    // ends up empty.
    values.assign(total, 0.0f);
    if (given == 0) {
        // A matrix defaults to identity instead of zero. The diagonal of element e lies at e * 16
        // plus 0, 5, 10 and 15, so the second matrix of an array gets its ones at 16, 21, 26 and
        // 31.
        if (type == eEffectType::Matrix) {
            for (uint32_t e = 0; e < elements; ++e) {
                for (uint32_t i = 0; i < 4; ++i)
                    values[e * 16 + i * 5] = 1.0f;
            }
        }
        return true;
    }
    // A short list is not repeated or padded: float4[2] takes exactly 8 numbers or none.
    if (given != total) {
        error = std::string(GetEffectTypeName(type)) + " takes " + std::to_string(total) + " values, not " +
                std::to_string(given);
        return false;
    }
    for (size_t i = 0; i < given; ++i) {
        if (!ParseValue(type, words[first + i], values[i])) {
            error = "\"" + words[first + i] + "\" is not a value of type " + GetEffectTypeName(type);
            return false;
        }
    }
    return true;
}

} // namespace

// Floats stored per element. Textures and strings give 0, which ParseValues relies on to keep a
// texture's value list empty.
uint32_t GetEffectComponents(eEffectType type) {
    switch (type) {
    case eEffectType::Float:
    case eEffectType::Int:
    case eEffectType::Bool:
        return 1;
    case eEffectType::Float4:
        return 4;
    case eEffectType::Matrix:
        return 16;
    default:
        return 0;
    }
}

// The switch has no default, so a compiler can warn when a new type is not handled; "?" covers a
// value outside the enum.
const char* GetEffectTypeName(eEffectType type) {
    switch (type) {
    case eEffectType::Float:
        return "float";
    case eEffectType::Float4:
        return "float4";
    case eEffectType::Matrix:
        return "matrix";
    case eEffectType::Texture:
        return "texture";
    case eEffectType::Int:
        return "int";
    case eEffectType::Bool:
        return "bool";
    case eEffectType::String:
        return "string";
    }
    return "?";
}

// The vectors must be emptied together: passes hold indices into m_shaders, and m_textureStages
// runs parallel to m_parameters.
void cEffectFile::Clear() {
    m_parameters.clear();
    m_shaders.clear();
    m_common.clear();
    m_techniques.clear();
    m_textureStages.clear();
}

// The earlier contents go first, so a failed call leaves the object empty and not with its old
// effect. The text needs no terminator, since only size bounds it.
bool cEffectFile::Parse(const char* text, size_t size, std::string& error) {
    Clear();
    error.clear();
    auto fail = [&](uint32_t line, const std::string& message) {
        error = line ? "line " + std::to_string(line) + ": " + message : message;
        Clear();
        return false;
    };
    if (size > kMaxSize)
        return fail(0, "larger than " + std::to_string(kMaxSize) + " bytes");
    std::vector<sLine> lines;
    uint32_t number = 1;
    size_t start = 0;
    // Runs one step past the last byte so that a final line without '\n' is also stored. Text that
    // ends in '\n' gets one more, empty, line, which does no harm.
    for (size_t i = 0; i <= size; ++i) {
        if (i < size) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // As an unsigned value, a byte from 0x80 up is not taken for a control character, so
            // UTF-8 text passes. A zero byte is refused.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return fail(number, "control character " + std::to_string(c) + " in the text");
            if (c != '\n')
                continue;
        }
        size_t end = i;
        // Drops the '\r' of a CRLF ending. The end > start test keeps an empty line from looking
        // at the byte before it.
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(sLine{text + start, end - start, number});
        ++number;
        start = i + 1;
    }

    enum class eSection { None, Parameters, Glsl, Technique } section = eSection::None;
    bool header = false;
    // A push to m_techniques can move its elements, so this is set again after each one. It is
    // null until the first technique and is used only in that section.
    sEffectTechnique* technique = nullptr; // the last of m_techniques while in its section
    // Shader names of each pass, resolved once every shader is known.
    struct sPassRef {
        // Indices and not pointers, because both vectors may still grow and move their elements.
        size_t technique, pass;
        std::string vertex, fragment;
    };
    std::vector<sPassRef> refs;
    // Kept local until the whole text is read. Parameters and techniques go straight into the
    // members, as FindParameter and FindTechnique look there for duplicates.
    std::vector<sEffectShader> shaders, common;
    // These two select the block that receives GLSL lines. An index stays valid when its vector
    // grows, where a reference would not.
    bool glslIsCommon = false;
    size_t glslIndex = 0;

    for (const sLine& line : lines) {
        std::string trimmed(line.text, line.size);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.pop_back();
        // Only trailing blanks are trimmed, so the '[' must be in the first column. This test also
        // applies inside GLSL sections: a shader line that starts with '[' and ends with ']' has
        // to be indented to stay part of the body. A lone "[" does not match, so the size is at
        // least 2 below.
        bool isHeaderLine = !trimmed.empty() && trimmed[0] == '[' && trimmed.back() == ']';
        if (!header) {
            std::vector<std::string> words = Words(line);
            if (words.empty())
                continue;
            // Blank and comment lines may come before the header, but nothing else may.
            if (words.size() != 2 || words[0] + " " + words[1] != kHeader)
                return fail(line.number, std::string("the file does not begin with \"") + kHeader + "\"");
            header = true;
            continue;
        }
        if (isHeaderLine) {
            sLine inner{line.text + 1, trimmed.size() - 2, line.number};
            std::vector<std::string> words = Words(inner);
            if (words.empty())
                return fail(line.number, "empty section name");
            const std::string& kind = words[0];
            if (kind == "parameters" && words.size() == 1) {
                section = eSection::Parameters;
            } else if (kind == "common" && words.size() == 1) {
                section = eSection::Glsl;
                glslIsCommon = true;
                // Each [common] section adds its own block, so there may be several, and Common()
                // joins them in text order. The body starts on the line after the section name,
                // hence the + 1.
                common.push_back(sEffectShader{"", eShaderStage::Vertex, "", line.number + 1});
                glslIndex = common.size() - 1;
            } else if ((kind == "vertex" || kind == "fragment") && words.size() == 2) {
                if (!IsIdentifier(words[1]))
                    return fail(line.number, "\"" + words[1] + "\" is not a name");
                eShaderStage stage = kind == "vertex" ? eShaderStage::Vertex : eShaderStage::Fragment;
                // The stage is part of the key: a vertex and a fragment shader may share a name,
                // as each pass looks them up separately.
                for (const sEffectShader& shader : shaders) {
                    if (shader.stage == stage && shader.name == words[1])
                        return fail(line.number, kind + " shader \"" + words[1] + "\" is defined twice");
                }
                section = eSection::Glsl;
                glslIsCommon = false;
                shaders.push_back(sEffectShader{words[1], stage, "", line.number + 1});
                glslIndex = shaders.size() - 1;
            } else if (kind == "technique" && words.size() == 2) {
                if (!IsIdentifier(words[1]))
                    return fail(line.number, "\"" + words[1] + "\" is not a name");
                if (FindTechnique(words[1]) >= 0)
                    return fail(line.number, "technique \"" + words[1] + "\" is defined twice");
                section = eSection::Technique;
                m_techniques.push_back(sEffectTechnique{words[1], {}, line.number});
                technique = &m_techniques.back();
            } else {
                return fail(line.number, "unknown section [" + std::string(inner.text, inner.size) + "]");
            }
            continue;
        }
        // GLSL lines are kept as they are and must not go through Words, which would drop
        // "#define" and "#if" lines as comments. Blank lines are kept too, so that the line
        // numbers given by #line stay right.
        if (section == eSection::Glsl) {
            sEffectShader& target = glslIsCommon ? common[glslIndex] : shaders[glslIndex];
            target.body.append(line.text, line.size);
            target.body += '\n';
            continue;
        }
        std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        if (section == eSection::None)
            return fail(line.number, "\"" + words[0] + "\" stands outside any section");
        if (section == eSection::Parameters) {
            sEffectParameterDesc parameter;
            parameter.name = words[0];
            parameter.line = line.number;
            // The name goes unchanged into a GLSL uniform declaration, so it must be valid there
            // and must not clash with the zt_ inputs or the gl_ built-ins.
            if (!IsIdentifier(parameter.name) || IsReserved(parameter.name))
                return fail(line.number, "\"" + parameter.name + "\" is not a parameter name");
            if (FindParameter(parameter.name) >= 0)
                return fail(line.number, "parameter \"" + parameter.name + "\" is declared twice");
            if (words.size() < 2)
                return fail(line.number, "parameter \"" + parameter.name + "\" has no type");
            std::string message;
            if (!ParseTypeWord(words[1], parameter.type, parameter.count, message))
                return fail(line.number, message);
            // The type table in Declarations has no GLSL word for a string, so one must not get
            // into m_parameters.
            if (parameter.type == eEffectType::String)
                return fail(line.number, "parameters cannot be strings");
            if (parameter.type == eEffectType::Texture) {
                if (parameter.count)
                    return fail(line.number, "textures cannot be arrays");
                if (words.size() > 2)
                    return fail(line.number, "textures take no values");
                // Counts the textures already accepted. The limit keeps the stages handed out at
                // the end of Parse within 0..kMaxTextures - 1.
                uint32_t textures = 0;
                for (const sEffectParameterDesc& p : m_parameters)
                    textures += p.type == eEffectType::Texture;
                if (textures >= kMaxTextures)
                    return fail(line.number, "more than " + std::to_string(kMaxTextures) + " textures");
            }
            if (!ParseValues(parameter.type, parameter.Elements(), words, 2, parameter.values, message))
                return fail(line.number, message);
            m_parameters.push_back(std::move(parameter));
            continue;
        }
        // A technique's lines.
        const std::string& keyword = words[0];
        if (keyword == "pass") {
            if (words.size() != 2 || !IsIdentifier(words[1]))
                return fail(line.number, "a pass takes one name");
            for (const sEffectPass& pass : technique->passes) {
                if (pass.name == words[1])
                    return fail(line.number, "pass \"" + words[1] + "\" is defined twice");
            }
            if (technique->passes.size() >= kMaxPasses)
                return fail(line.number, "more than " + std::to_string(kMaxPasses) + " passes");
            sEffectPass pass;
            pass.name = words[1];
            pass.line = line.number;
            technique->passes.push_back(std::move(pass));
            // Pushed together with the pass, so the last ref always describes the last pass.
            refs.push_back(sPassRef{m_techniques.size() - 1, technique->passes.size() - 1, "", ""});
            continue;
        }
        // A new technique starts with no passes, so this also stops its first lines from reaching
        // the previous technique's last pass through refs.back().
        if (technique->passes.empty())
            return fail(line.number, "\"" + keyword + "\" comes before the first pass");
        sEffectPass& pass = technique->passes.back();
        sPassRef& ref = refs.back();
        if (keyword == "vertex" || keyword == "fragment") {
            if (words.size() != 2 || !IsIdentifier(words[1]))
                return fail(line.number, keyword + " takes one shader name");
            // An empty slot means not named yet; IsIdentifier refuses empty names, so a filled one
            // cannot look unset.
            std::string& slot = keyword == "vertex" ? ref.vertex : ref.fragment;
            if (!slot.empty())
                return fail(line.number, "the pass names its " + keyword + " shader twice");
            slot = words[1];
        } else if (keyword == "state") {
            if (words.size() != 3)
                return fail(line.number, "a state takes a name and a value");
            eRenderState state = kRsCullMode;
            uint32_t value = 0;
            std::string message;
            if (!ParseState(words[1], words[2], state, value, message))
                return fail(line.number, message);
            // Compares the parsed state, so a second line for it is refused even when the value is
            // the same.
            for (auto& existing : pass.states) {
                if (existing.first == state)
                    return fail(line.number, "state " + words[1] + " is set twice");
            }
            pass.states.emplace_back(state, value);
        } else if (keyword == "define") {
            if (words.size() != 3 || !IsIdentifier(words[1]) || IsReserved(words[1]))
                return fail(line.number, "a define takes a name and one value");
            // The value is pasted into a #define line, so only characters of plain numbers and
            // names pass: "-1.5e+3" is accepted, "(1+2)" is not.
            for (char c : words[2]) {
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+'))
                    return fail(line.number, "define value \"" + words[2] + "\" is not a number or a name");
            }
            for (const auto& define : pass.defines) {
                if (define.first == words[1])
                    return fail(line.number, words[1] + " is defined twice");
            }
            pass.defines.emplace_back(words[1], words[2]);
        } else if (keyword == "annotation") {
            if (words.size() < 3)
                return fail(line.number, "an annotation takes a name, a type and its value");
            sEffectAnnotation annotation;
            annotation.name = words[1];
            if (!IsIdentifier(annotation.name))
                return fail(line.number, "\"" + annotation.name + "\" is not an annotation name");
            for (const sEffectAnnotation& other : pass.annotations) {
                if (other.name == annotation.name)
                    return fail(line.number, "annotation \"" + annotation.name + "\" is given twice");
            }
            uint32_t count = 0;
            std::string message;
            if (!ParseTypeWord(words[2], annotation.type, count, message))
                return fail(line.number, message);
            // Any array size is refused here, even "[1]", because count is 0 only when no bracket
            // was written.
            if (count || annotation.type == eEffectType::Matrix || annotation.type == eEffectType::Texture)
                return fail(line.number, "annotations are single floats, float4s, ints, bools or strings");
            // The words are joined with single spaces, so longer gaps shrink and a word that
            // starts with '#' ends the text. A string may have no words at all and is then empty.
            if (annotation.type == eEffectType::String) {
                for (size_t i = 3; i < words.size(); ++i)
                    annotation.text += (i > 3 ? " " : "") + words[i];
            } else {
                // Needed because ParseValues takes an empty list as a request for defaults and
                // would quietly give zeros.
                if (words.size() == 3)
                    return fail(line.number, "annotation \"" + annotation.name + "\" has no value");
                if (!ParseValues(annotation.type, 1, words, 3, annotation.values, message))
                    return fail(line.number, message);
            }
            pass.annotations.push_back(std::move(annotation));
        } else {
            return fail(line.number, "unknown technique line \"" + keyword + "\"");
        }
    }
    // Reached when the text holds only blank lines and comments, which the loop skips without an
    // error.
    if (!header)
        return fail(0, std::string("the file does not begin with \"") + kHeader + "\"");
    if (m_techniques.empty())
        return fail(0, "no technique");

    m_shaders = std::move(shaders);
    m_common = std::move(common);
    // A technique's passes follow its section line, so an empty one can be noticed only once
    // everything is read.
    for (const sEffectTechnique& t : m_techniques) {
        if (t.passes.empty())
            return fail(t.line, "technique \"" + t.name + "\" has no pass");
    }
    // Shader names are looked up after the walk, so a technique may stand above the shaders it
    // uses. The indices point into m_shaders, which must already hold its final list.
    for (const sPassRef& ref : refs) {
        sEffectPass& pass = m_techniques[ref.technique].passes[ref.pass];
        for (eShaderStage stage : {eShaderStage::Vertex, eShaderStage::Fragment}) {
            const std::string& name = stage == eShaderStage::Vertex ? ref.vertex : ref.fragment;
            const char* kind = stage == eShaderStage::Vertex ? "vertex" : "fragment";
            if (name.empty())
                return fail(pass.line, "pass \"" + pass.name + "\" names no " + kind + " shader");
            // At most one entry can match, because a repeated name within a stage was refused
            // during the walk.
            int32_t found = -1;
            for (size_t i = 0; i < m_shaders.size(); ++i) {
                if (m_shaders[i].stage == stage && m_shaders[i].name == name)
                    found = static_cast<int32_t>(i);
            }
            if (found < 0)
                return fail(pass.line, std::string("no ") + kind + " shader \"" + name + "\"");
            (stage == eShaderStage::Vertex ? pass.vertex : pass.fragment) = found;
        }
    }
    // Stages number the textures in order of declaration. For float, texture, matrix, texture the
    // list is 0, 0, 0, 1: other types also get 0, so a stage means something only for a texture.
    uint32_t stage = 0;
    for (const sEffectParameterDesc& parameter : m_parameters)
        m_textureStages.push_back(parameter.type == eEffectType::Texture ? stage++ : 0);
    return true;
}

// Returns the index in declaration order, or -1. Parse also calls it on the partly filled list to
// find duplicates.
int32_t cEffectFile::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t cEffectFile::FindTechnique(const std::string& name) const {
    for (size_t i = 0; i < m_techniques.size(); ++i) {
        if (m_techniques[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Returns 0 for an unknown index and for a parameter that is not a texture, so callers must check
// the type to tell these from the first texture.
uint32_t cEffectFile::GetTextureStage(uint32_t parameter) const {
    return parameter < m_textureStages.size() ? m_textureStages[parameter] : 0;
}

// Defines come first so that they hold for the declarations, the common blocks and the shader body
// alike. No #version line is written; GLSL wants that directive ahead of all this text.
std::string cEffectFile::Declarations(const sEffectPass& pass, bool vertex) const {
    std::string text;
    for (const auto& define : pass.defines)
        text += "#define " + define.first + " " + define.second + "\n";
    // Vertex inputs exist only in the vertex stage, while the uniforms below are declared
    // identically for both.
    if (vertex) {
        text += "in vec4 zt_Position;\nin vec3 zt_Normal;\nin vec4 zt_Color;\nin vec4 zt_Specular;\n";
        for (uint32_t i = 0; i < platform::kGpuTexCoordSets; ++i)
            text += "in vec4 zt_TexCoord" + std::to_string(i) + ";\n";
        text += "in vec4 zt_BlendWeight;\nin vec4 zt_BlendIndices;\nin vec3 zt_Tangent;\nin vec3 zt_Binormal;\n";
    }
    for (const sEffectParameterDesc& parameter : m_parameters) {
        // Indexed by the numeric value of eEffectType, so the order must follow that enum; a type
        // inserted there needs an entry at the same place.
        static const char* const kGlsl[] = {"float", "vec4", "mat4", "sampler2D", "int", "bool", ""};
        text += "uniform ";
        text += kGlsl[static_cast<size_t>(parameter.type)];
        text += " " + parameter.name;
        // A count of 0 writes no brackets, while 1 writes "[1]", which GLSL treats as an array.
        if (parameter.count)
            text += "[" + std::to_string(parameter.count) + "]";
        text += ";\n";
    }
    return text;
}

// The #line directive before each block makes a GLSL compiler report errors by line in the effect
// text and not in the joined source.
std::string cEffectFile::Common() const {
    std::string text;
    for (const sEffectShader& block : m_common)
        text += "#line " + std::to_string(block.line) + "\n" + block.body;
    return text;
}

// An index that is negative or past the end gives an empty string. The negative test must come
// before the cast, which would turn -1 into a huge number. The second #line is needed because the
// common blocks left the numbering at their own place in the text.
std::string cEffectFile::MakeVertexSource(const sEffectPass& pass) const {
    if (pass.vertex < 0 || static_cast<size_t>(pass.vertex) >= m_shaders.size())
        return std::string();
    const sEffectShader& shader = m_shaders[static_cast<size_t>(pass.vertex)];
    return Declarations(pass, true) + Common() + "#line " + std::to_string(shader.line) + "\n" + shader.body;
}

// Differs from the vertex source in its shader index and in leaving out the vertex inputs; the
// defines, uniforms and common blocks are the same, so the two stages agree on them.
std::string cEffectFile::MakeFragmentSource(const sEffectPass& pass) const {
    if (pass.fragment < 0 || static_cast<size_t>(pass.fragment) >= m_shaders.size())
        return std::string();
    const sEffectShader& shader = m_shaders[static_cast<size_t>(pass.fragment)];
    return Declarations(pass, false) + Common() + "#line " + std::to_string(shader.line) + "\n" + shader.body;
}
