#pragma once
// expat building the engine's tree from the same bytes, as the reference the XML reader is compared with:
// an element's value is its character data before its first child; literal blanks (bytes up to 0x20) at
// its ends are trimmed while characters from references and CDATA sections are kept wherever they stand,
// and a CR is read as LF (the engine reads the writer's "&#xD;&#xA;" as one line break and never keeps a
// CR). Header only: its users link expat themselves.

#include <expat.h>

#include <string>

#include "source/xml.h"

namespace test {

struct sExpatTree {
    cXmlNode root;
    cXmlNode* current = nullptr;
    bool top = true;
    // Collecting text for this element until its first child or its end; kept[i] tells whether text[i]
    // came from a reference or a CDATA section.
    cXmlNode* capturing = nullptr;
    std::string text;
    std::string kept;
    // Where the characters come from.
    XML_Parser parser = nullptr;
    const std::string* source = nullptr;
    bool inCdata = false;
    bool afterCrReference = false;
    // Where expat refused the bytes, and why.
    int errorLine = 0;
    std::string error;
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
    auto trimmed = [tree](size_t i) {
        return static_cast<unsigned char>(tree->text[i]) <= 0x20 && tree->kept[i] == 0;
    };
    size_t begin = 0, end = tree->text.size();
    while (begin < end && trimmed(begin))
        ++begin;
    while (end > begin && trimmed(end - 1))
        --end;
    tree->capturing->value.assign(tree->text, begin, end - begin);
    tree->capturing = nullptr;
    tree->text.clear();
    tree->kept.clear();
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
    const XML_Index at = XML_GetCurrentByteIndex(tree->parser);
    const bool reference = at >= 0 && size_t(at) < tree->source->size() && (*tree->source)[size_t(at)] == '&';
    const bool afterCr = tree->afterCrReference;
    tree->afterCrReference = reference && length == 1 && text[0] == '\r';
    if (!tree->capturing)
        return;
    std::string characters(text, static_cast<size_t>(length));
    if (reference && afterCr && characters == "\n")
        return; // "&#xD;&#xA;" is one line break
    characters = ExpatLineBreaks(characters);
    tree->text += characters;
    tree->kept.append(characters.size(), reference || tree->inCdata ? 1 : 0);
}

inline void XMLCALL ExpatOnCdataStart(void* data) {
    static_cast<sExpatTree*>(data)->inCdata = true;
}

inline void XMLCALL ExpatOnCdataEnd(void* data) {
    static_cast<sExpatTree*>(data)->inCdata = false;
}

// False when expat refuses the bytes; the tree then holds the line and the reason.
inline bool ExpatParse(const std::string& text, sExpatTree& tree) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    tree.parser = parser;
    tree.source = &text;
    XML_SetUserData(parser, &tree);
    XML_SetElementHandler(parser, ExpatOnStart, ExpatOnEnd);
    XML_SetCharacterDataHandler(parser, ExpatOnText);
    XML_SetCdataSectionHandler(parser, ExpatOnCdataStart, ExpatOnCdataEnd);
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        tree.errorLine = static_cast<int>(XML_GetCurrentLineNumber(parser));
        tree.error = XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    tree.parser = nullptr;
    tree.source = nullptr;
    return ok;
}

} // namespace test
