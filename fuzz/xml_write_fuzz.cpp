// The XML writer: a tree of any values (built from the bytes) is written so that it reads back the same.
// The one change the writer makes on purpose: a CR is dropped, so a CR LF pair comes back as one LF.
//
// The bytes are read as steps: 0 opens a child and enters it, 1 leaves the current element, 2 adds an
// attribute, 3 sets the element's value; a name is one byte (an index into a list of names), a value a
// length byte and that many bytes.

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
    std::string Name() { return kNames[Byte() % (sizeof kNames / sizeof kNames[0])]; }
    std::string Value() {
        size_t length = Byte();
        if (length > m_size - m_position)
            length = m_size - m_position;
        std::string value(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

std::string WithoutCr(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cSteps steps(data, size);
    std::string rootName = steps.Name();
    cXmlDocument document(rootName);
    cXmlDocument expected(rootName);
    cXmlNode* at = &document.GetRoot();
    cXmlNode* expectedAt = &expected.GetRoot();
    int depth = 1;
    while (steps.More()) {
        switch (steps.Byte() % 4) {
        case 0:
            if (depth < kXmlMaxDepth) {
                std::string name = steps.Name();
                at = at->AddChild(name);
                expectedAt = expectedAt->AddChild(name);
                ++depth;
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
            std::string name = steps.Name();
            std::string value = steps.Value();
            at->AddAttribute(name)->value = value;
            expectedAt->AddAttribute(name)->value = WithoutCr(value);
            break;
        }
        default: {
            std::string value = steps.Value();
            at->value = value;
            expectedAt->value = WithoutCr(value);
            break;
        }
        }
    }
    fuzz::CheckReadsBack(document, expected.GetRoot());
    return 0;
}
