/*
 * Reads a model from a binary stream in a fixed field order and builds its index and vertex
 * buffers. The reader class returns false on the first failure and keeps its message, so reads
 * chain with || and the model's Read stops at once. Counts that size a list are held against the
 * bytes left before memory is taken for them. References between parts, such as indices to
 * vertices or keys to key times, are checked as soon as both sides are known. A failed read leaves
 * the model empty; buffers are made only after the last check.
 */
#include "source/directx/model.h"

#include <algorithm>
#include <cstring>

#include "source/binary_io.h"
#include "source/log.h"
#include "source/directx/index_buffer.h"
#include "source/directx/vertex_buffer.h"
#include "sources/win32/memory_stream.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "model arrays are copied as stored (little-endian)");

using namespace platform;

namespace {

// Smallest encodings, which bound every count by the bytes left in the file.
constexpr uint32_t kMinString = 4;
// Start index, triangle count and the counts of four lists that may be empty: key tracks, values,
// matrices and textures, 24 bytes in all.
constexpr uint32_t kMinSubset = 4 + 4 + 4 + 4 + 4 + 4;
// A set whose tracks are all empty still stores a 4-byte count for each.
constexpr uint32_t kMinKeyTrackSet = 4 * 4;
constexpr uint32_t kKeyBytes = 16;
constexpr uint32_t kMatrixBytes = 48; // four rows of three floats
// A name, the count of weights and the offset matrix: 4 + 4 + 48 = 56 bytes.
constexpr uint32_t kMinBone = kMinString + 4 + kMatrixBytes;
// Name, bone number and child count at 4 bytes each, then scale, rotation and position as 3, 4 and
// 3 floats: 52 bytes. These minimums must follow the read order in this file; one set too high
// would refuse valid models.
constexpr uint32_t kMinNode = kMinString + 4 + 4 + 12 + 16 + 12;
constexpr uint32_t kMinSkeletalAnimation = kMinString * 2 + 8;
constexpr uint32_t kMinChannel = kMinString + 4 * 3;
constexpr uint32_t kMinMorphTrack = 4 + 4;
// A key string, three floats and the one-byte loop flag: 17 bytes.
constexpr uint32_t kMinRange = kMinString + 12 + 1;

// Adds error messages to the binary reader. It keeps a reference to the caller's error string, so
// that string must outlive it, and Read sees the message without asking for it.
class cModelReader {
public:
    cModelReader(cStream& stream, std::string& error) : m_in(stream), m_error(error) {}

    // Notes the first failure: the field being read and where.
    bool Fail(const std::string& what) {
        // A message already set stays, so the cause found deepest in nested reads is not replaced
        // on the way out.
        if (m_error.empty())
            m_error = what + " (at byte " + std::to_string(m_in.Position()) + ")";
        return false;
    }
    bool Short(const char* field) {
        return Fail(std::string(field) + ": cut short or a count larger than the file");
    }

    bool U32(uint32_t& value, const char* field) { return m_in.U32(value) || Short(field); }
    bool F32(float& value, const char* field) { return m_in.F32(value) || Short(field); }
    bool String(std::string& text, const char* field) { return m_in.String(text) || Short(field); }
    // The smallest entry size turns the bytes left into an upper limit: with 5600 bytes left, at
    // most 100 bones of 56 bytes can follow, so a damaged count is refused before a list is
    // resized to it.
    bool Count(uint32_t& count, uint32_t minEntry, const char* field) {
        return m_in.Count(count, minEntry) || Short(field);
    }
    // n x item of fixed size, copied as stored.
    template <class T> bool Array(std::vector<T>& out, const char* field) {
        uint32_t count = 0;
        if (!Count(count, sizeof(T), field))
            return false;
        // The elements are filled as raw bytes, so T must be a plain type whose memory layout
        // equals the stored one, without padding.
        out.resize(count);
        return m_in.Bytes(out.data(), static_cast<uint32_t>(count * sizeof(T))) || Short(field);
    }
    bool Vector(cVector3d& v, const char* field) {
        return F32(v.x, field) && F32(v.y, field) && F32(v.z, field);
    }
    bool Quaternion(cQuaternion& q, const char* field) {
        return F32(q.x, field) && F32(q.y, field) && F32(q.z, field) && F32(q.w, field);
    }
    // Four rows of three floats; the fourth column is (0, 0, 0, 1).
    bool Matrix(cMatrix& m, const char* field) {
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (!F32(m.m[row][col], field))
                    return false;
            }
            m.m[row][3] = row == 3 ? 1.0f : 0.0f;
        }
        return true;
    }
    bool Range(std::map<std::string, sAnimationRange>& map, const char* field) {
        uint32_t count = 0;
        if (!Count(count, kMinRange, field))
            return false;
        map.clear();
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            sAnimationRange range;
            // Read as a byte and compared with 0, because a bool filled with a raw value other
            // than 0 or 1 is undefined behaviour.
            uint8_t looped = 0;
            if (!String(key, field) || !F32(range.first, field) || !F32(range.last, field) ||
                !F32(range.length, field))
                return false;
            if (!m_in.Bytes(&looped, 1))
                return Short(field);
            range.looped = looped != 0;
            map[key] = range; // a repeated name replaces the earlier entry
        }
        return true;
    }
    // Calls itself for the children of each node, so the depth limit bounds the call stack however
    // the file nests its nodes. A failure leaves the list partly filled; Read then clears the
    // model.
    bool Nodes(std::vector<sModelNode>& nodes, uint32_t depth) {
        if (depth > cModel::kMaxNodeDepth)
            return Fail("node tree deeper than " + std::to_string(cModel::kMaxNodeDepth) + " levels");
        uint32_t count = 0;
        if (!Count(count, kMinNode, "nodes"))
            return false;
        nodes.resize(count);
        for (sModelNode& node : nodes) {
            // The children come before the node's own transform.
            if (!String(node.name, "node name") || !U32(node.bone, "node bone") || !Nodes(node.children, depth + 1) ||
                !Vector(node.scale, "node scale") || !Quaternion(node.rotation, "node rotation") ||
                !Vector(node.position, "node position"))
                return false;
        }
        return true;
    }

    cBinaryReader& In() { return m_in; }

private:
    cBinaryReader m_in;
    std::string& m_error;
};

} // namespace

// The stride is the furthest end of any element, not the sum of sizes, so gaps count. Three floats
// at offset 0 and two floats at offset 16 give max(12, 24) = 24.
uint32_t GetDeclaredStride(const std::vector<sVertexElement>& elements) {
    // As the vertex buffer counts it: every element at the offset it names.
    uint32_t stride = 0;
    for (const sVertexElement& e : TakeElements(elements.data(), static_cast<uint32_t>(elements.size())))
        stride = std::max<uint32_t>(stride, e.offset + GetElementSize(e.type));
    return stride;
}

cModel::cModel() = default;

cModel::~cModel() {
    Clear();
}

// Puts the model back to its empty state. It owns both buffers through raw pointers, so they are
// deleted and set to null, which lets Clear run again, as when Read starts and the destructor
// follows.
void cModel::Clear() {
    box.Reset();
    fvf = 0;
    elements.clear();
    name.clear();
    vertices.clear();
    indices.clear();
    subsets.clear();
    skeletalAnimations.clear();
    skeletalKeyTimes.clear();
    skeletalChannels.clear();
    boneNames.clear();
    bones.clear();
    nodes.clear();
    morph = sMorphData();
    textureAnimation = sTextureAnimationData();
    rayBox.Reset();
    delete vertexBuffer;
    vertexBuffer = nullptr;
    delete indexBuffer;
    indexBuffer = nullptr;
    m_stride = 0;
}

// Replaces whatever the model held, even when reading fails. On failure the message goes to
// errorOut if one is given; on success errorOut is left untouched.
bool cModel::Read(cStream& stream, std::string* errorOut) {
    Clear();
    std::string error;
    cModelReader in(stream, error);
    // Every failing exit goes through here, so a caller does not see a half-read model. The
    // message sits in a local string and is not lost to Clear.
    auto fail = [&]() {
        if (errorOut)
            *errorOut = error.empty() ? "unreadable" : error;
        Clear();
        return false;
    };
    // For values that were read in full but contradict the rest of the file; it passes through
    // Fail so the message also names the byte position.
    auto refuse = [&](const std::string& what) {
        in.Fail(what);
        return fail();
    };
    // What is read and drawn as far as it goes: one log line each.
    auto note = [&](const std::string& what) { ZT_LOG(2, "Model \"%s\": %s", name.c_str(), what.c_str()); };

    // 1-3: box and name.
    if (!in.Vector(box.min, "box") || !in.Vector(box.max, "box") || !in.String(name, "name"))
        return fail();
    // 4-5: vertex format.
    if (!in.U32(fvf, "vertex format"))
        return fail();
    if (fvf == fvf::kDeclared) {
        uint32_t count = 0;
        if (!in.Count(count, sizeof(sVertexElement), "vertex elements"))
            return fail();
        elements.resize(count);
        for (sVertexElement& e : elements) {
            uint8_t bytes[8];
            if (!in.In().Bytes(bytes, 8)) {
                in.Short("vertex elements");
                return fail();
            }
            // Each pair is stored low byte first, so the bytes 0C 00 in the second pair give an
            // offset of 12.
            e.stream = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            e.offset = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
            e.type = bytes[4];
            e.method = bytes[5];
            e.usage = bytes[6];
            e.usageIndex = bytes[7];
        }
        // The elements before the end marker are the declaration; nothing may follow the marker, and the
        // device must be able to draw from what stands before it.
        std::vector<sVertexElement> used = TakeElements(elements.data(), static_cast<uint32_t>(elements.size()));
        // The 1 stands for the end marker. Four elements and a marker are 5 entries, and 5 < 5
        // lets them pass; a sixth entry makes 5 < 6 and is refused by its index, 5. A list without
        // a marker passes too.
        if (used.size() + 1 < elements.size())
            return refuse("vertex element " + std::to_string(used.size() + 1) + " follows the end marker");
        std::string problem = CheckLayout(used);
        if (!problem.empty())
            return refuse("vertex declaration: " + problem);
        m_stride = GetDeclaredStride(elements);
    } else {
        m_stride = GetFvfStride(fvf);
    }
    // 6: vertex data.
    uint32_t vertexBytes = 0;
    if (!in.Count(vertexBytes, 1, "vertex data"))
        return fail();
    // Without a stride the bytes cannot be divided into vertices. Empty vertex data is accepted in
    // such a format.
    if (vertexBytes && !m_stride)
        return refuse("vertex data in a format of no vertex size");
    auto* memory = dynamic_cast<cMemoryStream*>(&stream);
    // The limit is there because Seek takes a signed 32-bit distance; larger data goes through the
    // reader instead.
    if (memory && vertexBytes <= 0x7FFFFFFFu) {
        // Straight from the buffer (the count was checked against the bytes left): one pass, no zero fill.
        const uint8_t* first = reinterpret_cast<const uint8_t*>(memory->GetBuffer()) + memory->GetPosition();
        vertices.assign(first, first + vertexBytes);
        // The copy went past the reader, so the stream is moved on by hand; otherwise the index
        // count would be read from the vertex bytes.
        memory->Seek(static_cast<int32_t>(vertexBytes), kStreamCurrent);
    } else {
        vertices.resize(vertexBytes);
        if (!in.In().Bytes(vertices.data(), vertexBytes)) {
            in.Short("vertex data");
            return fail();
        }
    }
    // The limit for the vertex numbers in indices and bone weights, and the expected length of
    // each morph key. With a stride of 32, 100 bytes make 3 vertices.
    uint32_t vertexCount = GetVertexCount(); // a remainder is left out
    // 7: indices, used three at a time.
    if (!in.Array(indices, "indices"))
        return fail();
    // Only whole triangles are drawn or tested by rays; a tail of one or two indices is kept and ignored.
    if (indices.size() % 3)
        note(std::to_string(indices.size()) + " indices are not whole triangles; the last " +
             std::to_string(indices.size() % 3) + " are left out");
    // The largest index first (a loop the compiler vectorises); the search for the culprit only on failure.
    uint16_t largest = 0;
    for (uint16_t index : indices)
        largest = index > largest ? index : largest;
    // Also catches a model with indices but no vertices, since even index 0 is not below a count
    // of 0.
    if (!indices.empty() && largest >= vertexCount) {
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] >= vertexCount)
                return refuse("index " + std::to_string(i) + " names vertex " + std::to_string(indices[i]) +
                              " of " + std::to_string(vertexCount));
        }
    }
    // 8: subsets.
    uint32_t count = 0;
    if (!in.Count(count, kMinSubset, "subsets"))
        return fail();
    subsets.resize(count);
    for (size_t s = 0; s < subsets.size(); ++s) {
        sModelSubset& subset = subsets[s];
        if (!in.U32(subset.startIndex, "subset") || !in.U32(subset.triangleCount, "subset"))
            return fail();
        // Computed in 64 bits because three times the triangle count can wrap in 32: 0x55555556 *
        // 3 would come out as 2 and pass. A subset starting at 6 with 4 triangles needs at least
        // 18 indices.
        if (uint64_t(subset.startIndex) + uint64_t(subset.triangleCount) * 3 > indices.size())
            return refuse("subset " + std::to_string(s) + " reaches beyond the " + std::to_string(indices.size()) +
                          " indices");
        uint32_t sets = 0;
        if (!in.Count(sets, kMinKeyTrackSet, "subset key tracks"))
            return fail();
        subset.keyTracks.resize(sets);
        // Each track in a set carries its own count, so tracks of one set may differ in length.
        for (sModelKeyTrackSet& set : subset.keyTracks) {
            for (std::vector<sModelKey>& track : set.tracks) {
                static_assert(sizeof(sModelKey) == kKeyBytes, "keys are four packed floats");
                if (!in.Array(track, "subset key tracks"))
                    return fail();
            }
        }
        if (!in.Array(subset.values, "subset values"))
            return fail();
        uint32_t matrices = 0;
        if (!in.Count(matrices, kMatrixBytes, "subset matrices"))
            return fail();
        subset.matrices.resize(matrices);
        for (cMatrix& m : subset.matrices) {
            if (!in.Matrix(m, "subset matrices"))
                return fail();
        }
        uint32_t textures = 0;
        if (!in.Count(textures, kMinString, "subset textures"))
            return fail();
        subset.textures.resize(textures);
        for (std::string& texture : subset.textures) {
            if (!in.String(texture, "subset textures"))
                return fail();
        }
    }
    // 9-11: skeleton.
    if (!in.Count(count, kMinString, "bone names"))
        return fail();
    boneNames.resize(count);
    for (std::string& bone : boneNames) {
        if (!in.String(bone, "bone names"))
            return fail();
    }
    if (!in.Count(count, kMinBone, "bones"))
        return fail();
    bones.resize(count);
    for (size_t b = 0; b < bones.size(); ++b) {
        sModelBone& bone = bones[b];
        if (!in.String(bone.name, "bone") || !in.Array(bone.weights, "bone weights") ||
            !in.Matrix(bone.offset, "bone offset"))
            return fail();
        // Checked like the indices, since a weight naming a vertex past the end would reach
        // outside the vertex data.
        for (const sVertexWeight& weight : bone.weights) {
            if (weight.vertex >= vertexCount)
                return refuse("bone " + std::to_string(b) + " weighs vertex " + std::to_string(weight.vertex) +
                              " of " + std::to_string(vertexCount));
        }
    }
    // Bones past the name list have no name (a name looked up finds none of them); extra names find no bone.
    if (boneNames.size() != bones.size())
        note(std::to_string(boneNames.size()) + " bone names for " + std::to_string(bones.size()) + " bones");
    // The top list is level 1; each list of children is read one level deeper.
    if (!in.Nodes(nodes, 1))
        return fail();
    // 12-14: skeletal animations.
    if (!in.Count(count, kMinSkeletalAnimation, "skeletal animations"))
        return fail();
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        sSkeletalAnimationDef def;
        if (!in.String(key, "skeletal animations") || !in.String(def.secondName, "skeletal animations") ||
            !in.F32(def.first, "skeletal animations") || !in.F32(def.last, "skeletal animations"))
            return fail();
        // The first string is the key, and an animation with a repeated key replaces the earlier
        // one.
        skeletalAnimations[key] = def;
    }
    if (!in.Array(skeletalKeyTimes, "skeletal key times"))
        return fail();
    if (!in.Count(count, kMinChannel, "skeletal channels"))
        return fail();
    skeletalChannels.resize(count);
    for (size_t c = 0; c < skeletalChannels.size(); ++c) {
        sSkeletalChannel& channel = skeletalChannels[c];
        if (!in.String(channel.node, "skeletal channel") || !in.Array(channel.scale, "skeletal channel") ||
            !in.Array(channel.rotation, "skeletal channel") || !in.Array(channel.position, "skeletal channel"))
            return fail();
        // Each of the three lists is either empty or has one key per key time. With 30 key times,
        // 0 scale, 30 rotation and 30 position keys pass, while 29 position keys are refused. The
        // times were read just before, so this can be checked per channel.
        for (size_t keys : {channel.scale.size(), channel.rotation.size(), channel.position.size()}) {
            if (keys && keys != skeletalKeyTimes.size())
                return refuse("skeletal channel " + std::to_string(c) + " has " + std::to_string(keys) +
                              " keys for " + std::to_string(skeletalKeyTimes.size()) + " key times");
        }
    }
    // 15-17: morphing.
    bool morphNoted = false;
    if (!in.Count(count, kMinMorphTrack, "morph tracks"))
        return fail();
    morph.tracks.resize(count);
    for (sMorphTrack& track : morph.tracks) {
        uint32_t keys = 0;
        // A key is itself a list of vectors and takes at least the 4 bytes of its own count.
        if (!in.U32(track.kind, "morph track") || !in.Count(keys, 4, "morph track"))
            return fail();
        // The kind is a plain number in the file, so it is held to the known range before the
        // track's keys are read.
        if (track.kind >= kMorphKindCount)
            return refuse("morph track of kind " + std::to_string(track.kind));
        track.keys.resize(keys);
        for (std::vector<cVector3d>& values : track.keys) {
            if (!in.Array(values, "morph values"))
                return fail();
            // The morphing animator writes only the vertices that have a value in both keys it blends.
            if (values.size() != vertexCount && !morphNoted) {
                note("a morph key has " + std::to_string(values.size()) + " values for " +
                     std::to_string(vertexCount) + " vertices; vertices without a value keep theirs");
                // One line per model is enough; without the flag, each key of the wrong length
                // would log its own.
                morphNoted = true;
            }
        }
    }
    if (!in.Array(morph.keyTimes, "morph key times"))
        return fail();
    // The key times follow the tracks in the file, so this comparison has to wait for a second
    // pass. Unlike a skeletal list, a morph track without keys is refused when there are key
    // times.
    for (size_t t = 0; t < morph.tracks.size(); ++t) {
        if (morph.tracks[t].keys.size() != morph.keyTimes.size())
            return refuse("morph track " + std::to_string(t) + " has " + std::to_string(morph.tracks[t].keys.size()) +
                          " keys for " + std::to_string(morph.keyTimes.size()) + " key times");
    }
    if (!in.Range(morph.animations, "morph animations"))
        return fail();
    // 18-21: texture animation.
    if (!in.F32(textureAnimation.frameWidth, "texture frames") ||
        !in.F32(textureAnimation.frameHeight, "texture frames") ||
        !in.U32(textureAnimation.frameCount, "texture frames") ||
        !in.U32(textureAnimation.framesPerRow, "texture frames"))
        return fail();
    // The texture animator plays nothing from rows of 0 frames.
    if (textureAnimation.frameCount && !textureAnimation.framesPerRow)
        note(std::to_string(textureAnimation.frameCount) + " texture frames in rows of 0; they do not play");
    if (!in.Range(textureAnimation.animations, "texture animations"))
        return fail();

    // Last, so that a refused file never creates device buffers.
    PrepareBuffers();
    // A separate copy that starts out equal to the stored box, so changing one does not change the
    // other.
    rayBox = box;
    return true;
}

// Creates both buffers from the lists in memory, which are kept after the upload. The pointers are
// overwritten without a delete, so both must be null on entry; Read ensures that with the Clear at
// its start.
void cModel::PrepareBuffers() {
    indexBuffer = new cIndexBuffer();
    // Sizes the buffer to exactly this many indices. With none, no device buffer is made and the
    // count stays 0.
    indexBuffer->Fill(indices.data(), static_cast<uint32_t>(indices.size()));
    // No element array is passed when the file has none.
    vertexBuffer = new cVertexBuffer(fvf, elements.empty() ? nullptr : elements.data(),
                                     static_cast<uint32_t>(elements.size()));
    // Only whole vertices are passed on, so leftover bytes at the end of the data are not
    // uploaded.
    vertexBuffer->Fill(vertices.data(), GetVertexCount());
}
