#include "source/xml.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "source/log.h"
#include "source/name_hash.h"
#include "source/property.h"
#include "source/string_utils.h"
#include "source/xml_characters.h"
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

// Written for each byte of a value that is not part of a character XML can carry: U+FFFD.
const char kNotCarried[] = "\xEF\xBF\xBD";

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
            // No XML reader takes a raw "<" in text or in a value.
            out += "&lt;";
            break;
        case '>':
            // "]]>" cannot stand in element text; in an attribute value it may.
            if (elementText && out.size() >= 2 && out.compare(out.size() - 2, 2, "]]") == 0)
                out += "&gt;";
            else
                out += c;
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80) {
                out += c;
            } else if (const size_t length = c < 0 ? XmlCharacterLength(text.data() + i, text.data() + last) : 0) {
                out.append(text, i, length);
                i += length - 1;
            } else {
                out += kNotCarried;
            }
            break;
        }
    }
}

// Element text as the reader takes it back: blanks at either end would be trimmed, so they are written as
// references there (a line break has its own).
void EscapeElementText(const std::string& value, std::string& out) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\r')
            continue;
        if (c == '\t' || c == '\n' || (c >= 0x20 && c < 0x80)) {
            text += value[i];
        } else if (const size_t length = c >= 0x80 ? XmlCharacterLength(value.data() + i, value.data() + value.size()) : 0) {
            text.append(value, i, length);
            i += length - 1;
        } else {
            text += kNotCarried;
        }
    }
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

// A tag with more attributes than this finds the names written by a table, not one by one (keyed by the
// process's name hash, so a file of names read in cannot pile them into one place of it).
const size_t kLinearWrittenAttributes = 16;

// Whether an attribute before this one of the element has its name: the reader would refuse the tag, and
// FindAttribute never finds the later one.
bool WrittenBefore(const cXmlNode* attribute, size_t index,
                   std::unordered_set<std::string_view, cNameHash>& names) {
    if (index < kLinearWrittenAttributes) {
        for (const cXmlNode* a = attribute->GetParent()->GetFirstAttribute(); a != attribute; a = a->GetNext())
            if (a->name == attribute->name)
                return true;
        return false;
    }
    if (index == kLinearWrittenAttributes) {
        names.clear();
        for (const cXmlNode* a = attribute->GetParent()->GetFirstAttribute(); a != attribute; a = a->GetNext())
            names.insert(a->name);
    }
    return !names.insert(attribute->name).second;
}

// A name for a log line: control bytes and bytes that are not UTF-8 as \xNN.
std::string Printable(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const size_t length = c >= 0x80 ? XmlCharacterLength(name.data() + i, name.data() + name.size()) : 1;
        if (c >= 0x20 && c != 0x7F && c != '\\' && length) {
            out.append(name, i, length);
            i += length - 1;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Where a node stands, for a log line: the names from the written top down to it.
std::string PathOf(const cXmlNode* node, const cXmlNode* top) {
    std::vector<const cXmlNode*> chain;
    for (const cXmlNode* n = node; n; n = n == top ? nullptr : n->GetParent())
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + Printable((*it)->name);
    return path;
}

// Whether the reader reads the element's name and its attributes' names back as they are: each must be an
// XML name. Names that are not (a blank, a delimiter, a quote, a control byte, nothing at all) would read
// as another tree, or not at all.
bool NamesWritable(const cXmlNode* node, const cXmlNode* top) {
    if (!IsXmlName(node->name.data(), node->name.data() + node->name.size())) {
        ZT_LOG(2, "XML: cannot save the element <%s>: \"%s\" is not a name XML reads",
               PathOf(node, top).c_str(), Printable(node->name).c_str());
        return false;
    }
    for (const cXmlNode* a = node->GetFirstAttribute(); a; a = a->GetNext()) {
        if (!IsXmlName(a->name.data(), a->name.data() + a->name.size())) {
            ZT_LOG(2, "XML: cannot save the attribute \"%s\" of <%s>: it is not a name XML reads",
                   Printable(a->name).c_str(), PathOf(node, top).c_str());
            return false;
        }
    }
    return true;
}

void WriteOpening(std::string& out, const cXmlNode* node, const std::string& indent) {
    out += indent;
    out += '<';
    out += node->name;
    std::unordered_set<std::string_view, cNameHash> names;
    size_t index = 0;
    for (const cXmlNode* a = node->GetFirstAttribute(); a; a = a->GetNext(), ++index) {
        if (WrittenBefore(a, index, names)) {
            ZT_LOG(2, "XML: the attribute \"%s\" of <%s> stands twice: only the first is written", a->name.c_str(),
                   node->name.c_str());
            continue;
        }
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

bool cXmlNode::Write(std::string& out, const cXmlNode* node, const std::string& indent) {
    if (!node)
        return true;
    const size_t before = out.size();
    const auto refuse = [&] {
        out.resize(before);
        return false;
    };
    // Iterative, so a deep tree cannot exhaust the stack: the indent grows and shrinks by one TAB.
    std::string currentIndent = indent;
    if (!NamesWritable(node, node))
        return refuse();
    WriteOpening(out, node, currentIndent);
    const cXmlNode* at = node;
    int depth = 1;
    for (;;) {
        if (at->GetFirstChild()) {
            at = at->GetFirstChild();
            // The reader refuses a document nested deeper.
            if (++depth > kXmlMaxDepth) {
                ZT_LOG(2,
                       "XML: cannot save the element <%s> under <%s>: it is nested %d levels deep, more than "
                       "the %d a document may have",
                       Printable(at->name).c_str(), Printable(node->name).c_str(), depth, kXmlMaxDepth);
                return refuse();
            }
            if (!NamesWritable(at, node))
                return refuse();
            currentIndent += '\t';
            out += '\n';
            WriteOpening(out, at, currentIndent);
            continue;
        }
        // Close finished nodes until one has a next sibling, or the start node is done.
        for (;;) {
            WriteClosing(out, at, currentIndent);
            if (at == node)
                return true;
            if (at->GetNext()) {
                at = at->GetNext();
                if (!NamesWritable(at, node))
                    return refuse();
                out += '\n';
                WriteOpening(out, at, currentIndent);
                break;
            }
            at = at->GetParent();
            --depth;
            currentIndent.pop_back();
        }
    }
}

bool cXmlNode::Write(cStream& stream, const cXmlNode* node, const std::string& indent) {
    std::string out;
    if (!Write(out, node, indent))
        return false;
    return stream.Write(out.data(), static_cast<uint32_t>(out.size())) == out.size();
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
        // What the reader would not read back as the same tree is not written at all: the stream keeps
        // its bytes.
        if (!cXmlNode::Write(out, &m_root, std::string()))
            return false;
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
