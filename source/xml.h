#pragma once
// The engine's own XML: a small tree of elements and attributes, its reader of XML 1.0 and its writer.
// Values are UTF-8 byte strings.

#include <cstdint>
#include <map>
#include <string>

#include "source/delegate.h"
#include "source/shared_ptr.h"

class cStream;

// One element or one attribute (a node whose name and value are the attribute's). A node owns its
// children and attributes.
class cXmlNode {
public:
    explicit cXmlNode(const std::string& name = std::string());
    virtual ~cXmlNode();
    cXmlNode(const cXmlNode&) = delete;
    cXmlNode& operator=(const cXmlNode&) = delete;

    std::string name;
    std::string value;

    cXmlNode* GetParent() const { return m_parent; }
    cXmlNode* GetNext() const { return m_next; }
    cXmlNode* GetPrev() const { return m_prev; }
    cXmlNode* GetFirstChild() const { return m_firstChild; }
    cXmlNode* GetFirstAttribute() const { return m_firstAttribute; }

    // First attribute of exactly that name, or null.
    cXmlNode* FindAttribute(const std::string& attributeName) const;
    // Appends a new attribute with an empty value.
    cXmlNode* AddAttribute(const std::string& attributeName);
    // "a/b": b inside the first child named a only; an empty path gives the first child.
    cXmlNode* FindChildByPath(const std::string& path) const;
    // "a/b": a new b appended under the first child named a (made when missing).
    cXmlNode* AddChild(const std::string& path);
    // Appends a node as the last child, first taking it from its old parent.
    void AppendChild(cXmlNode* child);
    // Takes the node out of its parent's children or attributes; the caller owns it then.
    void Unlink();
    // Destroys every child and attribute.
    void Clear();

    // The value as atoi / atof read it; 0 when it does not start with a number.
    void GetIntValue(int& out) const;
    void GetFloatValue(float& out) const;

    // Writes the node and its subtree after the indent text. False, with a log line naming the node and
    // nothing written, when the reader would not read it back as the same tree: an element or attribute
    // name that is not an XML name, or elements nested deeper than kXmlMaxDepth levels from this node.
    static bool Write(cStream& stream, const cXmlNode* node, const std::string& indent);
    static bool Write(std::string& out, const cXmlNode* node, const std::string& indent);

private:
    friend class cXmlDocument;
    void AppendAttribute(cXmlNode* attribute);

    cXmlNode* m_parent = nullptr;
    cXmlNode* m_next = nullptr;
    cXmlNode* m_prev = nullptr;
    cXmlNode* m_firstChild = nullptr;
    cXmlNode* m_lastChild = nullptr;
    cXmlNode* m_firstAttribute = nullptr;
    cXmlNode* m_lastAttribute = nullptr;
};

std::string GetXmlAttribute(const cXmlNode* element, const std::string& name, const std::string& fallback);
float GetXmlAttributeFloat(const cXmlNode* element, const std::string& name, float fallback);
std::u16string GetXmlAttributeWide(const cXmlNode* element, const std::string& name,
                                   const std::u16string& fallback);

// The reader's cursor over a whole document in memory; it knows line and column for messages.
class cXmlTokenizer {
public:
    // Takes the stream's bytes from its position to its end test or to a read of zero bytes, whichever
    // comes first.
    explicit cXmlTokenizer(cStream& stream);
    explicit cXmlTokenizer(std::string text);

    const char* Begin() const { return m_text.data(); }
    const char* End() const { return m_text.data() + m_text.size(); }
    // A document declared as ISO-8859-1 is read as the same text in UTF-8.
    void Latin1ToUtf8();
    // 1-based line and column (in characters) of a position, for messages.
    void LineAndColumn(const char* at, int& line, int& column) const;

private:
    std::string m_text;
};

// Parses a document of XML 1.0 in UTF-8 (or declared ISO-8859-1 or US-ASCII): white space wherever XML
// allows it, comments, the declaration, processing instructions and a document type read and checked,
// CDATA as text, both quote kinds, every character reference, attribute values normalised; the defaults
// that attribute-list declarations give join the elements that lack them, and attributes declared of a type
// other than CDATA are normalised as tokens. The new top element (unnamed and empty when the document holds
// no element), or null on a failure, with a warning in the log that names the line, the column and the
// construct. What XML 1.0 refuses is refused so: characters it excludes (C0 controls but TAB, LF, CR;
// U+FFFE, U+FFFF; surrogates), as bytes or references, in text, values and names alike, bytes that are not
// UTF-8, an attribute given twice, "--" in a comment, "]]>" in text, a processing instruction whose target
// is not a name, a misplaced or malformed declaration, a malformed document type or markup declaration.
// What the tree cannot hold is refused the same way: text after a child element, entity definitions and
// references to entities not predefined. Nesting deeper than kXmlMaxDepth levels fails the parse, and so
// do declared defaults whose attributes would take more memory (each node with its name and value) than the
// document has bytes and 64 kB; every other node stands for bytes of the document. Time grows with the
// document's size, however many top-level elements or attributes of one tag it has, whatever their names.
// Kept from the engine's own reader, on purpose: element text is trimmed of literal blanks at its ends
// (references and CDATA keep theirs) and "&#xD;&#xA;" is one line break with no CR ever kept, so that
// what the writer writes reads back; a "<" inside an attribute value is text, because the writer did not
// escape it before; element and attribute names are any characters up to a delimiter, not only XML names
// ("1", "a&b"), because the writer wrote names unchecked before; NUL bytes among blanks are blanks and a
// document without an element reads as an empty top node, as padded and empty files always read; elements
// left open at the end stay as read and a second top-level element renames the top one and adds its
// attributes (none given twice) and children to it, as the engine always read its files. The encoding
// names "utf8", "ascii" and "latin1" are taken for the standard ones.
const int kXmlMaxDepth = 256;
cXmlNode* XmlParse(cXmlTokenizer& tokenizer);
// The work the reader has spent finding attribute names among those of the same element, over every
// document read on this thread: each slot of its name tables looked at, one comparison at most. It grows
// with the names read, whatever the names; tests and benchmarks hold it to that, as a busy machine's
// clock cannot.
size_t XmlNameProbes();

// "&" -> "&amp;", "<" -> "&lt;", LF -> "&#xD;&#xA;", CR dropped, '"' -> "&quot;", TAB -> "&#9;" (a
// literal one would be read as a space), in one pass. Each byte that is not part of a character XML can
// carry (a C0 control but TAB and LF, U+FFFE, U+FFFF, bytes that are not UTF-8) is written as U+FFFD, so
// that the text reads back; the writer does the same for element text, where it also writes the ">" of
// "]]>" as "&gt;".
std::string XmlEscape(const std::string& text);

class cXmlDocument {
public:
    // Root named "default".
    cXmlDocument();
    explicit cXmlDocument(const std::string& rootName);
    // Root with an empty name, then Load.
    explicit cXmlDocument(cStream& stream);
    virtual ~cXmlDocument();

    cXmlNode& GetRoot() { return m_root; }
    const cXmlNode& GetRoot() const { return m_root; }

    // Parses the stream from its position; on failure the root is left without children and
    // attributes and false comes back.
    bool LoadFromStream(cStream& stream);
    // Copies any stream whole into memory first.
    bool Load(cStream& stream);
    // Truncates the stream and writes the declaration and the root; false when not every byte was
    // written. What the reader would not read back as the same tree (see cXmlNode::Write) is refused with
    // false and a log line, and the stream keeps its bytes. The writer's changes on purpose: a CR is
    // dropped, each byte XML cannot carry is written as U+FFFD, and of an element's attributes that share
    // a name only the first is written.
    bool Save(cStream& stream) const;

private:
    cXmlNode m_root;
};

// Dispatches elements or attributes by name to delegates.
class cXmlHandlerMap {
public:
    using Handler = cSharedPtr<cDelegate<cXmlNode*>>;

    void Register(const std::string& name, const Handler& handler);
    void Dispatch(cXmlNode* node) const;
    void DispatchSiblings(cXmlNode* first) const;
    void DispatchAttributes(cXmlNode* element) const;

private:
    std::map<std::string, Handler> m_handlers;
};
