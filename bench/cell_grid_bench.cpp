// The placement overlay of a 64 x 64 cell grid: every cell's picture chosen from its state and its four
// vertices' texture coordinates rewritten, then the vertices copied into the overlay's vertex buffer (what
// the grid does on every mouse move while the player places a building), against the same choice and the same
// writes in a plain loop over plain arrays into a vertex buffer of the same format. Both run on the recording
// device of the headless backend, so the time is the processor's. Prints the ratio (goal <= 1.5).
//
// The route search of a walker across grids of 64 x 48 and 256 x 256 cells with roads, free ground,
// buildings and unusable cells, against Boost's Dijkstra over the same cells and entry costs (its graph made
// once beforehand; each search makes its own distance and predecessor lists, as the grid makes its own).
// Prints the ratios (goal <= 1.0).
#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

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

// One route search: its grid, its rectangles and the same question as a graph for Boost.
struct sRouteCase {
    struct sEdge {
        int32_t weight;
    };
    using tGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, sEdge>;

    std::unique_ptr<cCellGrid> grid;
    std::vector<sCellRect> sources;
    sCellRect target;
    tGraph graph;
    size_t graphSource = 0;
};

struct sSetup {
    cGameObject* level = nullptr;
    sRouteCase small, large;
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
        MakeRouteCase(small, 64, 48);
        MakeRouteCase(large, 256, 256);
    }

    // Roads every fourth row and column, blocks of free ground and buildings between them, a few unusable
    // cells; a walker from near the top-left corner to a building near the bottom-right one.
    void MakeRouteCase(sRouteCase& c, int32_t columns, int32_t rows) {
        auto* object = new cGeometryObject("field", level);
        object->properties.SetProperty("width", std::to_string(columns));
        object->properties.SetProperty("height", std::to_string(rows));
        object->SetModel("field");
        c.grid.reset(new cCellGrid());
        c.grid->Load(level, object);
        if (c.grid->cells.size() != static_cast<size_t>(columns) * rows) {
            c.grid.reset();
            return;
        }
        for (int32_t i = 0; i < columns * rows; ++i) {
            sCell& cell = c.grid->cells[static_cast<size_t>(i)];
            const int32_t column = i % columns, row = i / columns;
            if (column % 4 == 0 || row % 4 == 0)
                cell.occupant = (i * 7) % 13 == 0 ? sCell::kFree : sCell::kRoad;
            else
                cell.occupant = (column / 4 + row / 4) % 3 == 0 ? sCell::kObject : sCell::kFree;
            cell.available = (i * 11) % 23 != 0;
        }
        c.sources = {{1, 1, 2, 2}};
        c.target = {columns - 3, rows - 3, columns - 1, rows - 1};
        std::vector<int32_t> marks;
        c.grid->RouteDistances(c.sources, c.target, marks);
        // The marks before the fill; the graph joins one extra vertex to every source cell at no cost.
        const int32_t count = columns * rows;
        std::vector<std::pair<size_t, size_t>> edges;
        std::vector<sRouteCase::sEdge> weights;
        for (int32_t cell = 0; cell < count; ++cell) {
            const int32_t mark = marks[static_cast<size_t>(cell)];
            if (mark == cCellGrid::kRouteSource) {
                edges.push_back({static_cast<size_t>(count), static_cast<size_t>(cell)});
                weights.push_back({0});
            }
            if (mark < 0)
                continue;
            const int32_t column = cell % columns;
            for (int32_t next : {column > 0 ? cell - 1 : -1, column + 1 < columns ? cell + 1 : -1,
                                 cell - columns, cell + columns})
                if (next >= 0 && next < count && marks[static_cast<size_t>(next)] > 0) {
                    edges.push_back({static_cast<size_t>(cell), static_cast<size_t>(next)});
                    weights.push_back({cCellGrid::EntryCost(c.grid->cells[static_cast<size_t>(next)])});
                }
        }
        c.graph = sRouteCase::tGraph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(),
                                     weights.begin(), static_cast<size_t>(count) + 1);
        c.graphSource = static_cast<size_t>(count);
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

void BoostSearch(const sRouteCase& c, std::vector<int32_t>& distances, std::vector<size_t>& predecessors) {
    const size_t count = boost::num_vertices(c.graph);
    distances.assign(count, 0);
    predecessors.assign(count, 0);
    const auto index = boost::get(boost::vertex_index, c.graph);
    boost::dijkstra_shortest_paths(
        c.graph, c.graphSource,
        boost::weight_map(boost::get(&sRouteCase::sEdge::weight, c.graph))
            .distance_map(boost::make_iterator_property_map(distances.begin(), index))
            .predecessor_map(boost::make_iterator_property_map(predecessors.begin(), index)));
}

// Checked once before timing: both give the same least costs, and the route reaches the target.
bool SameCosts(const sRouteCase& c) {
    std::vector<int32_t> ours, theirs;
    std::vector<size_t> predecessors;
    c.grid->RouteDistances(c.sources, c.target, ours);
    BoostSearch(c, theirs, predecessors);
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] > 0 && ours[i] != theirs[i])
            return false;
    std::vector<cVector3d> route;
    c.grid->FindRoute(c.sources, c.target, route);
    return route.size() > 1;
}

void RouteSearch(benchmark::State& state, const sRouteCase& c) {
    if (!c.grid || !SameCosts(c)) {
        state.SkipWithError("no grid, or the grid and Boost disagree");
        return;
    }
    std::vector<cVector3d> route;
    for (auto _ : state) {
        route.clear();
        c.grid->FindRoute(c.sources, c.target, route);
        benchmark::DoNotOptimize(route.data());
        benchmark::ClobberMemory();
    }
}

void BoostRouteSearch(benchmark::State& state, const sRouteCase& c) {
    if (!c.grid || !SameCosts(c)) {
        state.SkipWithError("no grid, or the grid and Boost disagree");
        return;
    }
    std::vector<int32_t> distances;
    std::vector<size_t> predecessors;
    for (auto _ : state) {
        BoostSearch(c, distances, predecessors);
        benchmark::DoNotOptimize(distances.data());
        benchmark::ClobberMemory();
    }
}

void BM_RouteSearch64x48(benchmark::State& state) {
    RouteSearch(state, Setup().small);
}
void BM_BoostDijkstra64x48(benchmark::State& state) {
    BoostRouteSearch(state, Setup().small);
}
void BM_RouteSearch256x256(benchmark::State& state) {
    RouteSearch(state, Setup().large);
}
void BM_BoostDijkstra256x256(benchmark::State& state) {
    BoostRouteSearch(state, Setup().large);
}

#define GRID_BENCHMARK(name)                                                                                 \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.3)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
GRID_BENCHMARK(BM_GridOverlayUpdate);
GRID_BENCHMARK(BM_PlainOverlayLoop);
GRID_BENCHMARK(BM_RouteSearch64x48);
GRID_BENCHMARK(BM_BoostDijkstra64x48);
GRID_BENCHMARK(BM_RouteSearch256x256);
GRID_BENCHMARK(BM_BoostDijkstra256x256);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_GridOverlayUpdate", "BM_PlainOverlayLoop",
                            "64 x 64 overlay pictures rewritten and copied: grid / plain loop");
        reporter.PrintRatio("BM_RouteSearch64x48", "BM_BoostDijkstra64x48",
                            "route search on 64 x 48 cells: grid / Boost Dijkstra");
        reporter.PrintRatio("BM_RouteSearch256x256", "BM_BoostDijkstra256x256",
                            "route search on 256 x 256 cells: grid / Boost Dijkstra");
    });
}
