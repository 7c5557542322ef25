#pragma once
// Laying bitmap-font text out into glyph quads: word wrapping inside a box, line alignment, the ellipsis of
// cut text, and the one-run form without layout. The quads go into storage the caller owns and sizes; the
// text renderer (graphics_text.h) draws them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "source/bounding_box.h"

class cFontResource;
struct sFontData;

// One vertex of a glyph quad: position and texture coordinate (the layout XYZ | TEX1, format 0x102).
struct sTextVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(sTextVertex) == 20, "text vertices are five floats");

// Alignment flags of a layout: horizontal in bits 0 and 1, vertical in bits 2 and 3 (y grows upwards, so
// "bottom" places the block against the box's larger y, the top of the screen).
enum eTextAlign : uint32_t {
    kTextAlignRight = 1,
    kTextAlignCenter = 2,
    kTextAlignBottom = 4,
    kTextAlignMiddle = 12,
    kTextAlignVerticalMask = 12,
};

// Layout modes.
enum eTextMode : uint32_t {
    kTextOneLine = 0x10, // one line only; cut text ends with "..."
    kTextOneRun = 0x40,  // the code units side by side, without wrapping or box
};

// A laid-out text. The caller sets the storage, its capacity, the count to start writing at (usually 0)
// and the alignment; the layout sets the rest.
struct sTextLayout {
    cFontResource* font = nullptr;   // the font it was laid out with
    sTextVertex* vertices = nullptr; // the caller's storage
    uint32_t capacity = 0;           // vertices the storage holds; nothing is written past it
    cBoundingBox bounds;             // the block's extent; all zero when nothing was laid out
    uint32_t vertexCount = 0;        // raised by 4 per quad written
    float lineHeight = 0.0f;         // the font's line height times its scale
    uint32_t alignment = 0;          // eTextAlign flags
};

// What a layout met that its font or its storage could not serve.
enum eTextLayoutIssue : uint32_t {
    kTextIssueNone = 0,
    kTextIssueNoGlyph0 = 1,   // a code unit beyond the glyph table is measured as glyph 0, which is missing
    kTextIssueNoEllipsis = 2, // the ellipsis needs glyph 46 ('.'), which is missing
    kTextIssueOutOfRoom = 4,  // the storage ran out: the quads that fit were written, the rest dropped
};

// Storage each code unit may need: one quad, plus the three of an ellipsis. Size the layout's storage by
// this and no text is ever cut short for room.
constexpr uint32_t GetTextVertexCapacity(size_t codeUnits) {
    return static_cast<uint32_t>(4 * codeUnits + 12);
}

// The layout itself, on a font's description and the size of its picture. Keeps its token and line lists
// between calls, so laying text out every frame allocates nothing once warm.
class cTextLayouter {
public:
    // Writes the quads of `text` from layout.vertices[layout.vertexCount] on and sets the bounds and the
    // line height; box is left, top, right, bottom (only its width matters here). Returns the issues met
    // (eTextLayoutIssue bits). The picture size must be above zero.
    uint32_t LayOut(const sFontData& font, uint32_t pictureWidth, uint32_t pictureHeight,
                    const int32_t box[4], sTextLayout& layout, std::u16string_view text, uint32_t mode);

private:
    enum eTokenKind : uint8_t { kWordToken, kSpaceToken, kEllipsisToken };
    struct sToken {
        uint32_t start;  // first code unit
        uint32_t length; // code units
        float width;
        eTokenKind kind;
    };
    struct sLine {
        uint32_t firstToken; // into m_placed
        uint32_t tokenCount;
        float width;
        uint32_t firstVertex; // the first quad written for the line
        float end;            // the pen after the line, from a start at 0
    };

    uint32_t LayOutRun(const sFontData& font, sTextLayout& layout, std::u16string_view text);
    uint32_t LayOutLines(const sFontData& font, const int32_t box[4], sTextLayout& layout,
                         std::u16string_view text, uint32_t mode);
    // Walks the line's glyphs again from the pen, setting the x of the quads written for them (up to
    // `end`) as if they had been written from there; the pen ends after the line.
    void MoveLine(const sFontData& font, const sLine& line, std::u16string_view text, float& pen,
                  sTextVertex* quads, const sTextVertex* end) const;

    std::vector<sToken> m_placed; // tokens as they go on lines, in order
    std::vector<sLine> m_lines;
    uint32_t m_pictureWidth = 0, m_pictureHeight = 0; // the size m_invWidth and m_invHeight are of
    float m_invWidth = 0.0f, m_invHeight = 0.0f;
};
