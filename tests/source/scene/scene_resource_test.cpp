// Scene descriptions: the XML form inside declaration lists, the packed form (field order, round trips,
// truncated and crafted files), the path index, the resource's life, and building objects from a
// description through the factory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/Archiver/archiver.h"
#include "source/directx/graphics.h"
#include "source/resource/resource_group.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_desc.h"
#include "source/scene/scene_resource.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/recording_visual.h"
#include "tests/support/scene_content.h"
#include "tests/support/temp_folder.h"

namespace {

using test::MemoryOf;

using Strings = std::vector<std::string>;

// The factory creates probes through a plain function that takes a name and a parent, which leaves
// no way to pass a log along. The fixture points this at its own list for the length of a test;
// while it is null, probes record nothing.
Strings* g_events = nullptr;

// Records OnCreate and OnEnableChanged; carries a recording visual so model names and animation speeds
// reach it.
class cProbeObject : public cGameObject {
public:
    cProbeObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        // Members are constructed before the constructor's body runs, so the log whose address is
        // handed over here already exists.
        SetVisual(new cRecordingVisual(this, &visualLog));
    }
    std::string GetTypeName() const override { return "probe"; }
    void OnCreate() override { Note("create:"); }
    // The flag is read after it has changed, so the entry tells the new state.
    void OnEnableChanged() override { Note(properties.enabled ? "enable:" : "disable:"); }
    void Note(const char* what) {
        if (g_events)
            g_events->push_back(what + name);
    }
    // Has the signature the factory expects of a creator, so it can be registered under a type
    // name.
    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cProbeObject(name, parent);
    }

    // Kept per object, unlike the shared event list, so a test can read what one particular
    // probe's visual was told.
    sVisualLog visualLog;
};

// A creator that is registered and yet yields nothing. Its type has a valid index, which sets this
// failure apart from that of an unknown type with index -1.
cGameObject* RefuseToCreate(const std::string&, cGameObject*) {
    return nullptr;
}

// A stream that was never written may have no buffer. The empty literal then takes the place of
// the null pointer, and a size of 0 gives an empty string.
std::string Bytes(cMemoryStream& stream) {
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

// A record of the packed form, field by field in file order.
cByteBuilder& PackedRecord(cByteBuilder& b, const std::string& name, const std::string& type,
                           uint32_t children) {
    // The strings are the name, type, model and motion, the last two left empty. The type is
    // stored by name, so the reader can turn it into an index of its own factory.
    b.Str(name).Str(type).Str("").Str("");
    // Twelve numbers make four rows of three. The ones fall on 0, 4 and 8, the diagonal, and the
    // last row, the translation, stays zero.
    for (int i = 0; i < 12; ++i)
        b.F32(i % 4 == 0 ? 1.0f : 0.0f); // rows of the identity, three columns each
    // The visible and enable flags, then the number of children. The children must be written
    // straight after this, each one complete, and only then the tail of this record.
    b.Byte(1).Byte(1).U32(children);
    return b;
}
// Closes a record opened by PackedRecord: no animations, no properties, no clips, shader
// requirement 0 and a white opaque colour. Records nest like brackets, so the tail of a parent
// comes after the tails of its children.
cByteBuilder& PackedTail(cByteBuilder& b) {
    return b.U32(0).U32(0).U32(0).I32(0).F32(1).F32(1).F32(1).F32(1);
}

class SceneResourceTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        cHeadlessSceneTest::SetUp();
        // Declaring and reading scenes look types up in this factory, so both names must be known
        // before a test makes its first scene.
        manager->factory.Register("probe", &cProbeObject::Create);
        manager->factory.Register("refuser", &RefuseToCreate);
        g_events = &events;
    }
    void TearDown() override {
        // Cleared before the base class takes the scene down, so probes that go away there cannot
        // add entries to the list.
        g_events = nullptr;
        // A static that outlives the test. It is put back here and not in the test that changes
        // it, so a fatal assertion there cannot leave it set for later tests.
        cGraphics::s_shadersAvailable = false;
        cHeadlessSceneTest::TearDown();
    }

    // A scene declared with the given objects, as a declaration list would make it.
    std::unique_ptr<cSceneResource> Declare(const std::string& name, const std::string& objects) {
        const std::string text = "<resource name=\"" + name + "\" type=\"scene_resource\">" + objects + "</resource>";
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        // Writing left the position at the end, and the parser reads from the current position.
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        EXPECT_TRUE(document.Load(stream)) << text;
        // The resource gets an empty file, so its tree can only come from ReadXml. The document
        // dies on return, so the scene must not depend on it afterwards.
        std::unique_ptr<cSceneResource> scene(new cSceneResource(name, cResourceFile()));
        scene->ReadXml(&document.GetRoot());
        return scene;
    }
    // The first object of a scene declared with one element.
    sObjectDesc One(const std::string& element) {
        std::unique_ptr<cSceneResource> scene = Declare("s", element);
        EXPECT_EQ(scene->GetRoot()->children.size(), 1u) << element;
        // Returned as a copy because the scene is destroyed here. If no object was read, the
        // failure is already recorded and a default record avoids indexing an empty list.
        return scene->GetRoot()->children.empty() ? sObjectDesc() : scene->GetRoot()->children[0];
    }
    static std::string Pack(const sObjectDesc& record) {
        cMemoryStream stream;
        EXPECT_TRUE(WriteObjectDesc(stream, record));
        return Bytes(stream);
    }
    // Expected indexes are looked up by type name, so the tests do not depend on the order in
    // which types were registered.
    int Index(const char* type) { return manager->factory.GetIndex(type); }

    Strings events;
};

// ---- the XML form ----

TEST_F(SceneResourceTest, XmlAttributesSetTheirFieldsAndTheRestBecomeProperties) {
    struct sCase {
        const char* element;
        std::function<void(const sObjectDesc&)> check;
    } cases[] = {
        {"<object/>",
         [](const sObjectDesc& d) {
             EXPECT_EQ(d.name, "");
             EXPECT_EQ(d.local, cMatrix());
             EXPECT_EQ(d.colour, sColor(1, 1, 1, 1));
             EXPECT_TRUE(d.visible && d.enable);
             EXPECT_EQ(d.shaderRequirement, 0);
             EXPECT_TRUE(d.model.empty() && d.motion.empty() && d.properties.empty());
         }},
        {"<object name=\"ok\" model=\"Button_Big\" motion=\"Pulse_Slow\"/>",
         [](const sObjectDesc& d) {
             EXPECT_EQ(d.name, "ok");
             EXPECT_EQ(d.model, "Button_Big");
             EXPECT_EQ(d.motion, "pulse_slow") << "motion names are lower-cased";
         }},
        {"<object local=\"1 2 3 4 5 6 7 8 9 10 11 12\"/>",
         [](const sObjectDesc& d) {
             // The text gives three numbers for each of the four rows. The fourth column is not in
             // the text and is filled in as 0, 0, 0, 1.
             EXPECT_EQ(d.local, cMatrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1));
         }},
        {"<object local=\" 2\t0 0  0 2 0 0 0 2 -5.5 1e2 x 7\"/>",
         [](const sObjectDesc& d) {
             // Tabs and repeated spaces separate numbers as a single space does. The "x" stands in
             // the twelfth place, which therefore keeps the identity's 0; the 7 behind it is not
             // moved up to fill the gap.
             EXPECT_EQ(d.local, cMatrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -5.5f, 100, 0, 1))
                 << "numbers from the first that does not parse keep the identity's";
         }},
        {"<object color=\"0.5 1 0 0\"/>",
         [](const sObjectDesc& d) { EXPECT_EQ(d.colour, sColor(1, 0, 0, 0.5f)) << "alpha, red, green, blue"; }},
        {"<object color=\"0.25 0.5\"/>",
         [](const sObjectDesc& d) { EXPECT_EQ(d.colour, sColor(0.5f, 1, 1, 0.25f)); }},
        {"<object visible=\"True\" enable=\"0\"/>",
         [](const sObjectDesc& d) { EXPECT_FALSE(d.visible || d.enable) << "only 1 and true are true"; }},
        {"<object visible=\"1\" enable=\"true\"/>", [](const sObjectDesc& d) { EXPECT_TRUE(d.visible && d.enable); }},
        {"<object visible=\"yes\" enable=\"\"/>", [](const sObjectDesc& d) { EXPECT_FALSE(d.visible || d.enable); }},
        {"<object shader_req=\"must_be\"/>", [](const sObjectDesc& d) { EXPECT_EQ(d.shaderRequirement, 1); }},
        {"<object shader_req=\"must_not_be\"/>", [](const sObjectDesc& d) { EXPECT_EQ(d.shaderRequirement, 2); }},
        {"<object shader_req=\"MUST_BE\"/>", [](const sObjectDesc& d) { EXPECT_EQ(d.shaderRequirement, 0); }},
        {"<object text=\"Play\" sort=\"3\" name=\"x\" on_click=\"start\"/>",
         [](const sObjectDesc& d) {
             // The name went to its own field and is missing from this list, although it stood
             // between two of the properties.
             EXPECT_EQ(d.properties, (std::vector<sObjectProperty>{{"text", "Play"}, {"sort", "3"}, {"on_click", "start"}}))
                 << "in document order";
         }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.element);
        // The record that One returns is a temporary. It lives until the check has finished, so
        // the check may use the reference but not keep it.
        c.check(One(c.element));
    }
}

TEST_F(SceneResourceTest, XmlChildElementsAreClipsAnimationsOrObjectsAndUnknownTypesAreObjects) {
    const sObjectDesc d = One("<gadget name=\"b\">"
                              "<add_motion name=\"appear\" target=\"t\" first=\"0\" last=\"30.5\" length=\"1.5\" loop=\"1\"/>"
                              "<add_motion name=\"plain\"/>"
                              "<animation name=\"idle\" speed=\"2\"/><animation/>"
                              "<widget name=\"w\"><geometry name=\"inner\"/></widget>"
                              "<probe name=\"p\"/>"
                              "</gadget>");
    EXPECT_EQ(d.typeIndex, Index("object")) << "\"gadget\" is not registered in this scene manager";
    // The first frame is not set here although the element gives it as 0, so the comparison relies
    // on 0 being the default as well.
    sMotionClip appear;
    appear.name = "appear";
    appear.target = "t";
    appear.last = 30.5f;
    appear.length = 1.5f;
    appear.loop = 1;
    // An element with only a name must equal a default clip in all its other fields.
    sMotionClip plain;
    plain.name = "plain";
    EXPECT_EQ(d.clips, (std::vector<sMotionClip>{appear, plain}));
    // An animation element without attributes is not dropped: it gives an entry with an empty name
    // and a speed of 1.
    EXPECT_EQ(d.animations, (std::vector<sAnimationSpeed>{{"idle", 2.0f}, {"", 1.0f}}));
    // Of the six elements inside the gadget only the widget and the probe become children. The two
    // clips and two animations went to their own lists.
    ASSERT_EQ(d.children.size(), 2u);
    EXPECT_EQ(d.children[0].name, "w");
    EXPECT_EQ(d.children[0].typeIndex, Index("object"));
    ASSERT_EQ(d.children[0].children.size(), 1u);
    EXPECT_EQ(d.children[1].typeIndex, Index("probe"));
}

TEST_F(SceneResourceTest, PathsBeginWithTheSceneNameAndTheFirstOfEqualPathsWins) {
    std::unique_ptr<cSceneResource> scene =
        Declare("menu", "<object name=\"panel\"><object name=\"ok\" text=\"first\"/><object name=\"ok\" text=\"second\"/>"
                        "</object><object name=\"panel\"><object name=\"cancel\"/></object>");
    ASSERT_NE(scene->GetRoot(), nullptr);
    EXPECT_EQ(scene->FindObject("menu"), scene->GetRoot());
    EXPECT_EQ(scene->GetRoot()->typeIndex, Index("object"));
    // Two siblings share this path, and comparing addresses tells which of them was indexed.
    EXPECT_EQ(scene->FindObject("menu/panel"), &scene->GetRoot()->children[0]);
    ASSERT_NE(scene->FindObject("menu/panel/ok"), nullptr);
    EXPECT_EQ(scene->FindObject("menu/panel/ok")->properties[0].value, "first");
    // The second panel's path belongs to the first, but its own children are still indexed below it.
    EXPECT_EQ(scene->FindObject("menu/panel/cancel"), &scene->GetRoot()->children[1].children[0]);
    // In turn: a path without the scene's name, one with a trailing slash, one whose last part
    // does not exist, and an empty one. None of them may fall back to the root or to a near match.
    for (const char* missing : {"panel", "menu/", "menu/panel/missing", ""}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->FindObject(missing), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("object[" + std::string(missing) + "] not found"),
                  std::string::npos);
    }
}

// ---- the packed form ----

TEST_F(SceneResourceTest, PackedFieldsFollowTheFileOrder) {
    cByteBuilder b;
    b.Str("win").Str("probe").Str("model_a").Str("motion_b");
    // Twelve different numbers, so a swapped row or column would show in the matrix below.
    for (int i = 1; i <= 12; ++i)
        b.F32(static_cast<float>(i));
    b.Byte(0).Byte(1).U32(1);
    // The child stands complete, with its tail, between the parent's child count and the parent's
    // own lists.
    PackedTail(PackedRecord(b, "child", "object", 0));
    b.U32(2).Str("idle").F32(0.5f).Str("run").F32(2);
    b.U32(1).Str("text").Str("Hello");
    // A single clip. Its loop flag comes first and its two strings last, the target before the
    // name, which is the reverse of what one might expect.
    b.U32(1).Byte(1).F32(1).F32(20).F32(2.5f).Str("tgt").Str("appear");
    // After the shader requirement comes the colour with its alpha first: 0.25, 0.5, 0.75, 1 reads
    // as red 0.5, green 0.75, blue 1 and alpha 0.25.
    b.I32(2).F32(0.25f).F32(0.5f).F32(0.75f).F32(1);

    cMemoryStream stream;
    stream.Write(b.Bytes().data(), static_cast<uint32_t>(b.Size()));
    stream.Seek(0, kStreamBegin);
    sObjectDesc d;
    ASSERT_TRUE(ReadObjectDesc(stream, d));
    EXPECT_EQ(d.name, "win");
    EXPECT_EQ(d.typeIndex, Index("probe"));
    EXPECT_EQ(d.model, "model_a");
    EXPECT_EQ(d.motion, "motion_b");
    EXPECT_EQ(d.local, cMatrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1));
    EXPECT_FALSE(d.visible);
    EXPECT_TRUE(d.enable);
    ASSERT_EQ(d.children.size(), 1u);
    EXPECT_EQ(d.children[0].name, "child");
    EXPECT_EQ(d.animations, (std::vector<sAnimationSpeed>{{"idle", 0.5f}, {"run", 2}}));
    EXPECT_EQ(d.properties, (std::vector<sObjectProperty>{{"text", "Hello"}}));
    ASSERT_EQ(d.clips.size(), 1u);
    EXPECT_EQ(d.clips[0].name, "appear");
    EXPECT_EQ(d.clips[0].target, "tgt");
    EXPECT_TRUE(d.clips[0].loop);
    EXPECT_EQ(d.clips[0].last, 20);
    EXPECT_EQ(d.shaderRequirement, 2);
    EXPECT_EQ(d.colour, sColor(0.5f, 0.75f, 1, 0.25f));
    // The reader must stop exactly at the end of the record. Bytes left over would mean that a
    // field was missed.
    EXPECT_EQ(stream.GetBytesLeft(), 0u);
    // This also covers the clip fields that were not compared one by one above.
    EXPECT_EQ(Pack(d), b.Bytes()) << "the writer gives the same bytes back";
}

TEST_F(SceneResourceTest, ATreeWrittenAndReadBackGivesEqualRecords) {
    // The tree sets most fields to something other than their defaults, because a field lost on
    // the way would go unnoticed if it came back as its default.
    std::unique_ptr<cSceneResource> declared = Declare(
        "menu", "<probe name=\"panel\" local=\"1 0 0 0 1 0 0 0 1 5 6 7\" color=\"0.5 0.1 0.2 0.3\" model=\"m\" "
                "motion=\"Slide\" shader_req=\"must_be\" visible=\"0\" text=\"t\">"
                "<add_motion name=\"appear\" first=\"1\" last=\"9\" length=\"0.5\" loop=\"true\" target=\"x\"/>"
                "<animation name=\"a\" speed=\"3\"/>"
                "<object name=\"ok\" enable=\"0\"><unknown_type name=\"deep\"/></object>"
                "</probe><object name=\"second\" shader_req=\"must_not_be\"/>");
    cMemoryStream packed;
    ASSERT_TRUE(declared->Save(packed));
    cSceneResource fromArchive("menu", cResourceFile(MemoryOf(Bytes(packed)), ""));
    ASSERT_TRUE(fromArchive.Load());
    ASSERT_NE(fromArchive.GetRoot(), nullptr);
    // The comparison covers the whole tree. The element of unknown type had already become an
    // "object" when it was declared, so it is packed and read back as one.
    EXPECT_EQ(*fromArchive.GetRoot(), *declared->GetRoot());
    EXPECT_NE(fromArchive.FindObject("menu/panel/ok/deep"), nullptr);

    // Read where the type is not registered: the record keeps -1 and creating it fails (below).
    cByteBuilder b;
    // The scene record announces one child, so the complete record of "g" goes in before the
    // scene's own tail.
    PackedRecord(b, "scene", "object", 1);
    PackedTail(PackedRecord(b, "g", "gizmo", 0));
    PackedTail(b);
    cSceneResource gizmo("scene", cResourceFile(MemoryOf(b.Bytes()), ""));
    ASSERT_TRUE(gizmo.Load());
    // The two forms treat an unknown type differently: XML falls back to "object", while the
    // packed form loads the record but marks it with -1.
    EXPECT_EQ(gizmo.FindObject("scene/g")->typeIndex, -1);
}

TEST_F(SceneResourceTest, EveryTruncationAndOversizedCountFailsTheLoadAndLeavesNoTree) {
    // The scene holds a property, a clip, an animation and a nested object, so the cuts below fall
    // into every kind of list.
    std::unique_ptr<cSceneResource> declared =
        Declare("s", "<object name=\"a\" text=\"x\"><add_motion name=\"c\"/><animation name=\"n\"/>"
                     "<object name=\"b\"/></object>");
    cMemoryStream packed;
    ASSERT_TRUE(declared->Save(packed));
    const std::string whole = Bytes(packed);
    std::vector<std::string> damaged;
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.push_back(whole.substr(0, cut));
    // The lengths of the root's four names ("s", "object", "", "") and its child count each claim far more
    // than the file holds.
    for (size_t at : {0, 5, 15, 19}) {
        std::string bytes = whole;
        // A string is a four-byte length and its characters, so "s" takes 0 to 4, "object" 5 to
        // 14, and the empty model and motion start at 15 and 19. The byte at +3 is the highest of
        // a length: for "s" the 1 becomes 0x7f000001, over two thousand million.
        bytes[at + 3] = '\x7f';
        damaged.push_back(bytes);
    }
    // The sum skips the four strings with their lengths, 23 bytes, then twelve floats, 48, and the
    // two flags, which puts the count at byte 73.
    const size_t childCount = 4 + 1 + 4 + 6 + 4 + 4 + 48 + 2;
    std::string manyChildren = whole;
    // Changing the highest byte turns one child into 0x10000001, about 268 million. The reader has
    // to refuse such a count instead of making room for it.
    manyChildren[childCount + 3] = '\x10';
    damaged.push_back(manyChildren);
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of " + std::to_string(damaged.size()));
        cSceneResource scene("s", cResourceFile(MemoryOf(damaged[i]), ""));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(scene.Load());
        const std::string log = testing::internal::GetCapturedStderr();
        // Two messages are expected: one from the record reader, which tells the place of the
        // damage, and one from the resource, which tells the scene.
        EXPECT_NE(log.find("Scene description damaged at byte"), std::string::npos) << log;
        EXPECT_NE(log.find("Scene s is damaged and was not loaded"), std::string::npos) << log;
        EXPECT_EQ(scene.GetRoot(), nullptr);
        // A search in a scene without a tree logs its failure. The capture only keeps that out of
        // the test's output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene.FindObject("s"), nullptr);
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(SceneResourceTest, NestingIsBoundedInBothForms) {
    // A chain of records nested exactly to the limit reads; one more level is refused.
    for (int depth : {kMaxObjectDepth, kMaxObjectDepth + 1}) {
        SCOPED_TRACE(depth);
        cByteBuilder b;
        // All the openings come first and then all the tails, since each child lies inside its
        // parent. Every record but the deepest announces one child.
        for (int level = 1; level <= depth; ++level)
            PackedRecord(b, "n", "object", level < depth ? 1 : 0);
        for (int level = 1; level <= depth; ++level)
            PackedTail(b);
        cSceneResource scene("chain", cResourceFile(MemoryOf(b.Bytes()), ""));
        testing::internal::CaptureStderr();
        const bool loaded = scene.Load();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, depth <= kMaxObjectDepth);
        if (!loaded) {
            EXPECT_NE(log.find("records nest deeper than the limit"), std::string::npos) << log;
        }
    }

    // In XML the declaration element holds the top-level objects at depth 2; deeper ones are skipped.
    std::string objects;
    // Levels are counted from the scene's own record, which is 1. The loop runs one past the
    // limit, so exactly one object is too deep.
    for (int level = 2; level <= kMaxObjectDepth + 1; ++level)
        objects += "<object name=\"n" + std::to_string(level) + "\">";
    for (int level = 2; level <= kMaxObjectDepth + 1; ++level)
        objects += "</object>";
    testing::internal::CaptureStderr();
    std::unique_ptr<cSceneResource> scene = Declare("deep", objects);
    const std::string log = testing::internal::GetCapturedStderr();
    // The message names the first object beyond the limit, which shows where the cut was made.
    EXPECT_NE(log.find("Scene object n" + std::to_string(kMaxObjectDepth + 1) + " nests deeper"), std::string::npos)
        << log;
    const sObjectDesc* record = scene->GetRoot();
    int depth = 1;
    // The tree is a single chain, so following the first child reaches its deepest record.
    while (!record->children.empty()) {
        record = &record->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, kMaxObjectDepth);
    cMemoryStream packed;
    // The reader's limit and the writer's must agree, or a declared scene at the full depth could
    // not be packed.
    EXPECT_TRUE(scene->Save(packed)) << "what the reader keeps, the writer writes";
}

// ---- the resource ----

TEST_F(SceneResourceTest, DeclaredScenesKeepTheirTreeAndPackedOnesLoadAndDropIt) {
    cTempFolder folder;
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "screens.resource",
                                       "<list><resource name=\"menu\" type=\"scene_resource\">"
                                       "<object name=\"panel\"/></resource></list>"));
    cResourceManager* resources = cResourceManager::Instance();
    resources->GetGroup(folder.Path());
    // Each Find takes a reference that a ReleaseResource must give back. This one is released
    // below, and so is that of the second Find.
    cSceneResource* menu = resources->Find<cSceneResource>("menu");
    ASSERT_NE(menu, nullptr);
    const sObjectDesc* root = menu->GetRoot();
    ASSERT_NE(root, nullptr);
    ReleaseResource(menu);
    EXPECT_EQ(menu->GetRoot(), root) << "a declared scene keeps its tree after its last release";
    EXPECT_EQ(resources->Find<cSceneResource>("menu"), menu);
    EXPECT_NE(menu->FindObject("menu/panel"), nullptr);
    ReleaseResource(menu);

    // Packed into an archive and mounted again: loaded at the first reference, dropped at the last.
    cMemoryStream* archive = new cMemoryStream();
    ASSERT_TRUE(resources->FindGroup(folder.Path())->SaveArchive(*archive, kPackDefault));
    cResourceGroup packedGroup("");
    // From here on the archive's scene answers to the name "menu", so the next Find gives another
    // object than the declared one.
    ASSERT_TRUE(packedGroup.MountArchive(archive, "test archive"));
    cSceneResource* packed = resources->Find<cSceneResource>("menu");
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(packed, menu);
    ASSERT_NE(packed->GetRoot(), nullptr);
    // The tree of the declared scene serves as the model here and below. It may still be read
    // after its last release because declared scenes keep their tree.
    EXPECT_EQ(*packed->GetRoot(), *root);
    ReleaseResource(packed);
    EXPECT_EQ(packed->GetRoot(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(packed->FindObject("menu/panel"), nullptr);
    testing::internal::GetCapturedStderr();
    // Packing a scene that is not loaded copies its stored bytes.
    cMemoryStream again;
    // The tree was dropped by the release above, so the bytes can only come from the archive. They
    // must equal a fresh packing of the declared tree.
    ASSERT_TRUE(packed->Save(again));
    EXPECT_EQ(Bytes(again), Pack(*root));
}

TEST_F(SceneResourceTest, AnUnreadableSceneIsMissingToEveryCaller) {
    cTempFolder folder;
    // The folder is new and nothing was written to it, so the path leads to no file.
    cSceneResource gone("gone", cResourceFile(folder / "gone.bin"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gone.Load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Scene gone: its bytes could not be read"),
              std::string::npos);
    EXPECT_EQ(gone.GetRoot(), nullptr);

    cGameObject* window = new cProbeObject("window", manager->GetRoot());
    testing::internal::CaptureStderr();
    // The failed scene has no root, so this passes null. It must return false and leave the window
    // as it was.
    EXPECT_FALSE(window->CreateChildren(gone.GetRoot()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No scene description for object window"),
              std::string::npos);
    EXPECT_TRUE(events.empty()) << "no OnCreate for a missing scene";
    EXPECT_TRUE(window->GetChildren().empty());
}

// ---- building objects ----

TEST_F(SceneResourceTest, CreateChildrenBuildsTheSubtreeAndCallsOnCreateChildrenFirst) {
    std::unique_ptr<cSceneResource> scene = Declare(
        "w", "<probe name=\"a\" local=\"1 0 0 0 1 0 0 0 1 10 0 0\" color=\"0.5 1 1 1\" model=\"box\" text=\"hi\" "
             "enable=\"0\"><animation name=\"spin\" speed=\"2\"/>"
             "<probe name=\"a1\" visible=\"false\"/><object name=\"a2\" sort=\"7\"/></probe>"
             "<probe name=\"b\"/>");
    cProbeObject* window = new cProbeObject("window", manager->GetRoot());
    window->transform.SetLocal(cMatrix().Translation(cVector3d(3, 3, 3)));
    ASSERT_TRUE(window->CreateChildren(scene->GetRoot()));
    // An object hears of its enabled state before its children are made, and gets OnCreate after
    // them. So a1 comes between the two entries of a, and the window is last of all. The a2 is a
    // plain object and records nothing.
    EXPECT_EQ(events, (Strings{"disable:a", "enable:a1", "create:a1", "create:a", "enable:b", "create:b",
                               "create:window"}));
    // The window was moved to (3, 3, 3) beforehand, so the identity can only come from the record.
    EXPECT_EQ(window->transform.local, cMatrix()) << "the root record resets the window's placement";
    ASSERT_EQ(window->GetChildren().size(), 2u);
    cGameObject* a = window->node->FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTypeName(), "probe");
    EXPECT_FALSE(a->properties.enabled);
    EXPECT_EQ(a->properties.GetProperty("text"), "hi");
    // The window was reset, so the world position is 10 and not 13. No frame has run:
    // CreateChildren itself updated the transforms.
    EXPECT_VEC3_NEAR(a->transform.world.GetTranslation(), 10, 0, 0, 0) << "brought up to date at once";
    EXPECT_EQ(a->transform.worldColour, sColor(1, 1, 1, 0.5f));
    // The model is set before the animation speeds, so the speeds meet a visual that already has
    // its model.
    EXPECT_EQ(static_cast<cProbeObject*>(a)->visualLog.calls, (Strings{"a:model(box)", "a:speed(spin)"}));
    cGameObject* a1 = a->node->FindChild("a1");
    ASSERT_NE(a1, nullptr);
    EXPECT_FALSE(a1->properties.visible);
    cGameObject* a2 = a->node->FindChild("a2");
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->sortKey, 7) << "properties reach the bound variables";
    EXPECT_EQ(a2->GetTypeName(), "object");
}

TEST_F(SceneResourceTest, AResourceListOfManyObjectsBuildsInItsOrder) {
    // Twenty thousand siblings (once a search of the parent's whole list for each: over twenty seconds).
    const int kObjects = 20000;
    std::string objects;
    for (int i = 0; i < kObjects; ++i)
        objects += "<object name=\"o" + std::to_string(i) + "\"/>";
    std::unique_ptr<cSceneResource> scene = Declare("many", objects);
    cGameObject* window = new cGameObject("window", manager->GetRoot());
    ASSERT_TRUE(window->CreateChildren(scene->GetRoot()));
    const std::vector<cGameObject*>& children = window->GetChildren();
    ASSERT_EQ(children.size(), size_t(kObjects));
    // The first two, the middle and the last are enough to show a reversed or shifted order.
    for (int i : {0, 1, kObjects / 2, kObjects - 1})
        EXPECT_EQ(children[size_t(i)]->name, "o" + std::to_string(i));
    // Deleted here at full size, so taking down a long list is part of the test as well.
    delete window;
}

TEST_F(SceneResourceTest, ShaderRequirementsSkipWholeSubtrees) {
    std::unique_ptr<cSceneResource> scene =
        Declare("w", "<object name=\"any\"/><object name=\"fx\" shader_req=\"must_be\"><object name=\"inner\"/></object>"
                     "<object name=\"plain\" shader_req=\"must_not_be\"><object name=\"inner\"/></object>");
    for (bool shaders : {true, false}) {
        SCOPED_TRACE(shaders ? "with shaders" : "without shaders");
        cGraphics::s_shadersAvailable = shaders;
        // A window on the stack without a parent, so each round starts with an empty one and
        // leaves nothing in the manager's scene.
        cGameObject window("window", nullptr);
        ASSERT_TRUE(window.CreateChildren(scene->GetRoot()));
        Strings names;
        // The number of children is joined to the name, so "fx/1" shows that the inner object was
        // built along with its parent. A skipped object leaves neither itself nor its inner one.
        for (cGameObject* child : window.GetChildren())
            names.push_back(child->name + "/" + std::to_string(child->GetChildren().size()));
        EXPECT_EQ(names, shaders ? (Strings{"any/0", "fx/1"}) : (Strings{"any/0", "plain/1"}));
    }
}

TEST_F(SceneResourceTest, AnObjectThatCannotBeCreatedIsLoggedAndSkipped) {
    std::unique_ptr<cSceneResource> scene = Declare("w", "<refuser name=\"r\"/><object name=\"after\"/>");
    // The tree is copied so that a record can be added that no XML could give: an unknown type
    // there becomes "object".
    sObjectDesc root = *scene->GetRoot();
    sObjectDesc unknown;
    unknown.name = "g";
    unknown.typeIndex = -1; // a packed type this machine did not register
    // Put in front, so both failures, the unknown type and then the refusing one, come before the
    // object that must still be built.
    root.children.insert(root.children.begin(), unknown);
    cGameObject window("window", nullptr);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(window.CreateChildren(&root));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string refuser = std::to_string(Index("refuser"));
    // The message gives the name of the record and its type index. For the refuser, whose index is
    // valid, the type's name can be listed too; for -1 the list of possible types is empty.
    for (const std::string& line :
         {std::string("source/cGameObject(237): Error: Parent: window"), std::string("(238): Error: Create object failed: g, -1"),
          std::string("(239): Error: possible type: "), "Create object failed: r, " + refuser,
          std::string("possible type: refuser")})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    ASSERT_EQ(window.GetChildren().size(), 1u);
    EXPECT_EQ(window.GetChildren()[0]->name, "after");
}

TEST_F(SceneResourceTest, MotionsAndClipsOfADescriptionReachThePlayer) {
    cTempFolder folder;
    cByteBuilder motion;
    motion.U32(2).F32(0).F32(0).F32(0).F32(0).F32(8).F32(0).F32(0).F32(0).U32(0).U32(0).U32(0).U32(2).F32(0).F32(10);
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "slide.motion", motion.Bytes()));
    cResourceManager::Instance()->GetGroup(folder.Path());
    std::unique_ptr<cSceneResource> scene =
        Declare("w", "<object name=\"m\" motion=\"Slide\" local=\"2 0 0 0 2 0 0 0 2 0 0 0\">"
                     "<add_motion name=\"appear\" first=\"0\" last=\"10\" length=\"1\"/>"
                     "<add_motion name=\"appear\" first=\"0\" last=\"10\" length=\"2\"/></object>"
                     "<object name=\"still\"><add_motion name=\"appear\" length=\"1\"/></object>");
    cGameObject* window = new cGameObject("window", manager->GetRoot());
    ASSERT_TRUE(window->CreateChildren(scene->GetRoot()));
    cGameObject* moving = window->node->FindChild("m");
    ASSERT_NE(moving->motions->player, nullptr);
    EXPECT_VEC3_NEAR(moving->motions->player->restScale, 2, 2, 2, 1e-6f) << "the rest pose is the described one";
    // Both clips are called "appear", with lengths of 1 s and 2 s.
    EXPECT_FLOAT_EQ(moving->motions->player->GetClipLength("appear"), 2) << "the later clip of a name wins";
    EXPECT_EQ(window->node->FindChild("still")->motions->player, nullptr) << "clips without a motion go nowhere";
    // Played on the window, which has no motion of its own. The call has to pass down to its
    // children.
    window->motions->PlayMotion("appear");
    manager->Update(1.0f);
    // One second is half of the 2 s clip, so x is halfway between 0 and 8. With the first clip of
    // 1 s the motion would already have reached its end.
    EXPECT_NEAR(moving->transform.local.m[3][0], 4, 1e-4f);
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("appear"));
}

} // namespace
