// Skinning on the processor: a model of 5000 vertices, each weighted to four of 30 bones, posed by the
// skeletal animator and skinned into the instance's own vertices, against a plain loop doing the same
// four-influence blend of the same model positions by the same skin matrices into a plain array. Prints the
// per-vertex time ratio (goal <= 1.2); the whole animator update per frame is shown beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/skeletal_animator.h"
#include "source/directx/vertex_buffer.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/model_writer.h"

namespace {

// Five thousand vertices against thirty bones: the vertex index modulo kBones picks the bones, so
// the influence pattern repeats every 30 vertices.
constexpr uint32_t kVertices = 5000, kBones = 30, kInfluences = 4;
// The steps differ from one another modulo 30, so a vertex never gets the same bone twice: vertex
// 29 takes bones 29, 0, 6 and 12.
const uint32_t kBoneSteps[kInfluences] = {0, 1, 7, 13};
// The weights add up to 1, so the blend needs no division afterwards and a translation shared by
// all four bones comes through whole.
const float kWeights[kInfluences] = {0.4f, 0.3f, 0.2f, 0.1f};

// A chain of 30 bones one unit apart along x, swaying about z over 11 keys; a strip of vertices along it.
sTestModel SwayingChain() {
    sTestModel m;
    m.name = "chain";
    m.fvf = platform::fvf::kXyz | platform::fvf::kNormal | platform::fvf::Tex(1);
    for (uint32_t v = 0; v < kVertices; ++v) {
        // Eight floats in the order the format asks for: position, normal, one texture pair.
        // Neighbours lie 30 / 5000 = 0.006 apart along x, so the last vertex is at 29.994, and y
        // cycles through seven steps from 0 to 0.6.
        const float values[8] = {v * (float(kBones) / kVertices), (v % 7) * 0.1f, 0, 0, 0, 1, 0, 0};
        m.vertices.append(reinterpret_cast<const char*>(values), sizeof(values));
    }
    // One hundred separate triangles over the first 300 vertices; these benchmarks skin the model
    // and never draw it.
    for (uint16_t v = 0; v + 2 < 300; v += 3)
        m.indices.insert(m.indices.end(), {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)});
    sTestModel::sSubset subset;
    subset.triangles = static_cast<uint32_t>(m.indices.size() / 3);
    m.subsets.push_back(subset);
    for (int k = 0; k <= 10; ++k)
        m.skeletalTimes.push_back(float(k));
    std::vector<sTestModelNode> chain(kBones);
    for (uint32_t b = 0; b < kBones; ++b) {
        const std::string name = "bone" + std::to_string(b);
        m.boneNames.push_back(name);
        sTestModel::sBone bone;
        bone.name = name;
        // Nine rotation values, then the translation. Bone b rests at x = b, so its offset moves a
        // vertex by -b into the bone's own space; with both in place the rest pose leaves vertices
        // where they are.
        bone.offset = {1, 0, 0, 0, 1, 0, 0, 0, 1, -float(b), 0, 0};
        m.bones.push_back(bone);
        chain[b].name = name;
        chain[b].bone = b;
        // Positions are relative to the parent node: the root sits at 0 and each further bone adds
        // 1, which gives the x = b that the offset above undoes.
        chain[b].position[0] = b == 0 ? 0.0f : 1.0f;
        sTestModel::sChannel channel;
        channel.node = name;
        for (int k = 0; k <= 10; ++k) {
            // The bone index shifts the phase, so neighbouring bones bend differently, by at most
            // 0.1 radian. The key is a quaternion about z, hence the half angles, with the cosine
            // part last. There is one key for each entry of skeletalTimes.
            const float angle = std::sin(float(k) + b) * 0.1f;
            channel.rotation.push_back({0, 0, std::sin(angle / 2), std::cos(angle / 2)});
        }
        m.channels.push_back(channel);
    }
    // Weights are stored by bone here, while sScene keeps them by vertex. Both use the same bone
    // formula and must change together, or the two sides would blend with different bones.
    for (uint32_t v = 0; v < kVertices; ++v) {
        for (uint32_t i = 0; i < kInfluences; ++i)
            m.bones[(v + kBoneSteps[i]) % kBones].weights.push_back({v, kWeights[i]});
    }
    // From the tip back to the root, because push_back copies the node: chain[b] must already hold
    // its own children when it is copied into its parent. Going forwards would leave the root with
    // a single childless child.
    for (uint32_t b = kBones - 1; b > 0; --b)
        chain[b - 1].children.push_back(chain[b]);
    m.nodes = {chain[0]};
    m.skeletal = {{"sway", "sway", 0, 10}};
    return m;
}

// The model, its animator and the baseline's tables, shared by all three benchmarks. A null
// animator is the one sign of a failed setup, whichever step failed.
struct sScene {
    platform::cGpuDevice* device = nullptr;
    cModelInstance* instance = nullptr;
    cSkeletalAnimator* animator = nullptr;
    // The baseline's arrays: four bones and weights a vertex, and its output.
    std::vector<uint32_t> bones;
    std::vector<float> weights;
    std::vector<uint8_t> output;

    sScene() {
        std::string error;
        device = platform::CreateOffscreenGpuDevice(64, 64, &error);
        if (!device) {
            std::fprintf(stderr, "no offscreen device (%s)\n", error.c_str());
            return;
        }
        cGraphics::s_device = device;
        RegisterResourceType<cModelResource>("model", {"model"});
        const std::string bytes = WriteTestModel(SwayingChain());
        auto* stream = new cMemoryStream();
        stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream->Seek(0, kStreamBegin);
        // The shared pointer takes over the stream, so nothing here deletes it. The resource is
        // registered before SetModel refers to it by the name "chain".
        cResource* resource = cResourceManager::Instance()->CreateResource(
            "model", "chain", cResourceFile(cSharedPtr<cStream>(stream), ""));
        resource->Register();
        instance = new cModelInstance();
        instance->SetModel(cResourceRef<cModelResource>("chain"));
        // The cast gives null for another kind of animator. Clearing the pointer when there is no
        // own vertex buffer lets the benchmarks test one thing only.
        animator = dynamic_cast<cSkeletalAnimator*>(instance->GetAnimator());
        if (!animator || !instance->GetOwnVertexBuffer()) {
            std::fprintf(stderr, "the chain did not load as a skinned model\n");
            animator = nullptr;
            return;
        }
        sAnimationRequest sway;
        sway.name = "sway";
        animator->Play(0, sway);
        // One step into the motion gives the animator a swaying pose, so BM_PlainBlend finds skin
        // matrices to read even when it is the only benchmark run.
        animator->Update(0.3f);
        for (uint32_t v = 0; v < kVertices; ++v) {
            for (uint32_t i = 0; i < kInfluences; ++i) {
                bones.push_back((v + kBoneSteps[i]) % kBones);
                weights.push_back(kWeights[i]);
            }
        }
        // As large as the model's vertex data, so the baseline steps through its output with the
        // same stride as through its input.
        output.resize(instance->GetModel()->vertices.size());
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so loading is not
// measured.
sScene& Scene() {
    static sScene scene;
    return scene;
}

void BM_ProcessorSkinning(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.animator) {
        state.SkipWithError("no skinned model");
        return;
    }
    // No Update inside the loop: the pose stays as it was and only the skinning is timed.
    for (auto _ : state)
        s.animator->SkinOnProcessor();
    benchmark::DoNotOptimize(s.instance->GetOwnVertexBuffer()->GetBuffer()->GetData());
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void BM_PlainBlend(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.animator) {
        state.SkipWithError("no skinned model");
        return;
    }
    const cModel& model = *s.instance->GetModel();
    const uint32_t stride = model.GetStride();
    // The pointer is taken once, which holds as long as nothing updates the animator inside the
    // loop. Matrices are indexed by the bone's place in the model's bone list.
    const cMatrix* skin = s.animator->GetSkinMatrices().data();
    for (auto _ : state) {
        const uint8_t* in = model.vertices.data();
        uint8_t* out = s.output.data();
        for (uint32_t v = 0; v < kVertices; ++v) {
            float p[3];
            std::memcpy(p, in + size_t(v) * stride, sizeof(p));
            float x = 0, y = 0, z = 0;
            for (uint32_t i = 0; i < kInfluences; ++i) {
                const float w = s.weights[v * kInfluences + i];
                const cMatrix& m = skin[s.bones[v * kInfluences + i]];
                // A row vector times the matrix, with the translation in row 3. It is weighted
                // too: four bones that each shift x by 2 give 0.8 + 0.6 + 0.4 + 0.2 = 2.
                x += w * (p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0]);
                y += w * (p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1]);
                z += w * (p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2]);
            }
            const float result[3] = {x, y, z};
            // Only the 12 position bytes are written; the rest of each output vertex stays zero.
            std::memcpy(out + size_t(v) * stride, result, sizeof(result));
        }
        // Nobody reads the output, so these two lines keep the compiler from dropping the stores.
        benchmark::DoNotOptimize(s.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

// The whole frame's work of the animator: sets, node matrices, skin matrices and the skinning.
void BM_SkeletalUpdate(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.animator) {
        state.SkipWithError("no skinned model");
        return;
    }
    // Each iteration moves the animation on by a sixtieth of a second, so later runs of the other
    // two start from another pose; the plain loop does the same arithmetic for any pose.
    for (auto _ : state)
        s.animator->Update(1.0f / 60.0f);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

BENCHMARK(BM_ProcessorSkinning)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainBlend)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SkeletalUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The reporter finds results by name, so these strings must follow the benchmark functions
    // when those are renamed.
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_ProcessorSkinning", "BM_PlainBlend",
                            "processor skinning / plain four-influence blend, per vertex (goal <= 1.2)");
    });
}
