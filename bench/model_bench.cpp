// Reading a 50000-vertex model file from memory (with its checks and its vertex and index buffers filled on
// the offscreen device), in MB/s, against a plain reader of the same format: a cursor over the bytes with
// the same bounds and index checks, plain vectors for every section, and the same two device buffers
// created and filled straight through the device. Both sides' arrays are compared before timing. Prints the
// time ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/model_writer.h"

namespace {

// Has to stay a multiple of the grid's side of 250, or the rows round down and fewer vertices are
// written, and within 65536 so that 16-bit indices reach each one.
constexpr uint32_t kVertices = 50000;

// Builds the model file once in memory and holds it with the device for both benchmarks. Without a
// device the file is still built, and the plain reader then only parses.
struct sInput {
    platform::cGpuDevice* device = nullptr;
    cMemoryStream file;

    sInput() {
        std::string error;
        device = platform::CreateOffscreenGpuDevice(64, 64, &error);
        if (!device)
            std::fprintf(stderr, "no offscreen device (%s): buffers are not filled\n", error.c_str());
        // Set before any read: `cModel::Read` is handed no device, while the plain reader gets the
        // same one as an argument.
        cGraphics::s_device = device;
        // A grid of position, normal and one texture pair (32 bytes a vertex), two triangles a cell, in
        // subsets of 1000 triangles.
        sTestModel spec;
        spec.name = "terrain";
        spec.fvf = platform::fvf::kXyz | platform::fvf::kNormal | platform::fvf::Tex(1);
        const uint32_t side = 250; // 250 x 200 vertices
        const uint32_t rows = kVertices / side;
        spec.vertices.reserve(kVertices * 32);
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < side; ++x) {
                const float values[8] = {float(x), float((x * y) % 17), float(y), 0, 1, 0,
                                         float(x) / side, float(y) / rows};
                spec.vertices.append(reinterpret_cast<const char*>(values), sizeof(values));
            }
        }
        for (uint32_t y = 0; y + 1 < rows; ++y) {
            for (uint32_t x = 0; x + 1 < side; ++x) {
                // The largest index is 199 * 250 + 249 = 49999, so the mask changes nothing and no
                // index wraps.
                uint16_t a = static_cast<uint16_t>((y * side + x) & 0xFFFF);
                uint16_t b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + side),
                         d = static_cast<uint16_t>(a + side + 1);
                // The cell's two triangles share the edge b-c. The first cell has a = 0, b = 1, c
                // = 250, d = 251 and gives 0, 250, 1 and 1, 250, 251.
                spec.indices.insert(spec.indices.end(), {a, c, b, b, c, d});
            }
        }
        uint32_t triangles = static_cast<uint32_t>(spec.indices.size() / 3);
        // 249 x 199 cells make 99102 triangles: 99 full subsets and a last one of 102.
        for (uint32_t first = 0; first < triangles; first += 1000) {
            sTestModel::sSubset subset;
            // A subset starts at an index, not at a triangle: the second one, from triangle 1000,
            // starts at 3000.
            subset.start = first * 3;
            subset.triangles = std::min(1000u, triangles - first);
            subset.textures = {"terrain.png"};
            spec.subsets.push_back(subset);
        }
        std::string bytes = WriteTestModel(spec);
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

// The input is built on the first call and then shared, including the stream's read position, so
// whoever reads through the stream has to rewind it first.
sInput& Input() {
    static sInput input;
    return input;
}

// Freeing is not loading: both benchmarks let go of what they made with the clock stopped, and the device
// then frees the released buffers as its next frame would.
void BM_ReadModel(benchmark::State& state) {
    sInput& in = Input();
    for (auto _ : state) {
        // The previous read left the position further on; without the rewind the second iteration
        // would not start at the header.
        in.file.Seek(0, kStreamBegin);
        auto* model = new cModel();
        std::string error;
        if (!model->Read(in.file, &error)) {
            state.SkipWithError(error.c_str());
            delete model;
            return;
        }
        benchmark::DoNotOptimize(model->vertices.data());
        state.PauseTiming();
        delete model;
        if (in.device)
            in.device->Present();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in.file.GetSize());
}

// ---- the plain reader ----

struct sPlainNode {
    std::string name;
    uint32_t bone = 0;
    // A vector of the type still being defined, which the standard allows for `std::vector` since
    // C++17.
    std::vector<sPlainNode> children;
    float transform[10] = {}; // scale, rotation, position
};

// What the plain reader keeps of a file. The vectors free themselves, but the two device buffers
// are bare pointers with no destructor behind them, so a filled model has to go through `Free`.
struct sPlainModel {
    float box[6] = {};
    std::string name;
    uint32_t fvf = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    struct sSubset {
        uint32_t start = 0, triangles = 0;
        std::vector<std::vector<float>> keys; // four lists of (x, y, z, time) per set
        std::vector<uint32_t> values;
        std::vector<float> matrices; // 12 a matrix
        std::vector<std::string> textures;
    };
    std::vector<sSubset> subsets;
    std::vector<std::string> boneNames;
    struct sBone {
        std::string name;
        // The weight is kept as raw bits so that one array read takes in the pairs; the even
        // elements are the vertex numbers.
        std::vector<uint32_t> weights; // vertex, weight bits
        float offset[12] = {};
    };
    std::vector<sBone> bones;
    std::vector<sPlainNode> nodes;
    std::vector<float> skeletalTimes, morphTimes;
    // Two names for each entry, beside two floats for each in `skeletalRanges`.
    std::vector<std::string> skeletalNames;
    std::vector<float> skeletalRanges;
    // Flat: list k of channel c is at c * 3 + k, so channel 2's rotation keys are at 7.
    std::vector<std::vector<float>> channels; // scale, rotation, position keys of each channel
    std::vector<std::string> channelNodes;
    // The key lists of all the morph entries one after another, each holding three floats for
    // every vertex.
    std::vector<std::vector<float>> morphKeys;
    std::vector<uint32_t> morphKinds;
    std::vector<std::string> rangeNames;
    // Four floats a range: the three from the file, then 1 or 0 for its loop flag.
    std::vector<float> rangeValues;
    float frameSize[2] = {};
    uint32_t frameCounts[2] = {};
    platform::cGpuBuffer* vertexBuffer = nullptr;
    platform::cGpuBuffer* indexBuffer = nullptr;
};

// A cursor over bytes it does not own, which must outlive it. Each read returns false when the
// bytes run out, and the cursor may by then have passed a count or earlier fields, so a failure
// ends the whole read.
class cPlainReader {
public:
    cPlainReader(const uint8_t* bytes, size_t size) : m_at(bytes), m_end(bytes + size) {}

    bool Raw(void* out, size_t n) {
        // Compares with the bytes left instead of forming `m_at + n`, which could point past the
        // buffer or wrap for a huge n.
        if (size_t(m_end - m_at) < n)
            return false;
        std::memcpy(out, m_at, n);
        m_at += n;
        return true;
    }
    bool U32(uint32_t& v) { return Raw(&v, 4); }
    bool Floats(float* v, size_t n) { return Raw(v, 4 * n); }
    // A count whose entries of at least `each` bytes fit in what is left.
    bool Count(uint32_t& n, size_t each) { return U32(n) && uint64_t(n) * each <= uint64_t(m_end - m_at); }
    bool Str(std::string& s) {
        uint32_t n;
        if (!Count(n, 1))
            return false;
        s.assign(reinterpret_cast<const char*>(m_at), n);
        // `Count` has already shown that n bytes are left, so the cursor moves without another
        // check.
        m_at += n;
        return true;
    }
    // The count in the file is of entries of `each` bytes, which must be a multiple of the element
    // size. Five 16-byte keys read into floats give 20 elements and 80 bytes.
    template <class T> bool Array(std::vector<T>& out, size_t each = sizeof(T)) {
        uint32_t n;
        if (!Count(n, each))
            return false;
        out.resize(n * (each / sizeof(T)));
        return Raw(out.data(), n * each);
    }
    bool Strings(std::vector<std::string>& out) {
        uint32_t n;
        if (!Count(n, 4))
            return false;
        out.resize(n);
        for (std::string& s : out)
            if (!Str(s))
                return false;
        return true;
    }
    // Reads a list of nodes and, through itself, their children. A node takes at least 52 bytes:
    // name length, bone, child count and ten floats. The depth limit bounds the recursion on a
    // damaged file; a leaf also reads its empty child list one level down, so from a first depth
    // of 1 nodes can nest 63 deep.
    bool Nodes(std::vector<sPlainNode>& nodes, int depth) {
        uint32_t n;
        if (depth > 64 || !Count(n, 4 + 4 + 4 + 40))
            return false;
        nodes.resize(n);
        // The children stand between a node's bone and its transform in the file, so the transform
        // can only be read after the recursion.
        for (sPlainNode& node : nodes)
            if (!Str(node.name) || !U32(node.bone) || !Nodes(node.children, depth + 1) || !Floats(node.transform, 10))
                return false;
        return true;
    }
    // Appends instead of resizing, because `PlainRead` calls it twice on one model and both
    // sections end up in the same two lists.
    bool Ranges(sPlainModel& m) {
        uint32_t n;
        if (!Count(n, 4 + 12 + 1))
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            std::string name;
            float values[3];
            uint8_t looped;
            if (!Str(name) || !Floats(values, 3) || !Raw(&looped, 1))
                return false;
            m.rangeNames.push_back(name);
            m.rangeValues.insert(m.rangeValues.end(), values, values + 3);
            m.rangeValues.push_back(looped ? 1.0f : 0.0f);
        }
        return true;
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// Reads the format's sections in order (vertex formats given by flags only, as this file's) with the checks
// that keep a damaged file out: counts within the bytes left, whole triangles, indices and subsets within
// range, weights and key counts that fit; then creates and fills the two device buffers.
bool PlainRead(const uint8_t* bytes, size_t size, platform::cGpuDevice* device, sPlainModel& m) {
    cPlainReader in(bytes, size);
    if (!in.Floats(m.box, 6) || !in.Str(m.name) || !in.U32(m.fvf) || m.fvf == platform::fvf::kDeclared)
        return false;
    const uint32_t stride = platform::GetFvfStride(m.fvf);
    // A zero stride is accepted only with no vertex bytes; the division below relies on a nonzero
    // one.
    if (!in.Array(m.vertices) || (!m.vertices.empty() && !stride))
        return false;
    const uint32_t vertexCount = stride ? static_cast<uint32_t>(m.vertices.size() / stride) : 0;
    if (!in.Array(m.indices) || m.indices.size() % 3)
        return false;
    uint16_t largest = 0;
    for (uint16_t i : m.indices)
        largest = i > largest ? i : largest;
    // With no indices `largest` is still 0, which would refuse a model that has no vertices
    // either; hence the test for empty.
    if (!m.indices.empty() && largest >= vertexCount)
        return false;
    uint32_t n;
    // A subset's smallest size: start, triangle count and four counts of its lists, 4 bytes each.
    if (!in.Count(n, 24))
        return false;
    m.subsets.resize(n);
    for (sPlainModel::sSubset& s : m.subsets) {
        uint32_t sets;
        // Summed in 64 bits so that a large start cannot wrap into range. The bench file's last
        // subset ends at 297000 + 306 = 297306, exactly the number of indices, and passes.
        if (!in.U32(s.start) || !in.U32(s.triangles) || uint64_t(s.start) + uint64_t(s.triangles) * 3 > m.indices.size() ||
            !in.Count(sets, 16))
            return false;
        s.keys.resize(size_t(sets) * 4);
        for (std::vector<float>& keys : s.keys)
            if (!in.Array(keys, 16))
                return false;
        uint32_t matrices;
        if (!in.Array(s.values) || !in.Count(matrices, 48))
            return false;
        s.matrices.resize(size_t(matrices) * 12);
        if (!in.Floats(s.matrices.data(), s.matrices.size()) || !in.Strings(s.textures))
            return false;
    }
    if (!in.Strings(m.boneNames) || !in.Count(n, 4 + 4 + 48))
        return false;
    m.bones.resize(n);
    for (sPlainModel::sBone& bone : m.bones) {
        if (!in.Str(bone.name) || !in.Array(bone.weights, 8) || !in.Floats(bone.offset, 12))
            return false;
        for (size_t w = 0; w < bone.weights.size(); w += 2)
            if (bone.weights[w] >= vertexCount)
                return false;
    }
    // At least 16 bytes an entry in the list that follows: two string lengths and two floats.
    if (m.bones.size() != m.boneNames.size() || !in.Nodes(m.nodes, 1) || !in.Count(n, 16))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        std::string first, second;
        float range[2];
        if (!in.Str(first) || !in.Str(second) || !in.Floats(range, 2))
            return false;
        m.skeletalNames.push_back(first);
        m.skeletalNames.push_back(second);
        m.skeletalRanges.insert(m.skeletalRanges.end(), range, range + 2);
    }
    // The times come before the channels, whose key lists are checked against their number.
    if (!in.Array(m.skeletalTimes) || !in.Count(n, 16))
        return false;
    m.channelNodes.resize(n);
    m.channels.resize(size_t(n) * 3);
    for (uint32_t c = 0; c < n; ++c) {
        if (!in.Str(m.channelNodes[c]))
            return false;
        for (uint32_t list = 0; list < 3; ++list) {
            std::vector<float>& keys = m.channels[c * 3 + list];
            // Rotation keys have four floats, scale and position keys three. A list is either
            // empty or has one key for each time: 8 rotation floats are 8 * 4 / 16 = 2 keys.
            const size_t each = list == 1 ? 16 : 12;
            if (!in.Array(keys, each) || (!keys.empty() && keys.size() * 4 / each != m.skeletalTimes.size()))
                return false;
        }
    }
    if (!in.Count(n, 8))
        return false;
    for (uint32_t t = 0; t < n; ++t) {
        uint32_t kind, keys;
        if (!in.U32(kind) || !in.Count(keys, 4) || kind >= kMorphKindCount)
            return false;
        m.morphKinds.push_back(kind);
        for (uint32_t k = 0; k < keys; ++k) {
            m.morphKeys.emplace_back();
            if (!in.Array(m.morphKeys.back(), 12) || m.morphKeys.back().size() != size_t(vertexCount) * 3)
                return false;
        }
    }
    // The morph times follow the keys in the file, so the number of key lists can be checked only
    // here, as a total over all entries. The conditions run in file order and must keep it, since
    // each one moves the cursor.
    if (!in.Array(m.morphTimes) || m.morphKeys.size() != m.morphKinds.size() * m.morphTimes.size() ||
        !in.Ranges(m) || !in.Floats(m.frameSize, 2) || !in.U32(m.frameCounts[0]) || !in.U32(m.frameCounts[1]) ||
        (m.frameCounts[0] && !m.frameCounts[1]) || !in.Ranges(m))
        return false;
    // Reached only after every check has passed, so a refused file leaves both buffer pointers
    // null.
    if (device) {
        // Sized in indices, while the vertex buffer below is sized in bytes.
        m.indexBuffer = device->CreateIndexBuffer(static_cast<uint32_t>(m.indices.size()));
        if (void* bits = m.indexBuffer->Lock(0, 0)) {
            std::memcpy(bits, m.indices.data(), m.indices.size() * 2);
            m.indexBuffer->Unlock();
        }
        m.vertexBuffer = device->CreateVertexBuffer(vertexCount * stride, false);
        if (void* bits = m.vertexBuffer->Lock(0, 0)) {
            std::memcpy(bits, m.vertices.data(), size_t(vertexCount) * stride);
            m.vertexBuffer->Unlock();
        }
    }
    return true;
}

// Takes the device the buffers were created on; with none, they were never made and only the model
// is deleted.
void Free(sPlainModel* model, platform::cGpuDevice* device) {
    if (device) {
        device->Destroy(model->vertexBuffer);
        device->Destroy(model->indexBuffer);
    }
    delete model;
}

// Both readers give the same vertices, indices and subsets of the file.
bool SameModel(sInput& in) {
    in.file.Seek(0, kStreamBegin);
    cModel model;
    if (!model.Read(in.file))
        return false;
    auto* plain = new sPlainModel();
    const bool read = PlainRead(reinterpret_cast<const uint8_t*>(in.file.GetBuffer()), in.file.GetSize(), in.device, *plain);
    // `read` comes first and the subset counts are compared before the loop, which indexes both
    // lists by the plain one's size.
    bool same = read && plain->vertices == model.vertices && plain->indices == model.indices &&
                plain->subsets.size() == model.subsets.size() && plain->name == model.name;
    for (size_t i = 0; same && i < plain->subsets.size(); ++i)
        same = plain->subsets[i].start == model.subsets[i].startIndex &&
               plain->subsets[i].triangles == model.subsets[i].triangleCount &&
               plain->subsets[i].textures == model.subsets[i].textures;
    Free(plain, in.device);
    return same;
}

void BM_PlainRead(benchmark::State& state) {
    sInput& in = Input();
    // Runs outside the timed loop, so the comparison costs the measurement nothing.
    if (!SameModel(in)) {
        state.SkipWithError("the model reader and the plain reader disagree");
        return;
    }
    // Points straight into the stream's buffer, so the plain reader neither uses nor moves the
    // stream's position.
    const auto* bytes = reinterpret_cast<const uint8_t*>(in.file.GetBuffer());
    for (auto _ : state) {
        auto* model = new sPlainModel();
        if (!PlainRead(bytes, in.file.GetSize(), in.device, *model)) {
            state.SkipWithError("the plain reader refused the file");
            Free(model, in.device);
            return;
        }
        benchmark::DoNotOptimize(model->vertices.data());
        state.PauseTiming();
        Free(model, in.device);
        if (in.device)
            in.device->Present();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in.file.GetSize());
}

BENCHMARK(BM_ReadModel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        // The names have to match the benchmark functions registered above; the first is divided
        // by the second.
        reporter.PrintRatio("BM_ReadModel", "BM_PlainRead", "model read / plain reader of the same format (goal <= 1.3)");
    });
}
