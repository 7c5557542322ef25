#pragma once
// expat building the engine's tree from the same bytes, as the reference the XML reader is compared with:
// an element's value is its character data before its first child, trimmed of bytes up to 0x20 at the
// ends, with CR LF and a lone CR read as LF (the engine reads the writer's "&#xD;&#xA;" as one line
// break and never keeps a CR). Header only: its users link expat themselves.

#include <expat.h>

#include <string>

#include "source/xml.h"

namespace test {

struct sExpatTree {
    cXmlNode root;
    cXmlNode* current = nullptr;
    bool top = true;
    // Collecting text for this element until its first child or its end.
    cXmlNode* capturing = nullptr;
    std::string text;
};

inline std::string ExpatLineBreaks(const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r')
            t += c;
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            t += '\n';
    }
    return t;
}

inline void ExpatTakeText(sExpatTree* tree) {
    if (!tree->capturing)
        return;
    const std::string t = ExpatLineBreaks(tree->text);
    size_t begin = 0, end = t.size();
    while (begin < end && static_cast<unsigned char>(t[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(t[end - 1]) <= 0x20)
        --end;
    tree->capturing->value.assign(t, begin, end - begin);
    tree->capturing = nullptr;
    tree->text.clear();
}

inline void XMLCALL ExpatOnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    ExpatTakeText(tree);
    cXmlNode* node;
    if (tree->top) {
        tree->top = false;
        node = &tree->root;
        node->name = name;
    } else {
        node = new cXmlNode(name);
        tree->current->AppendChild(node);
    }
    for (int i = 0; attributes[i]; i += 2)
        node->AddAttribute(attributes[i])->value = ExpatLineBreaks(attributes[i + 1]);
    tree->current = node;
    tree->capturing = node;
}

inline void XMLCALL ExpatOnEnd(void* data, const XML_Char*) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    ExpatTakeText(tree);
    if (tree->current)
        tree->current = tree->current->GetParent();
}

inline void XMLCALL ExpatOnText(void* data, const XML_Char* text, int length) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    if (tree->capturing)
        tree->text.append(text, static_cast<size_t>(length));
}

// False when expat refuses the bytes.
inline bool ExpatParse(const std::string& text, sExpatTree& tree) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &tree);
    XML_SetElementHandler(parser, ExpatOnStart, ExpatOnEnd);
    XML_SetCharacterDataHandler(parser, ExpatOnText);
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace test
