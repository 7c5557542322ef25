// Text-sized batches through a vertex buffer: 200 fills of 40 vertices (ten glyph quads), each drawn with the
// quad index buffer, from the 30000-vertex buffer the text renderer keeps against the same from a buffer just
// big enough. Only the bytes filled may go to the GPU, so the large buffer must cost about the same.
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/vertex_buffer.h"

namespace {

using namespace platform;

// Forty vertices make ten quads of four. The index and glyph loops divide by 4 and the draw
// divides by 2, so this must stay a multiple of 4.
constexpr uint32_t kVertices = 40, kDraws = 200;

struct sVertex {
    float x, y, z, u, v;
};

struct sSetup {
    cGpuDevice* device = nullptr;
    cIndexBuffer* quads = nullptr;
    std::vector<sVertex> glyphs;

    // On failure `device` stays null and nothing else is built, so `Run` tests the device before
    // it touches the rest.
    sSetup() {
        std::string error;
        device = CreateOffscreenGpuDevice(1024, 768, &error);
        if (!device) {
            std::fprintf(stderr, "no offscreen device: %s\n", error.c_str());
            return;
        }
        cGraphics::s_device = device;
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        sGpuMatrix projection;
        // Maps pixels to clip space for row vectors, with the translation in the last row: x runs
        // from 0 to 1024 as -1 to 1, and y from 0 to 768 as 1 to -1, so y grows downwards.
        const float m[16] = {2.0f / 1024, 0, 0, 0, 0, -2.0f / 768, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        std::copy(m, m + 16, projection.m);
        device->SetTransform(kTransformProjection, projection);
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < kVertices / 4; ++q) {
            // Two triangles share the diagonal: quad 1 gives 4, 5, 6 and 6, 7, 4.
            const uint16_t quad[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                                      uint16_t(4 * q + 2), uint16_t(4 * q + 3), uint16_t(4 * q)};
            indices.insert(indices.end(), quad, quad + 6);
        }
        quads = new cIndexBuffer();
        quads->Fill(indices.data(), static_cast<uint32_t>(indices.size()));
        for (uint32_t q = 0; q < kVertices / 4; ++q) {
            float x = 20.0f * q;
            glyphs.push_back({x, 0, 0.5f, 0, 1});
            glyphs.push_back({x, 16, 0.5f, 0, 0});
            glyphs.push_back({x + 12, 16, 0.5f, 1, 0});
            glyphs.push_back({x + 12, 0, 0.5f, 1, 1});
        }
    }
};

sSetup& Setup() {
    // Built on the first call and then shared, so both benchmarks draw with the same device, index
    // buffer and glyphs.
    static sSetup setup;
    return setup;
}

void Frame(cVertexBuffer& buffer) {
    sSetup& s = Setup();
    s.device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    for (uint32_t i = 0; i < kDraws; ++i) {
        buffer.Fill(s.glyphs.data(), kVertices);
        cGraphics::s_currentVertexBuffer = nullptr; // as after each frame's start: bound again
        buffer.Apply();
        s.quads->Apply();
        // Two triangles per four vertices: 40 / 2 = 20 triangles, which use all 60 indices.
        s.device->DrawIndexedTriangles(0, 0, kVertices, 0, kVertices / 2);
    }
    // Waits until GL has carried out the commands, so the time measured covers the uploads and
    // draws and not just their queueing.
    glFinish();
}

void Run(benchmark::State& state, uint32_t capacity) {
    if (!Setup().device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    cVertexBuffer buffer(fvf::kXyz | fvf::Tex(1), nullptr, 0);
    buffer.SetDynamic(true);
    buffer.Reserve(capacity);
    // One frame runs before the timed loop, which keeps the cost of the buffer's first use out of
    // the result.
    Frame(buffer);
    for (auto _ : state)
        Frame(buffer);
    // Asked once after the loop, so the check adds nothing to the frame times.
    if (!Setup().device->TakeMisuseReports().empty())
        state.SkipWithError("the device reported misuse");
}

void BM_TextFromLargeBuffer(benchmark::State& state) {
    Run(state, 30000);
}

void BM_TextFromFittingBuffer(benchmark::State& state) {
    // 40 + 4 + 2 = 46 vertices: the batch with a little room to spare.
    Run(state, kVertices + kVertices / 10 + 2);
}

#define TEXT_BENCHMARK(name)                                                                                        \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5)->DisplayAggregatesOnly(true)
TEXT_BENCHMARK(BM_TextFromLargeBuffer);
TEXT_BENCHMARK(BM_TextFromFittingBuffer);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        // These strings repeat the names of the functions registered above; renaming one means
        // changing it here too.
        reporter.PrintRatio("BM_TextFromLargeBuffer", "BM_TextFromFittingBuffer",
                            "200 text fills and draws: 30000-vertex buffer / buffer just big enough");
    });
}
