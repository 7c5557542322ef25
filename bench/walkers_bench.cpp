// One frame of walking: 500 walkers, each on a path of 100 points, advanced by `cHumanController::Update`
// through their parent's update, against the same arithmetic in a plain loop over plain records (the step
// along the path, the point found stretch by stretch from the one each walker found last frame, its
// translation written as the world matrix and, against the parent's inverse, as the local matrix the scene
// builds the drawn world from, the test for the path's end). Both start at the same spread of
// distances and are wound back together, so neither reaches its end. Prints the ratio (goal <= 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/field_scene.h"
#include "bench/ratio_reporter.h"
#include "game/human_controller.h"
#include "source/matrix.h"
#include "source/path.h"
#include "source/scene/game_object.h"

namespace {

constexpr int kWalkers = 500;
constexpr int kPoints = 100;
constexpr float kStep = 0.016f;
constexpr float kSpeed = 100.0f;
// Wound back after this many frames: a path is 99 stretches of about 14 units.
constexpr int kFramesPerLap = 256;

// The same data as a path point.
struct sPlainPoint {
    float x, y, z, start, end;
};

struct sPlainWalker {
    float distance = 0.0f;
    float speed = kSpeed;
    // The point found last frame: the search starts there unless the walker went back before it.
    size_t segment = 0;
    std::vector<sPlainPoint> points;
    // The last point's end, and whether the walker got there.
    float length = 0.0f;
    bool arrived = false;
    cMatrix world;
    cMatrix local;
};

cVector3d PathPoint(int walker, int point) {
    return cVector3d(static_cast<float>(point * 10 + walker % 7), static_cast<float>(point * 10 + walker % 13),
                     0.0f);
}

float StartDistance(int walker) {
    return static_cast<float>(walker % 50) * 10.0f;
}

struct sSetup {
    cGameObject* parent = nullptr;
    std::vector<cHumanController*> walkers;
    std::vector<sPlainWalker> plain;
    // The parent's inverse world, which a walker's local matrix is taken against.
    cMatrix parentInverse;

    sSetup() {
        if (!StartFieldScene(400.0f, 300.0f))
            return;
        parent = new cGameObject("island", nullptr);
        plain.resize(kWalkers);
        for (int i = 0; i < kWalkers; ++i) {
            auto* walker = new cHumanController("walker", parent);
            sPlainWalker& twin = plain[static_cast<size_t>(i)];
            for (int p = 0; p < kPoints; ++p) {
                walker->SetTarget(PathPoint(i, p));
                const sPathPoint& added = walker->path.GetPoints().back();
                twin.points.push_back({added.x, added.y, added.z, added.start, added.end});
            }
            twin.length = twin.points.back().end;
            walker->distance = twin.distance = StartDistance(i);
            walker->speed = kSpeed;
            walkers.push_back(walker);
        }
        parentInverse = parent->transform.GetInverseWorld();
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

// The plain loop: the same step, lookup and interpolation as the walker's, the same matrices written and the
// same test for the end.
void PlainFrame(std::vector<sPlainWalker>& walkers, const cMatrix& inverse, float dt) {
    for (sPlainWalker& w : walkers) {
        w.distance += w.speed * dt;
        float x = 0.0f, y = 0.0f;
        const std::vector<sPlainPoint>& points = w.points;
        const size_t first = w.segment < points.size() && points[w.segment].start < w.distance ? w.segment : 0;
        for (size_t i = first; i < points.size(); ++i) {
            const sPlainPoint& p = points[i];
            if (!(p.start <= w.distance && w.distance <= p.end))
                continue;
            w.segment = i;
            if (i == 0 || p.end - p.start <= 0.0001f) {
                x = p.x;
                y = p.y;
            } else {
                const float t = (w.distance - p.start) / (p.end - p.start);
                x = points[i - 1].x + (p.x - points[i - 1].x) * t;
                y = points[i - 1].y + (p.y - points[i - 1].y) * t;
            }
            break;
        }
        const cVector3d t(x, y, cHumanController::kDepth);
        w.world.Translation(t);
        // The translation times the parent's inverse: the inverse's first three rows, then the moved origin.
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 3; ++row)
                w.local.m[row][column] = inverse.m[row][column];
            w.local.m[3][column] = t.x * inverse.m[0][column] + t.y * inverse.m[1][column] +
                                   t.z * inverse.m[2][column] + inverse.m[3][column];
        }
        if (w.distance >= w.length && !points.empty())
            w.arrived = true;
        benchmark::DoNotOptimize(w.world);
        benchmark::DoNotOptimize(w.local);
    }
}

// Frames, every walker wound back to its start distance once a lap.
template <class Frame, class WindBack> void RunLaps(benchmark::State& state, Frame frame, WindBack windBack) {
    int count = 0;
    for (auto _ : state) {
        frame();
        if (++count == kFramesPerLap) {
            count = 0;
            for (int i = 0; i < kWalkers; ++i)
                windBack(i);
        }
        benchmark::ClobberMemory();
    }
}

void BM_WalkersUpdate(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.parent) {
        state.SkipWithError("no scene");
        return;
    }
    RunLaps(state, [&s] { s.parent->Update(kStep); },
            [&s](int i) { s.walkers[static_cast<size_t>(i)]->distance = StartDistance(i); });
}

void BM_PlainWalkingLoop(benchmark::State& state) {
    sSetup& s = Setup();
    if (!s.parent) {
        state.SkipWithError("no scene");
        return;
    }
    RunLaps(state, [&s] { PlainFrame(s.plain, s.parentInverse, kStep); },
            [&s](int i) { s.plain[static_cast<size_t>(i)].distance = StartDistance(i); });
}

#define WALKER_BENCHMARK(name)                                                                               \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.3)->Repetitions(5)->DisplayAggregatesOnly(true)
WALKER_BENCHMARK(BM_WalkersUpdate);
WALKER_BENCHMARK(BM_PlainWalkingLoop);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_WalkersUpdate", "BM_PlainWalkingLoop",
                            "500 walkers on 100-point paths, one frame: walkers / plain loop");
    });
}
