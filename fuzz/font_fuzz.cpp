// libFuzzer entry for the binary form of fonts: any bytes must read or be refused cleanly, and what reads
// must write and read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "source/directx/graphics_resources.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    input.Write(data, static_cast<uint32_t>(size));
    input.Seek(0, kStreamBegin);
    sFontData font;
    if (!ReadFontData(input, font))
        return 0;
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
    return 0;
}
