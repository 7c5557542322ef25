#include "source/directx/text_layout.h"

#include <algorithm>

#include "source/directx/graphics_resources.h"

namespace {

constexpr char16_t kNewline = 10, kReturn = 13, kSpace = 32, kTab = 9, kDot = 46;

bool IsBreak(char16_t c) {
    return c == kNewline || c == kReturn;
}

bool IsBlank(char16_t c) {
    return c == kSpace || c == kTab;
}

// Rectangle sides are 32-bit integers from files: their difference is taken in floats so that extreme
// values cannot overflow.
float GlyphWidth(const sGlyph& g, float scale) {
    return (static_cast<float>(g.right) - static_cast<float>(g.left)) * scale;
}

float GlyphAdvance(const sGlyph& g, float scale) {
    return GlyphWidth(g, scale) + g.leftBearing + g.rightBearing;
}

} // namespace

uint32_t cTextLayouter::LayOut(const sFontData& font, uint32_t pictureWidth, uint32_t pictureHeight,
                               const int32_t box[4], sTextLayout& layout, std::u16string_view text,
                               uint32_t mode) {
    m_invWidth = 1.0f / static_cast<float>(pictureWidth);
    m_invHeight = 1.0f / static_cast<float>(pictureHeight);
    layout.lineHeight = static_cast<float>(font.lineHeight) * font.scale;
    if (mode & kTextOneRun)
        return LayOutRun(font, layout, text);
    return LayOutLines(font, box, layout, text, mode);
}

bool cTextLayouter::EmitGlyph(const sFontData& font, uint32_t code, float y, float vBottomExtra, float& pen,
                              sTextLayout& layout) {
    const sGlyph& g = font.glyphs[code];
    const float x0 = pen + g.leftBearing;
    const float x1 = x0 + GlyphWidth(g, font.scale);
    pen = x1 + g.rightBearing;
    if (!layout.vertices || layout.vertexCount > layout.capacity || layout.capacity - layout.vertexCount < 4)
        return false;
    const float u0 = static_cast<float>(g.left) * m_invWidth;
    const float u1 = static_cast<float>(g.right) * m_invWidth;
    const float vTop = static_cast<float>(g.top) * m_invHeight;
    const float vBottom = (static_cast<float>(g.bottom) + vBottomExtra) * m_invHeight;
    const float top = y + layout.lineHeight;
    sTextVertex* v = layout.vertices + layout.vertexCount;
    v[0] = sTextVertex{x0, y, 0.0f, u0, vBottom};
    v[1] = sTextVertex{x0, top, 0.0f, u0, vTop};
    v[2] = sTextVertex{x1, top, 0.0f, u1, vTop};
    v[3] = sTextVertex{x1, y, 0.0f, u1, vBottom};
    layout.vertexCount += 4;
    return true;
}

uint32_t cTextLayouter::LayOutRun(const sFontData& font, sTextLayout& layout, std::u16string_view text) {
    uint32_t issues = kTextIssueNone;
    const size_t glyphCount = font.glyphs.size();
    const float space = static_cast<float>(font.space);
    float pen = 0.0f;
    for (char16_t c : text) {
        if (c == kSpace)
            pen += space;
        else if (c < glyphCount && !EmitGlyph(font, c, 0.0f, 0.0f, pen, layout))
            issues |= kTextIssueOutOfRoom;
        // Code units beyond the table are skipped without advance.
    }
    layout.bounds.min = cVector3d(0.0f, 0.0f, 0.0f);
    layout.bounds.max = cVector3d(std::max(pen, 0.0f), layout.lineHeight, 0.0f);
    return issues;
}

float cTextLayouter::MeasureWord(const sFontData& font, std::u16string_view word, uint32_t& issues) const {
    const size_t glyphCount = font.glyphs.size();
    float width = 0.0f;
    for (char16_t c : word) {
        if (c < glyphCount) {
            width += GlyphAdvance(font.glyphs[c], font.scale);
        } else if (glyphCount > 0) {
            width += GlyphAdvance(font.glyphs[0], font.scale); // the stand-in for units beyond the table
        } else {
            issues |= kTextIssueNoGlyph0;
        }
    }
    return width;
}

uint32_t cTextLayouter::LayOutLines(const sFontData& font, const int32_t box[4], sTextLayout& layout,
                                    std::u16string_view text, uint32_t mode) {
    uint32_t issues = kTextIssueNone;
    const float boxWidth = static_cast<float>(static_cast<int64_t>(box[2]) - box[0]);
    const float space = static_cast<float>(font.space);
    const bool oneLine = (mode & kTextOneLine) != 0;
    const size_t glyphCount = font.glyphs.size();

    m_placed.clear();
    m_lines.clear();
    m_lines.push_back(sLine{0, 0, 0.0f});
    auto place = [this](const sToken& token) {
        // Field by field: a token just written field by field and copied whole stalls the store buffer.
        m_placed.emplace_back();
        sToken& placed = m_placed.back();
        placed.start = token.start;
        placed.length = token.length;
        placed.width = token.width;
        placed.kind = token.kind;
        sLine& line = m_lines.back();
        ++line.tokenCount;
        line.width += token.width;
    };
    auto newLine = [this] {
        m_lines.push_back(sLine{static_cast<uint32_t>(m_placed.size()), 0, 0.0f});
    };
    // The ellipsis's width is not added to its line: it may stick out of the box.
    auto placeEllipsis = [&] {
        float width = 0.0f;
        if (kDot < glyphCount)
            width = 3.0f * GlyphAdvance(font.glyphs[kDot], font.scale);
        else
            issues |= kTextIssueNoEllipsis;
        m_placed.push_back(sToken{0, 3, width, kEllipsisToken});
        ++m_lines.back().tokenCount;
    };

    const size_t length = text.size();
    size_t i = 0;
    while (i < length) {
        const char16_t c = text[i];
        if (IsBreak(c)) {
            ++i; // "\r\n" is two breaks
            if (oneLine) {
                placeEllipsis();
                break;
            }
            newLine();
            continue;
        }
        sToken token;
        token.start = static_cast<uint32_t>(i);
        if (IsBlank(c)) {
            while (i < length && IsBlank(text[i]))
                ++i;
            token.length = static_cast<uint32_t>(i - token.start);
            token.width = static_cast<float>(token.length) * space;
            token.kind = kSpaceToken;
        } else {
            while (i < length && !IsBlank(text[i]) && !IsBreak(text[i]))
                ++i;
            token.length = static_cast<uint32_t>(i - token.start);
            token.width = MeasureWord(font, text.substr(token.start, token.length), issues);
            token.kind = kWordToken;
        }
        const sLine& line = m_lines.back();
        if (line.width + token.width < boxWidth) {
            place(token);
            continue;
        }
        // It does not fit: alone on its line it stays there; otherwise a word moves to the next line and
        // a space goes.
        const bool alone = line.width == 0.0f;
        if (alone)
            place(token);
        if (oneLine) {
            placeEllipsis();
            break;
        }
        newLine();
        if (!alone && token.kind == kWordToken)
            place(token);
    }

    const uint32_t lineCount = static_cast<uint32_t>(m_lines.size());
    const float lineHeight = layout.lineHeight;
    float y = static_cast<float>(lineCount - 1) * lineHeight;
    float minX = 0.0f, maxX = 0.0f;
    for (uint32_t l = 0; l < lineCount; ++l) {
        const sLine& line = m_lines[l];
        float offset = 0.0f;
        if (layout.alignment & kTextAlignRight)
            offset = boxWidth - line.width;
        else if (layout.alignment & kTextAlignCenter)
            offset = (boxWidth - line.width) * 0.5f;
        minX = l == 0 ? offset : std::min(minX, offset);
        float pen = offset;
        for (uint32_t t = line.firstToken; t < line.firstToken + line.tokenCount; ++t) {
            const sToken& token = m_placed[t];
            if (token.kind == kSpaceToken) {
                pen += token.width;
            } else if (token.kind == kEllipsisToken) {
                for (int dot = 0; dot < 3 && kDot < glyphCount; ++dot)
                    if (!EmitGlyph(font, kDot, y, 1.0f, pen, layout))
                        issues |= kTextIssueOutOfRoom;
            } else {
                for (uint32_t k = token.start; k < token.start + token.length; ++k) {
                    const char16_t c = text[k];
                    if (c < glyphCount && !EmitGlyph(font, c, y, 1.0f, pen, layout))
                        issues |= kTextIssueOutOfRoom;
                }
            }
        }
        maxX = std::max(maxX, pen);
        y -= lineHeight;
    }
    layout.bounds.min = cVector3d(minX, 0.0f, 0.0f);
    layout.bounds.max = cVector3d(maxX, lineHeight * static_cast<float>(lineCount), 0.0f);
    return issues;
}
