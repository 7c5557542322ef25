// Model files read back field by field, and refused when cut short or inconsistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "source/directx/model.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/model_writer.h"
#include "tests/support/peak_memory.h"

namespace {

// Returns the reader's own verdict. Writing leaves the stream position at the end, so the seek
// back to the start must come before the read. The length comes from size(), so zero bytes inside
// the file do not cut it short.
bool ReadModel(cModel& model, const std::string& bytes, std::string* error = nullptr) {
    cMemoryStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
    return model.Read(stream, error);
}

// Compares floats exactly, with no tolerance. That holds because the values passed are small whole
// numbers, which a float stores without rounding. Keep to such values in new calls.
void ExpectVector(const cVector3d& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST(ModelFile, QuadReadsBackFieldByField) {
    sTestModel spec = TestQuadModel();
    // Changes one component of each corner, so the others still show the quad's own box: min
    // becomes (-2, -1, 0) and max (1, 1, 3). The ray box is expected to show the same changed
    // maximum.
    spec.boxMin[0] = -2;
    spec.boxMax[2] = 3;
    sTestModel::sSubset& subset = spec.subsets[0];
    // One entry holds four tracks, each a flat list of keys with three values and a time. The
    // lengths give 1, 0, 2 and 0 keys. The eight floats of the third track split into (4, 5, 6) at
    // 0.25 and (7, 8, 9) at 0.75. The empty tracks in between show that a count of zero does not
    // shift what follows.
    subset.keyTracks = {{{1, 2, 3, 0.5f}, {}, {4, 5, 6, 0.25f, 7, 8, 9, 0.75f}, {}}};
    subset.values = {7, 8};
    subset.matrices = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    subset.textures = {"Data\\Tex\\Wall.PNG", "detail.dds"};
    cModel model;
    std::string error;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(spec), &error)) << error;

    ExpectVector(model.box.min, -2, -1, 0);
    ExpectVector(model.box.max, 1, 1, 3);
    ExpectVector(model.rayBox.max, 1, 1, 3);
    EXPECT_EQ(model.name, "quad");
    // In Direct3D's flexible vertex format these bits mean a position of three floats and one pair
    // of texture coordinates, 12 + 8 = 20 bytes, which is the stride expected next.
    EXPECT_EQ(model.fvf, 0x102u);
    EXPECT_EQ(model.GetStride(), 20u);
    EXPECT_EQ(model.GetVertexCount(), 4u);
    EXPECT_EQ(std::string(model.vertices.begin(), model.vertices.end()), spec.vertices);
    EXPECT_EQ(model.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // Size checks that guard an index below them use ASSERT, so a short list ends the test instead
    // of being read out of bounds.
    ASSERT_EQ(model.subsets.size(), 1u);
    const sModelSubset& s = model.subsets[0];
    EXPECT_EQ(s.startIndex, 0u);
    EXPECT_EQ(s.triangleCount, 2u);
    ASSERT_EQ(s.keyTracks.size(), 1u);
    ASSERT_EQ(s.keyTracks[0].tracks[0].size(), 1u);
    EXPECT_EQ(s.keyTracks[0].tracks[0][0].value[2], 3.0f);
    EXPECT_EQ(s.keyTracks[0].tracks[0][0].time, 0.5f);
    EXPECT_TRUE(s.keyTracks[0].tracks[1].empty());
    ASSERT_EQ(s.keyTracks[0].tracks[2].size(), 2u);
    EXPECT_EQ(s.keyTracks[0].tracks[2][1].value[0], 7.0f);
    EXPECT_EQ(s.keyTracks[0].tracks[2][1].time, 0.75f);
    EXPECT_EQ(s.values, (std::vector<uint32_t>{7, 8}));
    ASSERT_EQ(s.matrices.size(), 1u);
    // The file stores twelve floats, three to a row, and the reader supplies the fourth column as
    // 0, 0, 0, 1. The last stored triple, 10, 11, 12, therefore lands in the fourth row as the
    // translation.
    const cMatrix expected(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    EXPECT_EQ(s.matrices[0], expected);
    // Texture paths come back exactly as written, with backslashes and letter case untouched.
    EXPECT_EQ(s.textures, (std::vector<std::string>{"Data\\Tex\\Wall.PNG", "detail.dds"}));
    EXPECT_TRUE(model.skeletalAnimations.empty());
    EXPECT_TRUE(model.morph.tracks.empty());
    EXPECT_EQ(model.textureAnimation.frameCount, 0u);
}

TEST(ModelFile, EveryCountZero) {
    sTestModel spec;
    spec.name = "";
    cModel model;
    std::string error;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(spec), &error)) << error;
    EXPECT_EQ(model.GetVertexCount(), 0u);
    EXPECT_TRUE(model.indices.empty());
    EXPECT_TRUE(model.subsets.empty());
    EXPECT_TRUE(model.nodes.empty());

    // A declared format with no elements at all, and no vertices, is read as well.
    spec.fvf = 0xFFFFFFFF;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(spec), &error)) << error;
    // An empty declaration is accepted only because there is no vertex data to divide up. The same
    // format with the quad's vertices is refused further down as a format of no vertex size.
    EXPECT_TRUE(model.elements.empty());
    EXPECT_EQ(model.GetStride(), 0u);
}

TEST(ModelFile, DeclaredStrideReachesTheFurthestElement) {
    sTestModel spec;
    // This format value makes the reader take the layout from the element list. Each element is
    // eight bytes: stream and offset as two bytes each, low byte first, then type, method, usage
    // and usage index. The stride is the furthest end of an element, here the FLOAT2 at 32, so 32
    // + 8 = 40.
    spec.fvf = 0xFFFFFFFF;
    // position FLOAT3 at 0, blend weights FLOAT4 at 12, blend indices UBYTE4 at 28, texture FLOAT2 at 32, end:
    // every type counts.
    spec.elements = {{0, 0, 0, 0, 2, 0, 0, 0},
                     {0, 0, 12, 0, 3, 0, 1, 0},
                     {0, 0, 28, 0, 5, 0, 2, 0},
                     {0, 0, 32, 0, 1, 0, 5, 0},
                     {0xFF, 0, 0, 0, 17, 0, 0, 0}};
    spec.vertices = std::string(40 * 3 + 7, '\0'); // three vertices and a remainder left out
    spec.indices = {0, 1, 2};
    cModel model;
    std::string error;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(spec), &error)) << error;
    EXPECT_EQ(model.GetStride(), 40u);
    // The data is 127 bytes long, and 127 / 40 rounds down to 3 whole vertices. The indices 0 to 2
    // are valid against that rounded count.
    EXPECT_EQ(model.GetVertexCount(), 3u);
    // The end marker stays in the list as its own entry, so four real elements give five.
    ASSERT_EQ(model.elements.size(), 5u);
    EXPECT_EQ(model.elements[2].offset, 28u);
    EXPECT_EQ(model.elements[2].type, platform::kElemUByte4);
    EXPECT_EQ(model.elements[4].stream, 0xFFu);
}

sTestModel QuadWithTwoBones() {
    sTestModel spec = TestQuadModel();
    spec.boneNames = {"root", "arm"};
    spec.bones = {{"root", {{0, 1.0f}, {1, 0.5f}}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
                  {"arm", {{1, 0.5f}, {2, 1.0f}}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}}};
    sTestModelNode arm;
    arm.name = "arm";
    arm.bone = 1;
    arm.position[0] = 2;
    sTestModelNode root;
    root.name = "root";
    root.bone = 0;
    // The child is copied into the list, so arm must be complete by this point; later changes to
    // the local variable would not reach the tree.
    root.children = {arm};
    root.scale[1] = 3;
    root.rotation[0] = 0.5f;
    root.position[2] = 9;
    sTestModelNode loose;
    loose.name = "loose";
    // The number lies beyond the two bones, yet the file is still accepted and the 7 is read back
    // unchanged. Code that uses a node's bone as an index must check its range first.
    loose.bone = 7; // moves no vertices
    spec.nodes = {root, loose};
    spec.skeletal = {{"walk", "walk_speed", 0, 1}, {"run", "run_speed", 1, 2}, {"walk", "walk_again", 0.5f, 1}};
    spec.skeletalTimes = {0, 1, 2};
    // The three lists are scale, rotation and position keys. A list may be empty, as scale is
    // here, but otherwise needs one key for each entry in the skeletal times, which is three.
    spec.channels = {{"arm", {}, {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}};
    return spec;
}

TEST(ModelFile, TwoBoneSkeleton) {
    cModel model;
    std::string error;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(QuadWithTwoBones()), &error)) << error;
    EXPECT_EQ(model.boneNames, (std::vector<std::string>{"root", "arm"}));
    ASSERT_EQ(model.bones.size(), 2u);
    EXPECT_EQ(model.bones[1].name, "arm");
    ASSERT_EQ(model.bones[1].weights.size(), 2u);
    EXPECT_EQ(model.bones[1].weights[1].vertex, 2u);
    EXPECT_EQ(model.bones[1].weights[0].weight, 0.5f);
    // The tenth of the twelve stored floats begins the fourth row, so arm's translation of 5, 6, 7
    // starts here. The 1 in the corner, checked next, is not in the file's twelve floats.
    EXPECT_EQ(model.bones[1].offset.m[3][0], 5.0f);
    EXPECT_EQ(model.bones[1].offset.m[3][3], 1.0f);

    // The children come before the parent's own transform, which is still the parent's.
    ASSERT_EQ(model.nodes.size(), 2u);
    const sModelNode& root = model.nodes[0];
    EXPECT_EQ(root.name, "root");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "arm");
    EXPECT_EQ(root.children[0].bone, 1u);
    ExpectVector(root.children[0].position, 2, 0, 0);
    // Only the y scale was set in the spec, so the 1s around it are the defaults of the test node.
    // The rotation works the same way, with 0.5 set over a default of (0, 0, 0, 1).
    ExpectVector(root.scale, 1, 3, 1);
    EXPECT_EQ(root.rotation, cQuaternion(0.5f, 0, 0, 1));
    ExpectVector(root.position, 0, 0, 9);
    EXPECT_EQ(model.nodes[1].bone, 7u);

    // A repeated name replaces the earlier definition.
    ASSERT_EQ(model.skeletalAnimations.size(), 2u);
    // Looking up a missing name with [] would insert an empty entry, so the size is checked before
    // any lookup. Three definitions were written and two remain.
    EXPECT_EQ(model.skeletalAnimations["walk"].secondName, "walk_again");
    EXPECT_EQ(model.skeletalAnimations["walk"].first, 0.5f);
    EXPECT_EQ(model.skeletalAnimations["run"].last, 2.0f);
    EXPECT_EQ(model.skeletalKeyTimes, (std::vector<float>{0, 1, 2}));
    ASSERT_EQ(model.skeletalChannels.size(), 1u);
    const sSkeletalChannel& channel = model.skeletalChannels[0];
    EXPECT_EQ(channel.node, "arm");
    EXPECT_TRUE(channel.scale.empty());
    ASSERT_EQ(channel.rotation.size(), 3u);
    EXPECT_EQ(channel.rotation[1], cQuaternion(0, 1, 0, 0));
    ExpectVector(channel.position[2], 2, 2, 2);
}

sTestModel MorphModel() {
    sTestModel spec = TestQuadModel();
    // Each track has a kind and two keys, and each key holds twelve floats, three for each of the
    // quad's four vertices. The last three floats of the first track's second key are 13, 3, 3,
    // which is vertex 3. The number of keys must match the two morph times below.
    spec.morphs = {{0,
                    {{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {10, 0, 0, 11, 1, 1, 12, 2, 2, 13, 3, 3}}},
                   {10, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}};
    spec.morphTimes = {0, 0.5f};
    // The fourth field is the length and the fifth the looped flag, so "wave" reads back as 2.0
    // and true, and "still" as not looped.
    spec.morphAnimations = {{"wave", 0, 0.5f, 2, 1}, {"still", 0, 0, 1, 0}};
    spec.frameWidth = 0.25f;
    spec.frameHeight = 0.5f;
    spec.frameCount = 8;
    // Eight frames in rows of four make two rows. At 0.25 by 0.5 a frame, they cover the texture
    // exactly once: 4 * 0.25 = 1 and 2 * 0.5 = 1.
    spec.framesPerRow = 4;
    spec.textureAnimations = {{"spin", 0, 7, 1, 1}};
    return spec;
}

TEST(ModelFile, MorphPairAndTextureFrames) {
    cModel model;
    std::string error;
    ASSERT_TRUE(ReadModel(model, WriteTestModel(MorphModel()), &error)) << error;
    ASSERT_EQ(model.morph.tracks.size(), 2u);
    EXPECT_EQ(model.morph.tracks[1].kind, 10u);
    ASSERT_EQ(model.morph.tracks[0].keys.size(), 2u);
    ASSERT_EQ(model.morph.tracks[0].keys[1].size(), 4u);
    ExpectVector(model.morph.tracks[0].keys[1][3], 13, 3, 3);
    EXPECT_EQ(model.morph.keyTimes, (std::vector<float>{0, 0.5f}));
    ASSERT_EQ(model.morph.animations.size(), 2u);
    EXPECT_TRUE(model.morph.animations["wave"].looped);
    EXPECT_EQ(model.morph.animations["wave"].length, 2.0f);
    EXPECT_FALSE(model.morph.animations["still"].looped);
    EXPECT_EQ(model.textureAnimation.frameWidth, 0.25f);
    EXPECT_EQ(model.textureAnimation.frameHeight, 0.5f);
    EXPECT_EQ(model.textureAnimation.frameCount, 8u);
    EXPECT_EQ(model.textureAnimation.framesPerRow, 4u);
    EXPECT_EQ(model.textureAnimation.animations["spin"].last, 7.0f);
}

TEST(ModelFile, EveryTruncationIsRefused) {
    // A file with every section filled, cut at each length short of its end.
    sTestModel spec = QuadWithTwoBones();
    sTestModel morph = MorphModel();
    spec.morphs = morph.morphs;
    spec.morphTimes = morph.morphTimes;
    spec.morphAnimations = morph.morphAnimations;
    spec.frameCount = 1;
    spec.framesPerRow = 1;
    spec.textureAnimations = morph.textureAnimations;
    spec.subsets[0].keyTracks = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {}, {}}};
    spec.subsets[0].values = {1};
    spec.subsets[0].matrices = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    const std::string full = WriteTestModel(spec);
    cModel model;
    std::string error;
    // The whole file has to read first, or the refusals below would prove nothing. It also leaves
    // the model full, so the empty checks in the loop show that a failed read discards what an
    // earlier one stored.
    ASSERT_TRUE(ReadModel(model, full, &error)) << error;
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_FALSE(ReadModel(model, full.substr(0, length), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(model.vertices.empty());
        EXPECT_TRUE(model.subsets.empty());
        EXPECT_TRUE(model.nodes.empty());
        EXPECT_TRUE(model.morph.tracks.empty());
    }
}

// The two-bone skeleton with the morph tracks and texture frames as well: every section to change.
sTestModel SkeletonMorphAndFrames() {
    sTestModel spec = QuadWithTwoBones();
    const sTestModel morph = MorphModel();
    spec.morphs = morph.morphs;
    spec.morphTimes = morph.morphTimes;
    spec.frameCount = morph.frameCount;
    // The row length has to go along with the frame count. Eight frames in rows of 0 would add a
    // log line, and the irregular parts test allows exactly one per case.
    spec.framesPerRow = morph.framesPerRow;
    return spec;
}

TEST(ModelFile, InconsistentFilesAreRefused) {
    struct sCase {
        const char* what;
        std::function<void(sTestModel&)> damage;
        const char* message;
    };
    // Builds the chain from the leaf upwards, wrapping the node so far in a new parent on each
    // pass. The leaf plus kMaxNodeDepth parents is one level more than the limit; a limit of 3
    // would give 4 levels.
    auto deepTree = [](sTestModel& m) {
        sTestModelNode node;
        node.name = "leaf";
        for (uint32_t i = 0; i < cModel::kMaxNodeDepth; ++i) {
            sTestModelNode parent;
            parent.name = "n";
            parent.children = {node};
            node = parent;
        }
        m.nodes = {node};
    };
    // The quad has 4 vertices and 6 indices, so index value 4 is the first invalid one, and 3
    // triangles would need 9 indices. A start of 0xFFFFFFFF plus the 6 indices of two triangles
    // wraps to 5 in 32 bits, which would seem to fit, so the range check must not wrap.
    const std::vector<sCase> cases = {
        {"index beyond the vertices", [](sTestModel& m) { m.indices[4] = 4; }, "index 4 names vertex 4 of 4"},
        {"subset beyond the indices", [](sTestModel& m) { m.subsets[0].triangles = 3; }, "subset 0 reaches beyond"},
        {"subset start beyond the indices", [](sTestModel& m) { m.subsets[0].start = 0xFFFFFFFF; },
         "subset 0 reaches beyond"},
        {"vertices without a vertex size", [](sTestModel& m) { m.fvf = 0; }, "format of no vertex size"},
        {"declared vertices without elements", [](sTestModel& m) { m.fvf = 0xFFFFFFFF; },
         "format of no vertex size"},
        {"element after the end marker",
         [](sTestModel& m) {
             m.fvf = 0xFFFFFFFF;
             // Without the entry after the marker, this would be a valid declaration. The marker
             // has to be the last entry in the list.
             m.elements = {{0, 0, 0, 0, 2, 0, 0, 0}, {0xFF, 0, 0, 0, 17, 0, 0, 0}, {0, 0, 12, 0, 1, 0, 5, 0}};
         },
         "follows the end marker"},
        {"element of an unknown type",
         [](sTestModel& m) {
             m.fvf = 0xFFFFFFFF;
             m.elements = {{0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 12, 0, 40, 0, 5, 0}};
         },
         "vertex declaration: element 1 (stream 0, offset 12, type 40, usage 5 index 0) has an unknown type"},
        {"usage given twice",
         [](sTestModel& m) {
             m.fvf = 0xFFFFFFFF;
             // Both elements have usage 0 with index 0. Types and offsets are valid, so the
             // repeated usage is the only reason to refuse.
             m.elements = {{0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 12, 0, 1, 0, 0, 0}};
         },
         "has a usage given twice"},
        {"element of a second stream",
         [](sTestModel& m) {
             m.fvf = 0xFFFFFFFF;
             m.elements = {{0, 0, 0, 0, 2, 0, 0, 0}, {1, 0, 12, 0, 1, 0, 5, 0}};
         },
         "has a stream other than 0"},
        {"bone weight beyond the vertices", [](sTestModel& m) { m.bones[1].weights[1].first = 4; },
         "bone 1 weighs vertex 4 of 4"},
        {"node tree too deep", deepTree, "deeper than"},
        {"channel keys against key times", [](sTestModel& m) { m.channels[0].position.pop_back(); },
         "skeletal channel 0 has 2 keys for 3 key times"},
        {"morph kind 11", [](sTestModel& m) { m.morphs[1].kind = 11; }, "morph track of kind 11"},
        {"morph keys against key times", [](sTestModel& m) { m.morphTimes.push_back(1); },
         "morph track 0 has 2 keys for 3 key times"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        sTestModel spec = SkeletonMorphAndFrames();
        cModel model;
        std::string error;
        // Reading the undamaged spec first proves that the refusal comes from the one change made
        // next. It also fills the model, so the empty checks at the end show that the refused read
        // cleared it.
        ASSERT_TRUE(ReadModel(model, WriteTestModel(spec), &error)) << error;
        c.damage(spec);
        EXPECT_FALSE(ReadModel(model, WriteTestModel(spec), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(model.indices.empty());
        EXPECT_TRUE(model.bones.empty());
    }
}

TEST(ModelFile, IrregularPartsAreReadWithALogLineAndUsedAsFarAsTheyGo) {
    struct sCase {
        const char* what;
        std::function<void(sTestModel&)> change;
        const char* message;
        std::function<void(const cModel&)> check;
    };
    const std::vector<sCase> cases = {
        {"a tail short of a triangle", [](sTestModel& m) { m.indices.push_back(0); }, "7 indices are not whole",
         [](const cModel& m) {
             // The odd seventh index is kept in the list, while the subset still draws its two
             // whole triangles.
             EXPECT_EQ(m.indices.size(), 7u);
             EXPECT_EQ(m.subsets[0].triangleCount, 2u);
         }},
        {"fewer bone names than bones", [](sTestModel& m) { m.boneNames.pop_back(); }, "1 bone names for 2 bones",
         [](const cModel& m) {
             EXPECT_EQ(m.boneNames.size(), 1u);
             EXPECT_EQ(m.bones.size(), 2u);
         }},
        {"more bone names than bones", [](sTestModel& m) { m.boneNames.push_back("extra"); },
         "3 bone names for 2 bones", [](const cModel& m) { EXPECT_EQ(m.bones.size(), 2u); }},
        {"fewer morph values than vertices",
         [](sTestModel& m) {
             // Nine floats leave three values for four vertices, and the other track is cut to
             // two. Both are irregular, but the log is expected to hold a single line, which
             // reports the first.
             m.morphs[0].keys[1].resize(3 * 3); // three floats a value
             m.morphs[1].keys[0].resize(2 * 3);
         },
         "3 values for 4 vertices",
         [](const cModel& m) {
             EXPECT_EQ(m.morph.tracks[0].keys[1].size(), 3u);
             EXPECT_EQ(m.morph.tracks[0].keys[0].size(), 4u);
         }},
        {"frames in rows of none", [](sTestModel& m) { m.framesPerRow = 0; }, "8 texture frames in rows of 0",
         [](const cModel& m) { EXPECT_EQ(m.textureAnimation.frameCount, 8u); }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        sTestModel spec = SkeletonMorphAndFrames();
        c.change(spec);
        cModel model;
        std::string error;
        // The capture must end before any ASSERT can leave the test, because Google Test allows
        // one stderr capture at a time. That is why the result is held in a variable and checked
        // only after the log is fetched.
        testing::internal::CaptureStderr();
        const bool read = ReadModel(model, WriteTestModel(spec), &error);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << error;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        // One line, however many parts share the fault.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(model.vertexBuffer, nullptr);
        c.check(model);
    }
}

TEST(ModelFile, HugeCountsAreRefusedBeforeAllocating) {
    // In a file of every section with nothing in it each count stands at a known place: set to the largest
    // value, each is refused, naming its field, before anything is made for it.
    sTestModel nothing;
    nothing.name = "";
    const std::string empty = WriteTestModel(nothing);
    // The offsets in the table below hold only for this exact layout. If the format or the writer
    // changes, this check fails first, before the wrong bytes are overwritten.
    ASSERT_EQ(empty.size(), 100u);
    const struct {
        size_t at;
        const char* field;
    } counts[] = {{24, "name"},
                  {32, "vertex data"},
                  {36, "indices"},
                  {40, "subsets"},
                  {44, "bone names"},
                  {48, "bones"},
                  {52, "nodes"},
                  {56, "skeletal animations"},
                  {60, "skeletal key times"},
                  {64, "skeletal channels"},
                  {68, "morph tracks"},
                  {72, "morph key times"},
                  {76, "morph animations"},
                  {96, "texture animations"}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.field);
        std::string damaged = empty;
        // Four 0xFF bytes make 4294967295 in either byte order.
        damaged.replace(c.at, 4, std::string(4, '\xFF'));
        cModel model;
        std::string error;
        {
            // The measurement starts after the damaged copy is made and covers only the read. A
            // file of 100 bytes gives no reason to hold 64 KiB, so a buffer sized from the false
            // count would show.
            cPeakMemory peak;
            EXPECT_FALSE(ReadModel(model, damaged, &error));
            EXPECT_LT(peak.GetPeak(), size_t{64 * 1024}) << "held while refusing";
        }
        // The reported position is just past the count: for the name, whose count stands at 24,
        // the message ends in "(at byte 28)".
        EXPECT_EQ(error, std::string(c.field) + ": cut short or a count larger than the file (at byte " +
                             std::to_string(c.at + 4) + ")");
        EXPECT_EQ(model.vertexBuffer, nullptr);
        EXPECT_TRUE(model.vertices.empty());
    }

    // Every four bytes of a fuller file set so, one place at a time: read or refused with the place named,
    // never gigabytes held on the way.
    const std::string full = WriteTestModel(SkeletonMorphAndFrames());
    // Moves one byte at a time, so the four bytes also straddle neighbouring fields. Adding 4 to
    // the position, rather than subtracting it from the size, avoids unsigned wrap-around.
    for (size_t at = 0; at + 4 <= full.size(); ++at) {
        std::string damaged = full;
        damaged.replace(at, 4, std::string(4, '\xFF'));
        cModel model;
        std::string error;
        cPeakMemory peak;
        testing::internal::CaptureStderr();
        const bool read = ReadModel(model, damaged, &error);
        // The log text is dropped, since some damage only causes a warning, but the call is still
        // needed to end the capture before the next pass starts another.
        testing::internal::GetCapturedStderr();
        EXPECT_LT(peak.GetPeak(), size_t{1024 * 1024}) << "at " << at;
        // Both outcomes are allowed, because some overwritten fields, such as a node's bone
        // number, are not checked. A refusal must still say where in the file it happened.
        if (!read) {
            EXPECT_NE(error.find("(at byte "), std::string::npos) << "at " << at << ": " << error;
        }
    }
}

} // namespace
