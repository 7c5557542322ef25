// Emitter particles updated per second at 1000, 4096 and 16384 live particles: one emitter instance's frame
// (per-frame reset, three emitter tracks and a per-particle Scale curve, the closed-form placement of each
// camera-facing quad, the depth sort) against a plain array loop doing the same maths on the same
// particles. Prints the time ratio (ours / plain) for each size; below 1 means ours is faster.

#include "bench/ratio_reporter.h"
#include "source/particles/emitter_data.h"
#include "source/particles/emitter_set.h"
#include "source/random.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {1000, 4096, 16384};
const float kStep = 1.0f / 60.0f;

// No emission (an Emit curve of 0), a steady upward velocity, a tint, and a scale growing from 1 to 3 over
// each particle's life.
std::unique_ptr<cEmitterData> MakeEmitter() {
    cByteBuilder b;
    b.U32(3);
    b.U32(kPropEmit).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(0.0f);
    b.U32(kPropVelocity).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(0.0f).F32(1.0f).F32(0.0f);
    b.U32(kPropColor).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(1.0f).F32(1.0f).F32(0.5f).F32(0.5f);
    b.U32(1);
    b.U32(kPropScale).U32(kKindParticleCurve).Byte(0).U32(2).F32(0.0f).F32(1.0f).F32(1.0f).F32(3.0f);
    cMemoryStream stream;
    stream.Write(b.Bytes().data(), static_cast<uint32_t>(b.Size()));
    stream.Seek(0, kStreamBegin);
    auto data = std::make_unique<cEmitterData>();
    if (!data->ReadTracks(stream))
        std::abort();
    return data;
}

cMatrix View() {
    cMatrix world;
    world.RotationY(0.6f);
    world.SetTranslation(cVector3d(5.0f, 2.0f, -40.0f));
    world.Inverse();
    return world;
}

// Origins and lifetimes both sides start from.
struct sSeeds {
    std::vector<cVector3d> origins;
    std::vector<float> lifeTimes;
    explicit sSeeds(int n) {
        RandomSeedWith(2024);
        for (int i = 0; i < n; ++i) {
            origins.emplace_back(RandomRange(-50, 50), RandomRange(-50, 50), RandomRange(-50, 50));
            lifeTimes.push_back(RandomRange(1000.0f, 2000.0f));
        }
    }
};

void Ours(benchmark::State& state, int n) {
    const sSeeds seeds(n);
    auto data = MakeEmitter();
    cEmitterInstance instance(data.get());
    instance.emitAccumulator = static_cast<float>(n);
    instance.Emit(cVector3d());
    for (int i = 0; i < n; ++i) {
        instance.particles[i]->origin = seeds.origins[i];
        instance.particles[i]->lifeTime = seeds.lifeTimes[i];
    }
    const sBillboardFrame frame(View());
    int32_t counter = 0;
    for (auto _ : state) {
        instance.Update(cVector3d(), frame, kStep, counter, false, sColor());
        benchmark::DoNotOptimize(instance.particles.front()->vertices[0].x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same frame as plain arrays and loops: no records, tracks or virtual calls.
struct sPlain {
    std::vector<cVector3d> origin;
    std::vector<float> age, lifeTime, depth;
    std::vector<sParticleVertex> corners; // 4 a particle
    std::vector<uint32_t> order;
};

uint32_t Channel(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? 255 : static_cast<uint32_t>(v * 255.0f);
}

void Plain(benchmark::State& state, int n) {
    const sSeeds seeds(n);
    sPlain p;
    p.origin = seeds.origins;
    p.lifeTime = seeds.lifeTimes;
    p.age.assign(n, 0.0f);
    p.depth.assign(n, 0.0f);
    p.corners.assign(4 * n, sParticleVertex{0, 0, 0, 0xFFFFFFFFu, 0, 0});
    p.order.resize(n);
    std::iota(p.order.begin(), p.order.end(), 0u);
    const sBillboardFrame frame(View());
    // The emitter's state this frame, as the tracks leave it; kept opaque so nothing folds away.
    cVector3d ePosition, eVelocity(0.0f, 1.0f, 0.0f), eAcceleration;
    float eAngle = 0.0f, eSpin = 0.0f, eSpinUp = 0.0f, eMass = 1.0f, eScale = 0.0f;
    sColor eColour(1.0f, 0.5f, 0.5f, 1.0f);
    benchmark::DoNotOptimize(ePosition);
    benchmark::DoNotOptimize(eVelocity);
    benchmark::DoNotOptimize(eAcceleration);
    benchmark::DoNotOptimize(eAngle);
    benchmark::DoNotOptimize(eSpin);
    benchmark::DoNotOptimize(eSpinUp);
    benchmark::DoNotOptimize(eMass);
    benchmark::DoNotOptimize(eScale);
    benchmark::DoNotOptimize(eColour);
    const float keyTime[2] = {0.0f, 1.0f}, keyScale[2] = {1.0f, 3.0f};
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const float age = p.age[i] += kStep;
            // The scale curve at the relative age, held at its ends.
            const float u = age / p.lifeTime[i];
            const float scale = u <= keyTime[0]   ? keyScale[0]
                                : u >= keyTime[1] ? keyScale[1]
                                                  : keyScale[0] + (keyScale[1] - keyScale[0]) * ((u - keyTime[0]) /
                                                                                                  (keyTime[1] - keyTime[0]));
            // The particle's own colour is white: the smaller of each channel is the emitter's.
            const uint32_t colour = Channel(std::min(1.0f, eColour.a)) << 24 | Channel(std::min(1.0f, eColour.r)) << 16 |
                                    Channel(std::min(1.0f, eColour.g)) << 8 | Channel(std::min(1.0f, eColour.b));
            const float half = (eScale + scale) * 0.5f;
            const float a2 = 0.5f * age * age;
            const float angle = eAngle + eSpin * age + eSpinUp * a2;
            const cVector3d centre = p.origin[i] + ePosition + eVelocity * age + eAcceleration * (eMass * a2);
            p.depth[i] = cVector3d::Dot(centre - frame.E, frame.F);
            PlaceQuad(&p.corners[4 * i], centre, half, angle, frame, colour);
        }
        std::sort(p.order.begin(), p.order.end(), [&](uint32_t a, uint32_t b) { return p.depth[a] < p.depth[b]; });
        benchmark::DoNotOptimize(p.corners[0].x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int n : kSizes) {
        const std::string size = std::to_string(n);
        // Alternating registration order: each side sees the other warm the caches as often.
        benchmark::RegisterBenchmark(("Ours/" + size).c_str(), Ours, n)->Repetitions(5)->DisplayAggregatesOnly(true);
        benchmark::RegisterBenchmark(("Plain/" + size).c_str(), Plain, n)->Repetitions(5)->DisplayAggregatesOnly(true);
    }
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int n : kSizes) {
        const std::string size = std::to_string(n);
        const std::string label = "particle update, ours / plain arrays, " + size + " particles";
        reporter.PrintRatio("Ours/" + size, "Plain/" + size, label.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
