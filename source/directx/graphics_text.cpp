/*
 * Turns text into textured glyph quads and draws them from one dynamic vertex buffer. There are
 * two paths: DrawText fills storage the caller owns, which DrawGlyphs copies into the buffer at
 * draw time, while Print formats, lays out and draws in one call. Both end alike: the font's
 * texture is checked, ApplyAlignment sets the world transform, the texture goes to stage 0 and the
 * virtual DrawBatch issues the draws. The lock is recursive because methods that hold it call
 * others that take it again, as Print does with FindFont.
 */
#include "source/directx/graphics_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/resource/resource_manager.h"
#include "source/string_utils.h"

cGraphicsTextBase::cGraphicsTextBase() {
    m_vertices.SetDynamic(true);
    // A vertex holds a position and one pair of texture coordinates but no colour; DrawBatch
    // supplies the colour as the texture factor.
    m_vertices.SetFormat(platform::fvf::kXyz | platform::fvf::Tex(1), nullptr, 0);
    m_vertices.Reserve(kInitialVertices);
}

cGraphicsTextBase::~cGraphicsTextBase() {
    // Each entry holds the one reference SetFont took, so it is given back once here.
    for (auto& entry : m_fonts)
        ReleaseResource(entry.second);
    m_fonts.clear();
}

int32_t cGraphicsTextBase::SetFont(int32_t id, cFontResource* font) {
    if (!font) {
        ZT_LOG(2, "Font %i: no font resource to enter", static_cast<int>(id));
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The new reference first: entering the held font again must not unload it in between.
    if (!cResourceManager::IsShutDown())
        cResourceManager::Instance()->AddRef(font);
    // Indexing the map creates a null slot for a new id, hence the test before the release.
    cFontResource*& slot = m_fonts[id];
    if (slot)
        ReleaseResource(slot);
    slot = font;
    return id;
}

void cGraphicsTextBase::SelectFont(int32_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Print takes any negative value as no font, so after selecting an unknown id it draws nothing
    // until another font is selected.
    m_currentFont = m_fonts.count(id) ? id : -1;
}

cFontResource* cGraphicsTextBase::FindFont(int32_t id) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_fonts.find(id);
    return found == m_fonts.end() ? nullptr : found->second;
}

// Gives true with a texture whose width and height are above zero, or false with the texture set
// to null. Layout and drawing both go through this test, so the picture size handed to the
// layouter is never zero.
bool cGraphicsTextBase::GetDrawable(cFontResource* font, cTexture*& texture) {
    cTextureResource* resource = font->GetTextureResource();
    texture = resource ? resource->GetTexture() : nullptr;
    // A texture that failed to load is empty with a zero picture: texture coordinates would divide by it.
    if (texture && !texture->IsEmpty() && texture->GetImageRect()[2] > 0 && texture->GetImageRect()[3] > 0)
        return true;
    // The insert tells whether the key was new, so a font without a picture is logged at its first
    // use and not on every frame. The key is built from the font's name, so the same font under
    // two ids is reported once.
    if (m_reported.insert(font->GetNameString() + "/texture").second)
        ZT_LOG(2, "Font '%s' has no usable texture ('%s'): its text is not drawn", font->GetName(),
               font->GetTextureName().c_str());
    texture = nullptr;
    return false;
}

void cGraphicsTextBase::ReportIssues(cFontResource* font, uint32_t issues) {
    if ((issues & kTextIssueNoGlyph0) && m_reported.insert(font->GetNameString() + "/0").second)
        ZT_LOG(2, "Font '%s' has no glyph 0: code units beyond its table measure as zero wide",
               font->GetName());
    if ((issues & kTextIssueNoEllipsis) && m_reported.insert(font->GetNameString() + "/.").second)
        ZT_LOG(2, "Font '%s' has no glyph '.': its ellipsis measures as zero wide and is not drawn",
               font->GetName());
}

bool cGraphicsTextBase::DrawText(int32_t fontId, const int32_t box[4], sTextLayout& layout,
                                 std::u16string_view text, uint32_t mode) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_fonts.find(fontId);
    if (found == m_fonts.end()) {
        ZT_LOG(0, "Font : %i , wasn't found\n", static_cast<int>(fontId));
        if (m_fonts.empty())
            return false;
        found = m_fonts.begin();
    }
    cFontResource* font = found->second;
    // Set before the texture check, so the layout names its font even when nothing is laid out;
    // DrawGlyphs checks the texture again for itself.
    layout.font = font;
    cTexture* texture = nullptr;
    if (!GetDrawable(font, texture)) {
        layout.bounds.min = layout.bounds.max = cVector3d(0.0f, 0.0f, 0.0f);
        return false;
    }
    // The layout may already hold vertices from an earlier call, so the count before this one is
    // needed to log how many were added.
    const uint32_t before = layout.vertexCount;
    const uint32_t issues =
        m_layouter.LayOut(font->GetData(), static_cast<uint32_t>(texture->GetImageRect()[2]),
                          static_cast<uint32_t>(texture->GetImageRect()[3]), box, layout, text, mode);
    ReportIssues(font, issues);
    if (issues & kTextIssueOutOfRoom) {
        ZT_LOG(2, "Text of %u code units cut: room for %u vertices, %u written",
               static_cast<unsigned>(text.size()), layout.capacity, layout.vertexCount - before);
        return false;
    }
    return true;
}

// For a box of 0, 0, 800, 600 and bounds from (0, 0) to (120, 40), right gives x = 800 - 120 =
// 680, centre (800 - 120) * 0.5 = 340, bottom y = 600 - 40 = 560 and middle 300 - 20 = 280. Right
// wins when both horizontal flags are set.
cVector3d cGraphicsTextBase::GetAlignmentOffset(uint32_t flags, const int32_t box[4],
                                                const cBoundingBox& bounds) {
    if (!(flags & 0xF))
        return cVector3d(0.0f, 0.0f, 0.0f);
    // Widened to 64 bits first, because the difference of two 32-bit edges can overflow 32 bits.
    const float boxWidth = static_cast<float>(static_cast<int64_t>(box[2]) - box[0]);
    float x = 0.0f, y = 0.0f;
    if (flags & kTextAlignRight)
        x = static_cast<float>(box[2]) - bounds.max.x;
    else if (flags & kTextAlignCenter)
        x = (boxWidth - (bounds.max.x - bounds.min.x)) * 0.5f - bounds.min.x;
    // The vertical bits are compared as one masked value; anything other than bottom or middle
    // leaves y at 0.
    const uint32_t vertical = flags & kTextAlignVerticalMask;
    if (vertical == kTextAlignBottom)
        y = static_cast<float>(box[3]) - (bounds.max.y - bounds.min.y);
    else if (vertical == kTextAlignMiddle)
        y = static_cast<float>((static_cast<int64_t>(box[3]) - box[1]) / 2) - 0.5f * bounds.max.y;
    return cVector3d(x, y, 0.0f);
}

void cGraphicsTextBase::ApplyAlignment(uint32_t flags, const cBoundingBox& bounds) const {
    if (!(flags & 0xF))
        return; // the world transform stays as it is
    cMatrix translation;
    translation.Translation(GetAlignmentOffset(flags, textBox, bounds));
    // The translation is the left factor and matrices keep their translation in the last row, so
    // glyphs are shifted in text space first and then carried by the world transform.
    cGraphics::SetWorldTransform(translation * cGraphics::s_world);
}

void cGraphicsTextBase::DrawGlyphs(sTextLayout& layout, const sColor& colour) {
    if (!layout.font || !layout.vertices || layout.vertexCount == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    cTexture* texture = nullptr;
    if (!GetDrawable(layout.font, texture))
        return;
    // The smaller of the two numbers keeps the copy inside the layout's storage should its count
    // exceed its capacity.
    m_vertices.Fill(layout.vertices, std::min(layout.vertexCount, layout.capacity));
    ApplyAlignment(layout.alignment, layout.bounds);
    texture->Apply(0);
    DrawBatch(colour);
}

void cGraphicsTextBase::Print(const sColor& colour, uint32_t alignFlags, const char* format, ...) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_currentFont < 0 || !format)
        return;
    cFontResource* font = FindFont(m_currentFont);
    cTexture* texture = nullptr;
    if (!font || !GetDrawable(font, texture))
        return;

    // Short text needs no second pass. A result of 255 characters fits with its terminator; one of
    // 256 does not, so the string grows to 257, is formatted again and is trimmed back to 256 to
    // drop the terminator.
    char small[256];
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    // vsnprintf returns a negative number when formatting fails.
    if (needed < 0)
        return;
    std::string formatted;
    if (static_cast<size_t>(needed) < sizeof(small)) {
        formatted.assign(small, static_cast<size_t>(needed));
    } else {
        formatted.resize(static_cast<size_t>(needed) + 1);
        // The first vsnprintf used up the argument list, so it has to be started again.
        va_start(args, format);
        std::vsnprintf(&formatted[0], formatted.size(), format, args);
        va_end(args);
        formatted.resize(static_cast<size_t>(needed));
    }
    std::u16string text = Utf8ToWide(formatted);
    if (text.size() > kMaxPrintUnits)
        text.resize(kMaxPrintUnits);

    // The number of glyphs is unknown before the layout, so the buffer is opened for the most
    // vertices a text of this length can need.
    const uint32_t room = GetTextVertexCapacity(text.size());
    m_vertices.SetCount(room);
    void* locked = m_vertices.Lock(0, room);
    if (!locked)
        return;
    sTextLayout layout;
    layout.vertices = static_cast<sTextVertex*>(locked);
    layout.capacity = room;
    layout.alignment = alignFlags;
    layout.font = font;
    const uint32_t issues = m_layouter.LayOut(
        font->GetData(), static_cast<uint32_t>(texture->GetImageRect()[2]),
        static_cast<uint32_t>(texture->GetImageRect()[3]), textBox, layout, text, kTextOneRun);
    ReportIssues(font, issues);
    m_vertices.Unlock();
    // Cut back to what was written, since DrawBatch takes its quads from the buffer's count and
    // would otherwise draw leftover vertices.
    m_vertices.SetCount(layout.vertexCount);
    if (layout.vertexCount == 0)
        return;
    ApplyAlignment(alignFlags, layout.bounds);
    texture->Apply(0);
    DrawBatch(colour);
}

void cGraphicsText::DrawBatch(const sColor& colour) {
    platform::cGpuDevice* device = cGraphics::s_device;
    cGraphics* graphics = cGraphics::Peek();
    cIndexBuffer* quads = graphics ? graphics->GetQuadIndexBuffer() : nullptr;
    // Clearing the two lowest bits rounds down to whole quads of four vertices: 10 becomes 8.
    const uint32_t count = m_vertices.GetCount() & ~3u;
    if (!device || !quads || count == 0)
        return;
    m_vertices.Apply();
    quads->Apply();
    const bool clipped = graphics->IsClipActive();
    if (clipped)
        graphics->ApplyClipPlanes(true, false); // text has no effect: the world planes clip it
    // Stage 0 reads this factor as the second argument for both colour and alpha, which is how one
    // colour reaches the whole batch.
    device->SetRenderState(platform::kRsTextureFactor,
                           cGraphics::MakeARGB(colour.a, colour.r, colour.g, colour.b));
    device->SetStageState(0, platform::kTsColorArg2, platform::kArgFactor);
    device->SetStageState(0, platform::kTsAlphaArg2, platform::kArgFactor);
    graphics->SetTextureFilter(platform::kFilterLinear);
    // Textures left on the later stages by an earlier draw would otherwise blend into the glyphs.
    for (uint32_t stage = 1; stage < platform::kGpuStages; ++stage)
        cTexture::ResetStage(stage);
    // Indices are 16-bit: each draw addresses at most kQuadsPerDraw quads from its base vertex.
    for (uint32_t first = 0; first < count; first += 4 * kQuadsPerDraw) {
        // 20000 quads are 80000 vertices: the first draw takes 65536 from base 0 with 32768
        // triangles, the second 14464 from base 65536 with 7232. Four vertices give two triangles,
        // hence the half.
        const uint32_t vertices = std::min(count - first, 4 * kQuadsPerDraw);
        device->DrawIndexedTriangles(static_cast<int32_t>(first), 0, vertices, 0, vertices / 2);
    }
    if (clipped)
        graphics->ApplyClipPlanes(true, true);
}
