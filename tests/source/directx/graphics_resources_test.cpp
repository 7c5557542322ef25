// The graphics resource types: registration and the "fx" replacement, effect and model resources with
// damaged files, the font description and its binary form, and the texture reload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/model_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// A small effect that loads: a header line, one vertex and one fragment section, and technique T
// whose pass P names both. It is the counterpart of the "broken" text further down, whose
// technique has no pass.
const char* const kEffect = "zt-effect 1\n[vertex V]\nvoid main() {}\n[fragment F]\nvoid main() {}\n"
                            "[technique T]\npass P\nvertex V\nfragment F\n";

// Make forwards to the inherited MakeFromFile, so the resource gets its content through a file
// holding the given bytes. The tests never delete the pointer that comes back.
class GraphicsResourcesTest : public cFileResourceTest {
protected:
    cResource* Make(const std::string& type, const std::string& name, const std::string& bytes) {
        return MakeFromFile(type, name, bytes);
    }
};

// InitShaders decides what a later "fx" resource becomes, so the order of steps matters: before
// it, after a failed call, then after a successful one.
TEST_F(GraphicsResourcesTest, TypesAndExtensionsAndTheShaderSwitch) {
    struct sCase {
        const char* extension;
        const char* type;
    };
    // The extension goes in and the type name comes out. These resources belong to the unique_ptr,
    // unlike those made by Make.
    for (const sCase& c : {sCase{"fx", "fx"}, sCase{"glsl", "glsl"}, sCase{"model", "model"}}) {
        std::unique_ptr<cResource> resource(manager->CreateByExtension(c.extension, "x", cResourceFile()));
        ASSERT_TRUE(resource);
        EXPECT_STREQ(resource->GetTypeName(), c.type);
    }
    // The font is created by its type name, so the dynamic type is what shows that the right
    // creator ran.
    std::unique_ptr<cResource> font(manager->CreateResource("font", "f", cResourceFile()));
    EXPECT_NE(dynamic_cast<cFontResource*>(font.get()), nullptr);

    // Without shaders "fx" is the placeholder that no effect search finds.
    cResource* placeholder = Make("fx", "early", kEffect);
    EXPECT_NE(dynamic_cast<cFakeShaderResourceDX*>(placeholder), nullptr);
    EXPECT_EQ(manager->Find<cShaderResource>("early"), nullptr);

    // Too old a device keeps it so, with a log line.
    hl::SetShaderVersions(0xFFFE0101, 0xFFFF0300);
    testing::internal::CaptureStderr();
    graphics->InitShaders(0x200, 0x200);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not initialize shaders"), std::string::npos);
    EXPECT_NE(dynamic_cast<cFakeShaderResourceDX*>(Make("fx", "still", kEffect)), nullptr);

    // Shaders 2.0 replace the creator: later resources are effects.
    hl::SetShaderVersions(0xFFFE0200, 0xFFFF0200);
    // The failed call before does not block this one; InitShaders can be tried again once the
    // device reports enough.
    graphics->InitShaders(0x200, 0x200);
    EXPECT_NE(dynamic_cast<cShaderResource*>(Make("fx", "later", kEffect)), nullptr);
    cShaderResource* found = manager->Find<cShaderResource>("later");
    ASSERT_NE(found, nullptr);
    // Find has taken a reference and loaded the effect, so it is present without an explicit Load.
    EXPECT_NE(found->GetEffect(), nullptr);
    EXPECT_EQ(found->GetEffect()->GetName(), "later");
    manager->Release(found);
    // The last reference is gone, so the effect is unloaded, but the resource object itself stays
    // and can still be asked.
    EXPECT_EQ(found->GetEffect(), nullptr);
}

TEST_F(GraphicsResourcesTest, DamagedEffectsAndModelsLoadAsNothing) {
    graphics->InitShaders(0x200, 0x200);
    Make("fx", "broken", "zt-effect 1\n[technique T]\n");
    // The first 40 bytes of a good model, so the start is readable and the data runs out part way.
    Make("model", "cut", WriteTestModel(TestQuadModel()).substr(0, 40));
    Make("model", "quad", WriteTestModel(TestQuadModel()));

    // The capture starts after the three Make calls: loading, and with it the error lines, happens
    // in Find.
    testing::internal::CaptureStderr();
    cShaderResource* effect = manager->Find<cShaderResource>("broken");
    cModelResource* cut = manager->Find<cModelResource>("cut");
    std::string log = testing::internal::GetCapturedStderr();
    // A damaged file still gives a resource; only its content is null. Users of Find have to check
    // both.
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetEffect(), nullptr);
    EXPECT_NE(log.find("Error: Effect 'broken' is damaged: line 2: technique \"T\" has no pass"), std::string::npos)
        << log;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetModel(), nullptr);
    EXPECT_NE(log.find("Error: Model 'cut' is damaged: "), std::string::npos) << log;

    cModelResource* quad = manager->Find<cModelResource>("quad");
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->GetModel(), nullptr);
    EXPECT_EQ(quad->GetModel()->name, "quad");
    // The buffers are filled from the file.
    ASSERT_NE(quad->GetModel()->vertexBuffer, nullptr);
    EXPECT_EQ(quad->GetModel()->vertexBuffer->GetCount(), 4u);
    EXPECT_EQ(quad->GetModel()->vertexBuffer->GetStride(), 20u);
    EXPECT_EQ(quad->GetModel()->vertexBuffer->GetFvf(), 0x102u);
    ASSERT_NE(quad->GetModel()->indexBuffer, nullptr);
    EXPECT_EQ(quad->GetModel()->indexBuffer->GetCount(), 6u);
    // Reading an index shows that the data arrived and not just the count: the fifth index names
    // vertex 3, the last of the four.
    uint16_t* indices = quad->GetModel()->indexBuffer->Lock(0, 0);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices[4], 3u);
    quad->GetModel()->indexBuffer->Unlock();
    manager->Release(quad);
    EXPECT_EQ(quad->GetModel(), nullptr);
    // Find took a reference on the damaged resources too, so they are given back like the good
    // one.
    manager->Release(effect);
    manager->Release(cut);
}

// Parses the text into the caller's document and returns its root element. The pointer leads into
// the document, which must therefore outlive its use. A failed parse is recorded as a test failure
// but does not stop the caller.
cXmlNode* ParseElement(cXmlDocument& document, const std::string& xml) {
    cMemoryStream stream;
    stream.Write(xml.data(), static_cast<uint32_t>(xml.size()));
    // Writing left the position at the end; without the rewind, Load would find nothing to read.
    stream.Seek(0, kStreamBegin);
    EXPECT_TRUE(document.Load(stream));
    return &document.GetRoot();
}

TEST_F(GraphicsResourcesTest, FontDescription) {
    cXmlDocument document;
    // The root is the list, so the font is its first child. Two symbols are usable, 65 and 300;
    // the others have no code, a negative code, or one above 65535. The last texture element has
    // no name and must not replace "glyphs".
    cXmlNode* element = ParseElement(document, R"(<list><resource name="f" type="font" scale="2" upper="true">
        <texture name="glyphs"/>
        <symbol char="65" rect="1 2 11 16" left="0.5" right="1.5"/>
        <symbol char="300" rect="0 0 8 16"/>
        <symbol rect="0 0 9 40"/>
        <symbol char="-1" rect="0 0 9 40"/>
        <symbol char="70000" rect="0 0 9 40"/>
        <texture/>
    </resource></list>)");
    ASSERT_NE(element, nullptr);
    cFontResource font("f", cResourceFile());
    testing::internal::CaptureStderr();
    ASSERT_NE(element->GetFirstChild(), nullptr);
    font.ReadXml(element->GetFirstChild());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(font.GetTextureName(), "glyphs");
    // The glyph table is indexed by character code, so the highest accepted code, 300, makes it
    // 301 long. Code 70000 must not stretch it.
    ASSERT_EQ(font.GetGlyphs().size(), 301u);
    // A rect is read as left, top, right, bottom: "1 2 11 16" gives left 1 and bottom 16.
    EXPECT_EQ(font.GetGlyphs()[65].left, 1);
    EXPECT_EQ(font.GetGlyphs()[65].bottom, 16);
    EXPECT_EQ(font.GetGlyphs()[65].rightBearing, 1.5f);
    EXPECT_EQ(font.GetGlyphs()[300].right, 8);
    // Codes between the described ones have entries as well, with an empty rectangle.
    EXPECT_EQ(font.GetGlyphs()[64].right, 0);
    EXPECT_EQ(font.GetGlyphs()[299].bottom, 0);
    EXPECT_EQ(font.GetLineHeight(), 16); // heights 14 and 16; the symbols without code are ignored
    // The description has no space attribute, unlike the second one below, whose 5 is taken as
    // written.
    EXPECT_EQ(font.GetSpaceWidth(), 3);
    EXPECT_EQ(font.GetScale(), 2.0f);
    EXPECT_TRUE(font.IsUpper());
    EXPECT_NE(log.find("symbol 70000 is beyond the code units"), std::string::npos) << log;

    cXmlDocument plain;
    cFontResource defaults("d", cResourceFile());
    // Here the root is the resource itself, with neither texture nor symbols, so what the checks
    // see beyond the space width are the defaults.
    defaults.ReadXml(ParseElement(plain, R"(<resource name="d" type="font" space="5"/>)"));
    EXPECT_EQ(defaults.GetSpaceWidth(), 5);
    EXPECT_EQ(defaults.GetScale(), 1.0f);
    EXPECT_FALSE(defaults.IsUpper());
    // The table has at least 256 entries, even when no symbol is described.
    EXPECT_EQ(defaults.GetGlyphs().size(), 256u);
    // No texture name: the load fails and binds nothing.
    EXPECT_FALSE(defaults.Load());
    EXPECT_EQ(defaults.GetTextureResource(), nullptr);
}

TEST_F(GraphicsResourcesTest, FontBinaryFormRoundTripsAndDamageKeepsTheDescription) {
    cXmlDocument document;
    cFontResource font("f", cResourceFile());
    // The upper flag is written as "1" here and as "true" in the description test; both switch it
    // on.
    font.ReadXml(ParseElement(document, R"(<resource name="f" type="font" space="7" scale="0.5" upper="1">
        <texture name="glyphs"/><symbol char="66" rect="3 4 5 20" left="1" right="2"/></resource>)"));
    cMemoryStream saved;
    ASSERT_TRUE(font.Save(saved));
    std::string bytes(saved.GetBuffer(), saved.GetSize());
    // Name length 4, "glyphs" 6, line height 4, glyph count 4, then 256 glyphs of 24 bytes, space
    // 4, scale 4 and the upper flag 1: 6171 bytes.
    EXPECT_EQ(bytes.size(), 4u + 6 + 4 + 4 + 256 * 24 + 4 + 4 + 1);

    cFontResource* packed = static_cast<cFontResource*>(Make("font", "packed", bytes));
    EXPECT_TRUE(packed->Load()); // no texture of that name: bound to nothing, but loaded
    EXPECT_EQ(packed->GetTextureResource(), nullptr);
    EXPECT_EQ(packed->GetTextureName(), "glyphs");
    EXPECT_EQ(packed->GetGlyphs().size(), 256u);
    EXPECT_EQ(packed->GetGlyphs()[66].bottom, 20);
    EXPECT_EQ(packed->GetGlyphs()[66].leftBearing, 1.0f);
    // The one symbol reaches from 4 to 20, which makes 16.
    EXPECT_EQ(packed->GetLineHeight(), 16);
    EXPECT_EQ(packed->GetSpaceWidth(), 7);
    EXPECT_EQ(packed->GetScale(), 0.5f);
    EXPECT_TRUE(packed->IsUpper());

    // A glyph count beyond the bytes, and a cut file: logged, the described font stays.
    std::string huge = bytes;
    // Offset 17 is the highest byte of the little-endian glyph count, so 256 (0x00000100) becomes
    // 0x7F000100, over two thousand million glyphs.
    huge[4 + 6 + 4 + 3] = '\x7F';
    // The second form lacks just its last byte, the upper flag. The sizes are 6171 and 6170, so
    // the two resource names built from them differ.
    for (const std::string& damaged : {huge, bytes.substr(0, bytes.size() - 1)}) {
        cFontResource* broken = static_cast<cFontResource*>(Make("font", "broken" + std::to_string(damaged.size()), damaged));
        cXmlDocument again;
        // The description is read before the load, so there is something to fall back on when the
        // bytes are refused.
        broken->ReadXml(ParseElement(again, R"(<resource type="font"><texture name="kept"/></resource>)"));
        testing::internal::CaptureStderr();
        // Load succeeds on the description alone. What made it fail for the font without a texture
        // name was the empty name, not the lack of a packed form.
        EXPECT_TRUE(broken->Load());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
        EXPECT_EQ(broken->GetTextureName(), "kept");
        EXPECT_EQ(broken->GetGlyphs().size(), 256u);
    }
}

// The packed form's tail, after the glyphs, from bytes written out by hand: u32 space, f32 scale, u8 upper.
TEST_F(GraphicsResourcesTest, FontBinaryTailFieldsFromFixedBytes) {
    // The length is passed explicitly because the bytes contain zeros, at which a plain literal
    // would end. It comes to 37 bytes, and the numbers are little-endian: 1.0 is 00 00 80 3F.
    const std::string head("\x01\x00\x00\x00" "t"          // texture name "t"
                           "\x0C\x00\x00\x00"                // line height 12
                           "\x01\x00\x00\x00"                // one glyph:
                           "\x01\x00\x00\x00\x02\x00\x00\x00" // left 1, top 2
                           "\x03\x00\x00\x00\x0E\x00\x00\x00" // right 3, bottom 14
                           "\x00\x00\x80\x3F\x00\x00\x00\x40", // bearings 1.0, 2.0
                           4 + 1 + 4 + 4 + 24);
    // Each tail is 9 bytes. The first has an upper byte of 2, which must count as true; the second
    // has the space bytes 00 01 00 00, which give 256 only if the low byte is read first.
    struct sCase {
        std::string tail;
        int32_t space;
        float scale;
        bool upper;
    } cases[] = {
        {std::string("\x05\x00\x00\x00" "\x00\x00\x40\x3F" "\x02", 9), 5, 0.75f, true},
        {std::string("\x00\x01\x00\x00" "\x00\x00\xC0\x3F" "\x00", 9), 256, 1.5f, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.space);
        const std::string bytes = head + c.tail;
        cMemoryStream stream;
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream.Seek(0, kStreamBegin);
        sFontData read;
        ASSERT_TRUE(ReadFontData(stream, read));
        // 37 bytes of head and 9 of tail: the reader must stop at 46, having taken neither too
        // little nor too much.
        EXPECT_EQ(stream.GetPosition(), bytes.size()) << "the tail ends the form";
        EXPECT_EQ(read.textureName, "t");
        EXPECT_EQ(read.lineHeight, 12);
        ASSERT_EQ(read.glyphs.size(), 1u);
        EXPECT_EQ(read.glyphs[0].bottom, 14);
        EXPECT_EQ(read.glyphs[0].rightBearing, 2.0f);
        EXPECT_EQ(read.space, c.space);
        EXPECT_EQ(read.scale, c.scale);
        EXPECT_EQ(read.upper, c.upper);
        // Written back the same, the upper flag as 0 or 1.
        cMemoryStream written;
        ASSERT_TRUE(WriteFontData(written, read));
        std::string expected = bytes;
        // This changes the first case only, where the 2 that was read is written back as 1.
        expected.back() = c.upper ? '\x01' : '\x00';
        EXPECT_EQ(std::string(written.GetBuffer(), written.GetSize()), expected);
    }
}

// Malformed packed forms are refused whole, before anything is allocated for what the bytes do not hold,
// and leave the caller's description as it was; malformed symbols of a description are skipped or kept
// in range.
TEST_F(GraphicsResourcesTest, MalformedFontForms) {
    // A form small enough to cut at every position. Its offsets, used below: name length at 0, "t"
    // at 4, line height at 5, glyph count at 9, glyphs at 13, tail at 61, end at 70.
    sFontData small;
    small.textureName = "t";
    small.glyphs = {sGlyph{1, 2, 3, 4, 0.5f, 0.25f}, sGlyph{5, 6, 7, 8, 0.0f, 1.0f}};
    small.lineHeight = 9;
    cMemoryStream written;
    ASSERT_TRUE(WriteFontData(written, small));
    const std::string bytes(written.GetBuffer(), written.GetSize());
    ASSERT_EQ(bytes.size(), 4u + 1 + 4 + 4 + 2 * 24 + 4 + 4 + 1);
    // Copies the number in the machine's byte order, which fits the form on a little-endian
    // machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };

    struct sCase {
        std::string name;
        std::string bytes;
    };
    std::vector<sCase> cases;
    // Every proper prefix, from no bytes to 69, so the cut falls inside each field and between
    // fields.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        cases.push_back({"cut to " + std::to_string(cut) + " bytes", bytes.substr(0, cut)});
    cases.push_back({"texture name longer than the bytes", u32(0xFFFFFFF0u) + bytes.substr(4)});
    // With 24 bytes a glyph this count needs far more than 32 bits can hold, so a size worked out
    // in 32 bits would wrap.
    cases.push_back({"glyph count beyond the bytes", bytes.substr(0, 9) + u32(0xFFFFFFFFu) + bytes.substr(13)});
    // Three glyphs need 72 bytes, but after the count only 57 are left, 48 of glyphs and 9 of
    // tail.
    cases.push_back({"one glyph more than the bytes", bytes.substr(0, 9) + u32(3) + bytes.substr(13)});
    // More glyphs than UTF-16 has code units, every byte of them present.
    cases.push_back({"glyphs beyond the code units", bytes.substr(0, 9) + u32(cFontResource::kMaxGlyphs + 1) +
                                                         std::string((cFontResource::kMaxGlyphs + 1) * 24, '\0') +
                                                         bytes.substr(13 + 48)});
    // The last case holds all the bytes it announces, so it can be refused only by the limit on
    // the glyph count, not by a lack of data.
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        stream.Seek(0, kStreamBegin);
        // Filled with recognisable values, so that a reader which stores fields before it has
        // checked the whole form would be noticed.
        sFontData kept;
        kept.textureName = "kept";
        kept.glyphs.resize(3);
        EXPECT_FALSE(ReadFontData(stream, kept));
        EXPECT_EQ(kept.textureName, "kept");
        EXPECT_EQ(kept.glyphs.size(), 3u);
    }
    // The untouched bytes do read, so the refusals above come from the damage and not from the
    // sample.
    cMemoryStream whole;
    whole.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    whole.Seek(0, kStreamBegin);
    sFontData read;
    ASSERT_TRUE(ReadFontData(whole, read));
    EXPECT_EQ(read.glyphs.size(), 2u);
    EXPECT_EQ(read.glyphs[1].bottom, 8);

    // Symbols: out-of-range codes are skipped, a rectangle that is not four numbers reads as empty, and
    // extreme rectangles keep the line height in range.
    cXmlDocument document;
    cFontResource font("f", cResourceFile());
    testing::internal::CaptureStderr();
    // In turn: a code too large for 32 bits, the first code past 65535, a rect of three numbers,
    // one whose height of 4294967295 does not fit an int32_t, and one without numbers.
    font.ReadXml(ParseElement(document, R"(<resource type="font">
        <symbol char="99999999999" rect="0 0 1 1"/>
        <symbol char="65536" rect="0 0 1 1"/>
        <symbol char="66" rect="1 2 3"/>
        <symbol char="67" rect="0 -2147483648 10 2147483647"/>
        <symbol char="68" rect="x y z w" left="nan" right="1e40"/>
    </resource>)"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("symbol 65536 is beyond the code units"), std::string::npos) << log;
    // The highest accepted code is 68, so the table keeps its smallest size; the two large codes
    // did not stretch it.
    EXPECT_EQ(font.GetGlyphs().size(), 256u);
    // Nothing of the short rect is kept: the 3 in third place does not become the right edge.
    EXPECT_EQ(font.GetGlyphs()[66].right, 0);
    EXPECT_EQ(font.GetGlyphs()[67].bottom, 2147483647);
    // The height is held at the largest int32_t instead of wrapping to a negative number.
    EXPECT_EQ(font.GetLineHeight(), 2147483647);
    EXPECT_EQ(font.GetGlyphs()[68].right, 0);
}

// A texture type that counts its loads, for the reload.
class cCountingTexture : public cTextureResource {
public:
    using cTextureResource::cTextureResource;
    bool Load() override {
        ++loads;
        return true;
    }
    bool Unload() override {
        ++unloads;
        return cTextureResource::Unload();
    }
    int loads = 0;
    int unloads = 0;
};

TEST_F(GraphicsResourcesTest, ReloadKeepsTheReferences) {
    // Both textures live on the stack and are registered by hand. They have to be unregistered
    // before the test returns, or the registry would keep pointers to dead objects.
    cCountingTexture held("held", cResourceFile());
    cCountingTexture idle("idle", cResourceFile());
    held.Register();
    idle.Register();
    for (int i = 0; i < 3; ++i)
        manager->AddRef(&held);
    // Three references, one load: only the first one loads.
    ASSERT_EQ(held.loads, 1);
    cTextureResource::ReloadAll();
    EXPECT_EQ(held.unloads, 1);
    EXPECT_EQ(held.loads, 2);
    EXPECT_EQ(held.GetRefCount(), 3);
    // A texture without references is not loaded, and the reload leaves it so.
    EXPECT_EQ(idle.loads, 0);
    EXPECT_EQ(idle.unloads, 0);
    // The font's texture is found in the same registry.
    cXmlDocument document;
    cFontResource font("f", cResourceFile());
    font.ReadXml(ParseElement(document, R"(<resource type="font"><texture name="held"/></resource>)"));
    ASSERT_TRUE(font.Load());
    EXPECT_EQ(font.GetTextureResource(), &held);
    // Loading the font takes a reference of its own, and Unload gives it back, taking the count
    // from 3 to 4 and back to 3.
    EXPECT_EQ(held.GetRefCount(), 4);
    font.Unload();
    EXPECT_EQ(held.GetRefCount(), 3);
    for (int i = 0; i < 3; ++i)
        manager->Release(&held);
    held.Unregister();
    idle.Unregister();
}

} // namespace

namespace {

TEST_F(GraphicsResourcesTest, TexturesLoadFromTheirFilesAndDamageLeavesThemEmpty) {
    std::vector<uint32_t> white(4 * 4, 0xFFFFFFFF);
    tBytes png = MakePng(4, 4, white);
    tBytes aimg;
    // An aimg is two pictures in a row, colour then alpha, each preceded by its size as four
    // bytes, lowest first.
    for (int i = 0; i < 4; ++i)
        aimg.push_back(static_cast<uint8_t>(png.size() >> (8 * i)));
    aimg.insert(aimg.end(), png.begin(), png.end());
    tBytes alpha = MakeBmp(4, 4, std::vector<uint32_t>(16, 0xFF808080), 24);
    for (int i = 0; i < 4; ++i)
        aimg.push_back(static_cast<uint8_t>(alpha.size() >> (8 * i)));
    aimg.insert(aimg.end(), alpha.begin(), alpha.end());
    struct sCase {
        const char* name;
        const char* type;
        tBytes bytes;
        bool empty;
        const char* logged;
    };
    const sCase cases[] = {
        {"png", "texture", png, false, nullptr},
        {"aimg", "alpha_texture", aimg, false, nullptr},
        // Each is told once, with where its bytes are and what asked for it.
        {"damaged image", "texture", tBytes(64, 0x33), true,
         "cannot be read as a picture, used by model hut\n"},
        {"empty aimg", "alpha_texture", tBytes(), true, "is empty, used by model hut\n"},
        {"damaged aimg", "alpha_texture", tBytes(40, 0x7F), true,
         "cannot be read as a colour and an alpha picture, used by model hut\n"},
    };
    for (const sCase& c : cases) {
        cResource* resource = Make(c.type, c.name, std::string(c.bytes.begin(), c.bytes.end()));
        ::testing::internal::CaptureStderr();
        {
            // Names who is asking while it is in scope. The AddRef, which loads the texture, must
            // happen inside, or the warning could not say "used by model hut".
            cResourceUser user("model hut");
            manager->AddRef(resource);
        }
        std::string log = ::testing::internal::GetCapturedStderr();
        auto* texture = dynamic_cast<cTextureResource*>(resource);
        ASSERT_NE(texture, nullptr) << c.name;
        // Damage still leaves a texture object, so users get an empty texture and not a null
        // pointer.
        ASSERT_NE(texture->GetTexture(), nullptr) << c.name;
        EXPECT_EQ(texture->GetTexture()->IsEmpty(), c.empty) << c.name;
        if (c.logged) {
            // The reader's own error says what is wrong with the bytes; the one warning names the file.
            const std::string told = "Warning: Texture " + std::string(c.name) + " (" +
                                     resource->GetFile().GetPath() + ") " + c.logged;
            EXPECT_NE(log.find(told), std::string::npos) << c.name << ": " << log;
            // The first and the last "Warning:" are at the same place, so there is exactly one.
            EXPECT_EQ(log.find("Warning:"), log.rfind("Warning:")) << c.name << ": " << log;
        }
        // The search returns the same object and adds a reference. Only that one is released; the
        // reference from AddRef stays.
        EXPECT_EQ(FindResource<cTextureResource>(c.name), texture) << c.name;
        manager->Release(resource); // the find's reference
    }
    for (const char* extension : {"bmp", "jpg", "png", "dds", "tga", "pvr", "aimg"}) {
        std::unique_ptr<cResource> resource(manager->CreateByExtension(extension, "x", cResourceFile()));
        ASSERT_TRUE(resource) << extension;
        EXPECT_STREQ(resource->GetTypeName(), std::string(extension) == "aimg" ? "alpha_texture" : "texture");
    }
}

TEST_F(GraphicsResourcesTest, AChangeOfTextureQualityReloadsTexturesInTheNewFormat) {
    tBytes png = MakePng(4, 4, std::vector<uint32_t>(16, 0xFF808080));
    cResource* resource = Make("texture", "picture", std::string(png.begin(), png.end()));
    // The reference keeps the picture loaded, so a change of quality has something to reload.
    manager->AddRef(resource);
    auto* texture = static_cast<cTextureResource*>(resource);
    EXPECT_EQ(texture->GetTexture()->GetFormat(), PF_A8R8G8B8);
    graphics->SetTextureQuality(false);
    // The reload happens inside SetTextureQuality. The texture is asked for again each time,
    // because the reload may replace it.
    EXPECT_EQ(texture->GetTexture()->GetFormat(), PF_DXT3);
    EXPECT_EQ(resource->GetRefCount(), 1);
    graphics->SetTextureQuality(true);
    EXPECT_EQ(texture->GetTexture()->GetFormat(), PF_A8R8G8B8);
}

} // namespace
