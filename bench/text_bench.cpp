// Text labels per frame: 200 labels of 20 characters laid out by the text renderer (tokens, measures, lines,
// quads) and drawn, against a plain loop that writes the same quads into an array and draws them the same
// way. A second pair leaves the drawing out and compares the layout with the plain loop alone. Both sides
// draw on the OpenGL device's offscreen context with the block font, each label scaled down to a few pixels:
// the software rasteriser's time would otherwise hide the processor's (the ratio of the main thread's
// processor time follows in brackets). A third pair lays out a long letter of several paragraphs, wrapped in a
// 400-unit box and centred, against a plain loop that wraps the words by the same rule and writes the same
// quads. The times are also given per label.
//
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

// Each label is laid out in one go; its 20 characters also fix the size of the shared vertex
// storage.
constexpr uint32_t kLabels = 200, kLength = 20;
// WriteQuads never wraps, so a label has to fit on one line of this 400-unit box. If the layout
// broke one, the quads would differ and the setup's comparison would fail.
const int32_t kBox[4] = {0, 0, 400, 20};
const int32_t kLetterBox[4] = {0, 0, 400, 600};

// What all the text benchmarks share: the device, the font, the texts and the vertex buffers. The
// buffers are allocated once and reused, so storage holds just the label written last. The flags
// same and letterSame start false and turn true only when both sides wrote equal quads.
struct sSetup {
    cGpuDevice* device = nullptr;
    std::unique_ptr<test::cTestFont> font;
    cGraphicsText* text = nullptr;
    std::vector<std::u16string> labels;
    std::vector<cMatrix> places;
    std::vector<sTextVertex> storage;
    float invWidth = 0.0f, invHeight = 0.0f;
    bool same = false; // both sides write the same quads
    std::u16string letter;
    std::vector<sTextVertex> letterStorage, letterWritten;
    bool letterSame = false;

    sSetup() {
        std::string error;
        device = CreateOffscreenGpuDevice(1024, 768, &error);
        // Returning here leaves device null, which Ready reports for each benchmark.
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
        // Glyph edges are in picture pixels and these factors turn them into texture coordinates:
        // pixel 32 of a 256-wide picture becomes 0.125. Both plain loops use them, so they must be
        // set before the comparisons below.
        invWidth = 1.0f / float(picture->GetImageRect()[2]);
        invHeight = 1.0f / float(picture->GetImageRect()[3]);

        // Words of the font's characters, two spaces to a label.
        const std::u16string& characters = test::block_font::Characters();
        for (uint32_t i = 0; i < kLabels; ++i) {
            std::u16string label;
            // Blanks at 6 and 13 leave three words of six characters, 18 glyphs in all. The
            // character is computed from the indices, so every run measures the same text.
            for (uint32_t k = 0; k < kLength; ++k)
                label += k == 6 || k == 13 ? u' ' : characters[(i * 7 + k * 3) % characters.size()];
            labels.push_back(label);
            cMatrix shrink, place;
            shrink.Scaling(cVector3d(0.05f, 0.05f, 1.0f));
            // Two columns 500 apart and 40 rows 19 apart: label 5 goes to x = 500, y = 38. After
            // 80 labels the places repeat, so label 80 lies on label 0.
            place.Translation(cVector3d(float(i % 2 * 500), float(i / 2 % 40 * 19), 0.0f));
            // Shrinking comes first in the product, so the translation is not scaled: a 400-unit
            // box covers 20 units on the screen, at the full distance chosen above.
            places.push_back(shrink * place);
        }
        storage.assign(GetTextVertexCapacity(kLength), sTextVertex{});

        cCamera camera;
        // The view is as large as the viewport, so one unit is one pixel. DrawFrame sets only the
        // world transform and relies on the camera applied here for every frame.
        camera.SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1000.0f));
        camera.SetTransform(eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f)));
        graphics->BeginFrame();
        camera.Apply();

        // A letter of 12 paragraphs of words of 2 to 9 of the font's characters.
        for (uint32_t i = 0, word = 0; letter.size() < 4000; ++i) {
            const uint32_t length = 2 + (i * 7) % 8;
            for (uint32_t k = 0; k < length; ++k)
                letter += characters[(i * 5 + k * 3) % characters.size()];
            letter += ++word % 60 == 0 ? u'\n' : u' ';
        }
        letterStorage.assign(GetTextVertexCapacity(static_cast<uint32_t>(letter.size())), sTextVertex{});
        letterWritten = letterStorage;
        {
            sTextLayout layout = LayOutLetter();
            const uint32_t count = WriteLetter(letterWritten.data());
            // An empty layout must not pass as equal, hence the test above zero, and the counts
            // are compared before the vertices. The floats are compared exactly, so the plain loop
            // has to do its sums in a way that rounds as the layout's do.
            letterSame = layout.vertexCount > 0 && count == layout.vertexCount &&
                         std::equal(letterWritten.begin(), letterWritten.begin() + count, letterStorage.begin(),
                                    [](auto& a, auto& b) {
                                        return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v;
                                    });
        }

        // The baseline must write what the layout writes.
        same = true;
        std::vector<sTextVertex> written(storage.size());
        // Each layout overwrites storage, so a label is compared before the next is laid out. One
        // mismatch keeps same false for the rest.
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
        // Called by main and again by the destructor at exit, so every step here has to bear
        // repeating. The pointer text is not cleared; nothing may be laid out after this.
        SingletoneBase::DestroyAll();
        font.reset();
        device = nullptr;
    }

    // DrawText fills the layout it is given, and DrawGlyphs does the drawing later. The result
    // points into storage and holds only until the next call.
    sTextLayout LayOut(const std::u16string& label) {
        sTextLayout layout;
        layout.vertices = storage.data();
        layout.capacity = uint32_t(storage.size());
        text->DrawText(0, kBox, layout, label, 0);
        return layout;
    }

    sTextLayout LayOutLetter() {
        sTextLayout layout;
        layout.vertices = letterStorage.data();
        layout.capacity = uint32_t(letterStorage.size());
        // Centred, to match the starting pen position in WriteLetter.
        layout.alignment = kTextAlignCenter;
        text->DrawText(0, kLetterBox, layout, letter, 0);
        return layout;
    }

    // The plain loop for the letter: the words wrapped greedily (a word that does not fit moves to the next
    // line, the blanks before it stay on the line it leaves and the blanks where it breaks go), then each line
    // written from its centring offset, the lines stacked from the top one down.
    uint32_t WriteLetter(sTextVertex* out) {
        const sFontData& data = font->Get()->GetData();
        // The line height carries the font's scale, but the blank's width is taken as it is, here
        // and in WriteQuads.
        const float lineHeight = float(data.lineHeight) * data.scale, space = float(data.space);
        const float boxWidth = float(kLetterBox[2] - kLetterBox[0]);
        // A word or a stretch of blanks, as a range of indices into the letter.
        struct sRun {
            uint32_t start, length;
            bool blank;
        };
        // A line owns consecutive entries of runs, starting at firstRun; its width includes the
        // blanks kept on it.
        struct sPlainLine {
            uint32_t firstRun, runs;
            float width;
        };
        // Kept between calls and only cleared, so that once they have grown, the timed loop no
        // longer allocates.
        thread_local std::vector<sRun> runs;
        thread_local std::vector<sPlainLine> lines;
        runs.clear();
        lines.clear();
        // There is a line from the start, so lines.back() is valid and the line count below never
        // drops to zero.
        lines.push_back(sPlainLine{0, 0, 0.0f});
        const std::u16string& t = letter;
        for (size_t i = 0; i < t.size();) {
            if (t[i] == u'\n') {
                ++i;
                // A newline opens a line even when the current one is empty, so two in a row leave
                // a blank line that still takes its height.
                lines.push_back(sPlainLine{uint32_t(runs.size()), 0, 0.0f});
                continue;
            }
            const size_t start = i;
            const bool blank = t[i] == u' ';
            float width = 0.0f;
            if (blank) {
                while (i < t.size() && t[i] == u' ')
                    ++i;
                width = float(i - start) * space;
            } else {
                for (; i < t.size() && t[i] != u' ' && t[i] != u'\n'; ++i) {
                    // The glyph table is indexed without a range test, so the letter may contain
                    // only characters of the font besides blanks and newlines. The advance is the
                    // scaled picture width plus both unscaled bearings.
                    const sGlyph& g = data.glyphs[t[i]];
                    width += (float(g.right) - float(g.left)) * data.scale + g.leftBearing + g.rightBearing;
                }
            }
            sPlainLine* line = &lines.back();
            if (line->width + width < boxWidth || line->width == 0.0f) {
                runs.push_back(sRun{uint32_t(start), uint32_t(i - start), blank});
                ++line->runs;
                line->width += width;
                if (line->width < boxWidth)
                    continue;
                // Too wide alone: it keeps its line, and the next starts a new one.
                lines.push_back(sPlainLine{uint32_t(runs.size()), 0, 0.0f});
                continue;
            }
            lines.push_back(sPlainLine{uint32_t(runs.size()), 0, 0.0f});
            // Blanks that cause the break are not stored, so the next word starts the new line at
            // its edge. A word that causes it becomes the first run there, even if it is wider
            // than the box.
            if (!blank) {
                runs.push_back(sRun{uint32_t(start), uint32_t(i - start), blank});
                lines.back().runs = 1;
                lines.back().width = width;
            }
        }
        uint32_t n = 0;
        // The y axis points up and the last line sits at 0: three lines of height 20 start at 40,
        // 20 and 0.
        float y = float(lines.size() - 1) * lineHeight;
        for (const sPlainLine& line : lines) {
            const float top = y + lineHeight, bottom = y;
            // A line wider than the box starts at a negative pen, so it sticks out equally on both
            // sides: a width of 450 gives -25.
            float pen = (boxWidth - line.width) * 0.5f;
            for (uint32_t r = line.firstRun; r < line.firstRun + line.runs; ++r) {
                const sRun& run = runs[r];
                if (run.blank) {
                    pen += float(run.length) * space;
                    continue;
                }
                for (uint32_t k = run.start; k < run.start + run.length; ++k) {
                    const sGlyph& g = data.glyphs[t[k]];
                    const float x0 = pen + g.leftBearing;
                    const float x1 = x0 + (float(g.right) - float(g.left)) * data.scale;
                    const float u0 = float(g.left) * invWidth, u1 = float(g.right) * invWidth;
                    // The bottom row belongs to the glyph, so its edge is one pixel further: rows
                    // 0 to 15 of a 256-high picture end at 16 / 256 = 0.0625. The right column is
                    // already past the glyph and gets no such step.
                    const float vTop = float(g.top) * invHeight, vBottom = (float(g.bottom) + 1.0f) * invHeight;
                    // Bottom left, top left, top right, bottom right: the comparison goes vertex
                    // by vertex, so the order counts as much as the corners.
                    out[n++] = sTextVertex{x0, bottom, 0.0f, u0, vBottom};
                    out[n++] = sTextVertex{x0, top, 0.0f, u0, vTop};
                    out[n++] = sTextVertex{x1, top, 0.0f, u1, vTop};
                    out[n++] = sTextVertex{x1, bottom, 0.0f, u1, vBottom};
                    pen = x1 + g.rightBearing;
                }
            }
            y -= lineHeight;
        }
        return n;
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
            // A character outside the table is passed over without moving the pen.
            if (c >= data.glyphs.size())
                continue;
            const sGlyph& g = data.glyphs[c];
            const float x0 = pen + g.leftBearing;
            const float x1 = x0 + (float(g.right) - float(g.left)) * data.scale;
            const float u0 = float(g.left) * invWidth, u1 = float(g.right) * invWidth;
            const float top = float(g.top) * invHeight, bottom = (float(g.bottom) + 1.0f) * invHeight;
            // The single line stands on y = 0, where WriteLetter puts its last line.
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
    // The device is tested first: without one, same was never set and the second message would
    // mislead. The call also builds the setup before any timing begins.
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
    // The rate counts 200 labels for each iteration, and inverting it gives time per label: a
    // frame of 1 ms shows as 5 microseconds.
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
            // WriteQuads fills nothing but vertices, so the layout's other fields are set by hand
            // before DrawGlyphs gets it.
            layout.font = s.font->Get();
            layout.vertices = s.storage.data();
            layout.capacity = uint32_t(s.storage.size());
            layout.vertexCount = s.WriteQuads(s.labels[i], s.storage.data());
        }
        // Drawn before the next label overwrites the shared storage.
        s.text->DrawGlyphs(layout, sColor());
    }
    // Waits for OpenGL to finish, so a frame's drawing is timed in its own iteration and does not
    // run on into the next.
    glFinish();
}

void BM_LabelsLaidOutAndDrawn(benchmark::State& state) {
    if (!Ready(state))
        return;
    // One frame outside the timed loop, so that the costs of a first draw are not counted.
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
    // One iteration covers all 200 labels, as a frame does, which is what PerLabel divides by.
    for (auto _ : state)
        for (const std::u16string& label : s.labels) {
            sTextLayout layout = s.LayOut(label);
            benchmark::DoNotOptimize(layout.vertexCount);
            // The vertices are never drawn here, so the compiler must be told that memory is
            // observed or it could drop the writes.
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

void BM_LetterLaidOut(benchmark::State& state) {
    sSetup& s = Setup();
    if (!Ready(state))
        return;
    // Ready covers the labels only; the letter has its own flag.
    if (!s.letterSame) {
        state.SkipWithError("the plain loop does not write the letter's quads as the layout does");
        return;
    }
    for (auto _ : state) {
        sTextLayout layout = s.LayOutLetter();
        benchmark::DoNotOptimize(layout.vertexCount);
        benchmark::ClobberMemory();
    }
}

void BM_LetterWritten(benchmark::State& state) {
    sSetup& s = Setup();
    if (!Ready(state))
        return;
    for (auto _ : state) {
        // Writes to its own buffer, apart from the one LayOutLetter fills.
        uint32_t count = s.WriteLetter(s.letterWritten.data());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

// Keeps the settings equal for both sides of a ratio. Each benchmark first runs half a second
// unmeasured.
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
TEXT_BENCHMARK(BM_LetterLaidOut);
TEXT_BENCHMARK(BM_LetterWritten);

} // namespace

int main(int argc, char** argv) {
    const int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_LabelsLaidOutAndDrawn", "BM_LabelsWrittenAndDrawn",
                            "200 labels of 20 characters laid out and drawn / quads written and drawn");
        reporter.PrintRatio("BM_LabelsLaidOut", "BM_LabelsWritten",
                            "200 labels of 20 characters laid out / quads written by a plain loop");
        reporter.PrintRatio("BM_LetterLaidOut", "BM_LetterWritten",
                            "a 4000-character letter wrapped and centred / the same quads by a plain loop");
    });
    // Closed while main is still running, so the singletons go before static objects are
    // destroyed. If no benchmark asked for the setup, this call builds it first.
    Setup().Close();
    return result;
}
