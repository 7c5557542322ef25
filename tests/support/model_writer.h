/*
 * Turns an in-memory model description into the bytes of a model file. A test fills sTestModel, or
 * starts from TestQuadModel, and WriteTestModel walks it once from front to back, appending to a
 * cByteBuilder. Lists are mostly preceded by their count, while fixed-size groups are written
 * bare, so the order of the writes and the sizes of the inner vectors together define the format.
 * The writer checks none of those sizes, which means a vector of the wrong length shifts
 * everything after it.
 */
#pragma once
// Writes model files for tests and benchmarks: a description with every section of the format, turned
// into the file's bytes field by field.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/byte_builder.h"

// The defaults form an identity transform: scale one, rotation (0, 0, 0, 1) and no translation.
struct sTestModelNode {
    std::string name;
    uint32_t bone = 0;
    std::vector<sTestModelNode> children;
    float scale[3] = {1, 1, 1};
    float rotation[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
};

struct sTestRange {
    std::string name;
    float first = 0, last = 0, length = 0;
    uint8_t looped = 0;
};

// A default-constructed model can be written as it is: its lists are empty and go out as zero
// counts.
struct sTestModel {
    float boxMin[3] = {-1, -1, 0};
    float boxMax[3] = {1, 1, 0};
    std::string name = "model";
    uint32_t fvf = 0x102;
    std::vector<std::vector<uint8_t>> elements; // 8 bytes each, after fvf 0xFFFFFFFF
    std::string vertices;
    std::vector<uint16_t> indices;
    struct sSubset {
        uint32_t start = 0, triangles = 0;
        // Each track is one flat list of floats, four to a key, so two keys are eight floats.
        std::vector<std::vector<std::vector<float>>> keyTracks; // sets of four tracks of (x, y, z, time) keys
        std::vector<uint32_t> values;
        std::vector<std::vector<float>> matrices; // 12 floats each
        std::vector<std::string> textures;
    };
    std::vector<sSubset> subsets;
    std::vector<std::string> boneNames;
    struct sBone {
        std::string name;
        std::vector<std::pair<uint32_t, float>> weights;
        // Twelve floats: three rows of an identity rotation and then a row of zeros.
        std::vector<float> offset = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    };
    std::vector<sBone> bones;
    std::vector<sTestModelNode> nodes;
    struct sSkeletal {
        std::string name, second;
        float first = 0, last = 0;
    };
    std::vector<sSkeletal> skeletal;
    std::vector<float> skeletalTimes;
    struct sChannel {
        std::string node;
        std::vector<std::vector<float>> scale, rotation, position;
    };
    std::vector<sChannel> channels;
    struct sMorph {
        uint32_t kind = 0;
        std::vector<std::vector<float>> keys; // per key, 3 floats per vertex
    };
    std::vector<sMorph> morphs;
    std::vector<float> morphTimes;
    std::vector<sTestRange> morphAnimations;
    float frameWidth = 0, frameHeight = 0;
    uint32_t frameCount = 0, framesPerRow = 0;
    std::vector<sTestRange> textureAnimations;
};

// Writes the count of siblings, then each node depth first. A node's children stand between its
// bone and its own scale, rotation and position, so a reader must finish the whole subtree before
// it reaches the parent's transform. A leaf writes a child count of 0, which ends the recursion.
inline void WriteTestNodes(cByteBuilder& b, const std::vector<sTestModelNode>& nodes) {
    b.U32(static_cast<uint32_t>(nodes.size()));
    for (const sTestModelNode& node : nodes) {
        b.Str(node.name).U32(node.bone);
        WriteTestNodes(b, node.children);
        for (float v : node.scale)
            b.F32(v);
        for (float v : node.rotation)
            b.F32(v);
        for (float v : node.position)
            b.F32(v);
    }
}

inline std::string WriteTestModel(const sTestModel& m) {
    cByteBuilder b;
    auto floats = [&](const std::vector<float>& values) {
        for (float v : values)
            b.F32(v);
    };
    auto ranges = [&](const std::vector<sTestRange>& list) {
        b.U32(static_cast<uint32_t>(list.size()));
        for (const sTestRange& r : list)
            b.Str(r.name).F32(r.first).F32(r.last).F32(r.length).Byte(r.looped);
    };
    for (float v : m.boxMin)
        b.F32(v);
    for (float v : m.boxMax)
        b.F32(v);
    b.Str(m.name).U32(m.fvf);
    // Only this value of fvf brings an element list into the file; with any other value the
    // elements are left out, count included.
    if (m.fvf == 0xFFFFFFFF) {
        b.U32(static_cast<uint32_t>(m.elements.size()));
        for (const std::vector<uint8_t>& e : m.elements)
            b.Raw(std::string(e.begin(), e.end()));
    }
    b.Str(m.vertices);
    b.U32(static_cast<uint32_t>(m.indices.size()));
    // Indices go out low byte first: 0x0102 becomes 02 01.
    for (uint16_t i : m.indices)
        b.Byte(static_cast<uint8_t>(i & 0xFF)).Byte(static_cast<uint8_t>(i >> 8));
    b.U32(static_cast<uint32_t>(m.subsets.size()));
    for (const sTestModel::sSubset& s : m.subsets) {
        b.U32(s.start).U32(s.triangles);
        b.U32(static_cast<uint32_t>(s.keyTracks.size()));
        for (const auto& set : s.keyTracks) {
            // A set has no track count in the file, so exactly four tracks are written: missing
            // ones as a key count of 0, and those beyond the fourth not at all.
            for (size_t t = 0; t < 4; ++t) {
                const std::vector<float> empty;
                const std::vector<float>& keys = t < set.size() ? set[t] : empty;
                // The count is in keys, not floats. Track lengths must be multiples of four: six
                // floats would be announced as one key yet all six written.
                b.U32(static_cast<uint32_t>(keys.size() / 4));
                floats(keys);
            }
        }
        b.U32(static_cast<uint32_t>(s.values.size()));
        for (uint32_t v : s.values)
            b.U32(v);
        // Only the number of matrices is stored, so each must hold exactly 12 floats.
        b.U32(static_cast<uint32_t>(s.matrices.size()));
        for (const auto& matrix : s.matrices)
            floats(matrix);
        b.Strings(s.textures);
    }
    b.Strings(m.boneNames);
    b.U32(static_cast<uint32_t>(m.bones.size()));
    for (const sTestModel::sBone& bone : m.bones) {
        b.Str(bone.name).U32(static_cast<uint32_t>(bone.weights.size()));
        for (const auto& w : bone.weights)
            b.U32(w.first).F32(w.second);
        // Written without a count, so the offset must keep its 12 floats.
        floats(bone.offset);
    }
    WriteTestNodes(b, m.nodes);
    b.U32(static_cast<uint32_t>(m.skeletal.size()));
    for (const auto& s : m.skeletal)
        b.Str(s.name).Str(s.second).F32(s.first).F32(s.last);
    b.U32(static_cast<uint32_t>(m.skeletalTimes.size()));
    floats(m.skeletalTimes);
    b.U32(static_cast<uint32_t>(m.channels.size()));
    for (const auto& c : m.channels) {
        b.Str(c.node);
        // Three separate lists in this order, each with its own key count. The number of floats in
        // a key is not stored.
        for (const auto* list : {&c.scale, &c.rotation, &c.position}) {
            b.U32(static_cast<uint32_t>(list->size()));
            for (const auto& key : *list)
                floats(key);
        }
    }
    b.U32(static_cast<uint32_t>(m.morphs.size()));
    for (const auto& track : m.morphs) {
        b.U32(track.kind).U32(static_cast<uint32_t>(track.keys.size()));
        for (const auto& key : track.keys) {
            // The stored count is vertices, three floats each: a key of 12 floats is announced as
            // 4.
            b.U32(static_cast<uint32_t>(key.size() / 3));
            floats(key);
        }
    }
    // Times have their own count, and nothing here ties it to the number of keys in a track.
    b.U32(static_cast<uint32_t>(m.morphTimes.size()));
    floats(m.morphTimes);
    ranges(m.morphAnimations);
    // These four fields are present even when the model has no texture animations.
    b.F32(m.frameWidth).F32(m.frameHeight).U32(m.frameCount).U32(m.framesPerRow);
    ranges(m.textureAnimations);
    return b.Bytes();
}

// Vertices of the format 0x102 (position and one texture pair), 20 bytes each.
inline std::string TestVertices(const std::vector<std::vector<float>>& vertices) {
    cByteBuilder b;
    // The result carries no vertex count; five floats per vertex give the 20 bytes, so four
    // vertices make 80.
    for (const auto& v : vertices) {
        for (float f : v)
            b.F32(f);
    }
    return b.Bytes();
}

// A unit quad of four vertices and two triangles with one subset.
inline sTestModel TestQuadModel() {
    sTestModel m;
    m.name = "quad";
    m.vertices = TestVertices({{-1, -1, 0, 0, 1}, {-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}});
    // The triangles (0, 1, 2) and (2, 3, 0) share the diagonal between vertices 0 and 2.
    m.indices = {0, 1, 2, 2, 3, 0};
    sTestModel::sSubset subset;
    subset.start = 0;
    subset.triangles = 2;
    subset.textures = {"Data\\Tex\\Wall.PNG"};
    m.subsets.push_back(subset);
    return m;
}
