// Font baker: rasterises DejaVu fonts with FreeType into the game's bitmap fonts. Each font becomes a
// picture (white glyphs, coverage in alpha) in data/fonts and one "font" declaration in
// data/fonts/fonts.resource: a symbol per character with its rectangle in the picture and its bearings.
//
// Every glyph cell is one line high (ascender to descender), because the text layout draws each quad at the
// line height and reads one row below the cell's bottom: cells are kept two pixels apart.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_io.h"

namespace {

struct sFontSpec {
    const char* name;    // resource name of the font; its picture is name + "_glyphs"
    const char* file;    // DejaVu file
    int pixels;          // FreeType pixel size
    uint32_t colour = 0xFFFFFF; // the glyphs' colour: white takes the text's colour, the others are their own
};

const sFontSpec kFonts[] = {
    {"font_main", "DejaVuSans.ttf", 16},
    {"font_title", "DejaVuSans-Bold.ttf", 22},
    {"font_small", "DejaVuSans.ttf", 13},
    {"font_counter", "DejaVuSans-Bold.ttf", 20},
    // Prices: a deep green one the player can pay and a deep red one they cannot, whatever window or popup
    // shows them; both stand 4.5 : 1 from the panels' cream and the island's sand.
    {"font_price", "DejaVuSans-Bold.ttf", 16, 0x17662A},
    {"font_price_short", "DejaVuSans-Bold.ttf", 16, 0xB3261E},
};

// Printable ASCII and Latin-1: the game's texts and every name a player can type with a European layout.
std::vector<uint32_t> Characters() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    for (uint32_t c = 161; c < 256; ++c)
        codes.push_back(c);
    return codes;
}

constexpr int kPictureWidth = 256;
constexpr int kGap = 2;

bool Bake(const sFontSpec& spec, const std::string& fontFolder, const std::string& root, std::string& declaration) {
    content::cFace face;
    if (!face.Open(fontFolder + "/" + spec.file, spec.pixels))
        return false;
    const int ascender = face.Ascender();
    const int lineHeight = ascender + face.Descender();

    struct sCell {
        uint32_t code;
        int x, y, width;
        int left, advance;
        std::vector<uint8_t> coverage; // width x bitmap rows
        int rows, top;
    };
    std::vector<sCell> cells;
    int x = kGap, y = kGap;
    for (uint32_t code : Characters()) {
        if (!face.Render(code))
            continue;
        FT_GlyphSlot g = face.Get()->glyph;
        sCell cell;
        cell.code = code;
        cell.left = g->bitmap_left;
        cell.advance = face.Advance();
        cell.rows = int(g->bitmap.rows);
        cell.top = g->bitmap_top;
        // The space keeps a blank cell as wide as its advance: a glyph with a right edge above 0 is what
        // marks a character as typable.
        cell.width = g->bitmap.width > 0 ? int(g->bitmap.width) : std::max(1, cell.advance);
        if (g->bitmap.width == 0)
            cell.left = 0;
        cell.coverage.assign(size_t(cell.width) * cell.rows, 0);
        for (int r = 0; r < cell.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c)
                cell.coverage[size_t(r) * cell.width + c] = g->bitmap.buffer[r * g->bitmap.pitch + int(c)];
        if (x + cell.width + kGap > kPictureWidth) {
            x = kGap;
            y += lineHeight + kGap;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width + kGap;
        cells.push_back(std::move(cell));
    }
    int height = y + lineHeight + kGap;

    content::cCanvas picture(kPictureWidth, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < kPictureWidth; ++px)
            picture.At(px, py) = {((spec.colour >> 16) & 0xFF) / 255.0f, ((spec.colour >> 8) & 0xFF) / 255.0f,
                                  (spec.colour & 0xFF) / 255.0f, 0};
    char line[160];
    std::snprintf(line, sizeof line, "  <resource name=\"%s\" type=\"font\" space=\"%i\" scale=\"1\">\n", spec.name,
                  cells.empty() ? 3 : cells.front().advance);
    declaration += line;
    // The picture has a name of its own: names are shared by all resources of a group.
    const std::string pictureName = std::string(spec.name) + "_glyphs";
    declaration += "    <texture name=\"" + pictureName + "\"/>\n";
    for (const sCell& cell : cells) {
        int baseline = cell.y + ascender;
        for (int r = 0; r < cell.rows; ++r)
            for (int c = 0; c < cell.width; ++c) {
                int py = baseline - cell.top + r;
                if (py < cell.y || py >= cell.y + lineHeight)
                    continue; // the rare pixel outside the line (accents on capitals) is cut
                picture.At(cell.x + c, py).a = cell.coverage[size_t(r) * cell.width + c] / 255.0f;
            }
        int rightBearing = cell.advance - cell.left - cell.width;
        std::snprintf(line, sizeof line, "    <symbol char=\"%u\" rect=\"%i %i %i %i\" left=\"%i\" right=\"%i\"/>\n",
                      cell.code, cell.x, cell.y, cell.x + cell.width, cell.y + lineHeight, cell.left, rightBearing);
        declaration += line;
    }
    declaration += "  </resource>\n";
    return content::WriteFile(root, "data/fonts/" + pictureName + ".png", picture.Png());
}

} // namespace

int main(int argc, char** argv) {
    content::sToolArguments arguments;
    if (!content::ParseArguments(argc, argv, arguments))
        return 2;
    std::string declaration = "<fonts>\n";
    for (const sFontSpec& spec : kFonts) {
        if (!Bake(spec, arguments.fonts, arguments.root, declaration))
            return 1;
    }
    declaration += "</fonts>\n";
    return content::WriteFile(arguments.root, "data/fonts/fonts.resource", declaration) ? 0 : 1;
}
