#pragma once
// The engine's own XML: a small tree of elements and attributes, the reader of the subset its writer
// produces (elements, double-quoted attributes, element text, comments, the declaration, the UTF-8
// signature) and the writer. Values are UTF-8 byte strings.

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

    // Writes the node and its subtree after the indent text.
    static void Write(cStream& stream, const cXmlNode* node, const std::string& indent);
    static void Write(std::string& out, const cXmlNode* node, const std::string& indent);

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

// The reader's tokenizer: one byte at a time from the stream (read in blocks). The stream ends at its
// end test or at a read of zero bytes, whichever comes first.
class cXmlTokenizer {
public:
    explicit cXmlTokenizer(cStream& stream);

    static bool IsWhitespace(char c) { return c == '\0' || c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool IsDelimiter(char c) {
        return c == '<' || c == '"' || c == '>' || c == ' ' || c == '=' || c == '/' || c == '\t';
    }

    // Reads the next token; false when the stream ended with it.
    bool NextToken();
    // The text of a double-quoted value; false when the closing quote is missing.
    bool ReadQuoted(std::string& out);
    // Element text up to the next "<", trimmed.
    void ReadText(std::string& out);
    // Skips to the end of a comment (two consecutive "-"); false when the stream ended first.
    bool SkipCommentBody();

    const std::string& Token() const { return m_token; }
    bool Ended() const { return m_ended; }
    // Bytes taken from the stream so far, for error messages.
    uint64_t Offset() const { return m_offset; }

private:
    void Advance();
    void SkipWhitespace();
    bool Refill();

    cStream& m_stream;
    std::string m_token;
    char m_current = '\0';
    bool m_ended = false;
    uint64_t m_offset = 0;
    char m_block[4096];
    uint32_t m_blockSize = 0;
    uint32_t m_blockPos = 0;
};

// Parses a document; the new top element (unnamed and empty when the document holds no element), or
// null on a parse failure (a warning in the log). Nesting deeper than kXmlMaxDepth levels fails the parse.
const int kXmlMaxDepth = 256;
cXmlNode* XmlParse(cXmlTokenizer& tokenizer);

// "&" -> "&amp;", LF -> "&#xD;&#xA;", CR dropped, '"' -> "&quot;", in one pass.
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
    // written.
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
