// One frame of a job waiting for two workers while eight free workers stand on a 64 x 48 cell island with a
// road along row 24 (`cGameHud::DispatchWorkers`, as the job asks every frame until it is staffed), against
// the way it was asked before: a whole-grid route search over every usable cell from each free worker's cell.
// Two cases: the workers on the road (the first two that can go are enough) and the workers cut off from it
// on open ground (every one is asked). Each frame begins afresh (`cGameHud::Update` forgets the frame's
// checks). The workers are the game's walking workers: a dispatch that finds them sends them on their way
// (their route from the work place), and the baseline sends the same ones; between rounds, untimed, they are
// released and put back where they stood. Prints the ratios (goal <= 1.0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/field_scene.h"
#include "bench/ratio_reporter.h"
#include "game/building_manager.h"
#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/level_script.h"
#include "game/map_object.h"
#include "game/worker_controller.h"
#include "source/scene/geometry_object.h"
#include "source/script/script_server.h"
#include "source/windows/game_hud.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kRoadRow = 24;
constexpr int kWorkers = 8;

struct sCase {
    cGameHud hud;
    std::vector<cWorkerController*> workers;
    int32_t row = 0;
};

struct sSetup {
    cGameLevel* level = nullptr;
    cBuilding* site = nullptr;
    sCase onRoad, cutOff;

    sSetup() {
        if (!StartFieldScene(640.0f, 480.0f))
            return;
        level = MakeFieldLevel("bench_isle", kWidth, kHeight);
        if (!level)
            return;
        cCellGrid& grid = level->grid;
        for (int32_t column = 0; column < kWidth; ++column)
            grid.cells[static_cast<size_t>(kRoadRow * kWidth + column)].occupant = sCell::kRoad;
        // The workers come from a work place on the road.
        level->workPlaces = {sCellRect{0, kRoadRow, 1, kRoadRow + 1}};
        site = new cBuilding("site", level);
        site->footprint = sCellRect{30, kRoadRow - 3, 33, kRoadRow};
        Hire(onRoad, kRoadRow);
        Hire(cutOff, kRoadRow + 10);
    }

    void Hire(sCase& c, int32_t row) {
        c.row = row;
        c.hud.crew.SetCount(kWorkers, level);
        c.workers = c.hud.GetWorkers();
        PutBack(c);
    }
    // Free, seen, each on its own cell of the row.
    void PutBack(sCase& c) {
        c.hud.ReleaseWorker(site);
        for (size_t i = 0; i < c.workers.size(); ++i) {
            cWorkerController* worker = c.workers[i];
            worker->SetVisible(true);
            worker->fading = false;
            cMatrix at;
            at.Translation(level->grid.GetCellPosition(4 + 7 * static_cast<int32_t>(i), c.row));
            worker->transform.SetWorldMatrix(at);
        }
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

// The way it was: a route over every usable cell from each free worker's cell, every worker asked; then the
// first count that can go are sent, as the dispatch sends them.
bool DispatchByRoutes(const sSetup& s, const sCase& c, int32_t count) {
    std::vector<cWorkerController*> candidates;
    std::vector<cVector3d> route;
    for (cWorkerController* worker : c.workers) {
        if (!worker->free)
            continue;
        const cVector3d at(worker->transform.world.m[3][0], worker->transform.world.m[3][1], 0.0f);
        int32_t column = 0, row = 0;
        if (!s.level->grid.WorldToCell(at, column, row))
            continue;
        route.clear();
        const std::vector<sCellRect> from{sCellRect{column, row, column + 1, row + 1}};
        if (s.level->grid.FindRoute(from, s.site->footprint, route) && !route.empty())
            candidates.push_back(worker);
    }
    if (static_cast<int32_t>(candidates.size()) < count)
        return false;
    float delay = 0.0f;
    for (int32_t i = 0; i < count; ++i, delay += 0.25f)
        candidates[static_cast<size_t>(i)]->SendToJob(s.site, delay);
    return true;
}

void Ours(benchmark::State& state, sCase sSetup::*which) {
    sSetup& s = Setup();
    if (!s.level) {
        state.SkipWithError("no level");
        return;
    }
    sCase& c = s.*which;
    for (auto _ : state) {
        c.hud.Update();
        bool sent = c.hud.DispatchWorkers(2, s.site);
        benchmark::DoNotOptimize(sent);
        state.PauseTiming();
        s.PutBack(c);
        state.ResumeTiming();
    }
}

void Baseline(benchmark::State& state, sCase sSetup::*which) {
    sSetup& s = Setup();
    if (!s.level) {
        state.SkipWithError("no level");
        return;
    }
    sCase& c = s.*which;
    for (auto _ : state) {
        bool sent = DispatchByRoutes(s, c, 2);
        benchmark::DoNotOptimize(sent);
        state.PauseTiming();
        s.PutBack(c);
        state.ResumeTiming();
    }
}

void BM_DispatchOnRoad(benchmark::State& state) {
    Ours(state, &sSetup::onRoad);
}
void BM_RoutesOnRoad(benchmark::State& state) {
    Baseline(state, &sSetup::onRoad);
}
void BM_DispatchCutOff(benchmark::State& state) {
    Ours(state, &sSetup::cutOff);
}
void BM_RoutesCutOff(benchmark::State& state) {
    Baseline(state, &sSetup::cutOff);
}

#define DISPATCH_BENCHMARK(name)                                                                             \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.2)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
DISPATCH_BENCHMARK(BM_DispatchOnRoad);
DISPATCH_BENCHMARK(BM_RoutesOnRoad);
DISPATCH_BENCHMARK(BM_DispatchCutOff);
DISPATCH_BENCHMARK(BM_RoutesCutOff);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_DispatchOnRoad", "BM_RoutesOnRoad",
                            "job for 2, 8 free workers on the road: dispatch / routes");
        reporter.PrintRatio("BM_DispatchCutOff", "BM_RoutesCutOff",
                            "job for 2, 8 free workers off the road: dispatch / routes");
    });
}
