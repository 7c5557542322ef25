// The engine's XML reader: XML 1.0 read into the engine's tree, with a log line for what it refuses.

#include "source/xml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "source/log.h"
#include "source/name_hash.h"
#include "source/xml_characters.h"
#include "sources/win32/stream.h"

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

// Bytes that end a name. Anything else is taken: the writer wrote names unchecked before, and what it wrote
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

// The first byte in [p, end) that does not begin a character XML allows (a NUL is not one), or end.
const char* FirstExcluded(const char* p, const char* end) {
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x80) {
            ++p;
        } else if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\r')
                return p;
            ++p;
        } else {
            const size_t length = XmlCharacterLength(p, end);
            if (!length)
                return p;
            p += length;
        }
    }
    return end;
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

// Past the reference at p ("&name;", "&#digits;", "&#xhex;") when it is one in form, else null.
const char* ReferenceEnd(const char* p, const char* end) {
    ++p;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        const char* digits = p;
        while (p < end && (hex ? std::isxdigit(static_cast<unsigned char>(*p)) : std::isdigit(static_cast<unsigned char>(*p))))
            ++p;
        return p > digits && p < end && *p == ';' ? p + 1 : nullptr;
    }
    const char* name = p;
    while (p < end && *p != ';' && !EndsName(*p) && *p != '&')
        ++p;
    return p > name && p < end && *p == ';' ? p + 1 : nullptr;
}

// What each byte asks of the text and attribute-value scanners.
enum eByte : unsigned char { kPlain, kAmpersand, kLess, kBracket, kBlank, kControl, kHigh };

struct sByteClasses {
    unsigned char of[256];
    sByteClasses() {
        for (int c = 0; c < 256; ++c)
            of[c] = c >= 0x80 ? kHigh : c < 0x20 ? kControl : kPlain;
        of[static_cast<unsigned char>('&')] = kAmpersand;
        of[static_cast<unsigned char>('<')] = kLess;
        of[static_cast<unsigned char>(']')] = kBracket;
        of[static_cast<unsigned char>('\t')] = of[static_cast<unsigned char>('\n')] = kBlank;
        of[static_cast<unsigned char>('\r')] = kBlank;
    }
};
const sByteClasses kBytes;

unsigned char ClassOf(char c) {
    return kBytes.of[static_cast<unsigned char>(c)];
}

// Bytes that end a name inside a document type: those of EndsName and the punctuation of declarations.
bool EndsDeclarationName(char c) {
    return EndsName(c) || std::strchr("[]()|,?*+%;#&", c) != nullptr;
}

// Whitespace and NUL bytes only: a run the engine's own reader took as blanks.
bool OnlyBlanksAndNul(const char* p, const char* end) {
    for (; p < end; ++p)
        if (!IsXmlSpace(*p) && *p != '\0')
            return false;
    return true;
}

// Collapses runs of spaces to one and drops those at the ends, as XML normalises an attribute declared of
// a type other than CDATA.
void NormaliseTokens(std::string& value) {
    size_t out = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ' ' && (out == 0 || value[out - 1] == ' '))
            continue;
        value[out++] = value[i];
    }
    if (out > 0 && value[out - 1] == ' ')
        --out;
    value.resize(out);
}

bool IsPublicIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr(" \r\n-'()+,./:=?;!*#@$_%", c) != nullptr);
}

// A tag with more attributes than this finds them by name in a table, not one by one.
const size_t kLinearAttributes = 16;

// A set of names held by nodes that outlive it, by open addressing in one array: no allocation for each
// name, as the many names merged into the top element would take in a node-based set. The slot comes from
// the process's keyed hash (cNameHash): from std::hash, names a file chose to share its low bits piled into
// one run of slots that every insert walked, and a few hundred kilobytes of them held a read for minutes.
class cNameTable {
public:
    // False when the name is in already.
    bool Insert(std::string_view name) {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        return Place(name, static_cast<uint32_t>(cNameHash()(name)));
    }
    bool Contains(std::string_view name) const {
        if (m_slots.empty())
            return false;
        const uint32_t hash = static_cast<uint32_t>(cNameHash()(name));
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            ++m_probes;
            const sSlot& slot = m_slots[i];
            if (!slot.data)
                return false;
            if (slot.Is(name, hash))
                return true;
        }
    }
    // Lets the array go, so that emptying the table after a large tag does not cost its size at every
    // later one.
    void Clear() {
        std::vector<sSlot>().swap(m_slots);
        m_count = 0;
    }
    // The slots looked at so far, each a comparison at most.
    size_t GetProbes() const { return m_probes; }

private:
    // A name in as little room as a view: an empty slot has no data (a name always points into its node),
    // and a document's names are shorter than 4 GiB, as its stream is. The hash's low half is kept, so that
    // growing does not hash every name again, and most names that differ are told apart without reading
    // them; no table grows past 2^32 slots, which that half indexes.
    struct sSlot {
        const char* data = nullptr;
        uint32_t size = 0;
        uint32_t hash = 0;

        bool Is(std::string_view name, uint32_t nameHash) const {
            return hash == nameHash && size == name.size() && std::memcmp(data, name.data(), size) == 0;
        }
    };

    bool Place(std::string_view name, uint32_t hash) {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            ++m_probes;
            sSlot& slot = m_slots[i];
            if (!slot.data) {
                slot = {name.data(), static_cast<uint32_t>(name.size()), hash};
                ++m_count;
                return true;
            }
            if (slot.Is(name, hash))
                return false;
        }
    }
    void Grow() {
        std::vector<sSlot> old(std::max<size_t>(32, m_slots.size() * 2));
        old.swap(m_slots);
        m_count = 0;
        for (const sSlot& slot : old)
            if (slot.data)
                Place(std::string_view(slot.data, slot.size), slot.hash);
    }

    std::vector<sSlot> m_slots;
    size_t m_count = 0;
    mutable size_t m_probes = 0;
};

// An attribute declared for an element in the document type.
struct sDeclaredAttribute {
    std::string name;
    bool cdata = true;
    bool hasDefault = false;
    std::string value;
};

// What the declarations of one element's attributes say: each declared name with whether it is CDATA (the
// first declaration binds), and the defaults in the order declared.
struct sDeclaredElement {
    cNameMap<bool> cdata;
    std::vector<sDeclaredAttribute> defaults;
};

// The name tables' probes of every document read on this thread (XmlNameProbes).
thread_local size_t tNameProbes = 0;

class cXmlReader {
public:
    explicit cXmlReader(cXmlTokenizer& tokenizer)
        : m_tokenizer(tokenizer), m_at(tokenizer.Begin()), m_end(tokenizer.End()) {}
    ~cXmlReader() { tNameProbes += m_topNames.GetProbes() + m_tagNames.GetProbes(); }

    cXmlNode* Parse();

private:
    // Logs the failure at the position and returns false, so that every refusal is one line.
    bool Fail(const char* at, const std::string& reason);
    // A byte at the position that does not begin a character XML allows.
    bool FailCharacter(const char* at);
    // The end of the document inside a construct that began at start: a byte XML refuses on the way
    // there is named first, as it comes first.
    bool FailUnclosed(const char* start, const char* from, const std::string& reason);
    // Checks [p, end) for a character XML does not allow.
    bool Characters(const char* p, const char* end) {
        const char* bad = FirstExcluded(p, end);
        return bad == end || FailCharacter(bad);
    }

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
    bool AttributeValue(std::string& value, bool inDeclaration);
    bool ScanAttributeValue(bool& plain);
    bool TagAttributes();
    bool CharacterData();
    bool TextCharacters(const char* start, const char* stop);
    bool StartTag();
    bool DuplicateAttribute(cXmlNode* attribute, const char* at);
    bool ApplyDeclaredAttributes(cXmlNode* element, const char* at);
    bool EndTag();
    bool Markup();
    bool Comment();
    bool ProcessingInstruction();
    bool CdataSection();
    bool XmlDeclaration(bool signature);
    void FinishText();

    // The document type and its declarations. A declaration's faults name it; its end reached early is
    // reported where it began.
    bool DocumentType();
    bool InternalSubset(const char* subset);
    bool ElementDeclaration();
    bool ContentGroup(int depth);
    bool AttributeListDeclaration();
    bool NotationDeclaration();
    bool ExternalId(bool publicIdAlone);
    bool Expected(const std::string& what);
    bool DeclarationEnd();
    bool RequireSpace();
    bool DeclarationName(std::string& name);
    bool Keyword(const char* word);
    bool QuotedLiteral(bool publicId);

    cXmlTokenizer& m_tokenizer;
    const char* m_at;
    const char* m_end;
    cXmlNode* m_top = nullptr;
    cXmlNode* m_current = nullptr;
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_documentTypeSeen = false;
    bool m_standalone = false;
    // Attribute-list declarations take effect until a parameter-entity reference that the reader cannot
    // follow may have declared otherwise (unless the document is standalone), as XML processors do.
    bool m_declarationsApply = true;
    // Under a declared US-ASCII, the first byte that is not ASCII, or null.
    const char* m_notAscii = nullptr;
    // The declaration being read, for messages.
    const char* m_declarationAt = nullptr;
    const char* m_declarationWhat = "";
    // Text of the current element before its first child.
    sElementText m_text;
    std::string m_name;
    std::string m_characters;
    // The attributes of the tag being read, to find one given twice.
    std::vector<cXmlNode*> m_tagAttributes;
    // The attributes of the tag being read as the first pass found them: the name, the quotes, and
    // whether the value is taken as it stands (no reference, no blank to normalise, ASCII only).
    struct sAttributeSpan {
        const char* name;
        const char* nameEnd;
        const char* quote;
        const char* close;
        bool plain;
    };
    std::vector<sAttributeSpan> m_tagSpans;
    cNameTable m_tagNames;
    std::map<std::string, sDeclaredElement> m_declared;
    // The memory the defaults have added, each attribute node with its name and value: no more than the
    // document has bytes and kDefaultAllowance, so that declared defaults on many elements, whether many or
    // large, cannot make a tree out of proportion to the document, while a small document may still have
    // a few. Every other node the reader makes stands for bytes of the document (four at least).
    size_t m_defaultBytes = 0;
    // The names of the top element's attributes once a second top-level element adds to them: each later
    // tag is checked against this table, not against every attribute merged before it.
    cNameTable m_topNames;
    bool m_topNamesKnown = false;
    // Whether the tag being read adds to the top element's merged attributes (m_topNames checks them).
    bool m_mergingTop = false;
};

// What an attribute node costs beyond its name and value: the node and the allocator's own words.
const size_t kNodeCost = sizeof(cXmlNode) + 2 * sizeof(void*);
const size_t kDefaultAllowance = 64 << 10;

bool cXmlReader::Fail(const char* at, const std::string& reason) {
    // Under US-ASCII a byte that is not ASCII is the first fault when it comes first.
    const bool notAscii = m_notAscii && m_notAscii <= at;
    int line = 0, column = 0;
    m_tokenizer.LineAndColumn(notAscii ? m_notAscii : at, line, column);
    // A warning, not an error: a document that does not read is the caller's to report.
    ZT_LOG(1, "XML error at line %d, column %d: %s", line, column,
           notAscii ? "a byte that is not ASCII in a document declared US-ASCII" : reason.c_str());
    return false;
}

bool cXmlReader::FailCharacter(const char* at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c < 0x20) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the control character 0x%02X, which XML does not allow", c);
        return Fail(at, reason);
    }
    if (c == 0xEF && m_end - at >= 3 && static_cast<unsigned char>(at[1]) == 0xBF &&
        (static_cast<unsigned char>(at[2]) & 0xFE) == 0xBE)
        return Fail(at, "U+FFFE or U+FFFF, which XML does not allow");
    return Fail(at, "bytes that are not UTF-8");
}

bool cXmlReader::FailUnclosed(const char* start, const char* from, const std::string& reason) {
    const char* bad = FirstExcluded(from, m_end);
    if (bad != m_end)
        return FailCharacter(bad);
    return Fail(start, reason);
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
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF)
            return Fail(start, "character reference to a character XML does not allow");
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

// A quoted value at m_at, normalised as XML does: each literal blank (TAB, LF, CR, CR LF) is a space. A "<"
// is text in an element's attribute (the writer did not escape it before), refused in a declaration's
// default.
bool cXmlReader::AttributeValue(std::string& value, bool inDeclaration) {
    value.clear();
    if (m_at == m_end || (*m_at != '"' && *m_at != '\'')) {
        return Fail(m_at, m_at == m_end ? "attribute value missing at the end of the document"
                                        : "attribute value not in quotes");
    }
    const char* start = m_at;
    const char quote = *m_at++;
    const char* close = static_cast<const char*>(std::memchr(m_at, quote, size_t(m_end - m_at)));
    if (!close)
        return FailUnclosed(start, m_at, "attribute value not closed");
    const char* p = m_at;
    while (p < close && (ClassOf(*p) == kPlain || ClassOf(*p) == kBracket))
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
        switch (ClassOf(c)) {
        case kAmpersand:
            if (!Reference(value, lineBreak))
                return false;
            if (m_at > close) // a reference cannot hold the quote, but a malformed one may run past it
                return Fail(start, "attribute value not closed");
            continue;
        case kBlank:
            if (c == '\r' && m_at + 1 < close && m_at[1] == '\n')
                ++m_at;
            value += ' ';
            ++m_at;
            break;
        case kControl:
            return FailCharacter(m_at);
        case kHigh: {
            const size_t length = XmlCharacterLength(m_at, close);
            if (!length)
                return FailCharacter(m_at);
            value.append(m_at, length);
            m_at += length;
            break;
        }
        case kLess:
            if (inDeclaration)
                return Fail(m_at, "a \"<\" in a default attribute value");
            value += c;
            ++m_at;
            break;
        default:
            value += c;
            ++m_at;
            break;
        }
        lineBreak = false;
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
        for (const char* p = start; p < stop; ++p) {
            if (IsXmlSpace(*p) || *p == '\0')
                continue;
            if (FirstExcluded(p, stop) == p)
                return FailCharacter(p);
            return Fail(p, "text after a child element (mixed content)");
        }
        m_at = stop;
        return true;
    }
    if (!TextCharacters(start, stop))
        return false;
    m_at = stop;
    return true;
}

// Text of an element without a child yet, [start, stop): references decoded, every character checked.
bool cXmlReader::TextCharacters(const char* start, const char* stop) {
    const char* literal = start;
    const char* p = start;
    bool lineBreak = false;
    while (p < stop) {
        const unsigned char kind = ClassOf(*p);
        if (kind == kPlain || kind == kBlank) {
            ++p;
            continue;
        }
        if (kind == kHigh) {
            const size_t length = XmlCharacterLength(p, stop);
            if (!length)
                return FailCharacter(p);
            p += length;
            continue;
        }
        if (kind == kBracket) {
            if (stop - p >= 3 && p[1] == ']' && p[2] == '>')
                return Fail(p, "\"]]>\" in text");
            ++p;
            continue;
        }
        if (kind == kControl) {
            // NUL bytes among blanks are blanks, as the engine's own reader took them.
            if (*p == '\0' && OnlyBlanksAndNul(start, stop)) {
                m_characters.clear();
                for (const char* q = start; q < stop; ++q)
                    if (*q != '\0')
                        m_characters += *q;
                m_text.Literal(m_characters.data(), m_characters.data() + m_characters.size());
                return true;
            }
            return FailCharacter(p);
        }
        // An "&".
        if (p > literal) {
            m_text.Literal(literal, p);
            lineBreak = false;
        }
        m_at = p;
        m_characters.clear();
        if (!Reference(m_characters, lineBreak))
            return false;
        m_text.Kept(m_characters);
        p = literal = m_at;
    }
    if (p > literal)
        m_text.Literal(literal, p);
    return true;
}

void cXmlReader::FinishText() {
    if (m_current && !m_current->GetFirstChild())
        m_text.TakeInto(m_current->value);
    m_text.Clear();
}

// The value at m_at, from its opening quote, as XML reads a tag before its attributes: closed, of
// characters XML allows, every "&" a reference in form. m_at moves past the closing quote.
bool cXmlReader::ScanAttributeValue(bool& plain) {
    if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
        return Fail(m_at, m_at == m_end ? "attribute value missing at the end of the document"
                                        : "attribute value not in quotes");
    const char* open = m_at;
    const char* close = static_cast<const char*>(std::memchr(open + 1, *open, size_t(m_end - open - 1)));
    if (!close) {
        // Where the value should have ended: its first "<", unless a byte XML refuses comes first.
        const char* less = static_cast<const char*>(std::memchr(open + 1, '<', size_t(m_end - open - 1)));
        const char* bad = FirstExcluded(open + 1, less ? less : m_end);
        if (bad != (less ? less : m_end))
            return FailCharacter(bad);
        return Fail(less ? less : open, "attribute value not closed");
    }
    const char* p = open + 1;
    while (p < close && (ClassOf(*p) == kPlain || ClassOf(*p) == kBracket))
        ++p;
    plain = p == close;
    while (p < close) {
        switch (ClassOf(*p)) {
        case kControl:
            return FailCharacter(p);
        case kHigh: {
            const size_t length = XmlCharacterLength(p, close);
            if (!length)
                return FailCharacter(p);
            p += length;
            break;
        }
        case kAmpersand: {
            const char* after = ReferenceEnd(p, close);
            if (!after) {
                // Reading it names what is wrong with it.
                m_at = p;
                bool lineBreak = false;
                std::string ignored;
                return Reference(ignored, lineBreak) && Fail(p, "malformed reference");
            }
            p = after;
            break;
        }
        default:
            ++p;
            break;
        }
    }
    m_at = close + 1;
    return true;
}

// The second pass over a tag: each attribute joins the element, is checked against those before it and
// has its references read.
bool cXmlReader::TagAttributes() {
    for (const sAttributeSpan& span : m_tagSpans) {
        cXmlNode* attribute = m_current->AddAttribute(std::string(span.name, span.nameEnd));
        if (!DuplicateAttribute(attribute, span.name))
            return false;
        if (span.plain) {
            attribute->value.assign(span.quote + 1, span.close);
            continue;
        }
        m_at = span.quote;
        if (!AttributeValue(attribute->value, false))
            return false;
    }
    return true;
}

// An attribute of the tag being read given before, by name: checked at each one, as a table for many.
bool cXmlReader::DuplicateAttribute(cXmlNode* attribute, const char* at) {
    if (m_mergingTop) {
        if (!m_topNames.Insert(attribute->name))
            return Fail(at, "the attribute \"" + attribute->name + "\" given twice");
    } else if (m_tagAttributes.size() < kLinearAttributes) {
        for (const cXmlNode* other : m_tagAttributes)
            if (other->name == attribute->name)
                return Fail(at, "the attribute \"" + attribute->name + "\" given twice");
    } else {
        if (m_tagAttributes.size() == kLinearAttributes) {
            m_tagNames.Clear();
            for (const cXmlNode* other : m_tagAttributes)
                m_tagNames.Insert(other->name);
        }
        if (!m_tagNames.Insert(attribute->name))
            return Fail(at, "the attribute \"" + attribute->name + "\" given twice");
    }
    m_tagAttributes.push_back(attribute);
    return true;
}

// Declared defaults join an element that lacks them, after its own attributes; values of attributes
// declared of another type than CDATA are normalised as tokens.
bool cXmlReader::ApplyDeclaredAttributes(cXmlNode* element, const char* at) {
    auto found = m_declared.find(element->name);
    if (found == m_declared.end())
        return true;
    const sDeclaredElement& declared = found->second;
    for (cXmlNode* given : m_tagAttributes) {
        auto type = declared.cdata.find(given->name);
        if (type != declared.cdata.end() && !type->second)
            NormaliseTokens(given->value);
    }
    for (const sDeclaredAttribute& fallback : declared.defaults) {
        bool given = false;
        // The table holds the tag's names once it has more than kLinearAttributes.
        if (m_mergingTop) {
            given = m_topNames.Contains(fallback.name);
        } else if (m_tagAttributes.size() <= kLinearAttributes) {
            for (const cXmlNode* a : m_tagAttributes)
                given = given || a->name == fallback.name;
        } else {
            given = m_tagNames.Contains(fallback.name);
        }
        if (given)
            continue;
        m_defaultBytes += kNodeCost + fallback.name.size() + fallback.value.size();
        if (m_defaultBytes > size_t(m_end - m_tokenizer.Begin()) + kDefaultAllowance)
            return Fail(at,
                        "declared default attributes would take more memory than the document's size allows");
        cXmlNode* added = element->AddAttribute(fallback.name);
        added->value = fallback.value;
        if (m_mergingTop)
            m_topNames.Insert(added->name);
    }
    return true;
}

bool cXmlReader::StartTag() {
    const char* start = m_at;
    ++m_at;
    if (!ReadName(m_name))
        return Fail(start, "an element without a name");
    if (!Characters(start + 1, m_at))
        return false;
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
    m_tagAttributes.clear();
    m_tagSpans.clear();
    // The top one keeps what an earlier top-level element gave it: this tag's attributes and declared
    // defaults are checked against those too, so that no name stands twice. The table of its names is made
    // once, at the first element that adds to them, and grows with each.
    m_mergingTop = element == m_top && m_top->GetFirstAttribute();
    if (m_mergingTop && !m_topNamesKnown) {
        for (const cXmlNode* kept = m_top->GetFirstAttribute(); kept; kept = kept->GetNext())
            m_topNames.Insert(kept->name);
        m_topNamesKnown = true;
    }
    // As XML reads a tag: its form first, then its attributes' names and references.
    for (;;) {
        const char* beforeSpace = m_at;
        SkipSpace();
        if (m_at == m_end)
            return FailUnclosed(start, m_at, "tag <" + m_current->name + "> not closed");
        if (*m_at == '>' || *m_at == '/') {
            if (*m_at == '/' && (m_at + 1 == m_end || m_at[1] != '>'))
                return Fail(m_at, "\"/\" in a tag not followed by \">\"");
            const char* tagEnd = m_at;
            if (!m_tagSpans.empty() && !TagAttributes())
                return false;
            m_at = tagEnd;
            if (!m_declared.empty() && !ApplyDeclaredAttributes(m_current, start))
                return false;
            if (*m_at == '>') {
                ++m_at;
                return true;
            }
            m_at += 2;
            FinishText();
            m_current = m_current == m_top ? nullptr : m_current->GetParent();
            --m_depth;
            return true;
        }
        const char* nameAt = m_at;
        if (!m_tagSpans.empty() && beforeSpace == m_at)
            return Fail(nameAt, "no blank between attributes");
        while (m_at < m_end && !EndsName(*m_at))
            ++m_at;
        const char* nameEnd = m_at;
        if (nameEnd == nameAt)
            return Fail(nameAt, "an attribute without a name");
        if (!Characters(nameAt, nameEnd))
            return false;
        SkipSpace();
        if (m_at == m_end || *m_at != '=')
            return Fail(m_at == m_end ? nameAt : m_at,
                        "attribute name \"" + std::string(nameAt, nameEnd) + "\" not followed by \"=\"");
        ++m_at;
        SkipSpace();
        const char* quote = m_at;
        bool plain = false;
        if (!ScanAttributeValue(plain))
            return false;
        m_tagSpans.push_back({nameAt, nameEnd, quote, m_at - 1, plain});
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

// At "<!--": no "--" inside, "-->" ends it.
bool cXmlReader::Comment() {
    const char* start = m_at;
    const char* body = m_at + 4;
    const char* p = body;
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '-', size_t(m_end - p)));
        if (!p || m_end - p < 2)
            return FailUnclosed(start, body, "comment not closed");
        if (p[1] == '-')
            break;
        ++p;
    }
    if (!Characters(body, p))
        return false;
    if (m_end - p < 3)
        return Fail(start, "comment not closed");
    if (p[2] != '>')
        return Fail(p, "\"--\" inside a comment");
    m_at = p + 3;
    return true;
}

// At "<?": a target that is a name other than "xml" in any case (the declaration is read at the start),
// then a blank or the end "?>".
bool cXmlReader::ProcessingInstruction() {
    const char* start = m_at;
    m_at += 2;
    const char* target = m_at;
    while (m_at < m_end && !EndsName(*m_at) && *m_at != '?')
        ++m_at;
    if (m_at == target)
        return m_at == m_end ? Fail(start, "processing instruction not closed")
                             : Fail(target, "a processing instruction without a target");
    if (m_at - target == 3 && std::tolower(static_cast<unsigned char>(target[0])) == 'x' &&
        std::tolower(static_cast<unsigned char>(target[1])) == 'm' &&
        std::tolower(static_cast<unsigned char>(target[2])) == 'l') {
        if (std::memcmp(target, "xml", 3) == 0)
            return Fail(start, "an XML declaration (<?xml) not at the start of the document");
        return Fail(target, "a processing instruction named \"" + std::string(target, m_at) + "\" (reserved)");
    }
    if (!Characters(target, m_at))
        return false;
    if (!IsXmlName(target, m_at))
        return Fail(target, "the processing instruction's target \"" + std::string(target, m_at) + "\" is not a name");
    if (m_at < m_end && !IsXmlSpace(*m_at) && !Starts(m_at, m_end, "?>", 2))
        return Fail(m_at, "a processing instruction's target not followed by a blank");
    if (!SkipPast("?>", 2))
        return FailUnclosed(start, target, "processing instruction not closed");
    return Characters(target, m_at - 2);
}

bool cXmlReader::CdataSection() {
    const char* start = m_at;
    if (!m_current)
        return Fail(start, "a CDATA section outside the root element");
    m_at += 9;
    const char* body = m_at;
    if (!SkipPast("]]>", 3)) {
        // Named at the end, where it should have been closed, with where it began.
        const char* bad = FirstExcluded(body, m_end);
        if (bad != m_end)
            return FailCharacter(bad);
        int line = 0, column = 0;
        m_tokenizer.LineAndColumn(start, line, column);
        return Fail(m_end, "the CDATA section from line " + std::to_string(line) + ", column " +
                               std::to_string(column) + " not closed");
    }
    const char* bodyEnd = m_at - 3;
    if (!Characters(body, bodyEnd))
        return false;
    if (m_current->GetFirstChild()) {
        if (bodyEnd > body)
            return Fail(start, "a CDATA section after a child element (mixed content)");
        return true;
    }
    if (std::memchr(body, '\r', size_t(bodyEnd - body))) {
        // Line ends are read as LF in CDATA too; no CR is kept.
        m_characters.clear();
        for (const char* q = body; q < bodyEnd; ++q) {
            if (*q != '\r')
                m_characters += *q;
            else if (q[1] != '\n')
                m_characters += '\n';
        }
        m_text.Kept(m_characters);
    } else {
        m_text.Kept(body, bodyEnd);
    }
    return true;
}

// ---- the document type

bool cXmlReader::DeclarationEnd() {
    SkipSpace();
    if (m_at == m_end || *m_at != '>')
        return Expected("\">\"");
    ++m_at;
    return true;
}

bool cXmlReader::Expected(const std::string& what) {
    if (m_at == m_end)
        return FailUnclosed(m_declarationAt, m_declarationAt, std::string(m_declarationWhat) + " not closed");
    return Fail(m_at, what + " expected in " + m_declarationWhat);
}

bool cXmlReader::RequireSpace() {
    if (m_at == m_end || !IsXmlSpace(*m_at))
        return Expected("a blank");
    SkipSpace();
    return true;
}

bool cXmlReader::DeclarationName(std::string& name) {
    const char* start = m_at;
    while (m_at < m_end && !EndsDeclarationName(*m_at))
        ++m_at;
    if (m_at == start)
        return Expected("a name");
    name.assign(start, m_at);
    return Characters(start, m_at);
}

// The word at m_at as a whole name; advances past it.
bool cXmlReader::Keyword(const char* word) {
    const size_t length = std::strlen(word);
    if (!Starts(m_at, m_end, word, length) || (m_at + length < m_end && !EndsDeclarationName(m_at[length])))
        return false;
    m_at += length;
    return true;
}

bool cXmlReader::QuotedLiteral(bool publicId) {
    if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
        return Expected("a quoted string");
    const char* open = m_at;
    const char* close = static_cast<const char*>(std::memchr(m_at + 1, *m_at, size_t(m_end - m_at - 1)));
    if (!close)
        return FailUnclosed(open, open + 1, std::string("a quoted string in ") + m_declarationWhat + " not closed");
    for (const char* p = open + 1; publicId && p < close; ++p)
        if (!IsPublicIdCharacter(*p))
            return Fail(p, "a character a public identifier cannot hold");
    m_at = close + 1;
    return Characters(open + 1, close);
}

// "SYSTEM literal" or "PUBLIC literal literal"; a notation may name the public one alone.
bool cXmlReader::ExternalId(bool publicIdAlone) {
    if (Keyword("SYSTEM"))
        return RequireSpace() && QuotedLiteral(false);
    if (!Keyword("PUBLIC"))
        return Expected("SYSTEM or PUBLIC");
    if (!RequireSpace() || !QuotedLiteral(true))
        return false;
    if (publicIdAlone) {
        const char* before = m_at;
        SkipSpace();
        if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return true;
        if (m_at == before)
            return Expected("a blank");
        return QuotedLiteral(false);
    }
    return RequireSpace() && QuotedLiteral(false);
}

bool cXmlReader::DocumentType() {
    const char* start = m_at;
    if (m_rootSeen)
        return Fail(start, "a document type (<!DOCTYPE) after the root element");
    if (m_documentTypeSeen)
        return Fail(start, "a second document type (<!DOCTYPE)");
    m_documentTypeSeen = true;
    m_declarationAt = start;
    m_declarationWhat = "the document type (<!DOCTYPE)";
    m_at += 9;
    if (!RequireSpace() || !DeclarationName(m_name))
        return false;
    const char* before = m_at;
    SkipSpace();
    if (m_at < m_end && (*m_at == 'S' || *m_at == 'P')) {
        if (m_at == before)
            return Expected("a blank");
        if (!ExternalId(false))
            return false;
        SkipSpace();
    }
    if (m_at < m_end && *m_at == '[') {
        const char* subset = ++m_at;
        if (!InternalSubset(subset))
            return false;
        m_declarationAt = start;
        m_declarationWhat = "the document type (<!DOCTYPE)";
        SkipSpace();
    }
    if (m_at < m_end && (*m_at == '"' || *m_at == '\'')) {
        // A quoted string out of place: as a whole it is one token, named where it ends when something
        // sticks to it.
        const char* close = static_cast<const char*>(std::memchr(m_at + 1, *m_at, size_t(m_end - m_at - 1)));
        if (!close)
            return FailUnclosed(m_at, m_at + 1, "a quoted string in the document type (<!DOCTYPE) not closed");
        const char* after = close + 1;
        if (after < m_end && !IsXmlSpace(*after) && !std::strchr(">[%", *after))
            return Fail(after, "\">\" expected to end the document type (<!DOCTYPE)");
    }
    if (m_at == m_end || *m_at != '>')
        return m_at == m_end ? FailUnclosed(start, m_at, "document type (<!DOCTYPE) not closed")
                             : Fail(m_at, "\">\" expected to end the document type (<!DOCTYPE)");
    ++m_at;
    return true;
}

// Declarations are read and checked; attribute-list declarations are kept, those that would add text the
// engine's tree cannot place (entities) are refused.
bool cXmlReader::InternalSubset(const char* subset) {
    for (;;) {
        SkipSpace();
        if (m_at == m_end)
            return Fail(subset, "document type (<!DOCTYPE) not closed");
        const char* start = m_at;
        if (*m_at == ']') {
            ++m_at;
            return true;
        }
        bool ok;
        if (*m_at == '%') {
            // "%name;": the name ends at the first byte that cannot be in one, and that must be the ";".
            ++m_at;
            while (m_at < m_end && !EndsDeclarationName(*m_at))
                ++m_at;
            if (m_at == start + 1 || m_at == m_end || *m_at != ';')
                return Fail(m_at == m_end ? start : m_at, "parameter-entity reference not closed by \";\"");
            ++m_at;
            m_declarationsApply = m_standalone;
            continue;
        }
        if (Starts(m_at, m_end, "<!--", 4))
            ok = Comment();
        else if (Starts(m_at, m_end, "<?", 2))
            ok = ProcessingInstruction();
        else if (Starts(m_at, m_end, "<!ENTITY", 8))
            return Fail(start, "an entity definition (<!ENTITY) cannot be read");
        else if (Starts(m_at, m_end, "<!ATTLIST", 9))
            ok = AttributeListDeclaration();
        else if (Starts(m_at, m_end, "<!ELEMENT", 9))
            ok = ElementDeclaration();
        else if (Starts(m_at, m_end, "<!NOTATION", 10))
            ok = NotationDeclaration();
        else
            return Fail(start, "unknown declaration in the document type");
        if (!ok)
            return false;
    }
}

bool cXmlReader::ElementDeclaration() {
    m_declarationAt = m_at;
    m_declarationWhat = "an element declaration (<!ELEMENT)";
    m_at += 9;
    if (!RequireSpace() || !DeclarationName(m_name) || !RequireSpace())
        return false;
    if (!Keyword("EMPTY") && !Keyword("ANY")) {
        if (m_at == m_end || *m_at != '(')
            return Expected("EMPTY, ANY or \"(\"");
        ++m_at;
        SkipSpace();
        if (Starts(m_at, m_end, "#PCDATA", 7)) {
            // Mixed content: "(#PCDATA)", "(#PCDATA)*" or "(#PCDATA | a | b)*".
            m_at += 7;
            bool names = false;
            for (;;) {
                SkipSpace();
                if (m_at < m_end && *m_at == '|') {
                    ++m_at;
                    SkipSpace();
                    if (!DeclarationName(m_name))
                        return false;
                    names = true;
                    continue;
                }
                if (m_at == m_end || *m_at != ')')
                    return Expected("\"|\" or \")\"");
                ++m_at;
                break;
            }
            if (m_at < m_end && *m_at == '*')
                ++m_at;
            else if (names)
                return Expected("\"*\"");
        } else if (!ContentGroup(1)) {
            return false;
        }
    }
    return DeclarationEnd();
}

// A group of a content model after its "(": particles joined by "|" or by ",", never both.
bool cXmlReader::ContentGroup(int depth) {
    char joiner = 0;
    for (;;) {
        SkipSpace();
        if (m_at < m_end && *m_at == '(') {
            if (depth >= kXmlMaxDepth)
                return Fail(m_at, "a content model nested too deep");
            ++m_at;
            if (!ContentGroup(depth + 1))
                return false;
        } else if (!DeclarationName(m_name)) {
            return false;
        } else if (m_at < m_end && (*m_at == '?' || *m_at == '*' || *m_at == '+')) {
            ++m_at;
        }
        SkipSpace();
        if (m_at < m_end && *m_at == ')') {
            ++m_at;
            if (m_at < m_end && (*m_at == '?' || *m_at == '*' || *m_at == '+'))
                ++m_at;
            return true;
        }
        if (m_at == m_end || (*m_at != '|' && *m_at != ','))
            return Expected("\"|\", \",\" or \")\"");
        if (joiner && *m_at != joiner)
            return Fail(m_at, "\"|\" and \",\" in one group of a content model");
        joiner = *m_at++;
    }
}

bool cXmlReader::AttributeListDeclaration() {
    m_declarationAt = m_at;
    m_declarationWhat = "an attribute-list declaration (<!ATTLIST)";
    m_at += 9;
    std::string element;
    if (!RequireSpace() || !DeclarationName(element))
        return false;
    for (;;) {
        const char* before = m_at;
        SkipSpace();
        if (m_at < m_end && *m_at == '>') {
            ++m_at;
            return true;
        }
        if (m_at == before)
            return Expected("a blank");
        sDeclaredAttribute declared;
        if (!DeclarationName(declared.name) || !RequireSpace())
            return false;
        if (m_at < m_end && *m_at == '(') {
            declared.cdata = false;
        } else {
            std::string type;
            const char* typeAt = m_at;
            if (!DeclarationName(type))
                return false;
            static const char* const kTypes[] = {"CDATA",  "ID",       "IDREF",   "IDREFS",  "ENTITY",
                                                 "ENTITIES", "NMTOKEN", "NMTOKENS", "NOTATION"};
            if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes))
                return Fail(typeAt, "the attribute type \"" + type + "\" in " + m_declarationWhat);
            declared.cdata = type == "CDATA";
            if (type == "NOTATION" && !RequireSpace())
                return false;
            if (type == "NOTATION" && (m_at == m_end || *m_at != '('))
                return Expected("\"(\"");
        }
        if (m_at < m_end && *m_at == '(') {
            // An enumeration: "(a | b | c)".
            ++m_at;
            for (;;) {
                SkipSpace();
                if (!DeclarationName(m_name))
                    return false;
                SkipSpace();
                if (m_at < m_end && *m_at == ')')
                    break;
                if (m_at == m_end || *m_at != '|')
                    return Expected("\"|\" or \")\"");
                ++m_at;
            }
            ++m_at;
        }
        if (!RequireSpace())
            return false;
        bool value = true;
        if (m_at < m_end && *m_at == '#') {
            ++m_at;
            if (Keyword("REQUIRED") || Keyword("IMPLIED"))
                value = false;
            else if (!Keyword("FIXED"))
                return Expected("REQUIRED, IMPLIED or FIXED");
            else if (!RequireSpace())
                return false;
        }
        if (value) {
            if (!AttributeValue(declared.value, true))
                return false;
            declared.hasDefault = true;
            if (!declared.cdata)
                NormaliseTokens(declared.value);
        }
        // The first declaration of an attribute binds.
        if (m_declarationsApply) {
            sDeclaredElement& known = m_declared[element];
            if (known.cdata.emplace(declared.name, declared.cdata).second && declared.hasDefault)
                known.defaults.push_back(std::move(declared));
        }
    }
}

bool cXmlReader::NotationDeclaration() {
    m_declarationAt = m_at;
    m_declarationWhat = "a notation declaration (<!NOTATION)";
    m_at += 10;
    if (!RequireSpace() || !DeclarationName(m_name) || !RequireSpace() || !ExternalId(true))
        return false;
    return DeclarationEnd();
}

// Markup at "<".
bool cXmlReader::Markup() {
    const char* start = m_at;
    if (m_at + 1 == m_end)
        return Fail(start, "a \"<\" at the end of the document");
    const char next = m_at[1];
    if (next == '/')
        return EndTag();
    if (next == '?')
        return ProcessingInstruction();
    if (next == '!') {
        if (Starts(m_at, m_end, "<!--", 4))
            return Comment();
        if (Starts(m_at, m_end, "<![CDATA[", 9))
            return CdataSection();
        if (Starts(m_at, m_end, "<!DOCTYPE", 9))
            return DocumentType();
        return Fail(start, "unknown markup \"<!\"");
    }
    return StartTag();
}

// The declaration at the very start: version, then encoding and standalone, in that order and no other
// key. UTF-8 and its ASCII subset are read as they are, ISO-8859-1 is turned into UTF-8 first; other
// encodings are refused by name, and so is any but UTF-8 after the UTF-8 signature.
bool cXmlReader::XmlDeclaration(bool signature) {
    const char* start = m_at;
    m_at += 5;
    if (!Starts(m_at, m_end, "?>", 2)) {
        const char* keep = m_at;
        if (!SkipPast("?>", 2))
            return FailUnclosed(start, start, "declaration (<?xml) not closed");
        m_at = keep;
    }
    static const char* const kKeys[] = {"version", "encoding", "standalone"};
    int next = 0;
    std::string encoding;
    const char* encodingAt = nullptr;
    for (;;) {
        const char* before = m_at;
        SkipSpace();
        if (Starts(m_at, m_end, "?>", 2)) {
            if (next == 0)
                return Fail(m_at, "the XML declaration (<?xml) without a version");
            m_at += 2;
            break;
        }
        if (m_at == m_end)
            return FailUnclosed(start, start, "declaration (<?xml) not closed");
        const char* keyAt = m_at;
        while (m_at < m_end && *m_at >= 'a' && *m_at <= 'z')
            ++m_at;
        const std::string key(keyAt, m_at);
        int index = 0;
        while (index < 3 && key != kKeys[index])
            ++index;
        if (m_at == keyAt || index == 3)
            return Fail(keyAt, "unknown key \"" + key + "\" in the XML declaration (<?xml)");
        if (before == keyAt)
            return Fail(keyAt, "no blank before \"" + key + "\" in the XML declaration (<?xml)");
        if (index < next || (next == 0 && index != 0))
            return Fail(keyAt, "\"" + key + "\" out of its place in the XML declaration (<?xml)");
        next = index + 1;
        SkipSpace();
        if (m_at == m_end || *m_at != '=')
            return Fail(m_at, "\"=\" expected after \"" + key + "\" in the XML declaration (<?xml)");
        ++m_at;
        SkipSpace();
        const char* quote = m_at;
        const char* close = m_at < m_end && (*m_at == '"' || *m_at == '\'')
                                ? static_cast<const char*>(std::memchr(m_at + 1, *m_at, size_t(m_end - m_at - 1)))
                                : nullptr;
        if (!close)
            return Fail(quote, "the value of \"" + key + "\" not quoted in the XML declaration (<?xml)");
        const std::string value(quote + 1, close);
        m_at = close + 1;
        bool valid;
        if (index == 0) {
            valid = value.size() > 2 && value.compare(0, 2, "1.") == 0 &&
                    value.find_first_not_of("0123456789", 2) == std::string::npos;
        } else if (index == 1) {
            valid = !value.empty() && std::isalpha(static_cast<unsigned char>(value[0]));
            for (char c : value)
                valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-');
            encoding = value;
            encodingAt = keyAt;
        } else {
            valid = value == "yes" || value == "no";
            m_standalone = value == "yes";
        }
        if (!valid)
            return Fail(quote + 1, "the value \"" + value + "\" of \"" + key + "\" in the XML declaration (<?xml)");
    }
    if (!encodingAt)
        return true;
    std::string lower = encoding;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "utf-8" || lower == "utf8")
        return true;
    if (signature)
        return Fail(encodingAt, "the encoding \"" + encoding + "\" after the UTF-8 signature");
    if (lower == "us-ascii" || lower == "ascii") {
        for (const char* p = m_at; p < m_end && !m_notAscii; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80)
                m_notAscii = p;
        return true;
    }
    if (lower == "iso-8859-1" || lower == "latin1" || lower == "latin-1" || lower == "iso_8859-1") {
        // The declaration is ASCII, so its length is the same in UTF-8.
        const size_t offset = size_t(m_at - m_tokenizer.Begin());
        m_tokenizer.Latin1ToUtf8();
        m_at = m_tokenizer.Begin() + offset;
        m_end = m_tokenizer.End();
        return true;
    }
    return Fail(encodingAt, "the encoding \"" + encoding + "\" (only UTF-8 and ISO-8859-1 are read)");
}

cXmlNode* cXmlReader::Parse() {
    m_top = new cXmlNode();
    bool ok = true;
    if (Starts(m_at, m_end, "\xFF\xFE", 2) || Starts(m_at, m_end, "\xFE\xFF", 2))
        ok = Fail(m_at, "a UTF-16 document (only UTF-8 and ISO-8859-1 are read)");
    const bool signature = ok && Starts(m_at, m_end, "\xEF\xBB\xBF", 3);
    if (signature)
        m_at += 3;
    if (ok && Starts(m_at, m_end, "<?xml", 5) && (m_at + 5 == m_end || IsXmlSpace(m_at[5]) || m_at[5] == '?'))
        ok = XmlDeclaration(signature);
    while (ok && m_at < m_end)
        ok = *m_at == '<' ? Markup() : CharacterData();
    if (ok && m_notAscii)
        ok = Fail(m_notAscii, "");
    if (!ok) {
        delete m_top;
        return nullptr;
    }
    // Elements still open at the end stay as read.
    FinishText();
    // A document without an element (empty, blanks, a declaration, comments) is an empty top node.
    return m_top;
}

} // namespace

size_t XmlNameProbes() {
    return tNameProbes;
}

cXmlNode* XmlParse(cXmlTokenizer& tokenizer) {
    cXmlReader reader(tokenizer);
    return reader.Parse();
}
