#pragma once
// Tree comparison for the XML fuzz targets.

#include <string>

#include "source/xml.h"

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

} // namespace fuzz
