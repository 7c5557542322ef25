#pragma once
// A model: one mesh with its draw ranges (subsets) and the data of at most one kind of animation (texture
// frames, vertex morphing or a skeleton), read from a binary model file and shared read-only by every
// instance that draws it.
//
// Model files are outside input: every count, index and cross-reference is checked against the file
// before anything is allocated or used, and a file that fails a check is refused whole.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/bounding_box.h"
#include "source/matrix.h"
#include "source/quaternion.h"
#include "source/vector3d.h"

class cStream;
class cIndexBuffer;
class cVertexBuffer;

struct sModelKey {
    float value[3] = {0, 0, 0};
    float time = 0;
};

// Stored with a subset and read by no part of the engine.
struct sModelKeyTrackSet {
    std::vector<sModelKey> tracks[4];
};

struct sModelSubset {
    uint32_t startIndex = 0;
    uint32_t triangleCount = 0;
    std::vector<sModelKeyTrackSet> keyTracks;
    std::vector<uint32_t> values;
    std::vector<cMatrix> matrices;
    std::vector<std::string> textures; // one per texture stage, stage 0 first
};

struct sVertexWeight {
    uint32_t vertex = 0;
    float weight = 0;
};

struct sModelBone {
    std::string name;
    std::vector<sVertexWeight> weights;
    cMatrix offset;
};

struct sModelNode {
    std::string name;
    uint32_t bone = 0; // not below the bone count for a node that moves no vertices
    std::vector<sModelNode> children;
    cVector3d scale;
    cQuaternion rotation;
    cVector3d position;
};

struct sSkeletalChannel {
    std::string node;
    // Key k of each list belongs to skeletal key time k; a list is empty or has one key per key time.
    std::vector<cVector3d> scale;
    std::vector<cQuaternion> rotation;
    std::vector<cVector3d> position;
};

struct sSkeletalAnimationDef {
    std::string secondName; // the name under which a duration may be set
    float first = 0;
    float last = 0;
};

// The vertex component a morph track writes.
enum eMorphKind : uint32_t { kMorphPosition = 0, kMorphNormal = 1, kMorphDiffuse = 2, kMorphTexCoord0 = 3 };
constexpr uint32_t kMorphKindCount = 11; // position, normal, diffuse, texture sets 0..7

struct sMorphTrack {
    uint32_t kind = 0;
    // Per morph key, one value per vertex.
    std::vector<std::vector<cVector3d>> keys;
};

struct sAnimationRange {
    float first = 0; // key times of morph animations, frame numbers of texture animations
    float last = 0;
    float length = 0; // seconds
    bool looped = false;
};

struct sMorphData {
    std::vector<sMorphTrack> tracks;
    std::vector<float> keyTimes;
    std::map<std::string, sAnimationRange> animations;
};

struct sTextureAnimationData {
    float frameWidth = 0;
    float frameHeight = 0;
    uint32_t frameCount = 0; // 0: no texture animation
    uint32_t framesPerRow = 0;
    std::map<std::string, sAnimationRange> animations;
};

class cModel {
public:
    // Deeper node trees are refused: trees are copied and walked recursively.
    static constexpr uint32_t kMaxNodeDepth = 64;

    cModel();
    virtual ~cModel();
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // Reads a model file from the stream's position, then prepares the buffers. False, with the reason in
    // `error`, for a file that is cut short or inconsistent; the model is then empty. A tail of indices
    // short of a triangle, texture frames in rows of 0, morph keys with another number of values than
    // vertices and bone names that do not match the bones are read, with a log line each: drawn and
    // played as far as they go.
    bool Read(cStream& stream, std::string* error = nullptr);

    // Bytes per vertex of the vertex format; 0 when it names no vertex.
    uint32_t GetStride() const { return m_stride; }
    uint32_t GetVertexCount() const { return m_stride ? static_cast<uint32_t>(vertices.size() / m_stride) : 0; }

    cBoundingBox box;
    uint32_t fvf = 0;
    std::vector<platform::sVertexElement> elements; // used when fvf is kDeclared
    std::string name;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<sModelSubset> subsets;

    std::map<std::string, sSkeletalAnimationDef> skeletalAnimations;
    std::vector<float> skeletalKeyTimes;
    std::vector<sSkeletalChannel> skeletalChannels;
    std::vector<std::string> boneNames;
    std::vector<sModelBone> bones;
    std::vector<sModelNode> nodes;

    sMorphData morph;
    sTextureAnimationData textureAnimation;

    // Filled at the end of Read; owned.
    cVertexBuffer* vertexBuffer = nullptr;
    cIndexBuffer* indexBuffer = nullptr;
    cBoundingBox rayBox; // the box the ray queries test

private:
    void Clear();
    void PrepareBuffers();

    uint32_t m_stride = 0;
};

// Bytes per vertex of a declared format: the furthest end of an element before the end marker.
uint32_t GetDeclaredStride(const std::vector<platform::sVertexElement>& elements);
