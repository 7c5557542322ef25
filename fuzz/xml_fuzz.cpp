// The XML reader: any bytes parse or fail cleanly, and what parses is written so that it reads back as
// the same tree. The reader takes names that are not XML names (files written before the writer checked
// them hold such); a tree with one is refused by the writer instead, and only such a tree.

#include <cstddef>
#include <cstdint>

#include "fuzz/xml_tree.h"
#include "source/xml_characters.h"

namespace {

bool NamesAreXmlNames(const cXmlNode* element) {
    if (!IsXmlName(element->name.data(), element->name.data() + element->name.size()))
        return false;
    for (const cXmlNode* a = element->GetFirstAttribute(); a; a = a->GetNext())
        if (!IsXmlName(a->name.data(), a->name.data() + a->name.size()))
            return false;
    // The reader's depth bound keeps this recursion short.
    for (const cXmlNode* child = element->GetFirstChild(); child; child = child->GetNext())
        if (!NamesAreXmlNames(child))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    const cXmlNode& root = document.GetRoot();
    const bool empty =
        root.name.empty() && !root.GetFirstChild() && !root.GetFirstAttribute() && root.value.empty();
    if (empty || NamesAreXmlNames(&root)) {
        fuzz::CheckReadsBack(document, root);
    } else {
        cMemoryStream saved;
        fuzz::Check(!document.Save(saved), "a tree with a name that is not an XML name is not saved");
    }
    return 0;
}
