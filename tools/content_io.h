#pragma once
// What the content tools share: little-endian file writing in the engine's formats, a small RGBA canvas
// with anti-aliased shapes and FreeType text, and the command line every tool takes
// (tool OUTPUT_ROOT [FONT_FOLDER]). Everything here is deterministic: the same inputs give the same bytes.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/image.h"

namespace content {

// Bytes of one file in the engine's binary conventions (little-endian, strings as a u32 length and bytes).
class cBytes {
public:
    void U8(uint8_t v) { m_data.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        m_data += s;
    }
    void Raw(const void* p, size_t n) { m_data.append(static_cast<const char*>(p), n); }
    const std::string& Data() const { return m_data; }

private:
    std::string m_data;
};

// Creates every missing folder of the path (not the last part when it names a file).
inline bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "cannot create folder %s: %s\n", part.c_str(), std::strerror(errno));
                return false;
            }
        }
    }
    return true;
}

inline bool WriteFile(const std::string& root, const std::string& relative, const std::string& bytes) {
    std::string path = root + "/" + relative;
    size_t slash = path.rfind('/');
    if (!MakeFolders(path.substr(0, slash)))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

inline bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

struct sColour {
    float r = 0, g = 0, b = 0, a = 1;
};

inline sColour Rgb(uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

inline sColour Mix(const sColour& x, const sColour& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Straight-alpha RGBA pixels, rows top first; coordinates in pixels with y downwards.
class cCanvas {
public:
    // Starts fully transparent.
    cCanvas(int width, int height)
        : m_width(width), m_height(height), m_pixels(size_t(width) * height, sColour{0, 0, 0, 0}) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    sColour& At(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }

    // Lays colour c over the pixel with the coverage (0..1).
    void Blend(int x, int y, const sColour& c, float coverage) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0)
            return;
        float a = c.a * std::min(coverage, 1.0f);
        sColour& d = At(x, y);
        float out = a + d.a * (1 - a);
        if (out <= 0) {
            d = {0, 0, 0, 0};
            return;
        }
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }

    // Every pixel whose centre lies in the shape: distance(x, y) < 0 inside; anti-aliased over one pixel.
    // The colour comes from paint(x, y).
    template <typename Distance, typename Paint>
    void Shape(float x0, float y0, float x1, float y1, Distance distance, Paint paint) {
        int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        int ix1 = std::min(m_width - 1, int(std::ceil(x1)) + 1), iy1 = std::min(m_height - 1, int(std::ceil(y1)) + 1);
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float d = distance(px, py);
                float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0)
                    Blend(x, y, paint(px, py), coverage);
            }
    }

    static float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius) {
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
        float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    }

    // A rounded rectangle with a vertical gradient from top to bottom.
    void RoundRect(float x0, float y0, float x1, float y1, float radius, const sColour& top, const sColour& bottom) {
        Shape(x0, y0, x1, y1, [&](float px, float py) { return RoundRectDistance(px, py, x0, y0, x1, y1, radius); },
              [&](float, float py) { return Mix(top, bottom, std::clamp((py - y0) / std::max(1.0f, y1 - y0), 0.f, 1.f)); });
    }

    // The outline of a rounded rectangle, `width` pixels wide, inside its edge.
    void RoundFrame(float x0, float y0, float x1, float y1, float radius, float width, const sColour& c) {
        Shape(x0, y0, x1, y1,
              [&](float px, float py) {
                  float d = RoundRectDistance(px, py, x0, y0, x1, y1, radius);
                  return std::max(d, -d - width);
              },
              [&](float, float) { return c; });
    }

    void Circle(float cx, float cy, float radius, const sColour& inner, const sColour& outer) {
        Shape(cx - radius, cy - radius, cx + radius, cy + radius,
              [&](float px, float py) { return std::hypot(px - cx, py - cy) - radius; },
              [&](float px, float py) { return Mix(inner, outer, std::clamp(std::hypot(px - cx, py - cy) / radius, 0.f, 1.f)); });
    }

    void Ring(float cx, float cy, float radius, float width, const sColour& c) {
        Shape(cx - radius, cy - radius, cx + radius, cy + radius,
              [&](float px, float py) {
                  float d = std::hypot(px - cx, py - cy) - radius;
                  return std::max(d, -d - width);
              },
              [&](float, float) { return c; });
    }

    // A convex polygon given clockwise or anticlockwise.
    void Polygon(const std::vector<float>& xy, const sColour& c) {
        size_t n = xy.size() / 2;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        float area = 0;
        for (size_t i = 0; i < n; ++i) {
            x0 = std::min(x0, xy[2 * i]), x1 = std::max(x1, xy[2 * i]);
            y0 = std::min(y0, xy[2 * i + 1]), y1 = std::max(y1, xy[2 * i + 1]);
            size_t j = (i + 1) % n;
            area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
        }
        float sign = area > 0 ? 1.0f : -1.0f;
        Shape(x0, y0, x1, y1,
              [&](float px, float py) {
                  float d = -1e9f;
                  for (size_t i = 0; i < n; ++i) {
                      size_t j = (i + 1) % n;
                      float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
                      float len = std::hypot(ex, ey);
                      if (len <= 0)
                          continue;
                      // Outward normal distance of the point from this edge.
                      float side = ((px - xy[2 * i]) * ey - (py - xy[2 * i + 1]) * ex) / len;
                      d = std::max(d, side * sign);
                  }
                  return d;
              },
              [&](float, float) { return c; });
    }

    // A vertical gradient over the whole canvas.
    void Gradient(const sColour& top, const sColour& bottom) {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                At(x, y) = Mix(top, bottom, m_height > 1 ? float(y) / (m_height - 1) : 0.0f);
    }

    // Copies the cell (sx, sy, w, h) of another canvas to (dx, dy).
    void Copy(const cCanvas& from, int sx, int sy, int w, int h, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dx + x < m_width && dy + y < m_height)
                    At(dx + x, dy + y) = from.m_pixels[size_t(sy + y) * from.m_width + sx + x];
    }

    // The picture as a PNG file through the engine's own image writer.
    std::string Png() const {
        platform::sImage image;
        image.Allocate(uint32_t(m_width), uint32_t(m_height), platform::eGpuFormat::A8R8G8B8);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const sColour& c = m_pixels[i];
            auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            image.pixels[4 * i + 0] = byte(c.b);
            image.pixels[4 * i + 1] = byte(c.g);
            image.pixels[4 * i + 2] = byte(c.r);
            image.pixels[4 * i + 3] = byte(c.a);
        }
        std::vector<uint8_t> file;
        std::string error;
        if (!platform::WritePng(image, file, &error)) {
            std::fprintf(stderr, "PNG writing failed: %s\n", error.c_str());
            return {};
        }
        return std::string(file.begin(), file.end());
    }

private:
    int m_width;
    int m_height;
    std::vector<sColour> m_pixels;
};

// One FreeType face at one pixel size.
class cFace {
public:
    cFace() = default;
    cFace(const cFace&) = delete;
    cFace& operator=(const cFace&) = delete;
    ~cFace() {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    bool Open(const std::string& path, int pixels) {
        if (FT_Init_FreeType(&m_library) != 0) {
            std::fprintf(stderr, "FreeType does not start\n");
            return false;
        }
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) {
            std::fprintf(stderr, "cannot open the font %s\n", path.c_str());
            return false;
        }
        if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixels)) != 0) {
            std::fprintf(stderr, "the font %s has no size %i\n", path.c_str(), pixels);
            return false;
        }
        return true;
    }

    FT_Face Get() const { return m_face; }
    int Ascender() const { return int(m_face->size->metrics.ascender >> 6); }
    int Descender() const { return int(-(m_face->size->metrics.descender >> 6)); }

    // Renders one character; false when the font has no glyph for it.
    bool Render(uint32_t code) {
        FT_UInt index = FT_Get_Char_Index(m_face, code);
        if (index == 0 && code != 0)
            return false;
        return FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0;
    }

    // Advance of the last rendered glyph in whole pixels.
    int Advance() const { return int((m_face->glyph->advance.x + 32) >> 6); }

    // Width in pixels of a UTF-8 text.
    int Measure(const std::string& text) {
        int width = 0;
        for (uint32_t c : Decode(text))
            if (Render(c))
                width += Advance();
        return width;
    }

    // Draws the text with its baseline at y, starting at x.
    void Draw(cCanvas& canvas, const std::string& text, int x, int y, const sColour& colour) {
        for (uint32_t c : Decode(text)) {
            if (!Render(c))
                continue;
            FT_GlyphSlot g = m_face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    float coverage = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                    canvas.Blend(x + g->bitmap_left + int(col), y - g->bitmap_top + int(row), colour, coverage);
                }
            x += Advance();
        }
    }

    // Draws the text centred on (cx, baseline y).
    void DrawCentred(cCanvas& canvas, const std::string& text, int cx, int y, const sColour& colour) {
        Draw(canvas, text, cx - Measure(text) / 2, y, colour);
    }

    static std::vector<uint32_t> Decode(const std::string& text) {
        std::vector<uint32_t> codes;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            uint32_t code = c;
            int extra = 0;
            if (c >= 0xF0)
                code = c & 0x07, extra = 3;
            else if (c >= 0xE0)
                code = c & 0x0F, extra = 2;
            else if (c >= 0xC0)
                code = c & 0x1F, extra = 1;
            ++i;
            for (int k = 0; k < extra && i < text.size(); ++k, ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
            codes.push_back(code);
        }
        return codes;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// The tools' command line: the output root (the content folder) and the folder of the DejaVu fonts.
struct sToolArguments {
    std::string root;
    std::string fonts = "/usr/share/fonts/truetype/dejavu";
};

inline bool ParseArguments(int argc, char** argv, sToolArguments& out) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_ROOT [DEJAVU_FONT_FOLDER]\n", argc > 0 ? argv[0] : "tool");
        return false;
    }
    out.root = argv[1];
    if (argc == 3)
        out.fonts = argv[2];
    return true;
}

} // namespace content
