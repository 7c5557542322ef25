/*
 * Converts scene descriptions between three forms: XML elements, the packed binary records and the
 * sObjectDesc tree in memory. Both readers and the writer walk the tree recursively, pass the
 * depth down and refuse records beyond kMaxObjectDepth. The packed reader and writer must visit
 * the fields in exactly the same order, because nothing in the stream marks where a field begins.
 * Type names are translated to factory indices on reading and back on writing, so the types must
 * be registered before either happens.
 */
#include "source/scene/object_desc.h"

#include <charconv>
#include <cstring>

#include "source/binary_io.h"
#include "source/log.h"
#include "source/resource/resource_group.h"
#include "source/scene/object_factory.h"
#include "source/xml.h"

namespace {

// The smallest packed record: four empty strings, the matrix, two flags, four empty counts, the shader
// requirement and the colour.
constexpr uint32_t kMinRecordBytes = 4 * 4 + 48 + 2 + 4 * 4 + 4 + 16;
constexpr uint32_t kMinAnimationBytes = 4 + 4;
constexpr uint32_t kMinPropertyBytes = 4 + 4;
// The loop byte, three floats and two empty strings, each just its four-byte length: 21 bytes.
constexpr uint32_t kMinClipBytes = 1 + 3 * 4 + 4 + 4;
constexpr uint32_t kMaxReservedChildren = 256;

bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An XML element of an unknown type is built as a plain "object"; the result is -1 only when that
// type is not registered either. The packed reader does not use this fallback and keeps -1.
int TypeIndexOrObject(const std::string& typeName) {
    int index = cObjectFactory::GetObjectTypeIndex(typeName);
    return index == -1 ? cObjectFactory::GetObjectTypeIndex("object") : index;
}

// ---- packed form ----

class cRecordReader {
public:
    explicit cRecordReader(cStream& stream) : m_in(stream) {}

    // Reads one record and, through itself, its children, which lie in the middle of the record
    // between the flags and the animations. The depth is tested before any byte is consumed. The
    // first failure ends the whole read, as the position of the next field is then unknown.
    bool Record(sObjectDesc& record, int depth) {
        if (depth > kMaxObjectDepth)
            return Fail("records nest deeper than the limit");
        std::string typeName;
        if (!m_in.String(record.name) || !m_in.String(typeName) || !m_in.String(record.model) ||
            !m_in.String(record.motion))
            return Fail("a name cut off");
        // An unregistered name gives -1 without failing the read: the rest of the record must
        // still be consumed for the records after it to line up. The name itself is not kept.
        record.typeIndex = cObjectFactory::GetObjectTypeIndex(typeName);
        unsigned char matrix[48];
        unsigned char flags[2];
        if (!m_in.Bytes(matrix, sizeof(matrix)) || !m_in.Bytes(flags, sizeof(flags)))
            return Fail("the matrix cut off");
        ReadMatrix43(matrix, record.local);
        record.visible = flags[0] != 0;
        record.enable = flags[1] != 0;

        uint32_t count = 0;
        // A record takes at least 102 bytes, so with 1000 bytes left a count of 9 passes and a
        // count of 10 is refused.
        if (!m_in.Count(count, kMinRecordBytes))
            return Fail("a child count larger than the bytes left");
        // Reserved only up to a cap: nested counts could each claim most of the file, and what is not
        // reserved grows with the records actually read.
        record.children.reserve(count < kMaxReservedChildren ? count : kMaxReservedChildren);
        for (uint32_t i = 0; i < count; ++i) {
            record.children.emplace_back();
            // The reference to the last child stays valid during the call, because the nested read
            // grows only that child's own lists and not this one.
            if (!Record(record.children.back(), depth + 1))
                return false;
        }

        if (!m_in.Count(count, kMinAnimationBytes))
            return Fail("an animation count larger than the bytes left");
        record.animations.resize(count);
        for (sAnimationSpeed& animation : record.animations)
            if (!m_in.String(animation.name) || !m_in.F32(animation.speed))
                return Fail("an animation cut off");

        if (!m_in.Count(count, kMinPropertyBytes))
            return Fail("a property count larger than the bytes left");
        record.properties.resize(count);
        for (sObjectProperty& property : record.properties)
            if (!m_in.String(property.name) || !m_in.String(property.value))
                return Fail("a property cut off");

        if (!m_in.Count(count, kMinClipBytes))
            return Fail("a clip count larger than the bytes left");
        record.clips.resize(count);
        for (sMotionClip& clip : record.clips) {
            uint8_t loop = 0;
            if (!m_in.Bytes(&loop, 1) || !m_in.F32(clip.first) || !m_in.F32(clip.last) ||
                !m_in.F32(clip.length) || !m_in.String(clip.target) || !m_in.String(clip.name))
                return Fail("a clip cut off");
            clip.loop = loop != 0;
        }

        float argb[4];
        if (!m_in.I32(record.shaderRequirement) || !m_in.F32(argb[0]) || !m_in.F32(argb[1]) ||
            !m_in.F32(argb[2]) || !m_in.F32(argb[3]))
            return Fail("the colour cut off");
        // The file stores alpha first, while the colour's constructor takes it last.
        record.colour = sColor(argb[1], argb[2], argb[3], argb[0]);
        return true;
    }

    // Builds each float from four bytes by shifting, so the result depends neither on the byte
    // order of the machine nor on the alignment of the buffer. The bytes 00 00 80 3F give the bits
    // 3F800000, which is 1.0. The fourth column is not stored and is filled in as 0, 0, 0, 1.
    static void ReadMatrix43(const unsigned char* bytes, cMatrix& matrix) {
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col, bytes += 4) {
                uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24;
                std::memcpy(&matrix.m[row][col], &bits, 4);
            }
            matrix.m[row][3] = row == 3 ? 1.0f : 0.0f;
        }
    }

private:
    bool Fail(const char* what) {
        ZT_LOG(2, "Scene description damaged at byte %u: %s", m_in.Position(), what);
        return false;
    }

    cBinaryReader m_in;
};

// Mirrors cRecordReader::Record field by field; a change to one needs the same change in the
// other. When a child is too deep, the bytes before it are already in the stream, so after a false
// return the output is incomplete and must be dropped.
bool WriteRecord(cBinaryWriter& out, const sObjectDesc& record, int depth) {
    if (depth > kMaxObjectDepth) {
        ZT_LOG(2, "Scene description %s nests deeper than %d records; not written", record.name.c_str(),
               kMaxObjectDepth);
        return false;
    }
    out.String(record.name);
    // The index depends on the order of registration, so only the name means the same in another
    // run.
    out.String(cObjectFactory::GetObjectTypeName(record.typeIndex));
    out.String(record.model);
    out.String(record.motion);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            out.F32(record.local.m[row][col]);
    out.Bool(record.visible != 0);
    out.Bool(record.enable != 0);
    out.U32(static_cast<uint32_t>(record.children.size()));
    for (const sObjectDesc& child : record.children)
        if (!WriteRecord(out, child, depth + 1))
            return false;
    out.U32(static_cast<uint32_t>(record.animations.size()));
    for (const sAnimationSpeed& animation : record.animations) {
        out.String(animation.name);
        out.F32(animation.speed);
    }
    out.U32(static_cast<uint32_t>(record.properties.size()));
    for (const sObjectProperty& property : record.properties) {
        out.String(property.name);
        out.String(property.value);
    }
    out.U32(static_cast<uint32_t>(record.clips.size()));
    for (const sMotionClip& clip : record.clips) {
        out.Bool(clip.loop != 0);
        out.F32(clip.first);
        out.F32(clip.last);
        out.F32(clip.length);
        out.String(clip.target);
        out.String(clip.name);
    }
    out.I32(record.shaderRequirement);
    out.F32(record.colour.a);
    out.F32(record.colour.r);
    out.F32(record.colour.g);
    out.F32(record.colour.b);
    // The writes above are not tested one by one; their outcome is asked for once per record here.
    return out.Ok();
}

} // namespace

// Entries of out from the first failure on are left untouched, which lets callers preload their
// defaults. The text "1 +2.5 x" with a count of 3 returns 2 and leaves out[2] alone. A comma is
// not a separator, so "1,2" yields one number.
int ParseFloats(const std::string& text, float* out, int count) {
    const char* at = text.data();
    const char* end = at + text.size();
    for (int i = 0; i < count; ++i) {
        while (at < end && IsScanSpace(*at))
            ++at;
        // from_chars accepts neither leading white space nor a plus sign, so both are stepped over
        // by hand.
        if (at < end && *at == '+')
            ++at;
        // Parsed as double and then narrowed: 1e-50 is too small for a float and would be reported
        // as out of range, which would end the list, but this way it becomes 0.
        double value = 0.0;
        auto result = std::from_chars(at, end, value, std::chars_format::general);
        if (result.ec != std::errc())
            return i;
        out[i] = static_cast<float>(value);
        at = result.ptr;
    }
    return count;
}

bool sMotionClip::operator==(const sMotionClip& o) const {
    return name == o.name && first == o.first && last == o.last && length == o.length && target == o.target &&
           loop == o.loop;
}

bool sObjectDesc::operator==(const sObjectDesc& o) const {
    return name == o.name && typeIndex == o.typeIndex && model == o.model && motion == o.motion &&
           local == o.local && visible == o.visible && enable == o.enable &&
           shaderRequirement == o.shaderRequirement && colour == o.colour && children == o.children &&
           animations == o.animations && properties == o.properties && clips == o.clips;
}

int ParseMatrix43(const std::string& text, cMatrix& matrix) {
    float values[12];
    // Preloads the current entries so that a short text changes only what it names: three numbers
    // replace the first row and keep the other three. Entry 7 belongs to row index 2, column index
    // 1.
    for (int i = 0; i < 12; ++i)
        values[i] = matrix.m[i / 3][i % 3];
    int read = ParseFloats(text, values, 12);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            matrix.m[row][col] = values[row * 3 + col];
        // Written even when no number was read, so the fourth column does not survive a failed
        // parse.
        matrix.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    return read;
}

int ParseColorARGB(const std::string& text, sColor& colour) {
    // The array follows the order of the text, alpha first; the constructor call below puts alpha
    // back at the end.
    float values[4] = {colour.a, colour.r, colour.g, colour.b};
    int read = ParseFloats(text, values, 4);
    colour = sColor(values[1], values[2], values[3], values[0]);
    return read;
}

// The comparison is exact: "True", " 1" and an empty text, as a missing loop attribute gives, are
// all false.
bool ParseBoolAttribute(const std::string& text) {
    return text == "1" || text == "true";
}

// Appends one record for the element and recurses for its child elements, except add_motion and
// animation, which become entries of the record's own lists. An element at depth 129 is skipped
// with its subtree, while its siblings and ancestors are still read.
void ParseObject(const cXmlNode* element, sObjectDesc& parent, int depth) {
    if (!element)
        return;
    if (depth > kMaxObjectDepth) {
        ZT_LOG(2, "Scene object %s nests deeper than %d levels; skipped with everything below it",
               GetXmlAttribute(element, "name", "").c_str(), kMaxObjectDepth);
        return;
    }
    parent.children.emplace_back();
    // This reference must survive the whole function. It does because the recursion below appends
    // to record.children, so parent.children is not reallocated meanwhile.
    sObjectDesc& record = parent.children.back();
    record.typeIndex = TypeIndexOrObject(element->name);

    for (const cXmlNode* attribute = element->GetFirstAttribute(); attribute; attribute = attribute->GetNext()) {
        const std::string& key = attribute->name;
        const std::string& value = attribute->value;
        // Attributes without a field of their own are kept as text in properties, in document
        // order. An unknown shader_req value means no restriction, and the motion name is stored
        // in lower case.
        if (key == "name")
            record.name = value;
        else if (key == "shader_req")
            record.shaderRequirement =
                value == "must_be" ? kShaderRequired : value == "must_not_be" ? kShaderForbidden : kShaderAny;
        else if (key == "local")
            ParseMatrix43(value, record.local);
        else if (key == "model")
            record.model = value;
        else if (key == "motion")
            record.motion = ToLower(value);
        else if (key == "enable")
            record.enable = ParseBoolAttribute(value);
        else if (key == "visible")
            record.visible = ParseBoolAttribute(value);
        else if (key == "color")
            ParseColorARGB(value, record.colour);
        else
            record.properties.push_back(sObjectProperty{key, value});
    }

    for (const cXmlNode* child = element->GetFirstChild(); child; child = child->GetNext()) {
        if (child->name == "add_motion") {
            sMotionClip clip;
            clip.name = GetXmlAttribute(child, "name", "");
            clip.target = GetXmlAttribute(child, "target", "");
            clip.first = GetXmlAttributeFloat(child, "first", 0.0f);
            clip.last = GetXmlAttributeFloat(child, "last", 0.0f);
            clip.length = GetXmlAttributeFloat(child, "length", 0.0f);
            clip.loop = ParseBoolAttribute(GetXmlAttribute(child, "loop", ""));
            record.clips.push_back(std::move(clip));
        } else if (child->name == "animation") {
            // A missing speed means 1, the same as the default of sAnimationSpeed.
            record.animations.push_back(
                sAnimationSpeed{GetXmlAttribute(child, "name", ""), GetXmlAttributeFloat(child, "speed", 1.0f)});
        } else {
            ParseObject(child, record, depth + 1);
        }
    }
}

bool WriteObjectDesc(cStream& stream, const sObjectDesc& record) {
    cBinaryWriter out(stream);
    // The root counts as depth 1 here and in ReadObjectDesc, so the reader's depth limit accepts
    // any tree that the writer's does.
    return WriteRecord(out, record, 1);
}

// Pass a fresh record: children are appended to those already there, while the other lists are
// resized to the stored counts.
bool ReadObjectDesc(cStream& stream, sObjectDesc& record) {
    cRecordReader reader(stream);
    return reader.Record(record, 1);
}
