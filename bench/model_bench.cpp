// Reading a 50000-vertex model file from memory (with its checks and its vertex and index buffers filled on
// the offscreen device), in MB/s, against a plain memcpy of the same bytes. Prints the time ratio.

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

constexpr uint32_t kVertices = 50000;

struct sInput {
    platform::cGpuDevice* device = nullptr;
    cMemoryStream file;

    sInput() {
        std::string error;
        device = platform::CreateOffscreenGpuDevice(64, 64, &error);
        if (!device)
            std::fprintf(stderr, "no offscreen device (%s): buffers are not filled\n", error.c_str());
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
                uint16_t a = static_cast<uint16_t>((y * side + x) & 0xFFFF);
                uint16_t b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + side),
                         d = static_cast<uint16_t>(a + side + 1);
                spec.indices.insert(spec.indices.end(), {a, c, b, b, c, d});
            }
        }
        uint32_t triangles = static_cast<uint32_t>(spec.indices.size() / 3);
        for (uint32_t first = 0; first < triangles; first += 1000) {
            sTestModel::sSubset subset;
            subset.start = first * 3;
            subset.triangles = std::min(1000u, triangles - first);
            subset.textures = {"terrain.png"};
            spec.subsets.push_back(subset);
        }
        std::string bytes = WriteTestModel(spec);
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

sInput& Input() {
    static sInput input;
    return input;
}

// Freeing is not loading: both benchmarks let go of what they made with the clock stopped, and the device
// then frees the released buffers as its next frame would.
void BM_ReadModel(benchmark::State& state) {
    sInput& in = Input();
    for (auto _ : state) {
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

void BM_Memcpy(benchmark::State& state) {
    sInput& in = Input();
    for (auto _ : state) {
        auto* copy = new std::vector<uint8_t>(in.file.GetSize());
        std::memcpy(copy->data(), in.file.GetBuffer(), copy->size());
        benchmark::DoNotOptimize(copy->data());
        state.PauseTiming();
        delete copy;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in.file.GetSize());
}

BENCHMARK(BM_ReadModel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ReadModel", "BM_Memcpy", "model read / memcpy of its bytes (goal <= 3)");
    benchmark::Shutdown();
    return 0;
}
