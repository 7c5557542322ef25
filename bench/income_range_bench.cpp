// One frame of 20 income buildings counting the tourists of 40 hotels in their ranges (8 boxes a range):
// each building asks every hotel whether its ground area meets a box of the range of the building's level,
// against the same box tests on the same boxes in a plain loop over plain numbers. The count alone and the
// buildings' whole update (their scene children, sign and popups included) are both measured. Both run on the
// headless backend. Prints the ratios of the medians of many repetitions (goal for the count <= 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/field_scene.h"
#include "bench/ratio_reporter.h"
#include "game/hotel.h"
#include "game/income_building.h"

namespace {

constexpr int kIncomeBuildings = 20;
constexpr int kHotels = 40;
constexpr int kRangeBoxes = 8;

struct sBox {
    float minX, minY, maxX, maxY;
};

// The hotels as the plain loop sees them: the ground box in the world, shrunk as the area test does.
struct sPlainHotel {
    sBox ground;
    int32_t tourists;
};

struct sSetup {
    cGameObject* root = nullptr;
    std::vector<cIncomeBuilding*> buildings;
    std::vector<cHotel*> hotels;
    std::vector<sPlainHotel> plainHotels;
    // Per income building, the world boxes of the range of its level.
    std::vector<std::vector<sBox>> plainRanges;
    bool ok = false;

    static cMatrix At(float x, float y) { return cMatrix().Translation(cVector3d(x, y, 0.0f)); }

    sSetup() {
        if (!StartFieldScene(400.0f, 300.0f))
            return;
        root = new cGameObject("level", cGameObjectManager::Instance()->GetRoot());
        // Hotels of 2 x 2 cells of 40 units on a grid of 8 x 5 places.
        for (int i = 0; i < kHotels; ++i) {
            // The player's working hotels, as the income buildings count them.
            auto* hotel = new cHotel("hotel", root);
            hotel->owned = true;
            hotel->state = cBuilding::kWorking;
            hotel->tourists = 1 + i % 7;
            hotel->groundBox = cBoundingBox(cVector3d(-40, -40, 0), cVector3d(40, 40, 0));
            const float x = -350.0f + (i % 8) * 100.0f, y = -250.0f + (i / 8) * 120.0f;
            hotel->transform.SetLocal(At(x, y));
            hotels.push_back(hotel);
            plainHotels.push_back({{x - 40 + 2, y - 40 + 2, x + 40 - 2, y + 40 - 2}, 1 + i % 7});
        }
        for (int b = 0; b < kIncomeBuildings; ++b) {
            auto* building = new cIncomeBuilding("income_button_0", root);
            const float bx = -300.0f + (b % 5) * 150.0f, by = -200.0f + (b / 5) * 130.0f;
            building->transform.SetLocal(At(bx, by));
            std::vector<sBox> plain;
            for (int level = 0; level <= cUpgradableBuilding::kMaxLevel; ++level) {
                auto* range = new cGameObject("range_" + std::to_string(level), building);
                for (int k = 0; k < kRangeBoxes; ++k) {
                    auto* box = new cGameObject("area", range);
                    const float half = 20.0f + 10.0f * level;
                    const float ox = (k % 4 - 1.5f) * 50.0f, oy = (k / 4 - 0.5f) * 60.0f;
                    box->transform.localBounds = cBoundingBox(cVector3d(-half, -half, 0), cVector3d(half, half, 0));
                    box->transform.SetLocal(At(ox, oy));
                    if (level == 1)
                        plain.push_back({bx + ox - half + 2, by + oy - half + 2, bx + ox + half - 2, by + oy + half - 2});
                }
            }
            building->OnCreate();
            building->SetLevel(1);
            buildings.push_back(building);
            plainRanges.push_back(plain);
        }
        // The scene's update keeps the world matrices; here once.
        cGameObject::UpdateTransformsFrom(root);
        for (int i = 0; i < 3; ++i)
            FrameOfBuildings();
        int32_t ours = 0, plain = 0;
        for (cIncomeBuilding* building : buildings)
            ours += building->touristsInRange;
        for (const std::vector<sBox>& range : plainRanges)
            plain += PlainCount(range);
        if (ours != plain || ours == 0) {
            std::fprintf(stderr, "the counts differ: %d against %d\n", ours, plain);
            return;
        }
        ok = true;
    }

    void FrameOfBuildings() {
        for (cIncomeBuilding* building : buildings)
            building->Update(0.016f);
    }
    void CountOfBuildings() {
        for (cIncomeBuilding* building : buildings)
            building->touristsInRange = building->CountTouristsInRange();
    }

    int32_t PlainCount(const std::vector<sBox>& range) const {
        int32_t sum = 0;
        for (const sPlainHotel& hotel : plainHotels) {
            for (const sBox& box : range) {
                if (box.maxX >= hotel.ground.minX && box.maxY >= hotel.ground.minY &&
                    box.minX <= hotel.ground.maxX && box.minY <= hotel.ground.maxY) {
                    sum += hotel.tourists;
                    break;
                }
            }
        }
        return sum;
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

void BM_IncomeBuildingsFrame(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no setup");
        return;
    }
    for (auto _ : state) {
        s.FrameOfBuildings();
        benchmark::ClobberMemory();
    }
}

void BM_IncomeBuildingsCount(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no setup");
        return;
    }
    for (auto _ : state) {
        s.CountOfBuildings();
        benchmark::ClobberMemory();
    }
}

void BM_PlainBoxLoop(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no setup");
        return;
    }
    std::vector<int32_t> counts(s.plainRanges.size());
    for (auto _ : state) {
        for (size_t b = 0; b < s.plainRanges.size(); ++b)
            counts[b] = s.PlainCount(s.plainRanges[b]);
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
}

// A count takes some microseconds, so that a busy machine moves whole repetitions: many short ones,
// interleaved, and each side's median compared. The fastest of them was tried and flipped the verdict from
// run to run: one lucky repetition decides it, where the median of 101 stands.
#define RANGE_BENCHMARK(name)                                                                                \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.3)                                                                                 \
        ->MinTime(0.002)                                                                                     \
        ->Repetitions(101)                                                                                   \
        ->DisplayAggregatesOnly(true)
RANGE_BENCHMARK(BM_IncomeBuildingsFrame);
RANGE_BENCHMARK(BM_IncomeBuildingsCount);
RANGE_BENCHMARK(BM_PlainBoxLoop);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_IncomeBuildingsCount", "BM_PlainBoxLoop",
                            "20 income buildings x 40 hotels, ranges of 8: the buildings' count / plain box loop");
        reporter.PrintRatio("BM_IncomeBuildingsFrame", "BM_PlainBoxLoop",
                            "the same, the buildings' whole update / plain box loop");
    });
}
