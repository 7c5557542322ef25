#pragma once
// One object description of a scene: the type, name, local matrix, colour, flags, model, motion with its
// clips, animation speeds and free-form properties of an object, with the descriptions of its children.
// Read from XML (inside a resource declaration list) or from the packed form that archives store:
//
//   record     = string name, string type name, string model, string motion,
//                12 f32 (rows 1 to 4, first three columns each), u8 visible, u8 enable,
//                u32 count + records (children),
//                u32 count + (string name, f32 speed) (animations),
//                u32 count + (string name, string value) (properties),
//                u32 count + (u8 loop, f32 first, f32 last, f32 length, string target, string name) (clips),
//                i32 shader requirement, f32 alpha, red, green, blue
//
// little-endian, strings as a u32 byte count and the bytes. The packed form stores type names, so a file
// written where the shader-only types are registered reads right where they are not, and the other way.

#include <cstdint>
#include <string>
#include <vector>

#include "source/color.h"
#include "source/matrix.h"

class cStream;
class cXmlNode;

// A named cut of a motion: key frames first..last played over length seconds.
struct sMotionClip {
    std::string name;
    float first = 0.0f;
    float last = 0.0f;
    float length = 0.0f;
    std::string target;
    uint8_t loop = 0;

    bool operator==(const sMotionClip& o) const;
};

struct sAnimationSpeed {
    std::string name;
    float speed = 1.0f;

    bool operator==(const sAnimationSpeed& o) const { return name == o.name && speed == o.speed; }
};

struct sObjectProperty {
    std::string name;
    std::string value;

    bool operator==(const sObjectProperty& o) const { return name == o.name && value == o.value; }
};

// Which devices create an object.
enum eShaderRequirement : int32_t {
    kShaderAny = 0,
    kShaderRequired = 1,  // "must_be"
    kShaderForbidden = 2, // "must_not_be"
};

struct sObjectDesc {
    std::string name;
    // The factory index of the type, -1 when the type is not registered here.
    int32_t typeIndex = -1;
    std::string model;
    std::string motion;
    cMatrix local;
    uint8_t visible = 1;
    uint8_t enable = 1;
    int32_t shaderRequirement = kShaderAny;
    sColor colour;
    std::vector<sObjectDesc> children;
    std::vector<sAnimationSpeed> animations;
    std::vector<sObjectProperty> properties;
    std::vector<sMotionClip> clips;

    // Field by field, children included (float fields compare by value).
    bool operator==(const sObjectDesc& o) const;
    bool operator!=(const sObjectDesc& o) const { return !(*this == o); }
};

// Records nest at most this deep (the root counts as one). A crafted file could otherwise nest until the
// reader, the path index or the object builder ran out of stack.
constexpr int kMaxObjectDepth = 128;

// Up to count numbers separated by white space, as a chain of "%f" conversions reads them: stops at the
// first one that does not parse. The C locale always. Returns the count read.
int ParseFloats(const std::string& text, float* out, int count);
// Twelve numbers as "%f %f ..." reads them into the first three columns of rows 1 to 4; the fourth column
// becomes 0, 0, 0, 1. Reading stops at the first number that does not parse; the entries from there on
// keep the matrix's values. Returns the count of numbers read.
int ParseMatrix43(const std::string& text, cMatrix& matrix);
// Four numbers as alpha, red, green, blue; those that do not parse keep the colour's values.
int ParseColorARGB(const std::string& text, sColor& colour);
// True exactly for "1" and "true".
bool ParseBoolAttribute(const std::string& text);

// Reads an object element and its child elements into a new record appended to parent's children.
// depth is the new record's depth (the root record has depth 1).
void ParseObject(const cXmlNode* element, sObjectDesc& parent, int depth);

// The packed form. Writing stores the type name registered for the index. Reading checks every count
// against the bytes left and the nesting against kMaxObjectDepth; on damage it logs what and where, and
// the record holds what was read so far (callers drop it). Both return false on failure.
bool WriteObjectDesc(cStream& stream, const sObjectDesc& record);
bool ReadObjectDesc(cStream& stream, sObjectDesc& record);
