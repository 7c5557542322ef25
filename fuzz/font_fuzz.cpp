// libFuzzer entry for fonts: the binary form (input starting with any byte but '<') and the description in
// a resource list (input starting with '<'). Any bytes must read or be refused cleanly; a binary form that
// reads must write and read back the same; and whatever font comes out must lay text out, in every mode and
// in boxes of several widths, within storage sized by GetTextVertexCapacity, never running out of it.
// The text laid out is a few fixed lines and, for the binary form, the bytes after the font as UTF-16.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/text_layout.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

void CheckRoundTrip(const sFontData& font) {
    if (font.glyphs.size() > cFontResource::kMaxGlyphs)
        std::abort();
    cMemoryStream saved;
    if (!WriteFontData(saved, font))
        std::abort();
    saved.Seek(0, kStreamBegin);
    sFontData again;
    if (!ReadFontData(saved, again) || again.textureName != font.textureName ||
        again.glyphs.size() != font.glyphs.size() ||
        (!font.glyphs.empty() &&
         std::memcmp(again.glyphs.data(), font.glyphs.data(), font.glyphs.size() * sizeof(sGlyph)) != 0))
        std::abort();
}

void LayOutAll(const sFontData& font, const std::u16string& text) {
    static cTextLayouter layouter;
    static std::vector<sTextVertex> storage;
    storage.assign(GetTextVertexCapacity(text.size()), sTextVertex{});
    for (int32_t width : {0, 25, 300, -40}) {
        const int32_t box[4] = {0, 0, width, 50};
        for (uint32_t mode : {0u, uint32_t(kTextOneLine), uint32_t(kTextOneRun)}) {
            for (uint32_t alignment : {0u, uint32_t(kTextAlignRight), uint32_t(kTextAlignCenter)}) {
                sTextLayout layout;
                layout.vertices = storage.data();
                layout.capacity = static_cast<uint32_t>(storage.size());
                layout.alignment = alignment;
                const uint32_t issues = layouter.LayOut(font, 64, 32, box, layout, text, mode);
                if ((issues & kTextIssueOutOfRoom) || layout.vertexCount > layout.capacity ||
                    layout.vertexCount % 4 != 0)
                    std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    fuzz::Fill(input, data, size);
    sFontData font;
    std::u16string tail;
    if (size > 0 && data[0] == '<') {
        cXmlDocument document;
        if (!document.Load(input))
            return 0;
        cFontResource described("fuzz", cResourceFile());
        described.ReadXml(&document.GetRoot());
        font = described.GetData();
        if (font.glyphs.size() > cFontResource::kMaxGlyphs)
            std::abort();
    } else {
        if (!ReadFontData(input, font))
            return 0;
        CheckRoundTrip(font);
        for (uint32_t at = input.GetPosition(); at + 2 <= size; at += 2)
            tail += static_cast<char16_t>(data[at] | data[at + 1] << 8);
    }
    for (const std::u16string& text : {std::u16string(u"Hello wide\tworld, a\r\nsecond   line..."),
                                       std::u16string(u"\u0100\uFFFF\xD83D\xDE00 x\n\n"), tail})
        LayOutAll(font, text);
    return 0;
}
