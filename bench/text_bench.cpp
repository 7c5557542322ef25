// Text labels per frame: 200 labels of 20 characters laid out by the text renderer (tokens, measures, lines,
// quads) and drawn, against a plain loop that writes the same quads into an array and draws them the same
// way. A second pair leaves the drawing out and compares the layout with the plain loop alone. Both sides
// draw on the OpenGL device's offscreen context with the block font; the times are also given per label.
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/directx/texture.h"
#include "tests/support/test_font.h"

namespace {

using namespace platform;

constexpr uint32_t kLabels = 200, kLength = 20;
const int32_t kBox[4] = {0, 0, 400, 20};

struct sSetup {
    cGpuDevice* device = nullptr;
    std::unique_ptr<test::cTestFont> font;
    cGraphicsText* text = nullptr;
    std::vector<std::u16string> labels;
    std::vector<cMatrix> places;
    std::vector<sTextVertex> storage;
    float invWidth = 0.0f, invHeight = 0.0f;
    bool same = false; // both sides write the same quads

    sSetup() {
        std::string error;
        device = CreateOffscreenGpuDevice(1024, 768, &error);
        if (!device) {
            std::fprintf(stderr, "no offscreen device: %s\n", error.c_str());
            return;
        }
        cGraphics* graphics = cGraphics::Create();
        cGraphics::s_device = device;
        graphics->BuildQuadIndices();
        cGraphics::s_viewport = sViewport{0, 0, 1024, 768, 0.0f, 1.0f};
        graphics->SetLighting(false);
        font = test::MakeBlockFont();
        text = cGraphicsText::Instance();
        text->SetFont(0, font->Get());
        std::copy(kBox, kBox + 4, text->textBox);
        const cTexture* picture = font->Get()->GetTextureResource()->GetTexture();
        invWidth = 1.0f / float(picture->GetImageRect()[2]);
        invHeight = 1.0f / float(picture->GetImageRect()[3]);

        // Words of the font's characters, two spaces to a label.
        const std::u16string& characters = test::block_font::Characters();
        for (uint32_t i = 0; i < kLabels; ++i) {
            std::u16string label;
            for (uint32_t k = 0; k < kLength; ++k)
                label += k == 6 || k == 13 ? u' ' : characters[(i * 7 + k * 3) % characters.size()];
            labels.push_back(label);
            cMatrix place;
            place.Translation(cVector3d(float(i % 2 * 500), float(i / 2 % 40 * 19), 0.0f));
            places.push_back(place);
        }
        storage.assign(GetTextVertexCapacity(kLength), sTextVertex{});

        cCamera camera;
        camera.SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1000.0f));
        camera.SetTransform(eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f)));
        graphics->BeginFrame();
        camera.Apply();

        // The baseline must write what the layout writes.
        same = true;
        std::vector<sTextVertex> written(storage.size());
        for (const std::u16string& label : labels) {
            sTextLayout layout = LayOut(label);
            const uint32_t count = WriteQuads(label, written.data());
            same =
                same && count == layout.vertexCount &&
                std::equal(written.begin(), written.begin() + count, storage.begin(), [](auto& a, auto& b) {
                    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v;
                });
        }
    }
    ~sSetup() { Close(); }
    // The renderer lets go of the font before the font goes.
    void Close() {
        SingletoneBase::DestroyAll();
        font.reset();
        device = nullptr;
    }

    sTextLayout LayOut(const std::u16string& label) {
        sTextLayout layout;
        layout.vertices = storage.data();
        layout.capacity = uint32_t(storage.size());
        text->DrawText(0, kBox, layout, label, 0);
        return layout;
    }

    // The plain loop: one quad a glyph along the pen, as a single left-aligned line lays them out.
    uint32_t WriteQuads(const std::u16string& label, sTextVertex* out) const {
        const sFontData& data = font->Get()->GetData();
        const float lineHeight = float(data.lineHeight) * data.scale;
        float pen = 0.0f;
        uint32_t n = 0;
        for (char16_t c : label) {
            if (c == u' ') {
                pen += float(data.space);
                continue;
            }
            if (c >= data.glyphs.size())
                continue;
            const sGlyph& g = data.glyphs[c];
            const float x0 = pen + g.leftBearing;
            const float x1 = x0 + (float(g.right) - float(g.left)) * data.scale;
            const float u0 = float(g.left) * invWidth, u1 = float(g.right) * invWidth;
            const float top = float(g.top) * invHeight, bottom = (float(g.bottom) + 1.0f) * invHeight;
            out[n++] = sTextVertex{x0, 0.0f, 0.0f, u0, bottom};
            out[n++] = sTextVertex{x0, lineHeight, 0.0f, u0, top};
            out[n++] = sTextVertex{x1, lineHeight, 0.0f, u1, top};
            out[n++] = sTextVertex{x1, 0.0f, 0.0f, u1, bottom};
            pen = x1 + g.rightBearing;
        }
        return n;
    }
};

sSetup& Setup() {
    static sSetup setup;
    return setup;
}

bool Ready(benchmark::State& state) {
    if (!Setup().device) {
        state.SkipWithError("no offscreen device");
        return false;
    }
    if (!Setup().same) {
        state.SkipWithError("the plain loop does not write the quads the layout writes");
        return false;
    }
    return true;
}

void PerLabel(benchmark::State& state) {
    state.counters["per_label"] = benchmark::Counter(kLabels, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

// Frames: each label placed, laid out (or written) and drawn.
template <bool kLayout> void DrawFrame(sSetup& s) {
    s.device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    for (uint32_t i = 0; i < kLabels; ++i) {
        cGraphics::SetWorldTransform(s.places[i]);
        sTextLayout layout;
        if (kLayout) {
            layout = s.LayOut(s.labels[i]);
        } else {
            layout.font = s.font->Get();
            layout.vertices = s.storage.data();
            layout.capacity = uint32_t(s.storage.size());
            layout.vertexCount = s.WriteQuads(s.labels[i], s.storage.data());
        }
        s.text->DrawGlyphs(layout, sColor());
    }
    glFinish();
}

void BM_LabelsLaidOutAndDrawn(benchmark::State& state) {
    if (!Ready(state))
        return;
    DrawFrame<true>(Setup());
    for (auto _ : state)
        DrawFrame<true>(Setup());
    PerLabel(state);
}

void BM_LabelsWrittenAndDrawn(benchmark::State& state) {
    if (!Ready(state))
        return;
    DrawFrame<false>(Setup());
    for (auto _ : state)
        DrawFrame<false>(Setup());
    PerLabel(state);
}

void BM_LabelsLaidOut(benchmark::State& state) {
    if (!Ready(state))
        return;
    sSetup& s = Setup();
    for (auto _ : state)
        for (const std::u16string& label : s.labels) {
            sTextLayout layout = s.LayOut(label);
            benchmark::DoNotOptimize(layout.vertexCount);
            benchmark::ClobberMemory();
        }
    PerLabel(state);
}

void BM_LabelsWritten(benchmark::State& state) {
    if (!Ready(state))
        return;
    sSetup& s = Setup();
    for (auto _ : state)
        for (const std::u16string& label : s.labels) {
            uint32_t count = s.WriteQuads(label, s.storage.data());
            benchmark::DoNotOptimize(count);
            benchmark::ClobberMemory();
        }
    PerLabel(state);
}

#define TEXT_BENCHMARK(name)                                                                                 \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->MinWarmUpTime(0.5)                                                                                 \
        ->Repetitions(5)                                                                                     \
        ->DisplayAggregatesOnly(true)
TEXT_BENCHMARK(BM_LabelsLaidOutAndDrawn);
TEXT_BENCHMARK(BM_LabelsWrittenAndDrawn);
TEXT_BENCHMARK(BM_LabelsLaidOut);
TEXT_BENCHMARK(BM_LabelsWritten);

} // namespace

int main(int argc, char** argv) {
    const int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_LabelsLaidOutAndDrawn", "BM_LabelsWrittenAndDrawn",
                            "200 labels of 20 characters laid out and drawn / quads written and drawn");
        reporter.PrintRatio("BM_LabelsLaidOut", "BM_LabelsWritten",
                            "200 labels of 20 characters laid out / quads written by a plain loop");
    });
    Setup().Close();
    return result;
}
