#pragma once
// The three-level text table (chapter, section, phrase -> UTF-16 text) with its two XML forms and its
// packed binary form.

#include <map>
#include <string>

class cStream;
class cXmlNode;

using cTextPhrases = std::map<std::string, std::u16string>;
using cTextSections = std::map<std::string, cTextPhrases>;
using cTextTable = std::map<std::string, cTextSections>;

// A text attribute as stored: backslash-n becomes a line break; the text manager form then also turns
// "&#xD;" into a line break and drops "&#xA;". UTF-8 in, UTF-16 out.
std::u16string PrepareText(const std::string& text, bool managerForm);

// The text manager form: the top element "group"; its children named "texts" (by their name
// attribute) hold chapter groups, which hold section groups, which hold phrases (also inside deeper
// groups). Later entries replace earlier ones; nothing is removed.
void ReadManagerTexts(const cXmlNode& top, cTextTable& table);

// The declaration form: "chapter" elements holding "section" elements holding "phrase" elements.
void ReadResourceTexts(const cXmlNode& element, cTextTable& table);

// Packed form: little-endian 32-bit counts and lengths, names as bytes, texts as UTF-16 units, in map
// order. Reading checks every count and length against the bytes left; on a damaged table it logs and
// leaves the table empty.
bool WriteTextTable(cStream& output, const cTextTable& table);
bool ReadTextTable(cStream& input, cTextTable& table);
