// The placement overlay of a 64 x 64 cell grid: every cell's picture chosen from its state and its four
// vertices' texture coordinates rewritten, then the vertices copied into the overlay's vertex buffer (what
// the grid does on every mouse move while the player places a building), against the same choice and the same
// writes in a plain loop over plain arrays into a vertex buffer of the same format. Both run on the recording
// device of the headless backend, so the time is the processor's. Prints the ratio (goal <= 1.5).
//
// The route search of a walker across grids of 32 x 32 to 512 x 512 cells with roads, free ground, buildings
// and unusable cells, from near one corner to a building near the other, route included, against two
// baselines over the same cells: a plain bucket queue (Dial's algorithm: one list of cells per cost, read in
// order of cost) that marks the cells, fills the same distances and walks the same route back (goal <= 1.0),
// and Boost's Dijkstra with its general heap, its graph made from the cells in the timed loop (goal <= 0.2;
// the graph's making and Boost's search alone are timed apart too).
#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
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

// Boost's graph of a route search, made from the cells: the open cells (roads and usable cells, the target's
// cells excluded) joined to their open neighbours at the neighbour's entry cost, and one extra vertex joined
// to every source cell at no cost.
void MakeGraph(const cCellGrid& grid, const std::vector<sCellRect>& sources, const sCellRect& target,
               sRouteCase::tGraph& graph) {
    const int32_t columns = grid.GetWidth(), count = static_cast<int32_t>(grid.cells.size());
    thread_local std::vector<int8_t> marks; // 1 open, 0 closed or target, 2 source
    marks.resize(grid.cells.size());
    for (size_t i = 0; i < grid.cells.size(); ++i)
        marks[i] = grid.cells[i].occupant == sCell::kRoad || grid.cells[i].available;
    auto mark = [&](const sCellRect& rect, int8_t value) {
        for (int32_t row = rect.y0; row < rect.y1; ++row)
            for (int32_t column = rect.x0; column < rect.x1; ++column)
                marks[static_cast<size_t>(row * columns + column)] = value;
    };
    for (const sCellRect& source : sources)
        mark(source, 2);
    mark(target, 0);
    thread_local std::vector<std::pair<size_t, size_t>> edges;
    thread_local std::vector<sRouteCase::sEdge> weights;
    edges.clear();
    weights.clear();
    for (int32_t cell = 0; cell < count; ++cell) {
        const int8_t at = marks[static_cast<size_t>(cell)];
        if (at == 0)
            continue;
        if (at == 2) {
            edges.push_back({static_cast<size_t>(count), static_cast<size_t>(cell)});
            weights.push_back({0});
        }
        const int32_t column = cell % columns;
        for (int32_t next : {column > 0 ? cell - 1 : -1, column + 1 < columns ? cell + 1 : -1, cell - columns,
                             cell + columns})
            if (next >= 0 && next < count && marks[static_cast<size_t>(next)] == 1) {
                edges.push_back({static_cast<size_t>(cell), static_cast<size_t>(next)});
                weights.push_back({cCellGrid::EntryCost(grid.cells[static_cast<size_t>(next)])});
            }
    }
    graph = sRouteCase::tGraph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), weights.begin(),
                               static_cast<size_t>(count) + 1);
}

// The baseline: Dial's bucket queue over the same cells, and the same route walked back over its distances.
void BucketRoute(const cCellGrid& grid, const std::vector<sCellRect>& sources, const sCellRect& target,
                 std::vector<int32_t>& values, std::vector<cVector3d>& route) {
    const int32_t columns = grid.GetWidth(), count = static_cast<int32_t>(grid.cells.size());
    values.resize(grid.cells.size());
    for (size_t i = 0; i < grid.cells.size(); ++i)
        values[i] = grid.cells[i].occupant == sCell::kRoad || grid.cells[i].available ? cCellGrid::kOpen
                                                                                        : cCellGrid::kClosed;
    auto each = [&](const sCellRect& rect, auto visit) {
        for (int32_t row = rect.y0; row < rect.y1; ++row)
            for (int32_t column = rect.x0; column < rect.x1; ++column)
                visit(row * columns + column);
    };
    for (const sCellRect& source : sources)
        each(source, [&](int32_t cell) { values[static_cast<size_t>(cell)] = 0; });
    each(target, [&](int32_t cell) { values[static_cast<size_t>(cell)] = cCellGrid::kTarget; });
    constexpr int32_t kBuckets = 32;
    thread_local std::vector<int32_t> buckets[kBuckets];
    size_t waiting = 0;
    auto neighbours = [&](int32_t cell, int32_t out[4]) {
        const int32_t column = cell % columns;
        out[0] = column > 0 ? cell - 1 : -1;
        out[1] = column + 1 < columns ? cell + 1 : -1;
        out[2] = cell >= columns ? cell - columns : -1;
        out[3] = cell + columns < count ? cell + columns : -1;
    };
    auto expand = [&](int32_t cell, int32_t base) {
        int32_t next[4];
        neighbours(cell, next);
        for (int32_t n : next) {
            if (n < 0 || values[static_cast<size_t>(n)] <= 0)
                continue;
            const int32_t cost = base + cCellGrid::EntryCost(grid.cells[static_cast<size_t>(n)]);
            if (cost < values[static_cast<size_t>(n)]) {
                values[static_cast<size_t>(n)] = cost;
                buckets[cost % kBuckets].push_back(n);
                ++waiting;
            }
        }
    };
    for (const sCellRect& source : sources)
        each(source, [&](int32_t cell) {
            if (values[static_cast<size_t>(cell)] == 0)
                expand(cell, 0);
        });
    for (int32_t cost = 1; waiting > 0; ++cost) {
        std::vector<int32_t>& bucket = buckets[cost % kBuckets];
        for (size_t i = 0; i < bucket.size(); ++i)
            if (values[static_cast<size_t>(bucket[i])] == cost)
                expand(bucket[i], cost);
        waiting -= bucket.size();
        bucket.clear();
    }
    // The least neighbour, left, right, up, down first on equal values, from the target back to a source.
    auto least = [&](int32_t cell, int32_t& best) {
        int32_t next[4], chosen = -1;
        neighbours(cell, next);
        for (int32_t n : next)
            if (n >= 0 && values[static_cast<size_t>(n)] >= 0 && values[static_cast<size_t>(n)] < best) {
                best = values[static_cast<size_t>(n)];
                chosen = n;
            }
        return chosen;
    };
    int32_t best = cCellGrid::kOpen, cell = -1;
    each(target, [&](int32_t t) {
        const int32_t next = least(t, best);
        if (next >= 0)
            cell = next;
    });
    const size_t first = route.size();
    while (cell >= 0) {
        route.push_back(grid.GetCellPosition(cell % columns, cell / columns));
        best = values[static_cast<size_t>(cell)];
        cell = best > 0 ? least(cell, best) : -1;
    }
    std::reverse(route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
}

const int32_t kRouteSides[] = {32, 64, 128, 256, 512};

struct sSetup {
    cGameObject* level = nullptr;
    std::map<int32_t, sRouteCase> routes;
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
        for (int32_t side : kRouteSides)
            MakeRouteCase(routes[side], side, side);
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
        MakeGraph(*c.grid, c.sources, c.target, c.graph);
        c.graphSource = static_cast<size_t>(columns) * static_cast<size_t>(rows);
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

// Checked once before timing: Boost and the bucket queue give the same least costs as the grid, the bucket
// queue the same route, and the route reaches the target.
bool SameCosts(const sRouteCase& c) {
    std::vector<int32_t> ours, theirs, buckets;
    std::vector<size_t> predecessors;
    c.grid->RouteDistances(c.sources, c.target, ours);
    BoostSearch(c, theirs, predecessors);
    std::vector<cVector3d> route, bucketRoute;
    c.grid->FindRoute(c.sources, c.target, route);
    BucketRoute(*c.grid, c.sources, c.target, buckets, bucketRoute);
    for (size_t i = 0; i < ours.size(); ++i)
        if ((ours[i] > 0 && ours[i] != theirs[i]) || ours[i] != buckets[i])
            return false;
    return route.size() > 1 && route == bucketRoute;
}

const sRouteCase* Case(benchmark::State& state, int32_t side) {
    const sRouteCase& c = Setup().routes[side];
    if (!c.grid || !SameCosts(c)) {
        state.SkipWithError("no grid, or the grid and its baselines disagree");
        return nullptr;
    }
    return &c;
}

void RouteSearch(benchmark::State& state, int32_t side) {
    const sRouteCase* c = Case(state, side);
    if (!c)
        return;
    std::vector<cVector3d> route;
    for (auto _ : state) {
        route.clear();
        c->grid->FindRoute(c->sources, c->target, route);
        benchmark::DoNotOptimize(route.data());
        benchmark::ClobberMemory();
    }
}

void BucketQueueRoute(benchmark::State& state, int32_t side) {
    const sRouteCase* c = Case(state, side);
    if (!c)
        return;
    std::vector<int32_t> values;
    std::vector<cVector3d> route;
    for (auto _ : state) {
        route.clear();
        BucketRoute(*c->grid, c->sources, c->target, values, route);
        benchmark::DoNotOptimize(route.data());
        benchmark::ClobberMemory();
    }
}

void BoostDijkstra(benchmark::State& state, int32_t side) {
    const sRouteCase* c = Case(state, side);
    if (!c)
        return;
    std::vector<int32_t> distances;
    std::vector<size_t> predecessors;
    for (auto _ : state) {
        BoostSearch(*c, distances, predecessors);
        benchmark::DoNotOptimize(distances.data());
        benchmark::ClobberMemory();
    }
}

void BoostGraphBuild(benchmark::State& state, int32_t side) {
    const sRouteCase* c = Case(state, side);
    if (!c)
        return;
    sRouteCase::tGraph graph;
    for (auto _ : state) {
        MakeGraph(*c->grid, c->sources, c->target, graph);
        benchmark::DoNotOptimize(&graph);
        benchmark::ClobberMemory();
    }
}

void BoostWithGraphBuild(benchmark::State& state, int32_t side) {
    const sRouteCase* c = Case(state, side);
    if (!c)
        return;
    sRouteCase built;
    built.graphSource = c->graphSource;
    std::vector<int32_t> distances;
    std::vector<size_t> predecessors;
    for (auto _ : state) {
        MakeGraph(*c->grid, c->sources, c->target, built.graph);
        BoostSearch(built, distances, predecessors);
        benchmark::DoNotOptimize(distances.data());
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

const struct {
    const char* name;
    void (*function)(benchmark::State&, int32_t);
} kRouteBenchmarks[] = {
    {"BM_RouteSearch", &RouteSearch},
    {"BM_BucketQueueRoute", &BucketQueueRoute},
    {"BM_BoostDijkstra", &BoostDijkstra},
    {"BM_BoostGraphBuild", &BoostGraphBuild},
    {"BM_BoostWithGraphBuild", &BoostWithGraphBuild},
};

} // namespace

int main(int argc, char** argv) {
    for (int32_t side : kRouteSides)
        for (const auto& b : kRouteBenchmarks)
            benchmark::RegisterBenchmark((std::string(b.name) + "/" + std::to_string(side)).c_str(), b.function, side)
                ->Unit(benchmark::kMicrosecond)
                ->MinWarmUpTime(0.1)
                ->Repetitions(5)
                ->DisplayAggregatesOnly(true);
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_GridOverlayUpdate", "BM_PlainOverlayLoop",
                            "64 x 64 overlay pictures rewritten and copied: grid / plain loop");
        for (int32_t side : kRouteSides) {
            const std::string n = "/" + std::to_string(side);
            char label[160];
            std::snprintf(label, sizeof label, "route search on %d x %d cells: grid / bucket queue", side, side);
            reporter.PrintRatio("BM_RouteSearch" + n, "BM_BucketQueueRoute" + n, label);
            std::snprintf(label, sizeof label, "route search on %d x %d cells: grid / Boost with its graph made",
                          side, side);
            reporter.PrintRatio("BM_RouteSearch" + n, "BM_BoostWithGraphBuild" + n, label);
            std::snprintf(label, sizeof label, "route search on %d x %d cells: grid / Boost's search alone", side,
                          side);
            reporter.PrintRatio("BM_RouteSearch" + n, "BM_BoostDijkstra" + n, label);
        }
    });
}
