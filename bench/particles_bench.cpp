// Emitter particles updated per second at 1000, 4096 and 16384 live particles: one emitter instance's frame
// (per-frame reset, three emitter tracks and a per-particle Scale curve, the closed-form placement of each
// camera-facing quad, the depth sort) against a plain array loop doing the same maths on the same
// per-particle data; both sides' quads and draw order are compared bit for bit before timing. Prints the
// time ratio (ours / plain) for each size; below 1 means ours is faster.

#include "bench/particle_bench_support.h"
#include "bench/ratio_reporter.h"
#include "source/directx/graphics.h"
#include "source/particles/emitter_data.h"
#include "source/particles/emitter_set.h"
#include "source/random.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    return std::unique_ptr<cEmitterData>(EmitterFromTracks(b));
}

cMatrix View() {
    return TurnedView(40.0f);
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

// The same frame over a plain array of records carrying the same per-particle data the engine's particle
// does, cleared and summed the same way; the emitter's frame state is the one the engine's tracks leave,
// read once. No pointers, tracks or virtual calls.
struct sPlain {
    std::vector<sPlainParticle> particles;
    std::vector<std::pair<float, uint32_t>> keys;
    std::vector<uint32_t> order; // draw order, kept between frames as the engine keeps its list
    sParticle emitter;           // the emitter state of a frame

    sPlain(const sSeeds& seeds, const sParticle& emitterState) : emitter(emitterState) {
        const size_t n = seeds.origins.size();
        particles.resize(n);
        for (size_t i = 0; i < n; ++i) {
            sPlainParticle& p = particles[i];
            p = sPlainParticle();
            p.origin = seeds.origins[i];
            p.lifeTime = seeds.lifeTimes[i];
            p.age = 0.0f;
            p.color = sColor(1.0f, 1.0f, 1.0f, 1.0f);
            SetQuadTexCoords(p.vertices);
        }
        order.resize(n);
        std::iota(order.begin(), order.end(), 0u);
        keys.reserve(n);
    }

    void Frame(const sBillboardFrame& frame, float dt) {
        const sParticle& e = emitter;
        for (sPlainParticle& p : particles)
            PlainParticleFrame(p, e, frame, dt);
        keys.clear();
        for (uint32_t i : order)
            keys.emplace_back(particles[i].depth, i);
        std::sort(keys.begin(), keys.end(),
                  [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) { return a.first < b.first; });
        for (size_t k = 0; k < keys.size(); ++k)
            order[k] = keys[k].second;
    }
};

// The engine's instance holding the seeds' particles.
struct sOurs {
    std::unique_ptr<cEmitterData> data = MakeEmitter();
    cEmitterInstance instance{data.get()};
    std::vector<const sParticle*> byIndex; // particle i of the seeds

    explicit sOurs(const sSeeds& seeds) {
        const int n = static_cast<int>(seeds.origins.size());
        instance.emitAccumulator = static_cast<float>(n);
        instance.Emit(cVector3d());
        for (int i = 0; i < n; ++i) {
            instance.particles[i]->origin = seeds.origins[i];
            instance.particles[i]->lifeTime = seeds.lifeTimes[i];
            byIndex.push_back(instance.particles[i]);
        }
    }
};

// Runs a few frames on both sides from the same seeds and compares every vertex bit for bit and the draw
// order; false (with a line saying where) when they differ.
bool SameFrames(int n) {
    const sSeeds seeds(n);
    sOurs ours(seeds);
    const sBillboardFrame frame(View());
    int32_t counter = 0;
    std::unique_ptr<sPlain> plain;
    for (int f = 0; f < 5; ++f) {
        ours.instance.Update(cVector3d(), frame, kStep, counter, false, sColor());
        if (!plain)
            plain = std::make_unique<sPlain>(seeds, ours.instance.state);
        plain->Frame(frame, kStep);
        if (ours.instance.particles.size() != static_cast<size_t>(n)) {
            std::fprintf(stderr, "particles, %d: the engine lost particles\n", n);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            const sParticle* p = ours.instance.particles[k];
            const uint32_t i = plain->order[k];
            if (p != ours.byIndex[i]) {
                std::fprintf(stderr, "particles, %d: draw order differs at %d in frame %d\n", n, k, f);
                return false;
            }
            if (std::memcmp(p->vertices, plain->particles[i].vertices, sizeof p->vertices) != 0) {
                std::fprintf(stderr, "particles, %d: the quad of particle %u differs in frame %d\n", n, i, f);
                return false;
            }
        }
    }
    return true;
}

void Ours(benchmark::State& state, int n) {
    const sSeeds seeds(n);
    sOurs ours(seeds);
    const sBillboardFrame frame(View());
    int32_t counter = 0;
    for (auto _ : state) {
        ours.instance.Update(cVector3d(), frame, kStep, counter, false, sColor());
        benchmark::DoNotOptimize(ours.instance.particles.front()->vertices[0].x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void Plain(benchmark::State& state, int n) {
    const sSeeds seeds(n);
    // The emitter state of a frame, as the engine's tracks leave it.
    sOurs ours(seeds);
    int32_t counter = 0;
    ours.instance.Update(cVector3d(), sBillboardFrame(View()), kStep, counter, false, sColor());
    sPlain plain(seeds, ours.instance.state);
    benchmark::DoNotOptimize(plain.emitter);
    const sBillboardFrame frame(View());
    for (auto _ : state) {
        plain.Frame(frame, kStep);
        benchmark::DoNotOptimize(plain.particles[plain.order[0]].vertices[0].x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char** argv) {
    for (int n : kSizes)
        if (!SameFrames(n))
            return 1;
    for (int n : kSizes) {
        const std::string size = std::to_string(n);
        benchmark::RegisterBenchmark(("Ours/" + size).c_str(), Ours, n)->Repetitions(9)->DisplayAggregatesOnly(true);
        benchmark::RegisterBenchmark(("Plain/" + size).c_str(), Plain, n)->Repetitions(9)->DisplayAggregatesOnly(true);
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        for (int n : kSizes) {
            const std::string size = std::to_string(n);
            const std::string label = "particle update, ours / plain records, " + size + " particles";
            reporter.PrintRatio("Ours/" + size, "Plain/" + size, label.c_str());
        }
    });
}
