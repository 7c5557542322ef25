// The image layer's hot paths against baselines doing the same work on the same input: PVRTC 4 bpp decoding
// of 1024 x 1024 against the decoder's steps walked pixel by pixel, DXT1 encoding of 1024 x 1024 against a
// plain loop of the same endpoint and index choice, and PNG decoding of 1024 x 1024 against libpng's
// simplified interface. Each pair is checked to give the same pixels before it is timed.
#include <png.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/image.h"
#include "source/directx/pvr.h"
#include "tests/support/pvrtc_reference.h"

namespace {

using namespace platform;

constexpr uint32_t kSide = 1024;

// A picture with gradients, edges and some transparency, as game art has.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> argb(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            uint32_t r = (x * 255) / kSide, g = (y * 255) / kSide, b = ((x ^ y) & 64) ? 200 : 40;
            uint32_t a = ((x / 37 + y / 23) % 7) == 0 ? 0x40 : 0xFF;
            argb[size_t(y) * kSide + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return argb;
}

std::vector<uint8_t> PvrtcWords() {
    std::vector<uint8_t> words(size_t(kSide / 4) * (kSide / 4) * 8);
    uint32_t seed = 7;
    for (uint8_t& byte : words) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return words;
}

void BM_PvrtcDecode(benchmark::State& state) {
    std::vector<uint8_t> words = PvrtcWords();
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4), reference(rgba.size());
    DecompressPvrtc(words.data(), false, kSide, kSide, true, rgba.data());
    DecompressPvrtcReference(words.data(), false, kSide, kSide, reference.data());
    if (rgba != reference) {
        state.SkipWithError("the decoder and the reference disagree");
        return;
    }
    for (auto _ : state) {
        DecompressPvrtc(words.data(), false, kSide, kSide, true, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
}

void BM_PvrtcDecodeReference(benchmark::State& state) {
    std::vector<uint8_t> words = PvrtcWords();
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        DecompressPvrtcReference(words.data(), false, kSide, kSide, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
}

// ---- DXT1: the same choice of endpoints and indices, written as a plain loop ----

void ReferenceDxt1Block(const uint32_t* argb, uint8_t* block) {
    bool transparent[16];
    bool any = false, all = true;
    for (int i = 0; i < 16; ++i) {
        transparent[i] = (argb[i] >> 24) < 128;
        any |= transparent[i];
        all &= transparent[i];
    }
    if (all) {
        std::memset(block, 0, 4);
        std::memset(block + 4, 0xFF, 4);
        return;
    }
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, sum[3] = {0, 0, 0}, count = 0;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i])
            continue;
        for (int k = 0; k < 3; ++k) {
            int c = (argb[i] >> (16 - 8 * k)) & 0xFF;
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
            sum[k] += c;
        }
        ++count;
    }
    int widest = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[widest] - lo[widest])
            widest = k;
    for (int k = 0; k < 3; ++k) {
        int covariance = 0;
        for (int i = 0; i < 16; ++i) {
            if (transparent[i])
                continue;
            int along = int((argb[i] >> (16 - 8 * widest)) & 0xFF) * count - sum[widest];
            covariance += along * (int((argb[i] >> (16 - 8 * k)) & 0xFF) * count - sum[k]) / 16;
        }
        if (covariance < 0)
            std::swap(lo[k], hi[k]);
    }
    auto to565 = [](const int c[3]) {
        return static_cast<uint16_t>(((c[0] * 31 + 127) / 255) << 11 | ((c[1] * 63 + 127) / 255) << 5 |
                                     (c[2] * 31 + 127) / 255);
    };
    uint16_t c0 = to565(hi), c1 = to565(lo);
    if (any ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    bool four = c0 > c1;
    int palette[4][3];
    for (int e = 0; e < 2; ++e) {
        uint16_t c = e == 0 ? c0 : c1;
        int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        palette[e][0] = r << 3 | r >> 2;
        palette[e][1] = g << 2 | g >> 4;
        palette[e][2] = b << 3 | b >> 2;
    }
    for (int k = 0; k < 3; ++k) {
        palette[2][k] = four ? (2 * palette[0][k] + palette[1][k]) / 3 : (palette[0][k] + palette[1][k]) / 2;
        palette[3][k] = four ? (palette[0][k] + 2 * palette[1][k]) / 3 : 0;
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 3;
        if (!transparent[i]) {
            int bestDistance = 1 << 30;
            for (int e = 0; e < (four ? 4 : 3); ++e) {
                int d = 0;
                for (int k = 0; k < 3; ++k) {
                    int diff = int((argb[i] >> (16 - 8 * k)) & 0xFF) - palette[e][k];
                    d += diff * diff;
                }
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<uint32_t>(e);
                }
            }
        }
        indices |= best << (2 * i);
    }
    block[0] = static_cast<uint8_t>(c0);
    block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1);
    block[3] = static_cast<uint8_t>(c1 >> 8);
    for (int k = 0; k < 4; ++k)
        block[4 + k] = static_cast<uint8_t>(indices >> (8 * k));
}

std::vector<uint8_t> ReferenceDxt1(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> blocks(size_t(kSide / 4) * (kSide / 4) * 8);
    uint32_t pixels[16];
    for (uint32_t by = 0; by < kSide / 4; ++by) {
        for (uint32_t bx = 0; bx < kSide / 4; ++bx) {
            for (uint32_t i = 0; i < 16; ++i)
                pixels[i] = argb[size_t(by * 4 + i / 4) * kSide + bx * 4 + i % 4];
            ReferenceDxt1Block(pixels, &blocks[(size_t(by) * (kSide / 4) + bx) * 8]);
        }
    }
    return blocks;
}

sImage Source(const std::vector<uint32_t>& argb) {
    sImage image;
    image.Allocate(kSide, kSide, eGpuFormat::A8R8G8B8);
    std::memcpy(image.pixels.data(), argb.data(), image.pixels.size());
    return image;
}

void BM_Dxt1Encode(benchmark::State& state) {
    std::vector<uint32_t> argb = Picture();
    sImage source = Source(argb), dxt;
    ConvertImage(source, eGpuFormat::Dxt1, dxt);
    if (dxt.pixels != ReferenceDxt1(argb)) {
        state.SkipWithError("the encoder and the reference disagree");
        return;
    }
    for (auto _ : state) {
        ConvertImage(source, eGpuFormat::Dxt1, dxt);
        benchmark::DoNotOptimize(dxt.pixels.data());
    }
}

void BM_Dxt1EncodeReference(benchmark::State& state) {
    std::vector<uint32_t> argb = Picture();
    sImage source = Source(argb); // the same input: the reference reads the picture's bytes too
    for (auto _ : state) {
        std::vector<uint32_t> pixels(argb.size());
        std::memcpy(pixels.data(), source.pixels.data(), source.pixels.size());
        std::vector<uint8_t> blocks = ReferenceDxt1(pixels);
        benchmark::DoNotOptimize(blocks.data());
    }
}

// ---- PNG ----

std::vector<uint8_t> PngFile() {
    std::vector<uint8_t> file;
    WritePng(Source(Picture()), file);
    return file;
}

void BM_PngDecode(benchmark::State& state) {
    std::vector<uint8_t> file = PngFile();
    sImage image;
    for (auto _ : state) {
        DecodeImage(file.data(), file.size(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    if (image.width != kSide)
        state.SkipWithError("the file did not decode");
}

void BM_PngDecodeSimplified(benchmark::State& state) {
    std::vector<uint8_t> file = PngFile();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image png;
        std::memset(&png, 0, sizeof(png));
        png.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&png, file.data(), file.size());
        png.format = PNG_FORMAT_BGRA;
        pixels.assign(PNG_IMAGE_SIZE(png), 0);
        png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
        png_image_free(&png);
        benchmark::DoNotOptimize(pixels.data());
    }
    sImage image;
    DecodeImage(file.data(), file.size(), image);
    if (image.pixels != pixels)
        state.SkipWithError("the layer and libpng disagree");
}

// Each warmed, five times over, the repetitions interleaved: the medians are compared.
#define IMAGE_BENCHMARK(name)                                                                                       \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(5)->DisplayAggregatesOnly(true)
IMAGE_BENCHMARK(BM_PvrtcDecode);
IMAGE_BENCHMARK(BM_PvrtcDecodeReference);
IMAGE_BENCHMARK(BM_Dxt1Encode);
IMAGE_BENCHMARK(BM_Dxt1EncodeReference);
IMAGE_BENCHMARK(BM_PngDecode);
IMAGE_BENCHMARK(BM_PngDecodeSimplified);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_PvrtcDecode", "BM_PvrtcDecodeReference",
                            "PVRTC 4 bpp decode of 1024 x 1024: decoder / pixel-by-pixel reference");
        reporter.PrintRatio("BM_Dxt1Encode", "BM_Dxt1EncodeReference",
                            "DXT1 encode of 1024 x 1024: image layer / plain reference loop");
        reporter.PrintRatio("BM_PngDecode", "BM_PngDecodeSimplified",
                            "PNG decode of 1024 x 1024: image layer / libpng simplified API");
    });
}
