// The XML writer: every tree Save takes (built from the bytes, of any names, values and depth) reads back
// the same; Save may refuse only a tree with a name outside the list of XML names below or nested deeper
// than the reader reads, and a refusal leaves the stream as it was. The changes the writer makes on purpose:
// a CR is dropped, so a CR LF pair comes back as one LF, each byte that is not part of a character XML can
// carry comes back as U+FFFD, and of the attributes of one element that share a name only the first is
// written.
//
// The bytes are read as steps: 0 opens a child and enters it, 1 leaves the current element, 2 adds an
// attribute, 3 sets the element's value; a name is one byte, below 0x80 an index into a list of XML names,
// else its low four bits are the length of a name of any bytes that follow; a value is a length byte and
// that many bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/xml_tree.h"

namespace {

const char* const kNames[] = {"a", "item", "config", "x1", "_z", "a-b", "a.b", "\xC3\xA9t\xC3\xA9", "B"};

class cSteps {
public:
    cSteps(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_position < m_size; }
    uint8_t Byte() { return More() ? m_data[m_position++] : 0; }
    // Sets anyBytes when the name is not taken from the list.
    std::string Name(bool& anyBytes) {
        const uint8_t which = Byte();
        if (which < 0x80)
            return kNames[which % (sizeof kNames / sizeof kNames[0])];
        anyBytes = true;
        return Bytes(which & 0x0F);
    }
    std::string Value() { return Bytes(Byte()); }

private:
    std::string Bytes(size_t length) {
        if (length > m_size - m_position)
            length = m_size - m_position;
        std::string value(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return value;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// What the writer promises to carry, decoded here on its own: CR dropped, then each byte that does not
// begin a whole character XML allows (by its code point: no C0 control but TAB and LF, no surrogate, not
// U+FFFE or U+FFFF, not beyond U+10FFFF, in its shortest form) replaced by U+FFFD.
std::string Carried(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\r') {
            ++i;
            continue;
        }
        const size_t length = c < 0x80 ? 1 : c < 0xC0 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 0;
        uint32_t code = length == 1 ? c : length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        bool whole = length > 0 && i + length <= value.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(value[i + k]);
            whole = (b & 0xC0) == 0x80;
            code = code << 6 | (b & 0x3Fu);
        }
        static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool allowed = whole && code >= kShortest[length] && code <= 0x10FFFF &&
                             (code < 0xD800 || code > 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
                             (code >= 0x20 || code == '\t' || code == '\n');
        if (allowed) {
            out.append(value, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cSteps steps(data, size);
    // Whether the tree may be refused: a name not from the list, or deeper than the reader reads.
    bool mayRefuse = false;
    std::string rootName = steps.Name(mayRefuse);
    cXmlDocument document(rootName);
    cXmlDocument expected(rootName);
    cXmlNode* at = &document.GetRoot();
    cXmlNode* expectedAt = &expected.GetRoot();
    int depth = 1;
    // A nameless root is refused, by a rule of its own, when it has content.
    mayRefuse = mayRefuse || rootName.empty();
    while (steps.More()) {
        switch (steps.Byte() % 4) {
        case 0:
            if (depth <= kXmlMaxDepth + 1) {
                std::string name = steps.Name(mayRefuse);
                // Made by hand: AddChild would take a "/" as a path.
                cXmlNode* child = new cXmlNode(name);
                at->AppendChild(child);
                at = child;
                cXmlNode* expectedChild = new cXmlNode(name);
                expectedAt->AppendChild(expectedChild);
                expectedAt = expectedChild;
                mayRefuse = mayRefuse || ++depth > kXmlMaxDepth;
            }
            break;
        case 1:
            if (at->GetParent()) {
                at = at->GetParent();
                expectedAt = expectedAt->GetParent();
                --depth;
            }
            break;
        case 2: {
            std::string name = steps.Name(mayRefuse);
            std::string value = steps.Value();
            at->AddAttribute(name)->value = value;
            if (!expectedAt->FindAttribute(name))
                expectedAt->AddAttribute(name)->value = Carried(value);
            break;
        }
        default: {
            std::string value = steps.Value();
            at->value = value;
            expectedAt->value = Carried(value);
            break;
        }
        }
    }
    cMemoryStream saved;
    saved.Write("old", 3);
    if (!document.Save(saved)) {
        fuzz::Check(mayRefuse, "a tree of XML names as deep as the reader reads is saved");
        fuzz::Check(saved.GetSize() == 3 && std::string(saved.GetBuffer(), 3) == "old",
                    "a refused save leaves the stream as it was");
        return 0;
    }
    saved.Seek(0, kStreamBegin);
    cXmlDocument again;
    fuzz::Check(again.LoadFromStream(saved), "a saved document parses");
    fuzz::Check(fuzz::SameTree(&expected.GetRoot(), &again.GetRoot()),
                "a saved document reads back the same");
    return 0;
}
