#include "source/directx/text_layout.h"

#include <algorithm>
#include <cmath>

#include "source/directx/graphics_resources.h"

namespace {

constexpr char16_t kNewline = 10, kReturn = 13, kSpace = 32, kTab = 9, kDot = 46;

bool IsBreak(char16_t c) {
    return c == kNewline || c == kReturn;
}

bool IsBlank(char16_t c) {
    return c == kSpace || c == kTab;
}

// Where a word too long for any line is best cut: after the separators of file names and paths.
bool IsPreferredCut(char16_t c) {
    return c == u'/' || c == u'.' || c == u'_' || c == u'-';
}

// Rectangle sides are 32-bit integers from files: their difference is taken in floats so that extreme
// values cannot overflow.
float GlyphWidth(const sGlyph& g, float scale) {
    return (static_cast<float>(g.right) - static_cast<float>(g.left)) * scale;
}

float GlyphAdvance(const sGlyph& g, float scale) {
    return GlyphWidth(g, scale) + g.leftBearing + g.rightBearing;
}

// Writes glyph quads into a layout's storage. What it needs for every glyph is held here rather than read
// through the layout or the layouter: the quads are floats, and as far as the compiler knows each store of
// one could change any float those hold.
class cQuadWriter {
public:
    cQuadWriter(const sFontData& font, float invWidth, float invHeight, const sTextLayout& layout, float y,
                float vBottomExtra)
        : count(layout.vertexCount), m_glyphs(font.glyphs.data()), m_scale(font.scale), m_invWidth(invWidth),
          m_invHeight(invHeight), m_vertices(layout.vertices),
          m_lastStart(layout.vertices && layout.capacity >= 4 ? int64_t(layout.capacity) - 4 : -1), m_y(y),
          m_top(y + layout.lineHeight), m_vBottomExtra(vBottomExtra) {}

    // Writes one glyph's quad at the pen and moves the pen past it; false when the storage is full.
    bool Emit(uint32_t code, float& pen) {
        const sGlyph& g = m_glyphs[code];
        return Emit(g, GlyphWidth(g, m_scale), pen);
    }
    // The same with the glyph's record and width (GlyphWidth) at hand.
    bool Emit(const sGlyph& g, float glyphWidth, float& pen) {
        const float x0 = pen + g.leftBearing;
        const float x1 = x0 + glyphWidth;
        pen = x1 + g.rightBearing;
        if (static_cast<int64_t>(count) > m_lastStart)
            return false;
        const float u0 = static_cast<float>(g.left) * m_invWidth;
        const float u1 = static_cast<float>(g.right) * m_invWidth;
        const float vTop = static_cast<float>(g.top) * m_invHeight;
        const float vBottom = (static_cast<float>(g.bottom) + m_vBottomExtra) * m_invHeight;
        sTextVertex* v = m_vertices + count;
        v[0] = sTextVertex{x0, m_y, 0.0f, u0, vBottom};
        v[1] = sTextVertex{x0, m_top, 0.0f, u0, vTop};
        v[2] = sTextVertex{x1, m_top, 0.0f, u1, vTop};
        v[3] = sTextVertex{x1, m_y, 0.0f, u1, vBottom};
        count += 4;
        return true;
    }

    uint32_t count; // the vertices in the storage; the layout's count once done

private:
    const sGlyph* m_glyphs;
    float m_scale, m_invWidth, m_invHeight;
    sTextVertex* m_vertices;
    int64_t m_lastStart; // the last vertex a quad may start at; below 0 when none fits
    float m_y, m_top, m_vBottomExtra;
};

} // namespace

uint32_t cTextLayouter::LayOut(const sFontData& font, uint32_t pictureWidth, uint32_t pictureHeight,
                               const int32_t box[4], sTextLayout& layout, std::u16string_view text,
                               uint32_t mode) {
    // Most texts are laid out with the picture of the text before.
    if (pictureWidth != m_pictureWidth || pictureHeight != m_pictureHeight) {
        m_pictureWidth = pictureWidth;
        m_pictureHeight = pictureHeight;
        m_invWidth = 1.0f / static_cast<float>(pictureWidth);
        m_invHeight = 1.0f / static_cast<float>(pictureHeight);
    }
    layout.lineHeight = static_cast<float>(font.lineHeight) * font.scale;
    if (mode & kTextOneRun)
        return LayOutRun(font, layout, text);
    return LayOutLines(font, box, layout, text, mode);
}

uint32_t cTextLayouter::LayOutRun(const sFontData& font, sTextLayout& layout, std::u16string_view text) {
    uint32_t issues = kTextIssueNone;
    const size_t glyphCount = font.glyphs.size();
    const float space = static_cast<float>(font.space);
    cQuadWriter writer(font, m_invWidth, m_invHeight, layout, 0.0f, 0.0f);
    float pen = 0.0f;
    for (char16_t c : text) {
        if (c == kSpace)
            pen += space;
        else if (c < glyphCount && !writer.Emit(c, pen))
            issues |= kTextIssueOutOfRoom;
        // Code units beyond the table are skipped without advance.
    }
    layout.vertexCount = writer.count;
    layout.bounds.min = cVector3d(0.0f, 0.0f, 0.0f);
    layout.bounds.max = cVector3d(std::max(pen, 0.0f), layout.lineHeight, 0.0f);
    return issues;
}

void cTextLayouter::MoveLine(const sFontData& font, const sLine& line, std::u16string_view text, float& pen,
                             sTextVertex* quads, const sTextVertex* end) const {
    const size_t glyphCount = font.glyphs.size();
    // The pen runs over every glyph, written or not, as the writing did.
    auto move = [&](uint32_t code) {
        const sGlyph& g = font.glyphs[code];
        const float x0 = pen + g.leftBearing;
        const float x1 = x0 + GlyphWidth(g, font.scale);
        pen = x1 + g.rightBearing;
        if (quads < end) {
            quads[0].x = quads[1].x = x0;
            quads[2].x = quads[3].x = x1;
            quads += 4;
        }
    };
    for (uint32_t t = line.firstToken; t < line.firstToken + line.tokenCount; ++t) {
        const sToken& token = m_placed[t];
        if (token.kind == kSpaceToken) {
            pen += token.width;
        } else if (token.kind == kEllipsisToken) {
            for (int dot = 0; dot < 3 && kDot < glyphCount; ++dot)
                move(kDot);
        } else {
            for (uint32_t k = token.start; k < token.start + token.length; ++k)
                if (text[k] < glyphCount)
                    move(text[k]);
        }
    }
}

// Quads are written as the words are measured, at a pen that starts each line at 0 and at the height of a
// single line; a word that moves to the next line is written again there. Only then, and only where it
// is needed, are lines moved: sideways by their alignment (their pens walked again from the line's start,
// so that every coordinate comes out as it would have been written from there) and up into their rows
// when there are several.
uint32_t cTextLayouter::LayOutLines(const sFontData& font, const int32_t box[4], sTextLayout& layout,
                                    std::u16string_view text, uint32_t mode) {
    uint32_t issues = kTextIssueNone;
    const float boxWidth = static_cast<float>(static_cast<int64_t>(box[2]) - box[0]);
    const float space = static_cast<float>(font.space);
    const bool oneLine = (mode & kTextOneLine) != 0;
    const size_t glyphCount = font.glyphs.size();
    const float scale = font.scale;
    const sGlyph* const glyphs = font.glyphs.data();
    // The y of a single line (of the last of several): 0 lines above it.
    const float baseY = 0.0f * layout.lineHeight;

    cQuadWriter writer(font, m_invWidth, m_invHeight, layout, baseY, 1.0f);
    float pen = 0.0f;
    uint32_t dropped = 0; // glyphs whose quads found no room
    auto emit = [&](uint32_t code) {
        if (!writer.Emit(code, pen))
            ++dropped;
    };

    m_placed.clear();
    m_lines.clear();
    // Field by field, as tokens are placed.
    auto startLine = [&] {
        m_lines.emplace_back();
        sLine& line = m_lines.back();
        line.firstToken = static_cast<uint32_t>(m_placed.size());
        line.tokenCount = 0;
        line.width = 0.0f;
        line.firstVertex = writer.count;
        line.end = 0.0f;
    };
    startLine();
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
    auto newLine = [&] {
        m_lines.back().end = pen;
        startLine();
        pen = 0.0f;
    };
    // The ellipsis's width is not added to its line: it may stick out of the box.
    auto placeEllipsis = [&] {
        float width = 0.0f;
        if (kDot < glyphCount)
            width = 3.0f * GlyphAdvance(font.glyphs[kDot], scale);
        else
            issues |= kTextIssueNoEllipsis;
        m_placed.push_back(sToken{0, 3, width, kEllipsisToken});
        ++m_lines.back().tokenCount;
        for (int dot = 0; dot < 3 && kDot < glyphCount; ++dot)
            emit(kDot);
    };

    // The pieces of a word wider than the box, each on its own line but the last, which the words after it
    // may join. A piece ends after the last '/', '.', '_' or '-' that fits when that keeps at least half a
    // line, so names and paths break where they read best; otherwise after the last unit that fits.
    auto placeCutWord = [&](const sToken& word) {
        const uint32_t end = word.start + word.length;
        uint32_t pieceStart = word.start;
        while (pieceStart < end) {
            float width = 0.0f, cutWidth = 0.0f;
            uint32_t k = pieceStart, cut = 0;
            for (; k < end; ++k) {
                const char16_t unit = text[k];
                float advance = 0.0f;
                if (unit < glyphCount)
                    advance = GlyphAdvance(glyphs[unit], scale);
                else if (glyphCount > 0)
                    advance = GlyphAdvance(glyphs[0], scale);
                if (width + advance >= boxWidth && k > pieceStart)
                    break;
                width += advance;
                if (IsPreferredCut(unit) && width >= 0.5f * boxWidth) {
                    cut = k + 1;
                    cutWidth = width;
                }
            }
            if (k < end && cut > pieceStart && cut < k) {
                k = cut;
                width = cutWidth;
            }
            place(sToken{pieceStart, k - pieceStart, width, kWordToken});
            for (uint32_t u = pieceStart; u < k; ++u)
                if (text[u] < glyphCount)
                    emit(text[u]);
            pieceStart = k;
            if (pieceStart < end)
                newLine();
        }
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
        const float wordPen = pen;
        const uint32_t wordVertex = writer.count, wordDropped = dropped;
        if (IsBlank(c)) {
            while (i < length && IsBlank(text[i]))
                ++i;
            token.length = static_cast<uint32_t>(i - token.start);
            token.width = static_cast<float>(token.length) * space;
            token.kind = kSpaceToken;
        } else {
            // Measured and written in one walk.
            float width = 0.0f;
            for (; i < length; ++i) {
                const char16_t unit = text[i];
                if (IsBlank(unit) || IsBreak(unit))
                    break;
                if (unit < glyphCount) {
                    const sGlyph& g = glyphs[unit];
                    const float glyphWidth = GlyphWidth(g, scale);
                    width += glyphWidth + g.leftBearing + g.rightBearing; // GlyphAdvance
                    if (!writer.Emit(g, glyphWidth, pen))
                        ++dropped;
                } else if (glyphCount > 0) {
                    width += GlyphAdvance(glyphs[0], scale); // the stand-in for units beyond the table
                } else {
                    issues |= kTextIssueNoGlyph0;
                }
            }
            token.length = static_cast<uint32_t>(i - token.start);
            token.width = width;
            token.kind = kWordToken;
        }
        const sLine& line = m_lines.back();
        if (line.width + token.width < boxWidth) {
            place(token);
            if (token.kind == kSpaceToken)
                pen += token.width;
            continue;
        }
        // A word no line can hold is cut into pieces that each fit, from a line of its own.
        if (!oneLine && token.kind == kWordToken && token.length > 1 && boxWidth > 0.0f &&
            token.width >= boxWidth) {
            pen = wordPen;
            writer.count = wordVertex;
            dropped = wordDropped;
            if (line.width != 0.0f || line.tokenCount > 0)
                newLine();
            placeCutWord(token);
            continue;
        }
        // It does not fit: alone on its line it stays there; otherwise a word moves to the next line and
        // a space goes.
        const bool alone = line.width == 0.0f;
        if (alone) {
            place(token);
            if (token.kind == kSpaceToken)
                pen += token.width;
        } else {
            pen = wordPen;
            writer.count = wordVertex;
            dropped = wordDropped;
        }
        if (oneLine) {
            placeEllipsis();
            break;
        }
        newLine();
        if (!alone && token.kind == kWordToken) {
            place(token);
            for (uint32_t k = token.start; k < token.start + token.length; ++k)
                if (text[k] < glyphCount)
                    emit(text[k]);
        }
    }
    m_lines.back().end = pen;
    layout.vertexCount = writer.count;
    if (dropped > 0)
        issues |= kTextIssueOutOfRoom;

    const uint32_t lineCount = static_cast<uint32_t>(m_lines.size());
    const float lineHeight = layout.lineHeight;
    sTextVertex* const quads = layout.vertices;
    float y = static_cast<float>(lineCount - 1) * lineHeight;
    float minX = 0.0f, maxX = 0.0f;
    for (uint32_t l = 0; l < lineCount; ++l) {
        const sLine& line = m_lines[l];
        const uint32_t endVertex = l + 1 < lineCount ? m_lines[l + 1].firstVertex : layout.vertexCount;
        float offset = 0.0f;
        if (layout.alignment & kTextAlignRight)
            offset = boxWidth - line.width;
        else if (layout.alignment & kTextAlignCenter)
            offset = (boxWidth - line.width) * 0.5f;
        minX = l == 0 ? offset : std::min(minX, offset);
        float lineEnd = line.end;
        // Written from +0 already; any other start walks the pen again.
        if (offset != 0.0f || std::signbit(offset)) {
            lineEnd = offset;
            MoveLine(font, line, text, lineEnd, quads ? quads + line.firstVertex : nullptr,
                     quads ? quads + endVertex : nullptr);
        }
        maxX = std::max(maxX, lineEnd);
        if (lineCount > 1 && quads) {
            const float top = y + lineHeight;
            for (sTextVertex* v = quads + line.firstVertex; v < quads + endVertex; v += 4) {
                v[0].y = v[3].y = y;
                v[1].y = v[2].y = top;
            }
        }
        y -= lineHeight;
    }
    layout.bounds.min = cVector3d(minX, 0.0f, 0.0f);
    layout.bounds.max = cVector3d(maxX, lineHeight * static_cast<float>(lineCount), 0.0f);
    return issues;
}
