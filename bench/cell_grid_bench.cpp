// The placement overlay of a 64 x 64 cell grid: every cell's picture chosen from its state and its four
// vertices' texture coordinates rewritten, then the vertices copied into the overlay's vertex buffer (what
// the grid does on every mouse move while the player places a building), against the same choice and the same
// writes in a plain loop over plain arrays into a vertex buffer of the same format. Both run on the recording
// device of the headless backend, so the time is the processor's. Prints the ratio (goal <= 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/field_scene.h"
#include "bench/ratio_reporter.h"
#include "game/building_manager.h"
#include "game/cell_grid.h"
#include "source/directx/vertex_buffer.h"
#include "source/scene/geometry_object.h"

namespace {

constexpr int32_t kSide = 64;

// One cell as the plain loop keeps it: the same fields the grid decides by.
struct sPlainCell {
    bool available;
    int32_t occupant;
    int32_t water;
    int32_t preview;
};

struct sSetup {
    cGameObject* level = nullptr;
    std::unique_ptr<cCellGrid> grid;
    std::vector<sPlainCell> cells;
    std::vector<sGridVertex> vertices;
    cVertexBuffer* plainBuffer = nullptr;
    cBuildingType landType;

    sSetup() {
        if (!StartFieldScene(640.0f, 640.0f))
            return;

        level = new cGameObject("level", nullptr);
        auto* object = new cGeometryObject("field", level);
        object->properties.SetProperty("width", std::to_string(kSide));
        object->properties.SetProperty("height", std::to_string(kSide));
        object->SetModel("field");
        grid.reset(new cCellGrid());
        grid->Load(level, object);
        if (!grid->GetVertexBuffer() || grid->cells.size() != size_t(kSide * kSide)) {
            std::fprintf(stderr, "the grid did not set up\n");
            grid.reset();
            return;
        }
        // A shore of water along the bottom, a few unavailable and built cells, and a placement preview.
        landType.padType = cBuildingType::kPadLand;
        grid->placementType = &landType;
        for (int32_t i = 0; i < kSide * kSide; ++i) {
            sCell& cell = grid->cells[i];
            cell.water = i / kSide > kSide * 3 / 4;
            cell.available = i % 17 != 0;
            cell.occupant = i % 11 == 0 ? sCell::kObject : sCell::kFree;
            cell.preview = i % 5 == 0 ? sCell::kFits : (i % 7 == 0 ? sCell::kDoesNotFit : sCell::kNoPreview);
            cells.push_back({cell.available, cell.occupant, cell.water, cell.preview});
        }
        vertices = grid->GetVertices();
        plainBuffer = new cVertexBuffer(platform::fvf::kXyz | platform::fvf::Tex(1), nullptr, 0);
        plainBuffer->SetCount(static_cast<uint32_t>(vertices.size()));
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

// The grid's own rules, written out over plain arrays.
void PlainUpdate(sSetup& s) {
    static const float corners[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    const bool landType = true;
    sGridVertex* quad = s.vertices.data();
    for (const sPlainCell& cell : s.cells) {
        int state;
        if (landType && cell.water)
            state = 0;
        else if (!cell.available || cell.occupant != 0)
            state = cell.preview != 0 ? 3 : 0;
        else
            state = cell.preview == 0 ? 1 : (cell.preview == 1 ? 2 : 3);
        const float u = corners[state][0], v = corners[state][1];
        quad[0].u = u, quad[0].v = v;
        quad[1].u = u, quad[1].v = v + 0.25f;
        quad[2].u = u + 0.25f, quad[2].v = v + 0.25f;
        quad[3].u = u + 0.25f, quad[3].v = v;
        quad += 4;
    }
    s.plainBuffer->Fill(s.vertices.data(), static_cast<uint32_t>(s.vertices.size()));
}

void BM_GridOverlayUpdate(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.grid) {
        state.SkipWithError("no grid");
        return;
    }
    // The same pictures as the plain loop, checked once before timing.
    s.grid->UpdateCellUV();
    PlainUpdate(s);
    const std::vector<sGridVertex>& ours = s.grid->GetVertices();
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i].u != s.vertices[i].u || ours[i].v != s.vertices[i].v) {
            state.SkipWithError("the grid and the plain loop disagree");
            return;
        }
    for (auto _ : state) {
        s.grid->UpdateCellUV();
        benchmark::ClobberMemory();
    }
}

void BM_PlainOverlayLoop(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.grid) {
        state.SkipWithError("no grid");
        return;
    }
    PlainUpdate(s);
    for (auto _ : state) {
        PlainUpdate(s);
        benchmark::ClobberMemory();
    }
}

#define GRID_BENCHMARK(name)                                                                                 \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.3)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
GRID_BENCHMARK(BM_GridOverlayUpdate);
GRID_BENCHMARK(BM_PlainOverlayLoop);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_GridOverlayUpdate", "BM_PlainOverlayLoop",
                            "64 x 64 overlay pictures rewritten and copied: grid / plain loop");
    });
}
