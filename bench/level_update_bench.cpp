// One frame of a running level: `cGameLevel::Update` on a 40 x 30 cell grid with 300 buildings (each stepping
// its own update, with jobs waiting for workers on a tenth of them), against the same tree of 300 buildings
// under a plain game window updated the plain way. Both run on the headless backend with game time running,
// so the difference is the level's own frame: the gate, the start sequence, the clocks, events and the job
// list. Prints the ratio (goal <= 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/field_scene.h"
#include "bench/ratio_reporter.h"
#include "game/building_manager.h"
#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/level_script.h"
#include "game/map_object.h"
#include "source/scene/geometry_object.h"
#include "source/script/script_server.h"
#include "source/windows/game_window.h"

namespace {

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr int kBuildings = 300;

struct sSetup {
    cGameLevel* level = nullptr;
    cGameWindow* plain = nullptr;

    sSetup() {
        if (!StartFieldScene(400.0f, 300.0f))
            return;
        level = MakeFieldLevel("bench_isle", kWidth, kHeight);
        if (!level)
            return;
        plain = new cGameWindow("plain", nullptr, false);
        for (int i = 0; i < kBuildings; ++i) {
            auto* building = new cBuilding("house", level);
            building->OnCreate();
            // A tenth wait for workers that never come: their job step runs every frame.
            if (i % 10 == 0)
                building->StartJob(nullptr, 2, 5.0f);
            auto* twin = new cBuilding("house", plain);
            twin->OnCreate();
        }
        level->Show();
        plain->Show();
        level->startAllowed = true;
        for (int i = 0; i < 4; ++i) {
            level->Update(0.016f);
            plain->Update(0.016f);
        }
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

void BM_LevelUpdate(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.level) {
        state.SkipWithError("no level");
        return;
    }
    for (auto _ : state) {
        s.level->Update(0.016f);
        benchmark::ClobberMemory();
    }
}

void BM_PlainWindowUpdate(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.plain) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        s.plain->Update(0.016f);
        benchmark::ClobberMemory();
    }
}

#define LEVEL_BENCHMARK(name)                                                                                \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.3)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
LEVEL_BENCHMARK(BM_LevelUpdate);
LEVEL_BENCHMARK(BM_PlainWindowUpdate);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_LevelUpdate", "BM_PlainWindowUpdate",
                            "40 x 30 level with 300 buildings, one frame: level / plain window");
    });
}
