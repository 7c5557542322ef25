// Particles over their whole life on the offscreen context: emission (from a box, at a steady rate), the
// frame's update, death and removal, the depth sort and the drawing (the vertices filled into the dynamic
// buffer, uploaded and drawn as indexed quads). One emitter with about 4096 live particles, and a set of four
// emitters with about 1024 each, through the engine's emitter set; against plain records in plain arrays
// doing the same emission (the same random draws in the same order), the same maths, the same removal and
// sort, and the same fill, upload and draw straight through the device. Before timing, both sides run the
// same frames and their quads are compared bit for bit in draw order (equal depths in either order). The
// quads are a pixel or so across: the frame time is the processor's (the ratio of the main thread's
// processor time follows in brackets).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/offscreen_bench.h"
#include "bench/particle_bench_support.h"
#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/particles/emitter_data.h"
#include "source/particles/emitter_set.h"
#include "source/particles/particle_resources.h"
#include "source/random.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

namespace {

using namespace platform;

constexpr uint32_t kSize = 256;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kLife = 0.5f;
constexpr float kHalfBox = 40.0f;

// Emits `rate` particles a second from a box, each living kLife seconds, rising, tinted, growing from 1 to 3.
cEmitterData* MakeEmitter(float rate) {
    cByteBuilder b;
    b.U32(6);
    b.U32(kPropEmit).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(rate);
    b.U32(kPropLifeTime).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(kLife);
    b.U32(kPropBoundingBox).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(kHalfBox).F32(kHalfBox).F32(kHalfBox);
    b.U32(kPropVelocity).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(0.0f).F32(20.0f).F32(0.0f);
    b.U32(kPropColor).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(1.0f).F32(1.0f).F32(0.5f).F32(0.5f);
    b.U32(kPropScale).U32(kKindCurve).Byte(0).U32(1).F32(0.0f).F32(0.0f);
    b.U32(1);
    b.U32(kPropScale).U32(kKindParticleCurve).Byte(0).U32(2).F32(0.0f).F32(1.0f).F32(1.0f).F32(3.0f);
    return EmitterFromTracks(b);
}

cMatrix View() {
    return TurnedView(400.0f);
}

struct sDevice {
    cGpuDevice* device = nullptr;
    sDevice() {
        device = OpenPixelDevice(kSize);
        if (!device)
            return;
        cGraphics* graphics = cGraphics::Create();
        graphics->BuildQuadIndices();
        graphics->SetLighting(false);
        // Seen from 400 units away, a little turned.
        cGraphics::s_view = View();
        cGraphics::s_projection.SetIdentity();
        cGraphics::s_projection.m[0][0] = cGraphics::s_projection.m[1][1] = 1.0f / 500.0f;
        cGraphics::s_projection.m[2][2] = 1.0f / 1000.0f;
        cGraphics::s_viewProjection = cGraphics::s_view * cGraphics::s_projection;
        device->SetTransform(kTransformView, ToGpuMatrix(cGraphics::s_view));
        device->SetTransform(kTransformProjection, ToGpuMatrix(cGraphics::s_projection));
    }
};

sDevice& Device() {
    static sDevice device;
    return device;
}

// ---- the engine's side ----

struct sOurs {
    sEmitterResourceData data;
    std::unique_ptr<cEmitterSet> set;

    sOurs(int emitters, float rate) {
        for (int i = 0; i < emitters; ++i)
            data.emitters.push_back(MakeEmitter(rate));
        set.reset(new cEmitterSet(&data));
        set->looping = true;
        set->Play();
    }
    void Frame(bool draw) {
        set->Update(kStep, sColor(1, 1, 1, 1));
        if (draw)
            set->Render();
    }
    uint32_t Quads() const {
        uint32_t n = 0;
        for (const cEmitterInstance* instance : set->instances)
            n += static_cast<uint32_t>(instance->particles.size());
        return n;
    }
};

// ---- the plain side ----

struct sPlainEmitter {
    std::vector<sPlainParticle> particles; // in no order: a dead one's place goes to the last
    std::vector<std::pair<float, uint32_t>> order; // depth and place, nearest last: the draw order
    float owed;
    float rate;
    uint32_t slots; // random slots a new particle draws: one per track
    sParticle state; // the emitter's frame state as its tracks leave it

    sPlainEmitter(float rate, const sParticle& state, uint32_t slots, float owed)
        : owed(owed), rate(rate), slots(slots), state(state) {}

    void Emit() {
        if (!(owed >= 1.0f))
            return;
        const float whole = std::floor(owed);
        owed -= whole;
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(whole), kMaxNewParticles);
        for (uint32_t i = 0; i < n; ++i) {
            sPlainParticle p;
            // The same draws in the same order as the engine: z, y, x, then the random slots.
            p.origin.z = RandomRange(-kHalfBox, kHalfBox);
            p.origin.y = RandomRange(-kHalfBox, kHalfBox);
            p.origin.x = RandomRange(-kHalfBox, kHalfBox);
            for (uint32_t k = 0; k < slots; ++k)
                p.randoms[k] = RandomFloat();
            for (uint32_t k = slots; k < kRandomSlots; ++k)
                p.randoms[k] = 0.0f;
            p.lifeTime = kLife;
            p.age = 0.0f;
            p.depth = 0.0f;
            SetQuadTexCoords(p.vertices);
            particles.push_back(p);
        }
    }

    void Frame(const sBillboardFrame& frame, float dt) {
        Emit();
        owed += rate * dt;
        for (sPlainParticle& p : particles)
            PlainParticleFrame(p, state, frame, dt);
        for (size_t i = 0; i < particles.size();) {
            if (particles[i].age < particles[i].lifeTime) {
                ++i;
                continue;
            }
            particles[i] = particles.back();
            particles.pop_back();
        }
        order.clear();
        for (uint32_t i = 0; i < particles.size(); ++i)
            order.emplace_back(particles[i].depth, i);
        std::sort(order.begin(), order.end(),
                  [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) { return a.first < b.first; });
    }
};

struct sPlain {
    std::vector<sPlainEmitter> emitters;
    cGpuBuffer* buffer = nullptr;
    cGpuLayout* layout = nullptr;
    uint32_t capacity = 0; // quads

    sPlain(const sOurs& ours, float rate) {
        for (const cEmitterInstance* instance : ours.set->instances)
            emitters.emplace_back(rate, instance->state,
                                  std::min<uint32_t>(instance->data->GetTrackCount(), kRandomSlots),
                                  instance->emitAccumulator);
    }
    ~sPlain() {
        if (buffer)
            Device().device->Destroy(buffer);
        if (layout)
            Device().device->Destroy(layout);
    }
    uint32_t Quads() const {
        uint32_t n = 0;
        for (const sPlainEmitter& e : emitters)
            n += static_cast<uint32_t>(e.particles.size());
        return n;
    }
    void Fill(sParticleVertex* out) const {
        for (const sPlainEmitter& e : emitters)
            for (const auto& key : e.order) {
                std::memcpy(out, e.particles[key.second].vertices, sizeof(sParticleVertex) * 4);
                out += 4;
            }
    }
    void Frame(bool draw) {
        const sBillboardFrame frame(cGraphics::s_view);
        for (sPlainEmitter& e : emitters)
            e.Frame(frame, kStep);
        if (!draw)
            return;
        const uint32_t quads = std::min(Quads(), kMaxQuadsPerDraw);
        if (quads == 0)
            return;
        cGpuDevice& d = *Device().device;
        if (quads > capacity) {
            if (buffer)
                d.Destroy(buffer);
            capacity = std::max(quads, 2 * capacity);
            buffer = d.CreateVertexBuffer(capacity * 4 * sizeof(sParticleVertex), true);
        }
        if (auto* out = static_cast<sParticleVertex*>(buffer->Lock(0, quads * 4 * sizeof(sParticleVertex)))) {
            Fill(out);
            buffer->Unlock();
        }
        if (!layout)
            layout = d.CreateLayout(kParticleVertexFormat);
        // As the engine draws particles: its vertex layout, without depth.
        d.SetLayout(layout);
        d.SetStreamSource(buffer, sizeof(sParticleVertex));
        d.SetIndices(cGraphics::Instance()->GetQuadIndexBuffer()->GetBuffer());
        d.SetRenderState(kRsDepthEnable, 0);
        d.SetRenderState(kRsDepthWrite, 0);
        d.DrawIndexedTriangles(0, 0, 4 * quads, 0, 2 * quads);
        d.SetRenderState(kRsDepthEnable, 1);
        d.SetRenderState(kRsDepthWrite, 1);
        cGraphics::s_currentVertexBuffer = nullptr;
        cGraphics::s_currentIndexBuffer = nullptr;
    }
};

struct sCase {
    const char* name;
    int emitters;
    float rate;
};
const sCase kCases[] = {{"one emitter, 4096 live", 1, 8192.0f}, {"four emitters, 1024 live each", 4, 2048.0f}};

// One quad in draw order with the depth it was sorted by.
struct sSortedQuad {
    float depth;
    sParticleVertex corners[4];
};

// Equal when the depths run the same and each run of equal depths holds the same quads: the depth sort
// leaves the order of equal depths open, on both sides.
bool SameQuads(std::vector<sSortedQuad> a, std::vector<sSortedQuad> b) {
    if (a.size() != b.size())
        return false;
    auto bytes = [](const sSortedQuad& x, const sSortedQuad& y) {
        return std::memcmp(x.corners, y.corners, sizeof x.corners) < 0;
    };
    for (size_t i = 0; i < a.size();) {
        size_t end = i;
        while (end < a.size() && a[end].depth == a[i].depth)
            ++end;
        for (size_t k = i; k < end; ++k)
            if (b[k].depth != a[i].depth)
                return false;
        std::sort(a.begin() + i, a.begin() + end, bytes);
        std::sort(b.begin() + i, b.begin() + end, bytes);
        for (size_t k = i; k < end; ++k)
            if (std::memcmp(a[k].corners, b[k].corners, sizeof a[k].corners) != 0)
                return false;
        i = end;
    }
    return true;
}

// Both sides from the same seed for a second of frames; every quad compared in draw order.
bool SameFrames(const sCase& c) {
    RandomSeedWith(7);
    sOurs ours(c.emitters, c.rate);
    ours.Frame(false);
    std::vector<std::vector<sSortedQuad>> engine;
    for (int f = 1; f < 60; ++f) {
        ours.Frame(false);
        engine.emplace_back();
        for (const cEmitterInstance* instance : ours.set->instances)
            for (const sParticle* p : instance->particles) {
                engine.back().push_back(sSortedQuad{p->depth, {}});
                std::memcpy(engine.back().back().corners, p->vertices, sizeof p->vertices);
            }
    }
    RandomSeedWith(7);
    sOurs first(c.emitters, c.rate);
    first.Frame(false); // the emitters' frame state, and the same draws as the engine's first frame
    sPlain plain(first, c.rate);
    for (int f = 1; f < 60; ++f) {
        plain.Frame(false);
        std::vector<sSortedQuad> mine;
        for (const sPlainEmitter& e : plain.emitters)
            for (const auto& key : e.order) {
                mine.push_back(sSortedQuad{key.first, {}});
                std::memcpy(mine.back().corners, e.particles[key.second].vertices, sizeof mine.back().corners);
            }
        if (!SameQuads(mine, engine[f - 1])) {
            std::fprintf(stderr, "%s: the quads differ in frame %d (%zu against %zu)\n", c.name, f, mine.size(),
                         engine[f - 1].size());
            return false;
        }
    }
    return true;
}

void BM_Ours(benchmark::State& state, const sCase* c) {
    RandomSeedWith(7);
    sOurs ours(c->emitters, c->rate);
    for (int f = 0; f < 60; ++f) // to the steady state
        ours.Frame(true);
    for (auto _ : state) {
        ours.Frame(true);
        glFinish();
    }
    state.counters["live"] = ours.Quads();
}

void BM_Plain(benchmark::State& state, const sCase* c) {
    RandomSeedWith(7);
    sOurs first(c->emitters, c->rate);
    first.Frame(false);
    sPlain plain(first, c->rate);
    for (int f = 1; f < 60; ++f)
        plain.Frame(true);
    for (auto _ : state) {
        plain.Frame(true);
        glFinish();
    }
    state.counters["live"] = plain.Quads();
}

} // namespace

int main(int argc, char** argv) {
    if (!Device().device)
        return 1;
    for (const sCase& c : kCases)
        if (!SameFrames(c))
            return 1;
    for (const sCase& c : kCases) {
        benchmark::RegisterBenchmark((std::string("BM_Ours/") + std::to_string(c.emitters)).c_str(), BM_Ours, &c)
            ->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("BM_Plain/") + std::to_string(c.emitters)).c_str(), BM_Plain, &c)
            ->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
    }
    const int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        for (const sCase& c : kCases) {
            const std::string n = std::to_string(c.emitters);
            reporter.PrintRatio("BM_Ours/" + n, "BM_Plain/" + n,
                                (std::string("particles emitted, updated, dying and drawn, ") + c.name +
                                 ": engine / plain arrays")
                                    .c_str());
        }
    });
    SingletoneBase::DestroyAll();
    return result;
}
