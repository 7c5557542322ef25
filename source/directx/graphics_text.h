#pragma once
// The text renderer: bitmap fonts kept by integer id, text laid out into glyph quads (text_layout.h) and
// drawn in batches from one vertex buffer with the shared quad index buffer. Scene text lays its text out
// once into its own storage (DrawText) and draws it every frame (DrawGlyphs); the frame-rate overlay prints
// formatted text straight into the buffer (Print). Screens built on the loading thread lay their texts out
// there while the main thread draws: the fonts, the layouter and the reports are used under one lock.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "source/color.h"
#include "source/directx/graphics_object.h"
#include "source/directx/text_layout.h"
#include "source/directx/vertex_buffer.h"
#include "source/singleton.h"

class cFontResource;
class cTexture;

class cGraphicsTextBase {
public:
    // Room of the text vertex buffer at construction (7500 glyphs); it grows when a layout needs more.
    static constexpr uint32_t kInitialVertices = 30000;
    // Formatted text is cut to this many code units.
    static constexpr size_t kMaxPrintUnits = 999;

    cGraphicsTextBase();
    virtual ~cGraphicsTextBase();
    cGraphicsTextBase(const cGraphicsTextBase&) = delete;
    cGraphicsTextBase& operator=(const cGraphicsTextBase&) = delete;

    // Enters the font under the id, holding one reference of it (the font it replaces is released).
    // Returns the id; a null font stores nothing, logs and returns -1.
    int32_t SetFont(int32_t id, cFontResource* font);
    // The font Print uses: the id when a font is entered under it, else none (-1).
    void SelectFont(int32_t id);
    int32_t GetCurrentFont() const { return m_currentFont; }
    // The font entered under the id, or null.
    cFontResource* FindFont(int32_t id) const;

    // Lays the text out with the font of that id (a missing id logs and takes the font of the smallest
    // id) into the layout's storage, from layout.vertexCount on and never past layout.capacity. box is
    // left, top, right, bottom; mode holds eTextMode bits. Nothing is drawn. False with a log line when no
    // font can draw (none entered, or its texture is missing or empty: nothing is laid out, bounds zero)
    // or the storage was too small for every quad.
    bool DrawText(int32_t fontId, const int32_t box[4], sTextLayout& layout, std::u16string_view text,
                  uint32_t mode);
    // Draws a layout in one colour: its vertices go into the text vertex buffer, the block is placed in
    // the text box by the layout's alignment flags (a translation in front of the world transform) and
    // the font's texture is bound to stage 0. Nothing for an empty layout or a font that cannot draw.
    void DrawGlyphs(sTextLayout& layout, const sColor& colour);
    // printf-style text with the current font, in one run at the world transform, placed in the text box
    // by alignFlags. Nothing without a current font.
    void Print(const sColor& colour, uint32_t alignFlags, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The translation the alignment flags give a block of these bounds in a box (left, top, right, bottom):
    // where DrawGlyphs places a layout in the text box.
    static cVector3d GetAlignmentOffset(uint32_t flags, const int32_t box[4], const cBoundingBox& bounds);

    // Where alignment places text: left, top, right, bottom. Callers set it before drawing.
    int32_t textBox[4] = {0, 0, 0, 0};

    cVertexBuffer& GetVertexBuffer() { return m_vertices; }

protected:
    // Draws the text vertex buffer's quads (its count) in the colour with the font texture bound.
    virtual void DrawBatch(const sColor& colour) = 0;

    cVertexBuffer m_vertices;

private:
    // The font and its usable texture, or false with a log line (once per font).
    bool GetDrawable(cFontResource* font, cTexture*& texture);
    // Logs what a layout met, once per font and kind.
    void ReportIssues(cFontResource* font, uint32_t issues);
    // The translation the alignment flags give a block of these bounds in the text box.
    void ApplyAlignment(uint32_t flags, const cBoundingBox& bounds) const;

    std::map<int32_t, cFontResource*> m_fonts;
    int32_t m_currentFont = -1;
    cTextLayouter m_layouter;
    std::set<std::string> m_reported; // font name and kind of each problem logged
    mutable std::recursive_mutex m_lock;
};

// The process-wide text renderer.
class cGraphicsText : public Singletone<cGraphicsText>,
                      public cDirectXGraphicsObject,
                      public cGraphicsTextBase {
public:
    cGraphicsText() = default;
    ~cGraphicsText() override = default;

    // Quads a single draw from the shared quad index buffer can address with 16-bit indices.
    static constexpr uint32_t kQuadsPerDraw = 16384;

protected:
    // Fixed-function drawing in the colour (texture times the texture factor), clipped by the world
    // planes while a clip rectangle is active; larger batches go in several draws. Adds nothing to the
    // frame counters.
    void DrawBatch(const sColor& colour) override;
};
