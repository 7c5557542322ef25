#include "source/xml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "source/log.h"
#include "source/property.h"
#include "source/string_utils.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/stream.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Splits a path at its first "/".
void SplitPath(const std::string& path, std::string& head, std::string& rest) {
    size_t slash = path.find('/');
    if (slash == std::string::npos) {
        head = path;
        rest.clear();
    } else {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
}

// The bytes the reader trims from the ends of element text.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

void Escape(const std::string& text, bool elementText, std::string& out, size_t first = 0,
            size_t last = std::string::npos) {
    last = std::min(last, text.size());
    for (size_t i = first; i < last; ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '\n':
            out += "&#xD;&#xA;";
            break;
        case '\r':
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            // A literal TAB in an attribute value reads as a space.
            if (elementText)
                out += c;
            else
                out += "&#9;";
            break;
        case '<':
            // Element text ends at "<": escape it there so the value reads back.
            if (elementText)
                out += "&lt;";
            else
                out += c;
            break;
        default:
            out += c;
            break;
        }
    }
}

// Element text as the reader takes it back: blanks and control bytes at either end would be trimmed,
// so they are written as references there (a line break has its own).
void EscapeElementText(const std::string& value, std::string& out) {
    std::string text;
    text.reserve(value.size());
    for (char c : value)
        if (c != '\r')
            text += c;
    size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    auto blanks = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (text[i] == '\n')
                out += "&#xD;&#xA;";
            else
                out += "&#" + std::to_string(static_cast<unsigned char>(text[i])) + ";";
        }
    };
    blanks(0, begin);
    Escape(text, true, out, begin, end);
    blanks(end, text.size());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// cXmlNode

cXmlNode::cXmlNode(const std::string& nodeName) : name(nodeName) {}

cXmlNode::~cXmlNode() {
    Unlink();
    Clear();
}

void cXmlNode::Clear() {
    // Iterative, so a deep tree cannot exhaust the stack.
    std::vector<cXmlNode*> pending;
    auto take = [&pending](cXmlNode* node) {
        for (cXmlNode* n = node->m_firstChild; n; n = n->m_next)
            pending.push_back(n);
        for (cXmlNode* n = node->m_firstAttribute; n; n = n->m_next)
            pending.push_back(n);
        node->m_firstChild = node->m_lastChild = nullptr;
        node->m_firstAttribute = node->m_lastAttribute = nullptr;
    };
    take(this);
    while (!pending.empty()) {
        cXmlNode* node = pending.back();
        pending.pop_back();
        take(node);
        node->m_parent = node->m_next = node->m_prev = nullptr;
        delete node;
    }
}

void cXmlNode::Unlink() {
    if (!m_parent)
        return;
    bool isAttribute = false;
    for (cXmlNode* n = m_parent->m_firstAttribute; n; n = n->m_next) {
        if (n == this) {
            isAttribute = true;
            break;
        }
    }
    cXmlNode*& first = isAttribute ? m_parent->m_firstAttribute : m_parent->m_firstChild;
    cXmlNode*& last = isAttribute ? m_parent->m_lastAttribute : m_parent->m_lastChild;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        first = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    else
        last = m_prev;
    m_parent = m_next = m_prev = nullptr;
}

void cXmlNode::AppendChild(cXmlNode* child) {
    if (!child || child == this)
        return;
    child->Unlink();
    child->m_parent = this;
    child->m_prev = m_lastChild;
    if (m_lastChild)
        m_lastChild->m_next = child;
    else
        m_firstChild = child;
    m_lastChild = child;
}

void cXmlNode::AppendAttribute(cXmlNode* attribute) {
    attribute->Unlink();
    attribute->m_parent = this;
    attribute->m_prev = m_lastAttribute;
    if (m_lastAttribute)
        m_lastAttribute->m_next = attribute;
    else
        m_firstAttribute = attribute;
    m_lastAttribute = attribute;
}

cXmlNode* cXmlNode::FindAttribute(const std::string& attributeName) const {
    for (cXmlNode* n = m_firstAttribute; n; n = n->m_next) {
        if (n->name == attributeName)
            return n;
    }
    return nullptr;
}

cXmlNode* cXmlNode::AddAttribute(const std::string& attributeName) {
    cXmlNode* attribute = new cXmlNode(attributeName);
    AppendAttribute(attribute);
    return attribute;
}

cXmlNode* cXmlNode::FindChildByPath(const std::string& path) const {
    if (path.empty())
        return m_firstChild;
    const cXmlNode* node = this;
    std::string head, rest, remaining = path;
    for (;;) {
        SplitPath(remaining, head, rest);
        cXmlNode* found = nullptr;
        for (cXmlNode* n = node->m_firstChild; n; n = n->m_next) {
            if (n->name == head) {
                found = n;
                break;
            }
        }
        if (!found || rest.empty())
            return found;
        node = found;
        remaining = rest;
    }
}

cXmlNode* cXmlNode::AddChild(const std::string& path) {
    cXmlNode* node = this;
    std::string head, rest, remaining = path;
    for (;;) {
        SplitPath(remaining, head, rest);
        if (rest.empty()) {
            cXmlNode* child = new cXmlNode(head);
            node->AppendChild(child);
            return child;
        }
        cXmlNode* found = nullptr;
        for (cXmlNode* n = node->m_firstChild; n; n = n->m_next) {
            if (n->name == head) {
                found = n;
                break;
            }
        }
        if (!found) {
            found = new cXmlNode(head);
            node->AppendChild(found);
        }
        node = found;
        remaining = rest;
    }
}

void cXmlNode::GetIntValue(int& out) const {
    out = ParseIntPrefix(value);
}

void cXmlNode::GetFloatValue(float& out) const {
    out = ParseFloatPrefix(value);
}

namespace {

void WriteOpening(std::string& out, const cXmlNode* node, const std::string& indent) {
    out += indent;
    out += '<';
    out += node->name;
    for (const cXmlNode* a = node->GetFirstAttribute(); a; a = a->GetNext()) {
        out += ' ';
        out += a->name;
        out += "=\"";
        Escape(a->value, false, out);
        out += '"';
    }
    if (!node->GetFirstChild() && node->value.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    EscapeElementText(node->value, out);
}

void WriteClosing(std::string& out, const cXmlNode* node, const std::string& indent) {
    if (node->GetFirstChild()) {
        out += '\n';
        out += indent;
    }
    if (node->GetFirstChild() || !node->value.empty()) {
        out += "</";
        out += node->name;
        out += '>';
    }
}

} // namespace

void cXmlNode::Write(std::string& out, const cXmlNode* node, const std::string& indent) {
    if (!node)
        return;
    // Iterative, so a deep tree cannot exhaust the stack: the indent grows and shrinks by one TAB.
    std::string currentIndent = indent;
    WriteOpening(out, node, currentIndent);
    const cXmlNode* at = node;
    for (;;) {
        if (at->GetFirstChild()) {
            at = at->GetFirstChild();
            currentIndent += '\t';
            out += '\n';
            WriteOpening(out, at, currentIndent);
            continue;
        }
        // Close finished nodes until one has a next sibling, or the start node is done.
        for (;;) {
            WriteClosing(out, at, currentIndent);
            if (at == node)
                return;
            if (at->GetNext()) {
                at = at->GetNext();
                out += '\n';
                WriteOpening(out, at, currentIndent);
                break;
            }
            at = at->GetParent();
            currentIndent.pop_back();
        }
    }
}

void cXmlNode::Write(cStream& stream, const cXmlNode* node, const std::string& indent) {
    std::string out;
    Write(out, node, indent);
    stream.Write(out.data(), static_cast<uint32_t>(out.size()));
}

// ---------------------------------------------------------------------------------------------------
// Attribute helpers

std::string GetXmlAttribute(const cXmlNode* element, const std::string& name, const std::string& fallback) {
    const cXmlNode* attribute = element ? element->FindAttribute(name) : nullptr;
    return attribute ? attribute->value : fallback;
}

float GetXmlAttributeFloat(const cXmlNode* element, const std::string& name, float fallback) {
    const cXmlNode* attribute = element ? element->FindAttribute(name) : nullptr;
    return attribute ? ParseFloatPrefix(attribute->value) : fallback;
}

std::u16string GetXmlAttributeWide(const cXmlNode* element, const std::string& name,
                                   const std::u16string& fallback) {
    const cXmlNode* attribute = element ? element->FindAttribute(name) : nullptr;
    return attribute ? Utf8ToWide(attribute->value) : fallback;
}

// ---------------------------------------------------------------------------------------------------
// cXmlTokenizer

cXmlTokenizer::cXmlTokenizer(cStream& stream) {
    char block[16384];
    while (!stream.IsEof()) {
        const uint32_t got = stream.Read(block, sizeof block);
        if (got == 0 || got > sizeof block)
            break;
        m_text.append(block, got);
    }
}

cXmlTokenizer::cXmlTokenizer(std::string text) : m_text(std::move(text)) {}

void cXmlTokenizer::Latin1ToUtf8() {
    std::string utf8;
    utf8.reserve(m_text.size());
    for (char c : m_text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    m_text.swap(utf8);
}

void cXmlTokenizer::LineAndColumn(const char* at, int& line, int& column) const {
    line = 1;
    column = 1;
    for (const char* p = Begin(); p < at && p < End(); ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == End() || p[1] != '\n'))) {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && *p != '\r') {
            ++column;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// XmlParse

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Bytes that end a name. Anything else is taken: the writer writes names unchecked, and what it wrote
// must read back.
bool EndsName(char c) {
    switch (c) {
    case ' ':
    case '\n':
    case '\t':
    case '\r':
    case '/':
    case '>':
    case '<':
    case '=':
    case '"':
    case '\'':
        return true;
    default:
        return false;
    }
}

bool Starts(const char* p, const char* end, const char* text, size_t length) {
    return size_t(end - p) >= length && std::memcmp(p, text, length) == 0;
}

// Element text in the making: literal blanks (bytes up to 0x20) at either end are trimmed, as the engine
// always read element text; characters from references and CDATA are kept wherever they stand.
struct sElementText {
    std::string text;
    size_t keep = 0;

    void Clear() {
        text.clear();
        keep = 0;
    }
    void Literal(const char* p, const char* end) {
        if (std::memchr(p, '\r', size_t(end - p))) {
            // XML reads CR LF and a lone CR as LF.
            std::string normal;
            for (const char* q = p; q < end; ++q) {
                if (*q != '\r')
                    normal += *q;
                else if (q + 1 == end || q[1] != '\n')
                    normal += '\n';
            }
            Literal(normal.data(), normal.data() + normal.size());
            return;
        }
        if (text.empty()) {
            while (p < end && static_cast<unsigned char>(*p) <= 0x20)
                ++p;
        }
        const char* last = end;
        while (last > p && static_cast<unsigned char>(last[-1]) <= 0x20)
            --last;
        text.append(p, end);
        if (last > p)
            keep = text.size() - size_t(end - last);
    }
    // Nothing kept (an empty CDATA section) leaves the blanks before it trimmable.
    void Kept(const std::string& characters) {
        if (characters.empty())
            return;
        text += characters;
        keep = text.size();
    }
    void Kept(const char* p, const char* end) {
        if (p == end)
            return;
        text.append(p, end);
        keep = text.size();
    }
    bool Empty() const { return text.empty(); }
    void TakeInto(std::string& value) {
        text.resize(keep);
        value.swap(text);
        Clear();
    }
};

class cXmlReader {
public:
    explicit cXmlReader(cXmlTokenizer& tokenizer)
        : m_tokenizer(tokenizer), m_at(tokenizer.Begin()), m_end(tokenizer.End()) {}

    cXmlNode* Parse();

private:
    // Logs the failure at the position and returns false, so that every refusal is one line.
    bool Fail(const char* at, const std::string& reason);

    void SkipSpace() {
        while (m_at < m_end && IsXmlSpace(*m_at))
            ++m_at;
    }
    // Skips past the closing text; false when the document ends first.
    bool SkipPast(const char* closing, size_t length) {
        for (const char* p = m_at; size_t(m_end - p) >= length; ++p) {
            p = static_cast<const char*>(std::memchr(p, closing[0], size_t(m_end - p)));
            if (!p || size_t(m_end - p) < length)
                break;
            if (std::memcmp(p, closing, length) == 0) {
                m_at = p + length;
                return true;
            }
        }
        return false;
    }
    bool ReadName(std::string& name) {
        const char* start = m_at;
        while (m_at < m_end && !EndsName(*m_at))
            ++m_at;
        name.assign(start, m_at);
        return m_at > start;
    }
    bool Reference(std::string& out, bool& lineBreak);
    bool AttributeValue(std::string& value);
    bool CharacterData();
    bool StartTag();
    bool EndTag();
    bool Markup();
    bool DocumentType();
    bool InternalSubset();
    void FinishText();
    bool Encoding();

    cXmlTokenizer& m_tokenizer;
    const char* m_at;
    const char* m_end;
    cXmlNode* m_top = nullptr;
    cXmlNode* m_current = nullptr;
    int m_depth = 0;
    bool m_rootSeen = false;
    // Text of the current element before its first child.
    sElementText m_text;
    std::string m_name;
    std::string m_value;
    std::string m_characters;
};

bool cXmlReader::Fail(const char* at, const std::string& reason) {
    int line = 0, column = 0;
    m_tokenizer.LineAndColumn(at, line, column);
    // A warning, not an error: a document that does not read is the caller's to report.
    ZT_LOG(1, "XML error at line %d, column %d: %s", line, column, reason.c_str());
    return false;
}

// A reference at m_at ("&..."): its characters into out. A CR is read as a line break (the writer drops
// CR); lineBreak tells the caller one came, so that the writer's "&#xD;&#xA;" stays one line break.
bool cXmlReader::Reference(std::string& out, bool& lineBreak) {
    const char* start = m_at;
    const bool afterLineBreak = lineBreak;
    lineBreak = false;
    ++m_at;
    if (m_at < m_end && *m_at == '#') {
        ++m_at;
        const bool hex = m_at < m_end && *m_at == 'x';
        if (hex)
            ++m_at;
        uint32_t code = 0;
        const char* digits = m_at;
        while (m_at < m_end && *m_at != ';') {
            const char c = *m_at;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return Fail(start, "malformed character reference");
            code = code * (hex ? 16 : 10) + uint32_t(digit);
            if (code > 0x10FFFF)
                return Fail(start, "character reference beyond Unicode");
            ++m_at;
        }
        if (m_at == m_end || m_at == digits)
            return Fail(start, "malformed character reference");
        ++m_at;
        if (code >= 0xD800 && code <= 0xDFFF)
            return Fail(start, "character reference to a surrogate");
        if (code == '\r') {
            out += '\n';
            lineBreak = true;
        } else if (code != '\n' || !afterLineBreak) {
            platform::AppendUtf8(out, code);
        }
        return true;
    }
    const char* name = m_at;
    while (m_at < m_end && *m_at != ';' && !EndsName(*m_at) && *m_at != '&')
        ++m_at;
    if (m_at == m_end || *m_at != ';' || m_at == name)
        return Fail(start, "an \"&\" that starts no reference (write \"&amp;\")");
    const std::string entity(name, m_at);
    ++m_at;
    if (entity == "amp")
        out += '&';
    else if (entity == "lt")
        out += '<';
    else if (entity == "gt")
        out += '>';
    else if (entity == "quot")
        out += '"';
    else if (entity == "apos")
        out += '\'';
    else
        return Fail(start, "reference to the undefined entity \"&" + entity + ";\"");
    return true;
}

// A quoted value at m_at, normalised as XML does: each literal blank (TAB, LF, CR, CR LF) is a space.
bool cXmlReader::AttributeValue(std::string& value) {
    value.clear();
    if (m_at == m_end || (*m_at != '"' && *m_at != '\'')) {
        return Fail(m_at, m_at == m_end ? "attribute value missing at the end of the document"
                                        : "attribute value not in quotes");
    }
    const char* start = m_at;
    const char quote = *m_at++;
    const char* close = static_cast<const char*>(std::memchr(m_at, quote, size_t(m_end - m_at)));
    if (!close)
        return Fail(start, "attribute value not closed");
    const char* p = m_at;
    while (p < close && *p != '&' && *p != '\t' && *p != '\n' && *p != '\r')
        ++p;
    if (p == close) {
        value.assign(m_at, close);
        m_at = close + 1;
        return true;
    }
    value.assign(m_at, p);
    m_at = p;
    bool lineBreak = false;
    while (m_at < close) {
        const char c = *m_at;
        if (c == '&') {
            if (!Reference(value, lineBreak))
                return false;
            if (m_at > close) // a reference cannot hold the quote, but a malformed one may run past it
                return Fail(start, "attribute value not closed");
            continue;
        }
        lineBreak = false;
        if (c == '\r' && m_at + 1 < close && m_at[1] == '\n')
            ++m_at;
        value += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        ++m_at;
    }
    m_at = close + 1;
    return true;
}

// Character data up to the next "<" or the end: kept as the current element's text while it has no
// child; after a child, only blanks may stand there.
bool cXmlReader::CharacterData() {
    const char* start = m_at;
    const char* stop = static_cast<const char*>(std::memchr(m_at, '<', size_t(m_end - m_at)));
    if (!stop)
        stop = m_end;
    if (!m_current) {
        for (const char* p = start; p < stop; ++p)
            if (!IsXmlSpace(*p) && *p != '\0')
                return Fail(p, m_rootSeen ? "text after the root element" : "text where an element should open");
        m_at = stop;
        return true;
    }
    if (m_current->GetFirstChild()) {
        for (const char* p = start; p < stop; ++p)
            if (static_cast<unsigned char>(*p) > 0x20)
                return Fail(p, "text after a child element (mixed content)");
        m_at = stop;
        return true;
    }
    const char* amp = static_cast<const char*>(std::memchr(start, '&', size_t(stop - start)));
    if (!amp) {
        m_text.Literal(start, stop);
        m_at = stop;
        return true;
    }
    bool lineBreak = false;
    while (m_at < stop) {
        if (*m_at == '&') {
            m_characters.clear();
            if (!Reference(m_characters, lineBreak))
                return false;
            m_text.Kept(m_characters);
            continue;
        }
        lineBreak = false;
        const char* next = static_cast<const char*>(std::memchr(m_at, '&', size_t(stop - m_at)));
        if (!next)
            next = stop;
        m_text.Literal(m_at, next);
        m_at = next;
    }
    return true;
}

void cXmlReader::FinishText() {
    if (m_current && !m_current->GetFirstChild())
        m_text.TakeInto(m_current->value);
    m_text.Clear();
}

bool cXmlReader::StartTag() {
    const char* start = m_at;
    ++m_at;
    if (!ReadName(m_name))
        return Fail(start, "an element without a name");
    cXmlNode* element;
    if (!m_current) {
        // A second top-level element renames the top node and adds to it, as the engine always read.
        m_top->name = m_name;
        element = m_top;
        m_depth = 1;
        m_rootSeen = true;
    } else {
        if (m_depth >= kXmlMaxDepth)
            return Fail(start, "elements nested too deep");
        FinishText();
        element = new cXmlNode(m_name);
        m_current->AppendChild(element);
        ++m_depth;
    }
    m_current = element;
    m_text.Clear();
    for (;;) {
        SkipSpace();
        if (m_at == m_end)
            return Fail(start, "tag <" + m_current->name + "> not closed");
        if (*m_at == '>') {
            ++m_at;
            return true;
        }
        if (*m_at == '/') {
            if (m_at + 1 == m_end || m_at[1] != '>')
                return Fail(m_at, "\"/\" in a tag not followed by \">\"");
            m_at += 2;
            FinishText();
            m_current = m_current == m_top ? nullptr : m_current->GetParent();
            --m_depth;
            return true;
        }
        const char* nameAt = m_at;
        if (!ReadName(m_name))
            return Fail(nameAt, "an attribute without a name");
        SkipSpace();
        if (m_at == m_end || *m_at != '=')
            return Fail(nameAt, "attribute name \"" + m_name + "\" not followed by \"=\"");
        ++m_at;
        SkipSpace();
        cXmlNode* attribute = m_current->AddAttribute(m_name);
        if (!AttributeValue(attribute->value))
            return false;
    }
}

bool cXmlReader::EndTag() {
    const char* start = m_at;
    m_at += 2;
    ReadName(m_name);
    if (!m_current || m_name != m_current->name) {
        if (!m_current)
            return Fail(start, "closing tag </" + m_name + "> with no element open");
        return Fail(start, "closing tag </" + m_name + "> does not match <" + m_current->name + ">");
    }
    SkipSpace();
    // The end of the document may come first: the element is closed all the same.
    if (m_at < m_end) {
        if (*m_at != '>')
            return Fail(m_at, "closing tag </" + m_name + "> not closed by \">\"");
        ++m_at;
    }
    FinishText();
    m_current = m_current == m_top ? nullptr : m_current->GetParent();
    --m_depth;
    return true;
}

// The internal subset of a document type: declarations are skipped, except those that would change the
// tree, which the engine's tree cannot carry out.
bool cXmlReader::InternalSubset() {
    for (;;) {
        SkipSpace();
        if (m_at == m_end)
            return false;
        const char* start = m_at;
        if (*m_at == ']') {
            ++m_at;
            return true;
        }
        if (*m_at == '%') {
            // "%name;": the name ends at the first byte that cannot be in one, and that must be the ";".
            ++m_at;
            while (m_at < m_end && !EndsName(*m_at) && *m_at != ';' && *m_at != '%' && *m_at != '&')
                ++m_at;
            if (m_at == start + 1 || m_at == m_end || *m_at != ';')
                return Fail(m_at == m_end ? start : m_at, "parameter-entity reference not closed by \";\"");
            ++m_at;
            continue;
        }
        if (Starts(m_at, m_end, "<!--", 4)) {
            m_at += 4;
            if (!SkipPast("-->", 3))
                return Fail(start, "comment not closed");
            continue;
        }
        if (Starts(m_at, m_end, "<?", 2)) {
            if (!SkipPast("?>", 2))
                return Fail(start, "processing instruction not closed");
            continue;
        }
        if (Starts(m_at, m_end, "<!ENTITY", 8))
            return Fail(start, "an entity definition (<!ENTITY) cannot be read");
        if (Starts(m_at, m_end, "<!ATTLIST", 9))
            return Fail(start, "an attribute-list definition (<!ATTLIST) cannot be read");
        if (!Starts(m_at, m_end, "<!ELEMENT", 9) && !Starts(m_at, m_end, "<!NOTATION", 10))
            return Fail(start, "unknown declaration in the document type");
        // Up to the ">" outside quotes.
        while (m_at < m_end && *m_at != '>') {
            if (*m_at == '"' || *m_at == '\'') {
                const char* close =
                    static_cast<const char*>(std::memchr(m_at + 1, *m_at, size_t(m_end - m_at - 1)));
                if (!close)
                    return Fail(start, "declaration not closed");
                m_at = close;
            }
            ++m_at;
        }
        if (m_at == m_end)
            return Fail(start, "declaration not closed");
        ++m_at;
    }
}

bool cXmlReader::DocumentType() {
    const char* start = m_at;
    if (m_rootSeen)
        return Fail(start, "a document type (<!DOCTYPE) after the root element");
    m_at += 9;
    while (m_at < m_end && *m_at != '>') {
        if (*m_at == '"' || *m_at == '\'') {
            const char* close = static_cast<const char*>(std::memchr(m_at + 1, *m_at, size_t(m_end - m_at - 1)));
            if (!close)
                return Fail(m_at, "a quoted string in the document type (<!DOCTYPE) not closed");
            m_at = close + 1;
        } else if (*m_at == '[') {
            ++m_at;
            const char* subset = m_at;
            if (!InternalSubset()) {
                if (m_at == m_end)
                    return Fail(subset, "document type (<!DOCTYPE) not closed");
                return false;
            }
        } else {
            ++m_at;
        }
    }
    if (m_at == m_end)
        return Fail(start, "document type (<!DOCTYPE) not closed");
    ++m_at;
    return true;
}

// Markup at "<".
bool cXmlReader::Markup() {
    const char* start = m_at;
    if (m_at + 1 == m_end)
        return Fail(start, "a \"<\" at the end of the document");
    const char next = m_at[1];
    if (next == '/')
        return EndTag();
    if (next == '?') {
        // The declaration and processing instructions: nothing the tree holds.
        m_at += 2;
        if (!SkipPast("?>", 2))
            return Fail(start, Starts(start, m_end, "<?xml", 5) && (start + 5 == m_end || EndsName(start[5]))
                                   ? "declaration (<?xml) not closed"
                                   : "processing instruction not closed");
        return true;
    }
    if (next == '!') {
        if (Starts(m_at, m_end, "<!--", 4)) {
            m_at += 4;
            if (!SkipPast("-->", 3))
                return Fail(start, "comment not closed");
            return true;
        }
        if (Starts(m_at, m_end, "<![CDATA[", 9)) {
            if (!m_current)
                return Fail(start, "a CDATA section outside the root element");
            m_at += 9;
            const char* body = m_at;
            if (!SkipPast("]]>", 3))
                return Fail(start, "CDATA section not closed");
            if (m_current->GetFirstChild()) {
                if (m_at - 3 > body)
                    return Fail(start, "a CDATA section after a child element (mixed content)");
                return true;
            }
            if (std::memchr(body, '\r', size_t(m_at - 3 - body))) {
                // Line ends are read as LF in CDATA too; no CR is kept.
                m_characters.clear();
                for (const char* q = body; q < m_at - 3; ++q) {
                    if (*q != '\r')
                        m_characters += *q;
                    else if (q[1] != '\n')
                        m_characters += '\n';
                }
                m_text.Kept(m_characters);
            } else {
                m_text.Kept(body, m_at - 3);
            }
            return true;
        }
        if (Starts(m_at, m_end, "<!DOCTYPE", 9))
            return DocumentType();
        return Fail(start, "unknown markup \"<!\"");
    }
    return StartTag();
}

// The declared encoding: UTF-8 and its ASCII subset are read as they are, ISO-8859-1 is turned into UTF-8
// first; others are refused by name.
bool cXmlReader::Encoding() {
    if (Starts(m_at, m_end, "\xFF\xFE", 2) || Starts(m_at, m_end, "\xFE\xFF", 2))
        return Fail(m_at, "a UTF-16 document (only UTF-8 and ISO-8859-1 are read)");
    if (!Starts(m_at, m_end, "<?xml", 5) || m_at + 5 == m_end || !IsXmlSpace(m_at[5]))
        return true;
    const char* close = m_at;
    while (close + 1 < m_end && !(close[0] == '?' && close[1] == '>'))
        ++close;
    const std::string declaration(m_at, close);
    const size_t key = declaration.find("encoding");
    if (key == std::string::npos)
        return true;
    const size_t open = declaration.find_first_of("\"'", key);
    const size_t end = open == std::string::npos ? open : declaration.find(declaration[open], open + 1);
    if (end == std::string::npos)
        return true; // the declaration's own fault is reported where it is read
    std::string name = declaration.substr(open + 1, end - open - 1);
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii")
        return true;
    if (lower == "iso-8859-1" || lower == "latin1" || lower == "latin-1" || lower == "iso_8859-1") {
        m_tokenizer.Latin1ToUtf8();
        m_at = m_tokenizer.Begin();
        m_end = m_tokenizer.End();
        return true;
    }
    return Fail(m_at + key, "the encoding \"" + name + "\" (only UTF-8 and ISO-8859-1 are read)");
}

cXmlNode* cXmlReader::Parse() {
    m_top = new cXmlNode();
    if (Starts(m_at, m_end, "\xEF\xBB\xBF", 3))
        m_at += 3;
    else if (!Encoding()) {
        delete m_top;
        return nullptr;
    }
    while (m_at < m_end) {
        const bool ok = *m_at == '<' ? Markup() : CharacterData();
        if (!ok) {
            delete m_top;
            return nullptr;
        }
    }
    // Elements still open at the end stay as read.
    FinishText();
    // A document without an element (empty, blanks, a declaration, comments) is an empty top node.
    return m_top;
}

} // namespace

cXmlNode* XmlParse(cXmlTokenizer& tokenizer) {
    cXmlReader reader(tokenizer);
    return reader.Parse();
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    Escape(text, false, out);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// cXmlDocument

cXmlDocument::cXmlDocument() : m_root("default") {}

cXmlDocument::cXmlDocument(const std::string& rootName) : m_root(rootName) {}

cXmlDocument::cXmlDocument(cStream& stream) {
    Load(stream);
}

cXmlDocument::~cXmlDocument() = default;

bool cXmlDocument::LoadFromStream(cStream& stream) {
    m_root.Clear();
    cXmlTokenizer tokenizer(stream);
    cXmlNode* top = XmlParse(tokenizer);
    if (!top)
        return false;
    m_root.name = top->name;
    m_root.value = top->value;
    while (cXmlNode* attribute = top->m_firstAttribute)
        m_root.AppendAttribute(attribute);
    while (cXmlNode* child = top->m_firstChild)
        m_root.AppendChild(child);
    delete top;
    return true;
}

bool cXmlDocument::Load(cStream& stream) {
    cMemoryStream memory(stream);
    return LoadFromStream(memory);
}

bool cXmlDocument::Save(cStream& stream) const {
    std::string out = kDeclaration;
    // A document without an element (as an empty file reads) is the declaration alone; an element
    // without a name cannot be written so that it reads back.
    if (!m_root.name.empty()) {
        cXmlNode::Write(out, &m_root, std::string());
    } else if (m_root.GetFirstChild() || m_root.GetFirstAttribute() || !m_root.value.empty()) {
        ZT_LOG(2, "XML: cannot save a document whose top element has no name");
        return false;
    }
    stream.SetSize(0);
    stream.Seek(0, kStreamBegin);
    if (out.size() > 0xFFFFFFFFu)
        return false;
    return stream.Write(out.data(), static_cast<uint32_t>(out.size())) == out.size();
}

// ---------------------------------------------------------------------------------------------------
// cXmlHandlerMap

void cXmlHandlerMap::Register(const std::string& name, const Handler& handler) {
    m_handlers[name] = handler;
}

void cXmlHandlerMap::Dispatch(cXmlNode* node) const {
    if (!node)
        return;
    auto it = m_handlers.find(node->name);
    if (it != m_handlers.end() && !it->second.IsNull())
        it->second->Invoke(node);
}

void cXmlHandlerMap::DispatchSiblings(cXmlNode* first) const {
    for (cXmlNode* node = first; node; node = node->GetNext())
        Dispatch(node);
}

void cXmlHandlerMap::DispatchAttributes(cXmlNode* element) const {
    if (!element)
        return;
    for (cXmlNode* attribute = element->GetFirstAttribute(); attribute; attribute = attribute->GetNext())
        Dispatch(attribute);
}
