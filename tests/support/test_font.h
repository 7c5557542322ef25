#pragma once
// Bitmap fonts for tests and benchmarks: a font resource described in a resource-list element with its
// texture resource made from ARGB pixels held in memory, and the project's own block font, whose glyphs
// are 5 x 7 pixel patterns drawn two texels to the pixel. Header only: the support library stays below the
// engine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/image.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/text_layout.h"
#include "source/resource/resource_manager.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace test {

// The two resources, registered under their names and unreferenced; each unregisters and goes with this
// object. Destroy it after anything that still holds a reference (the text renderer: destroy the
// singletons first).
class cTestFont {
public:
    // description: the <resource type="font"> element; its <texture name> should be textureName.
    cTestFont(const std::string& fontName, const std::string& description, const std::string& textureName,
              uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
    ~cTestFont();
    cTestFont(const cTestFont&) = delete;
    cTestFont& operator=(const cTestFont&) = delete;

    cFontResource* Get() const { return m_font; }

private:
    cResource* m_texture = nullptr;
    cFontResource* m_font = nullptr;
};

namespace detail {

inline void Discard(cResource* resource) {
    if (!resource)
        return;
    while (resource->GetRefCount() > 0)
        resource->Release();
    resource->Unregister();
    delete resource;
}

} // namespace detail

inline cTestFont::cTestFont(const std::string& fontName, const std::string& description,
                            const std::string& textureName, uint32_t width, uint32_t height,
                            const std::vector<uint32_t>& argb) {
    cResourceManager* manager = cResourceManager::Instance();
    std::vector<uint8_t> png; // none for a picture of no size: the texture then fails to load
    if (width && height && argb.size() == size_t(width) * height) {
        platform::sImage image;
        image.Allocate(width, height, platform::eGpuFormat::A8R8G8B8);
        std::memcpy(image.pixels.data(), argb.data(), image.pixels.size());
        platform::WritePng(image, png);
    }
    cMemoryStream* bytes = new cMemoryStream();
    if (!png.empty())
        bytes->Write(png.data(), static_cast<uint32_t>(png.size()));
    m_texture =
        manager->CreateResource("texture", textureName, cResourceFile(cSharedPtr<cStream>(bytes), ""));
    m_texture->Register();

    cMemoryStream xml;
    xml.Write(description.data(), static_cast<uint32_t>(description.size()));
    xml.Seek(0, kStreamBegin);
    cXmlDocument document;
    document.Load(xml);
    m_font = static_cast<cFontResource*>(manager->CreateResource("font", fontName, cResourceFile()));
    m_font->ReadXml(&document.GetRoot());
    m_font->Register();
}

inline cTestFont::~cTestFont() {
    detail::Discard(m_font);
    detail::Discard(m_texture);
}

// The text that laid-out quads show, for comparing layouts as text: each quad's glyph is found by its
// rectangle in the picture, lines go top first joined by '|', and a space stands wherever the pen jumped
// forward between two glyphs of a line. Units beyond ASCII show as <code>, quads of no glyph as '?'.
inline std::string ShowQuads(const cFontResource& font, uint32_t pictureWidth, uint32_t pictureHeight,
                             const sTextVertex* vertices, uint32_t count) {
    std::map<std::tuple<long, long, long>, uint32_t> byRect;
    const std::vector<sGlyph>& glyphs = font.GetGlyphs();
    for (uint32_t code = 0; code < glyphs.size(); ++code)
        if (glyphs[code].right != glyphs[code].left)
            byRect.emplace(
                std::make_tuple(long(glyphs[code].left), long(glyphs[code].top), long(glyphs[code].right)),
                code);
    const float lineHeight = float(font.GetLineHeight()) * font.GetScale();
    std::string shown;
    bool first = true;
    float lineY = 0.0f, pen = 0.0f;
    for (uint32_t q = 0; q + 4 <= count; q += 4) {
        const sTextVertex* v = vertices + q;
        auto found = byRect.find(std::make_tuple(std::lround(v[0].u * float(pictureWidth)),
                                                 std::lround(v[1].v * float(pictureHeight)),
                                                 std::lround(v[2].u * float(pictureWidth))));
        const sGlyph* glyph = found == byRect.end() ? nullptr : &glyphs[found->second];
        const float left = v[0].x - (glyph ? glyph->leftBearing : 0.0f);
        if (!first && v[0].y != lineY)
            shown.append(size_t(std::max(1L, std::lround((lineY - v[0].y) / lineHeight))), '|');
        else if (!first && left > pen + 0.01f)
            shown += ' ';
        first = false;
        lineY = v[0].y;
        pen = v[2].x + (glyph ? glyph->rightBearing : 0.0f);
        if (!glyph)
            shown += '?';
        else if (found->second >= 32 && found->second < 127)
            shown += char(found->second);
        else
            shown += "<" + std::to_string(found->second) + ">";
    }
    return shown;
}

// A font of glyph 0, '.' and the letters a to z, each 10 wide and 16 high in its own 16 x 16 cell of a
// 256 x 256 picture named textureName; spaces 5 wide. Every other code has no glyph.
inline std::string LetterFontDescription(const std::string& textureName) {
    std::string xml = "<resource type=\"font\" space=\"5\"><texture name=\"" + textureName + "\"/>";
    std::vector<uint32_t> codes = {0u, uint32_t('.')};
    for (char c = 'a'; c <= 'z'; ++c)
        codes.push_back(uint32_t(c));
    for (uint32_t code : codes) {
        const uint32_t left = code % 16 * 16, top = code / 16 % 16 * 16;
        xml += "<symbol char=\"" + std::to_string(code) + "\" rect=\"" + std::to_string(left) + " " +
               std::to_string(top) + " " + std::to_string(left + 10) + " " + std::to_string(top + 16) + "\"/>";
    }
    return xml + "</resource>";
}

// The block font: the characters it has, its picture and its description.
namespace block_font {

constexpr uint32_t kTexelsPerPixel = 2;
constexpr uint32_t kGlyphWidth = 5 * kTexelsPerPixel;  // texels, and pixels at scale 1
constexpr uint32_t kGlyphHeight = 7 * kTexelsPerPixel; // the line height
constexpr uint32_t kRightBearing = 2;
constexpr uint32_t kAdvance = kGlyphWidth + kRightBearing;
constexpr uint32_t kSpaceWidth = 8;

namespace detail {

struct sPattern {
    char16_t code;
    const char* rows[7];
};

inline const sPattern kPatterns[] = {
    {u'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {u'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {u'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {u'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {u'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {u'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {u'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {u'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {u'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {u'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {u'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {u',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {u':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {u'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {u'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {u'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {u'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {u'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {u'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {u'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {u'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {u't', {"..#..", "..#..", "#####", "..#..", "..#..", "..#.#", "...#."}},
    {u'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {u'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {u'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {u'd', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {u'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
    {u'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {u'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
};
constexpr uint32_t kCount = sizeof(kPatterns) / sizeof(kPatterns[0]);

// Cells of 12 x 16 texels, seven to a row, the glyph one texel in from the cell's top left: the gutters
// keep filtering from reaching a neighbour.
constexpr uint32_t kCellWidth = 12, kCellHeight = 16, kPerRow = 7;

inline void CellOrigin(uint32_t index, uint32_t& left, uint32_t& top) {
    left = index % kPerRow * kCellWidth + 1;
    top = index / kPerRow * kCellHeight + 1;
}

} // namespace detail

// "0123456789.,:=!FPSHeltoridpz_" (the frame-rate line, a few words and the edit caret).
inline const std::u16string& Characters() {
    static const std::u16string characters = [] {
        std::u16string all;
        for (const detail::sPattern& p : detail::kPatterns)
            all += p.code;
        return all;
    }();
    return characters;
}

// Rows of '#' (lit) and '.' of the character's 5 x 7 pattern, top first; null for one the font lacks.
inline const char* const* Pattern(char16_t c) {
    for (const detail::sPattern& p : detail::kPatterns)
        if (p.code == c)
            return p.rows;
    return nullptr;
}

// White glyphs on transparent black; the size is not a power of two.
inline std::vector<uint32_t> Picture(uint32_t& width, uint32_t& height) {
    using namespace detail;
    width = kPerRow * kCellWidth;
    height = (kCount + kPerRow - 1) / kPerRow * kCellHeight;
    std::vector<uint32_t> argb(size_t(width) * height, 0);
    for (uint32_t i = 0; i < kCount; ++i) {
        uint32_t left, top;
        CellOrigin(i, left, top);
        for (uint32_t y = 0; y < kGlyphHeight; ++y)
            for (uint32_t x = 0; x < kGlyphWidth; ++x)
                if (kPatterns[i].rows[y / kTexelsPerPixel][x / kTexelsPerPixel] == '#')
                    argb[size_t(top + y) * width + left + x] = 0xFFFFFFFFu;
    }
    return argb;
}

inline std::string Description(const std::string& fontName, const std::string& textureName) {
    using namespace detail;
    std::string xml = "<resource name=\"" + fontName + "\" type=\"font\" space=\"" +
                      std::to_string(kSpaceWidth) + "\"><texture name=\"" + textureName + "\"/>";
    for (uint32_t i = 0; i < kCount; ++i) {
        uint32_t left, top;
        CellOrigin(i, left, top);
        char symbol[128];
        std::snprintf(symbol, sizeof(symbol), "<symbol char=\"%u\" rect=\"%u %u %u %u\" right=\"%u\"/>",
                      static_cast<unsigned>(kPatterns[i].code), left, top, left + kGlyphWidth,
                      top + kGlyphHeight, kRightBearing);
        xml += symbol;
    }
    return xml + "</resource>";
}

} // namespace block_font

// The block font as resources, ready for SetFont.
inline std::unique_ptr<cTestFont> MakeBlockFont(const std::string& fontName = "block_font") {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> picture = block_font::Picture(width, height);
    const std::string texture = fontName + "_picture";
    return std::make_unique<cTestFont>(fontName, block_font::Description(fontName, texture), texture, width,
                                       height, picture);
}

} // namespace test
