// The text renderer on the recording device: fonts by id, layout (wrapping, alignment, the ellipsis,
// newlines, unknown glyphs, UTF-16 input, the one-run form), the storage the caller gives, fonts that cannot
// serve a layout, and the batches that DrawGlyphs and Print hand to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/directx/index_buffer.h"
#include "source/directx/texture.h"
#include "source/string_utils.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/test_font.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

constexpr uint32_t kPicture = 256;
constexpr float kLine = 16.0f;

// Letters and the separators '/', '_' and '-' 10 wide, glyph 0 8 wide, '.' 2 wide with a right bearing of 1
// (an ellipsis of 9), code unit 300, all 16 high; spaces 5 wide. Each glyph sits in its own 16 x 16 cell of a
// 256 x 256 picture.
std::string GridSymbol(uint32_t code, uint32_t width, float right = 0.0f) {
    const uint32_t left = code % 16 * 16, top = code / 16 % 16 * 16;
    return "<symbol char=\"" + std::to_string(code) + "\" rect=\"" + std::to_string(left) + " " +
           std::to_string(top) + " " + std::to_string(left + width) + " " + std::to_string(top + 16) +
           "\" right=\"" + std::to_string(right) + "\"/>";
}

std::string GridDescription(const std::string& texture = "grid", const std::string& extra = "") {
    std::string xml = "<resource type=\"font\" space=\"5\"" + extra + "><texture name=\"" + texture + "\"/>";
    xml += GridSymbol(0, 8) + GridSymbol('.', 2, 1.0f) + GridSymbol(300, 10);
    for (char c : {'/', '_', '-'})
        xml += GridSymbol(uint32_t(c), 10);
    for (char c = 'a'; c <= 'z'; ++c)
        xml += GridSymbol(uint32_t(c), 10) + GridSymbol(uint32_t(c - 'a' + 'A'), 10);
    return xml + "</resource>";
}

class GraphicsTextTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        text = cGraphicsText::Instance();
        grid = MakeFont("grid_font", GridDescription(), "grid");
        ASSERT_EQ(text->SetFont(1, grid->Get()), 1);
        cGraphics::s_world.SetIdentity();
    }
    void TearDown() override {
        // The renderer holds references: it goes before the fonts.
        SingletoneBase::DestroyAll();
        fonts.clear();
        hl::ResetGpu();
    }

    test::cTestFont* MakeFont(const std::string& name, const std::string& description,
                              const std::string& texture, uint32_t size = kPicture) {
        fonts.push_back(std::make_unique<test::cTestFont>(name, description, texture, size, size,
                                                          std::vector<uint32_t>(size * size, 0)));
        return fonts.back().get();
    }

    // Lays the text out into storage sized for it; the layout points into `storage`.
    sTextLayout LayOut(int32_t width, uint32_t mode, uint32_t alignment, const std::u16string& s,
                       int32_t font = 1) {
        storage.assign(GetTextVertexCapacity(s.size()), sTextVertex{});
        sTextLayout layout;
        layout.vertices = storage.data();
        layout.capacity = static_cast<uint32_t>(storage.size());
        layout.alignment = alignment;
        const int32_t box[4] = {0, 0, width, 100};
        text->DrawText(font, box, layout, s, mode);
        return layout;
    }

    std::string Show(const sTextLayout& layout) const {
        return test::ShowQuads(*grid->Get(), kPicture, kPicture, layout.vertices, layout.vertexCount);
    }

    static std::vector<hl::sGpuRecord> Draws() {
        std::vector<hl::sGpuRecord> draws;
        for (const hl::sGpuRecord& record : hl::GetGpuRecords())
            if (record.call == hl::eGpuCall::DrawIndexed || record.call == hl::eGpuCall::Draw)
                draws.push_back(record);
        return draws;
    }

    cGraphicsText* text = nullptr;
    test::cTestFont* grid = nullptr;
    std::vector<std::unique_ptr<test::cTestFont>> fonts;
    std::vector<sTextVertex> storage;
};

TEST_F(GraphicsTextTest, LayoutWrapsCutsAndBreaksLines) {
    struct sCase {
        int32_t width;
        uint32_t mode;
        std::u16string text;
        const char* shown;
        int lines;
        uint32_t quads;
    };
    const sCase cases[] = {
        {45, 0, u"ab cd ef", "ab|cd|ef", 3, 6}, // "ab " is 25 wide: "cd" would make it 45, not below 45
        {100, 0, u"ab cd ef", "ab cd ef", 1, 6},
        {45, 0, u"ab  \t cd", "ab|cd", 2, 4},   // spaces and tabs are one token
        // A word no line holds is cut into pieces that fit; the last piece's line goes on.
        {25, 0, u"abcdef g", "ab|cd|ef|g", 4, 7},
        {25, 0, u"abcdef", "ab|cd|ef", 3, 6},
        {45, 0, u"x abcdefg", "x|abcd|efg", 3, 8},   // from a line of its own
        {45, 0, u"ab/cdefg", "ab/|cdef|g", 3, 8},    // after a separator that keeps half a line
        {45, 0, u"a/bcdefgh", "a/bc|defg|h", 3, 9},  // not after one that would leave the line short
        {45, 0, u"ab.cd_ef-gh", "ab.|cd_|ef-|gh", 4, 11},
        {15, 0, u"abc", "a|b|c", 3, 3},              // a unit a line at the least
        {45, kTextOneLine, u"ab cd ef", "ab ...", 1, 5}, // the ellipsis follows the kept space
        {100, kTextOneLine, u"ab cd", "ab cd", 1, 4},
        {15, kTextOneLine, u"Hi", "Hi...", 1, 5},
        {100, 0, u"a\r\nb", "a||b", 3, 2}, // "\r\n" is two breaks
        {100, 0, u"\nab\n", "ab", 3, 2},
        {100, kTextOneLine, u"a\nb", "a...", 1, 4},
        {100, 0, u"a\tb", "a b", 1, 2}, // a tab inside laid-out text is a space
        {100, 0, u"", "", 1, 0},
        {0, 0, u"a b", "a||b", 4, 2}, // nothing fits a box of no width: a token a line, the space too
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "width " << c.width << " mode " << c.mode << " \"" << WideToUtf8(c.text) << "\"");
        sTextLayout layout = LayOut(c.width, c.mode, 0, c.text);
        EXPECT_EQ(Show(layout), c.shown);
        EXPECT_EQ(layout.vertexCount, 4 * c.quads);
        EXPECT_EQ(layout.font, grid->Get());
        EXPECT_EQ(layout.lineHeight, kLine);
        EXPECT_EQ(layout.bounds.min.y, 0.0f);
        EXPECT_EQ(layout.bounds.max.y, kLine * float(c.lines));
    }
}

TEST_F(GraphicsTextTest, GlyphQuadsFollowThePenAndAddressThePicture) {
    // Lines are stacked downwards from (lines - 1) x line height; every quad is a line high; in laid-out
    // text the bottom texture row is one below the glyph's rectangle.
    sTextLayout layout = LayOut(45, 0, 0, u"ab cd");
    ASSERT_EQ(layout.vertexCount, 16u);
    const sTextVertex* v = layout.vertices;
    const float invW = 1.0f / kPicture;
    const float uA = float('a' % 16 * 16) * invW, top = float('a' / 16 * 16) * invW;
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, kLine);
    EXPECT_FLOAT_EQ(v[0].u, uA);
    EXPECT_FLOAT_EQ(v[0].v, (top * kPicture + 17.0f) * invW);
    EXPECT_FLOAT_EQ(v[1].y, 2 * kLine);
    EXPECT_FLOAT_EQ(v[1].v, top);
    EXPECT_FLOAT_EQ(v[2].x, 10.0f);
    EXPECT_FLOAT_EQ(v[2].u, uA + 10.0f * invW);
    EXPECT_FLOAT_EQ(v[3].y, kLine);
    EXPECT_FLOAT_EQ(v[4].x, 10.0f); // 'b' where 'a' ended
    EXPECT_FLOAT_EQ(v[8].x, 0.0f);  // "cd" on the second line
    EXPECT_FLOAT_EQ(v[8].y, 0.0f);
    for (uint32_t i = 0; i < layout.vertexCount; ++i)
        EXPECT_EQ(v[i].z, 0.0f);

    // One run: "AB" at scale 2 makes quads 0..20 and 20..40; the bottom row is the rectangle's own.
    MakeFont("scaled", GridDescription("grid2", " scale=\"2\""), "grid2");
    ASSERT_EQ(text->SetFont(2, fonts.back()->Get()), 2);
    sTextLayout run = LayOut(5, kTextOneRun, 0, u"AB", 2);
    ASSERT_EQ(run.vertexCount, 8u);
    EXPECT_FLOAT_EQ(run.vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(run.vertices[2].x, 20.0f);
    EXPECT_FLOAT_EQ(run.vertices[4].x, 20.0f);
    EXPECT_FLOAT_EQ(run.vertices[6].x, 40.0f);
    EXPECT_FLOAT_EQ(run.vertices[1].y, 32.0f);
    EXPECT_FLOAT_EQ(run.vertices[0].v, float('A' / 16 * 16 + 16) * invW);
    EXPECT_EQ(run.bounds.max.x, 40.0f);
    EXPECT_EQ(run.bounds.max.y, 32.0f);
}

TEST_F(GraphicsTextTest, OneRunIgnoresTheBoxAndDrawsTabsAsGlyphs) {
    struct sCase {
        std::u16string text;
        const char* shown;
        uint32_t quads;
        float width;
    };
    const sCase cases[] = {
        {u"ab cd ef", "ab cd ef", 6, 70.0f},
        {u"a\tb c", "a?b c", 4, 35.0f}, // glyph 9 is in the table, of no size
        {u"a\nb", "a?b", 3, 20.0f},
        {u"a\u0500b", "ab", 2, 20.0f}, // beyond the table: skipped without advance
        {u"", "", 0, 0.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        sTextLayout layout = LayOut(10, kTextOneRun, 0, c.text);
        EXPECT_EQ(Show(layout), c.shown);
        EXPECT_EQ(layout.vertexCount, 4 * c.quads);
        EXPECT_EQ(layout.bounds.min.x, 0.0f);
        EXPECT_EQ(layout.bounds.max.x, c.width);
        EXPECT_EQ(layout.bounds.max.y, kLine);
    }
}

TEST_F(GraphicsTextTest, UnknownGlyphsAndUtf16Input) {
    struct sCase {
        std::u16string text;
        const char* shown;
        float measured; // the line's width, which centring shows
    };
    const sCase cases[] = {
        {u"a\u0500b", "ab", 28.0f},       // measured as glyph 0, not drawn
        {u"a\u012Cb", "a<300>b", 30.0f},  // the table grew to unit 300
        {u"a\xD83D\xDE00z", "az", 36.0f}, // a surrogate pair is two units beyond the table
        {u"\u00E9t\u00E9", "t", 10.0f},   // inside the 256 zeroed entries: zero rectangles of no width
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        sTextLayout layout = LayOut(100, 0, kTextAlignCenter, c.text);
        std::string shown = Show(layout);
        shown.erase(std::remove(shown.begin(), shown.end(), '?'), shown.end());
        EXPECT_EQ(shown, c.shown);
        EXPECT_FLOAT_EQ(layout.bounds.min.x, (100.0f - c.measured) * 0.5f);
    }
}

TEST_F(GraphicsTextTest, AlignmentPlacesLinesInTheBox) {
    struct sCase {
        int32_t width;
        uint32_t alignment;
        std::u16string text;
        std::vector<float> starts; // of each line
        float minX, maxX;
    };
    const sCase cases[] = {
        {100, 0, u"abcd", {0.0f}, 0.0f, 40.0f},
        {100, kTextAlignCenter, u"abcd", {30.0f}, 30.0f, 70.0f},
        {100, kTextAlignRight, u"ab", {80.0f}, 80.0f, 100.0f},
        {100, kTextAlignRight | kTextAlignCenter, u"ab", {80.0f}, 80.0f, 100.0f}, // right wins
        {45, kTextAlignCenter, u"abc de", {5.0f, 12.5f}, 5.0f, 40.0f},            // the first keeps its space
        {100, kTextAlignRight, u"a\u0500b", {72.0f}, 72.0f, 92.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " \"" << WideToUtf8(c.text) << "\"");
        sTextLayout layout = LayOut(c.width, 0, c.alignment, c.text);
        std::vector<float> starts;
        float lineY = -1.0f;
        for (uint32_t q = 0; q < layout.vertexCount; q += 4)
            if (layout.vertices[q].y != lineY) {
                starts.push_back(layout.vertices[q].x);
                lineY = layout.vertices[q].y;
            }
        EXPECT_EQ(starts, c.starts);
        EXPECT_FLOAT_EQ(layout.bounds.min.x, c.minX);
        EXPECT_FLOAT_EQ(layout.bounds.max.x, c.maxX);
    }
}

TEST_F(GraphicsTextTest, TheLayoutNeverWritesPastItsStorage) {
    struct sCase {
        int32_t width;
        uint32_t mode;
        std::u16string text;
        uint32_t capacity;
        uint32_t start; // vertices already in the storage
        uint32_t written;
        bool whole;
    };
    const sCase cases[] = {
        {15, kTextOneLine, u"Hi", 12, 0, 12, false}, // "Hi..." needs 20: six a unit was too few
        {15, kTextOneLine, u"Hi", GetTextVertexCapacity(2), 0, 20, true},
        {100, kTextOneLine, u"a\n", 12, 0, 12, false}, // "a..." needs 16
        {100, kTextOneLine, u"a\n", GetTextVertexCapacity(2), 0, 16, true},
        {100, 0, u"ab", 16, 8, 8, true}, // appended after what is there
        {100, 0, u"abc", 16, 8, 8, false},
        {100, kTextOneRun, u"abc", 10, 0, 8, false}, // whole quads only
        {100, 0, u"ab", 0, 0, 0, false},
        {100, 0, u"ab", 8, 12, 0, false}, // a count already beyond the storage
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << WideToUtf8(c.text) << "\" into " << c.capacity);
        const sTextVertex canary{-7.0f, -7.0f, -7.0f, -7.0f, -7.0f};
        std::vector<sTextVertex> memory(c.capacity + 8, canary);
        sTextLayout layout;
        layout.vertices = c.capacity ? memory.data() : nullptr;
        layout.capacity = c.capacity;
        layout.vertexCount = c.start;
        const int32_t box[4] = {0, 0, c.width, 50};
        testing::internal::CaptureStderr();
        EXPECT_EQ(text->DrawText(1, box, layout, c.text, c.mode), c.whole);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(layout.vertexCount, c.start + c.written);
        EXPECT_EQ(log.find("cut") != std::string::npos, !c.whole) << log;
        for (size_t i = c.capacity; i < memory.size(); ++i)
            EXPECT_EQ(memory[i].x, canary.x) << "written past the storage at " << i;
    }
}

// Short storage keeps the first quads of the whole layout, each where it lies with room for all: words that
// move to the next line, lines moved by their alignment and lines stacked above one another alike.
TEST_F(GraphicsTextTest, ShortStorageKeepsTheFirstQuadsOfTheWholeLayout) {
    struct sCase {
        int32_t width;
        uint32_t mode;
        std::u16string text;
    };
    const sCase cases[] = {
        {45, 0, u"ab cd ef"},            // wraps before each word
        {25, 0, u"abcdef g h"},          // a word too wide for a line, cut, then wraps
        {45, 0, u"x ab/cdefgh i"},       // the same from a line of its own, after a separator
        {100, 0, u"ab\ncd\n\nef"},       // breaks, an empty line
        {45, kTextOneLine, u"ab cd ef"}, // a word taken back for the ellipsis
        {15, kTextOneLine, u"Hi there"},
        {100, kTextOneLine, u"abc\nd"},
    };
    const uint32_t alignments[] = {0, kTextAlignCenter, kTextAlignRight};
    for (const sCase& c : cases) {
        for (uint32_t alignment : alignments) {
            const sTextLayout whole = LayOut(c.width, c.mode, alignment, c.text);
            const std::vector<sTextVertex> all(whole.vertices, whole.vertices + whole.vertexCount);
            ASSERT_GT(all.size(), 0u);
            for (uint32_t capacity = 0; capacity < all.size(); capacity += 4) {
                SCOPED_TRACE(testing::Message()
                             << "\"" << WideToUtf8(c.text) << "\" width " << c.width << " mode " << c.mode
                             << " alignment " << alignment << " room " << capacity);
                std::vector<sTextVertex> memory(capacity + 4, sTextVertex{-7.0f, -7.0f, -7.0f, -7.0f, -7.0f});
                sTextLayout layout;
                layout.vertices = memory.data();
                layout.capacity = capacity;
                layout.alignment = alignment;
                const int32_t box[4] = {0, 0, c.width, 100};
                testing::internal::CaptureStderr();
                EXPECT_FALSE(text->DrawText(1, box, layout, c.text, c.mode));
                EXPECT_NE(testing::internal::GetCapturedStderr().find("cut"), std::string::npos);
                ASSERT_EQ(layout.vertexCount, capacity);
                for (uint32_t i = 0; i < capacity; ++i) {
                    const sTextVertex& a = memory[i];
                    const sTextVertex& b = all[i];
                    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v)
                        << "vertex " << i << ": " << a.x << "," << a.y << " where the whole has " << b.x
                        << "," << b.y;
                }
                EXPECT_EQ(memory[capacity].x, -7.0f) << "written past the storage";
                EXPECT_EQ(layout.bounds.min, whole.bounds.min);
                EXPECT_EQ(layout.bounds.max, whole.bounds.max);
            }
        }
    }
}

TEST_F(GraphicsTextTest, FontsAreKeptByIdWithOneReferenceEach) {
    cFontResource* first = grid->Get();
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(text->FindFont(1), first);
    EXPECT_NE(first->GetTextureResource(), nullptr) << "entering the font loaded it and bound its texture";

    test::cTestFont* other = MakeFont("other", GridDescription("grid2"), "grid2");
    EXPECT_EQ(text->SetFont(1, other->Get()), 1);
    EXPECT_EQ(first->GetRefCount(), 0);
    EXPECT_EQ(first->GetTextureResource(), nullptr) << "the replaced font unloaded";
    EXPECT_EQ(text->SetFont(1, other->Get()), 1);
    EXPECT_EQ(other->Get()->GetRefCount(), 1) << "entering the held font again keeps one reference";

    // A missing font stores nothing: the id keeps its font.
    testing::internal::CaptureStderr();
    EXPECT_EQ(text->SetFont(1, nullptr), -1);
    EXPECT_EQ(text->SetFont(9, nullptr), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no font resource"), std::string::npos);
    EXPECT_EQ(text->FindFont(1), other->Get());
    EXPECT_EQ(text->FindFont(9), nullptr);

    text->SelectFont(9);
    EXPECT_EQ(text->GetCurrentFont(), -1);
    text->SelectFont(1);
    EXPECT_EQ(text->GetCurrentFont(), 1);
    text->SelectFont(9);
    EXPECT_EQ(text->GetCurrentFont(), -1);

    // An id that is not entered lays out with the font of the smallest id.
    ASSERT_EQ(text->SetFont(4, first), 4);
    testing::internal::CaptureStderr();
    sTextLayout layout = LayOut(100, 0, 0, u"ab", 7);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Font : 7 , wasn't found"), std::string::npos);
    EXPECT_EQ(layout.font, other->Get());
    EXPECT_EQ(layout.vertexCount, 8u);
}

class GraphicsTextWithoutFonts : public cHeadlessGraphicsTest {};

TEST_F(GraphicsTextWithoutFonts, NothingIsLaidOutOrDrawn) {
    cGraphicsText* empty = cGraphicsText::Instance();
    std::vector<sTextVertex> memory(20);
    sTextLayout layout;
    layout.vertices = memory.data();
    layout.capacity = 20;
    const int32_t box[4] = {0, 0, 100, 100};
    EXPECT_FALSE(empty->DrawText(0, box, layout, u"ab", 0));
    EXPECT_EQ(layout.vertexCount, 0u);
    EXPECT_EQ(layout.font, nullptr);
    hl::ClearGpuRecords();
    empty->SelectFont(0);
    empty->Print(sColor(), 0, "ab");
    empty->DrawGlyphs(layout, sColor());
    for (const hl::sGpuRecord& record : hl::GetGpuRecords())
        EXPECT_NE(record.call, hl::eGpuCall::DrawIndexed);
}

TEST_F(GraphicsTextTest, AFontWithoutAUsableTextureDrawsAndMeasuresNothing) {
    // One whose picture failed to load (an empty texture of no size), and one whose texture is not there.
    fonts.push_back(std::make_unique<test::cTestFont>("broken", GridDescription("broken_picture"),
                                                      "broken_picture", 0, 0, std::vector<uint32_t>()));
    MakeFont("unbound",
             "<resource type=\"font\"><texture name=\"nowhere\"/><symbol char=\"97\" rect=\"0 0 9 9\"/>"
             "</resource>",
             "unused");
    for (int32_t id : {2, 3}) {
        SCOPED_TRACE(id);
        testing::internal::CaptureStderr();
        ASSERT_EQ(text->SetFont(id, fonts[size_t(id) - 1]->Get()), id);
        sTextLayout layout = LayOut(100, 0, kTextAlignRight, u"aaa", id);
        LayOut(100, 0, 0, u"aaa", id);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(layout.vertexCount, 0u);
        EXPECT_EQ(layout.font, fonts[size_t(id) - 1]->Get());
        EXPECT_EQ(layout.bounds.min, cVector3d(0, 0, 0));
        EXPECT_EQ(layout.bounds.max, cVector3d(0, 0, 0));
        const size_t first = log.find("has no usable texture");
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find("has no usable texture", first + 1), std::string::npos) << "logged once: " << log;

        // Neither a laid-out text of that font nor a print with it reaches the device.
        hl::ClearGpuRecords();
        std::vector<sTextVertex> memory(4);
        sTextLayout drawn;
        drawn.font = fonts[size_t(id) - 1]->Get();
        drawn.vertices = memory.data();
        drawn.capacity = drawn.vertexCount = 4;
        text->DrawGlyphs(drawn, sColor());
        text->SelectFont(id);
        text->Print(sColor(), 0, "aaa");
        EXPECT_TRUE(Draws().empty());
    }
}

TEST_F(GraphicsTextTest, APackedFontWithoutTheGlyphsAMeasureNeedsMeasuresThemAsNothing) {
    // Packed forms of 46 glyphs ('!' to '-'; no '.') and of none.
    struct sCase {
        uint32_t glyphs;
        std::u16string text;
        uint32_t mode;
        const char* logged;
        uint32_t quads;
        float maxX;
    };
    const sCase cases[] = {
        {46, u"! !!!!", kTextOneLine, "has no glyph '.'", 1, 13.0f}, // "! " fits, the rest is cut: no dots
        // Glyph 0 is there, though empty: the word is 20 wide, cut after it into lines of 10.
        {46, u"!\u0100!", 0, nullptr, 2, 10.0f},
        {0, u"ab", 0, "has no glyph 0", 0, 0.0f},
    };
    int id = 10;
    for (const sCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        sFontData data;
        data.textureName = "grid";
        data.glyphs.resize(c.glyphs);
        for (uint32_t code = '!'; code < c.glyphs; ++code)
            data.glyphs[code] = sGlyph{0, 0, 10, 16, 0.0f, 0.0f};
        data.lineHeight = 16;
        cMemoryStream* bytes = new cMemoryStream();
        ASSERT_TRUE(WriteFontData(*bytes, data));
        std::unique_ptr<cResource> font(cResourceManager::Instance()->CreateResource(
            "font", "packed" + std::to_string(id), cResourceFile(cSharedPtr<cStream>(bytes), "")));
        ASSERT_EQ(text->SetFont(id, static_cast<cFontResource*>(font.get())), id);
        testing::internal::CaptureStderr();
        sTextLayout layout = LayOut(15, c.mode, 0, c.text, id);
        LayOut(15, c.mode, 0, c.text, id);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(layout.vertexCount, 4 * c.quads);
        EXPECT_EQ(layout.bounds.max.x, c.maxX);
        if (c.logged) {
            const size_t first = log.find(c.logged);
            EXPECT_NE(first, std::string::npos) << log;
            EXPECT_EQ(log.find(c.logged, first + 1), std::string::npos) << "logged once: " << log;
        } else {
            EXPECT_EQ(log.find("has no glyph"), std::string::npos) << log;
        }
        // The renderer lets go of it before it goes.
        ASSERT_EQ(text->SetFont(id, grid->Get()), id);
        EXPECT_EQ(font->GetRefCount(), 0);
        ++id;
    }
}

TEST_F(GraphicsTextTest, DrawGlyphsHandsOneBatchInTheColourToTheDevice) {
    graphics->BeginFrame();
    sTextLayout layout = LayOut(100, 0, 0, u"ab cd");
    cGpuTexture* picture = grid->Get()->GetTextureResource()->GetTexture()->GetGpuTexture();
    // A texture left on stage 1 by earlier drawing is switched off.
    cGraphics::s_textureBound[1] = true;
    cGraphics::s_device->SetTexture(1, picture);
    hl::ClearGpuRecords();
    text->DrawGlyphs(layout, sColor(1.0f, 0.5f, 0.0f, 1.0f));
    std::vector<hl::sGpuRecord> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const hl::sGpuRecord& draw = draws[0];
    EXPECT_EQ(draw.call, hl::eGpuCall::DrawIndexed);
    EXPECT_EQ(draw.args[0], 0);  // base vertex
    EXPECT_EQ(draw.args[2], 16); // vertices
    EXPECT_EQ(draw.args[3], 0);  // first index
    EXPECT_EQ(draw.args[4], 8);  // triangles
    const sGpuState& s = draw.state;
    EXPECT_EQ(s.render[kRsTextureFactor], 0xFFFF7F00u);
    EXPECT_EQ(s.stage[0][kTsColorArg2], uint32_t(kArgFactor));
    EXPECT_EQ(s.stage[0][kTsAlphaArg2], uint32_t(kArgFactor));
    EXPECT_EQ(s.sampler[0][kSsMinFilter], uint32_t(kFilterLinear));
    EXPECT_EQ(s.textures[0], picture);
    EXPECT_EQ(s.textures[1], nullptr);
    EXPECT_EQ(s.vertexBuffer, text->GetVertexBuffer().GetBuffer());
    EXPECT_EQ(s.indexBuffer, graphics->GetQuadIndexBuffer()->GetBuffer());
    EXPECT_EQ(s.stride, sizeof(sTextVertex));
    EXPECT_EQ(cGraphics::s_triangleCount, 0u) << "text adds nothing to the frame counters";
    EXPECT_EQ(cGraphics::s_drawCallCount, 0u);
    // The buffer holds the layout's vertices.
    ASSERT_EQ(text->GetVertexBuffer().GetCount(), 16u);
    const sTextVertex* uploaded = static_cast<const sTextVertex*>(
        static_cast<const void*>(text->GetVertexBuffer().GetBuffer()->GetData()));
    EXPECT_EQ(test::ShowQuads(*grid->Get(), kPicture, kPicture, uploaded, 16), "ab cd");
    EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
}

TEST_F(GraphicsTextTest, AlignmentTranslatesTheBlockInTheTextBox) {
    struct sCase {
        uint32_t alignment;
        float x, y;
    };
    // Text box left 10, top 20, right 110, bottom 220; "ab" laid out 100 wide is 20 x 16.
    const sCase cases[] = {
        {0, 0.0f, 0.0f},
        {kTextAlignRight, 10.0f, 0.0f},   // lines already end at 100: box right - bounds right
        {kTextAlignCenter, 0.0f, 0.0f},   // lines already centred
        {kTextAlignBottom, 0.0f, 204.0f}, // 220 - 16
        {kTextAlignMiddle, 0.0f, 92.0f},  // (220 - 20) / 2 - 8
        {kTextAlignRight | kTextAlignMiddle, 10.0f, 92.0f},
        {8, 0.0f, 0.0f},
    };
    text->textBox[0] = 10;
    text->textBox[1] = 20;
    text->textBox[2] = 110;
    text->textBox[3] = 220;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.alignment);
        cMatrix world;
        world.Translation(cVector3d(5.0f, 6.0f, 7.0f));
        cGraphics::SetWorldTransform(world);
        sTextLayout layout = LayOut(100, 0, c.alignment, u"ab");
        hl::ClearGpuRecords();
        text->DrawGlyphs(layout, sColor());
        std::vector<hl::sGpuRecord> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const float* m = draws[0].state.world.m;
        EXPECT_FLOAT_EQ(m[12], 5.0f + c.x);
        EXPECT_FLOAT_EQ(m[13], 6.0f + c.y);
        EXPECT_FLOAT_EQ(m[14], 7.0f);
    }
}

TEST_F(GraphicsTextTest, ClippedTextUsesTheWorldPlanes) {
    hl::SetShaderVersions(0xFFFE0200, 0xFFFF0200);
    graphics->InitShaders(0x200, 0x200);
    ASSERT_TRUE(cGraphics::s_shadersAvailable);
    cBoundingBox box(cVector3d(0, 0, 0), cVector3d(50, 40, 1));
    graphics->SetClipRect(true, box);
    sTextLayout layout = LayOut(100, 0, 0, u"ab");
    hl::ClearGpuRecords();
    text->DrawGlyphs(layout, sColor());
    std::vector<hl::sGpuRecord> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const sGpuState& s = draws[0].state;
    EXPECT_EQ(s.render[kRsClipPlaneEnable], 0x0Fu);
    for (int i = 0; i < 4; ++i) {
        const sPlane& world = graphics->GetWorldClipPlanes()[i];
        EXPECT_FLOAT_EQ(s.clipPlanes[i][0], world.a);
        EXPECT_FLOAT_EQ(s.clipPlanes[i][3], world.d);
    }
    // Afterwards shader drawing gets its clip-space planes back.
    const sGpuState& after = cGraphics::s_device->GetState();
    EXPECT_FLOAT_EQ(after.clipPlanes[0][3], graphics->GetClipSpacePlanes()[0].d);
}

TEST_F(GraphicsTextTest, LongTextIsDrawnInBatchesThatSixteenBitIndicesReach) {
    const std::u16string longText(17000, u'a');
    sTextLayout layout = LayOut(0, kTextOneRun, 0, longText);
    ASSERT_EQ(layout.vertexCount, 68000u);
    hl::ClearGpuRecords();
    text->DrawGlyphs(layout, sColor());
    std::vector<hl::sGpuRecord> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 0);
    EXPECT_EQ(draws[0].args[2], 65536);
    EXPECT_EQ(draws[0].args[4], 32768);
    EXPECT_EQ(draws[1].args[0], 65536); // base vertex of the second batch
    EXPECT_EQ(draws[1].args[2], 2464);
    EXPECT_EQ(draws[1].args[4], 1232);
    EXPECT_GE(text->GetVertexBuffer().GetCapacity(), 68000u) << "the buffer grew";
    EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
}

TEST_F(GraphicsTextTest, PrintFormatsIntoTheBufferWithTheCurrentFont) {
    // No font selected: nothing.
    hl::ClearGpuRecords();
    text->Print(sColor(), 0, "ab");
    EXPECT_TRUE(Draws().empty());

    text->SelectFont(1);
    text->textBox[2] = 1024;
    text->textBox[3] = 768;
    hl::ClearGpuRecords();
    text->Print(sColor(), kTextAlignBottom, "%s=%d", "ab", 42); // '=' and the digits are not in the font
    std::vector<hl::sGpuRecord> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 20); // a, b and three glyphs of no size
    EXPECT_FLOAT_EQ(draws[0].state.world.m[13], 768.0f - kLine);

    // A result of 2000 units is cut to 999.
    hl::ClearGpuRecords();
    text->Print(sColor(), 0, "%s", std::string(2000, 'a').c_str());
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 4 * 999);
    EXPECT_EQ(text->GetVertexBuffer().GetCount(), 4u * 999u);
    const sTextVertex* uploaded = static_cast<const sTextVertex*>(
        static_cast<const void*>(text->GetVertexBuffer().GetBuffer()->GetData()));
    EXPECT_FLOAT_EQ(uploaded[4 * 998 + 2].x, 9990.0f);

    // UTF-8 arguments arrive as UTF-16.
    hl::ClearGpuRecords();
    text->Print(sColor(), 0, "a%sb", "\xC4\xAC");
    ASSERT_EQ(Draws().size(), 1u);
    uploaded = static_cast<const sTextVertex*>(
        static_cast<const void*>(text->GetVertexBuffer().GetBuffer()->GetData()));
    EXPECT_EQ(test::ShowQuads(*grid->Get(), kPicture, kPicture, uploaded, 12), "a<300>b");
}

} // namespace
