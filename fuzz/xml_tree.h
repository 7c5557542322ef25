#pragma once
// Tree comparison for the XML fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace fuzz {

// Same names, values, attributes in order and children in order, all the way down.
inline bool SameTree(const cXmlNode* a, const cXmlNode* b) {
    if (!a || !b)
        return a == b;
    if (a->name != b->name || a->value != b->value)
        return false;
    const cXmlNode* x = a->GetFirstAttribute();
    const cXmlNode* y = b->GetFirstAttribute();
    for (; x && y; x = x->GetNext(), y = y->GetNext())
        if (x->name != y->name || x->value != y->value)
            return false;
    if (x || y)
        return false;
    x = a->GetFirstChild();
    y = b->GetFirstChild();
    for (; x && y; x = x->GetNext(), y = y->GetNext())
        if (!SameTree(x, y))
            return false;
    return !x && !y;
}

// Parses the bytes into the document; false when they are refused.
inline bool Parse(cXmlDocument& document, const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return false;
    cMemoryStream input;
    Fill(input, data, size);
    return document.LoadFromStream(input);
}

// The document is written, read again, and must give the expected tree.
inline void CheckReadsBack(const cXmlDocument& document, const cXmlNode& expected) {
    cMemoryStream saved;
    Check(document.Save(saved), "a document can be saved");
    saved.Seek(0, kStreamBegin);
    cXmlDocument again;
    Check(again.LoadFromStream(saved), "a saved document parses");
    Check(SameTree(&expected, &again.GetRoot()), "a saved document reads back the same");
}

} // namespace fuzz
