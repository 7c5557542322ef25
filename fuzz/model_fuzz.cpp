// libFuzzer entry for the model reader: any bytes must read or be refused cleanly, and what reads must
// hold only indices, ranges and cross-references that lie inside its own arrays.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "source/directx/model.h"
#include "sources/win32/memory_stream.h"

namespace {

uint32_t Depth(const std::vector<sModelNode>& nodes) {
    uint32_t depth = 0;
    for (const sModelNode& node : nodes) {
        uint32_t below = 1 + Depth(node.children);
        depth = below > depth ? below : depth;
    }
    return depth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    input.Write(data, static_cast<uint32_t>(size));
    input.Seek(0, kStreamBegin);
    cModel model;
    std::string error;
    if (!model.Read(input, &error)) {
        if (error.empty() || !model.vertices.empty() || !model.indices.empty())
            std::abort();
        return 0;
    }
    uint32_t vertices = model.GetVertexCount();
    // A tail short of a triangle is kept and left out by every user, which walks whole triangles; its
    // indices must still name vertices.
    for (uint16_t index : model.indices) {
        if (index >= vertices)
            std::abort();
    }
    for (const sModelSubset& subset : model.subsets) {
        if (uint64_t(subset.startIndex) + uint64_t(subset.triangleCount) * 3 > model.indices.size())
            std::abort();
    }
    for (const sModelBone& bone : model.bones) {
        for (const sVertexWeight& weight : bone.weights) {
            if (weight.vertex >= vertices)
                std::abort();
        }
    }
    // A key may hold more or fewer values than the model has vertices: the morphing animator writes only
    // the vertices that have a value in both keys it blends.
    for (const sMorphTrack& track : model.morph.tracks) {
        if (track.kind >= kMorphKindCount || track.keys.size() != model.morph.keyTimes.size())
            std::abort();
    }
    if (Depth(model.nodes) > cModel::kMaxNodeDepth)
        std::abort();
    return 0;
}
