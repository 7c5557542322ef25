// 500 model instances of one 200-triangle mesh a frame on the offscreen context, each with its own world
// matrix and colour: drawn by the instances through their material controllers (fixed function), against
// the same draws issued straight to the device (world, texture, colour factor, indexed draw). The instances
// are small, so that the frame time is the drawing calls' and not the rasterising. Prints the frame-time
// ratio (goal <= 1.3).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/offscreen_bench.h"
#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/colour_texture.h"
#include "tests/support/model_writer.h"

namespace {

using namespace platform;

// kCells sets both the mesh that Grid() builds and the triangle count BM_DirectDraws passes, so
// the two sides stay equal when it changes. Indices are 16 bits wide, which 11 x 11 = 121 vertices
// fit easily.
constexpr uint32_t kSize = 256, kInstances = 500, kCells = 10; // 10 x 10 cells, two triangles each

// A grid of 11 x 11 vertices over the unit square, textured across.
sTestModel Grid() {
    sTestModel m;
    m.name = "grid";
    std::vector<std::vector<float>> vertices;
    // Both bounds are inclusive, as 10 cells need 11 vertices a side. Rows are stored one after
    // another, so vertex (x, y) sits at y * 11 + x, which the index loop below relies on.
    for (uint32_t y = 0; y <= kCells; ++y)
        for (uint32_t x = 0; x <= kCells; ++x)
            vertices.push_back({float(x) / kCells, float(y) / kCells, 0.5f, float(x) / kCells, float(y) / kCells});
    m.vertices = TestVertices(vertices);
    for (uint32_t y = 0; y < kCells; ++y) {
        for (uint32_t x = 0; x < kCells; ++x) {
            // For x = 2, y = 1 the corners are a = 13, b = 14, c = 24 and d = 25, giving triangles
            // 13, 24, 14 and 14, 24, 25 that share the edge from b to c.
            const uint16_t a = static_cast<uint16_t>(y * (kCells + 1) + x), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + kCells + 1), d = static_cast<uint16_t>(c + 1);
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
    sTestModel::sSubset subset;
    subset.triangles = kCells * kCells * 2;
    subset.textures = {"textures\\tile.png"};
    m.subsets.push_back(subset);
    return m;
}

// Built once and used by both benchmarks, so they draw the same mesh, matrices and colours. A null
// model means that setup failed, and each benchmark checks it before touching anything else.
struct sScene {
    cGpuDevice* device = nullptr;
    cResourceRef<cTextureResource> tile;
    std::vector<std::unique_ptr<cModelInstance>> instances;
    std::vector<cMatrix> worlds;
    std::vector<sColor> colours;
    cModel* model = nullptr;

    sScene() {
        device = OpenPixelDevice(kSize);
        if (!device)
            return;

        auto* texture = new cColourTexture("tile", 16, 16, 0xFFC08040, 16, 16);
        texture->Register();
        tile.SetByName("tile");
        RegisterMemoryModel("grid", WriteTestModel(Grid()));
        for (uint32_t i = 0; i < kInstances; ++i) {
            instances.emplace_back(new cModelInstance());
            instances.back()->SetModel(cResourceRef<cModelResource>("grid"));
            cMatrix world;
            // The projection is in pixels, so the unit square becomes 4 x 4 pixels. Taking
            // positions modulo 252 keeps each instance on the 256-pixel target: the largest offset
            // is 251, and its far edge lands at 255.
            world.Scaling(cVector3d(4, 4, 1));
            world.SetTranslation(cVector3d(float((i * 13) % (kSize - 4)), float((i * 7) % (kSize - 4)), 0));
            worlds.push_back(world);
            // Green steps through sevenths, so instance 9 gets 2/7, and neighbours in drawing
            // order never share a colour. The colour factor therefore changes with every draw.
            colours.push_back(sColor(1.0f, float(i % 7) / 7.0f, 0.5f, 1.0f));
        }
        // The instances all name the same "grid" resource, so the first one's model stands for the
        // rest.
        model = instances[0]->GetModel();
        if (!model || !tile || !tile->GetTexture()) {
            std::fprintf(stderr, "the grid or its texture did not load\n");
            model = nullptr;
        }
    }
};

sScene& Scene() {
    static sScene scene;
    return scene;
}

void BM_InstancesThroughMaterials(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.model) {
        state.SkipWithError("no offscreen device or model");
        return;
    }
    auto frame = [&] {
        s.device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        for (uint32_t i = 0; i < kInstances; ++i) {
            cGraphics::SetWorldTransform(s.worlds[i]);
            s.instances[i]->Render(s.colours[i]);
        }
        // Waits until the GL has carried out the frame's commands; without it the timer could stop
        // while draws were still queued.
        glFinish();
    };
    // One untimed frame first, so that work done only on first use stays out of the measurement.
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}

void BM_DirectDraws(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.model) {
        state.SkipWithError("no offscreen device or model");
        return;
    }
    cGpuDevice& d = *s.device;
    cVertexBuffer& vertices = *s.model->vertexBuffer;
    cIndexBuffer& indices = *s.model->indexBuffer;
    cTexture& texture = *s.tile->GetTexture();
    const uint32_t vertexCount = vertices.GetCount(), triangles = kCells * kCells * 2;
    auto frame = [&] {
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        // The instances share one mesh, so its buffers and layout are bound once a frame and only
        // the per-instance state is set inside the loop.
        d.SetStreamSource(vertices.GetBuffer(), vertices.GetStride());
        d.SetLayout(vertices.GetLayout());
        d.SetIndices(indices.GetBuffer());
        // Stage 0 takes its second colour and alpha arguments from the texture factor, which is
        // how the colour set for each draw below reaches the pixels.
        d.SetStageState(0, kTsColorArg2, kArgFactor);
        d.SetStageState(0, kTsAlphaArg2, kArgFactor);
        for (uint32_t i = 0; i < kInstances; ++i) {
            d.SetTransform(kTransformWorld, ToGpuMatrix(s.worlds[i]));
            // The same texture every time, yet set for each draw, because the bind is part of the
            // per-instance work being compared.
            d.SetTexture(0, texture.GetGpuTexture());
            const sColor& c = s.colours[i];
            d.SetRenderState(kRsTextureFactor, cGraphics::MakeARGB(c.a, c.r, c.g, c.b));
            d.DrawIndexedTriangles(0, 0, vertexCount, 0, triangles);
        }
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    // Both draw from the same bindings afterwards.
    cGraphics::s_currentVertexBuffer = nullptr;
    // The frames above bound buffers on the device without telling cGraphics, so neither of its
    // current-buffer pointers can be relied on to match the device any more.
    cGraphics::s_currentIndexBuffer = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}

BENCHMARK(BM_InstancesThroughMaterials)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectDraws)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        // Both names must match the functions registered above. The goal of 1.3 lets the material
        // path take up to 30 percent longer than the bare draws.
        reporter.PrintRatio("BM_InstancesThroughMaterials", "BM_DirectDraws",
                            "500 instances through their materials / the same draws straight to the device (goal <= 1.3)");
    });
}
