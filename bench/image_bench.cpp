// The image layer's hot paths against baselines doing the same work on the same input: PVRTC 4 bpp decoding
// of 1024 x 1024 against an independent decoder written for speed, DXT1 encoding of 1024 x 1024 against a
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

// A power of two, because the fast decoder wraps coordinates with masks, and a multiple of 4,
// because both formats store 4 x 4 blocks.
constexpr uint32_t kSide = 1024;

// A picture with gradients, edges and some transparency, as game art has.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> argb(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // Red and green climb from 0 to 254 across the picture, while blue jumps between 40
            // and 200 in a chequered pattern of 64-pixel squares.
            uint32_t r = (x * 255) / kSide, g = (y * 255) / kSide, b = ((x ^ y) & 64) ? 200 : 40;
            // Alpha 0x40 falls below the DXT1 threshold of 128. The 37 x 23 patches do not line up
            // with the 4 x 4 blocks, so there are opaque, transparent and mixed blocks, and the
            // encoder's branches all get work.
            uint32_t a = ((x / 37 + y / 23) % 7) == 0 ? 0x40 : 0xFF;
            argb[size_t(y) * kSide + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return argb;
}

// 65536 words of 8 bytes from a generator with a fixed seed, so both decoder benchmarks get
// identical input. Random bits reach the opaque and translucent colours and both modulation modes.
std::vector<uint8_t> PvrtcWords() {
    std::vector<uint8_t> words(size_t(kSide / 4) * (kSide / 4) * 8);
    uint32_t seed = 7;
    for (uint8_t& byte : words) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return words;
}

// Compares the decoder with the reference once, outside the timing; a difference ends the
// benchmark with an error instead of a time.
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

// ---- PVRTC 4 bpp: a decoder of its own, written for speed ----
//
// Each word's two colours are unpacked once into 8-bit-scale-free channel values (R, G, B 5 bits, alpha 4),
// with its modulation bits and mode; then each 4 x 4 cell, offset by half a word, blends its four words'
// colours bilinearly with running sums and picks its 2-bit modulation straight out of the word holding it.
// The twiddled word index splits into a column part and a row part, both looked up.

struct sFastWord {
    int32_t a[4], b[4]; // colour A and B: R, G, B, alpha
    // Sixteen 2-bit values, row by row from the lowest bits.
    uint32_t modulation;
    uint32_t punchMode; // 1: the word's modulation mode (weights 0, 4, 4, 8 and punch-through)
};

// Bit 15 chooses the layout: set means opaque with 5-bit channels, clear means 3 bits of alpha and
// narrower colours. Colour A has one blue bit fewer than B, as the word's mode flag takes its
// lowest place; the caller clears that bit first.
inline void FastColour(uint32_t c, bool isB, int32_t out[4]) {
    if (c & 0x8000) {
        out[0] = (c >> 10) & 31;
        out[1] = (c >> 5) & 31;
        // The missing low bit is filled from the top one: 22 (10110) becomes 22 | 1 = 23.
        out[2] = isB ? c & 31 : (c & 31) | ((c & 31) >> 4);
        out[3] = 15;
    } else {
        // Each 4-bit channel moves to the upper four of five bits and its top bit fills the gap: 9
        // becomes 18, then 18 | 1 = 19.
        const int32_t r = (c >> 7) & 0x1E, g = (c >> 3) & 0x1E, b = (c & 0xF) << 1;
        out[0] = r | r >> 4;
        out[1] = g | g >> 4;
        // Colour A has just three blue bits here, so its top two fill the gap: 101 gives 20, then
        // 20 | 2 = 22.
        out[2] = isB ? b | b >> 4 : b | b >> 3;
        // The three alpha bits are doubled, so a translucent colour reaches 14 at most and 15 is
        // left to opaque ones.
        out[3] = (c >> 11) & 0xE;
    }
}

// Spreads the low bits of v to the even bit places.
inline uint32_t Spread(uint32_t v) {
    // Each step doubles the gaps between ever smaller groups of bits. 5 (101) ends as 17 (10001).
    v &= 0xFFFF;
    v = (v | v << 8) & 0x00FF00FF;
    v = (v | v << 4) & 0x0F0F0F0F;
    v = (v | v << 2) & 0x33333333;
    return (v | v << 1) & 0x55555555;
}

void FastPvrtc4(const uint8_t* words, uint32_t width, uint32_t height, uint8_t* rgba, std::vector<sFastWord>& unpacked,
                std::vector<uint32_t>& columns, std::vector<uint32_t>& rows) {
    // The format stores at least two words each way, however small the image. Width and height
    // must be powers of two, and rgba must hold width * height * 4 bytes. The three vectors are
    // the caller's scratch space, so repeated calls can reuse their memory.
    const uint32_t wordsX = std::max(width / 4, 2u), wordsY = std::max(height / 4, 2u);
    const uint32_t smaller = std::min(wordsX, wordsY);
    uint32_t shift = 0;
    while ((1u << shift) < smaller)
        ++shift;
    columns.resize(wordsX);
    rows.resize(wordsY);
    // Column bits take the odd places and row bits the even ones, so an OR joins the two parts: x
    // = 3 gives 10, y = 1 gives 1, word 11. On the longer side the bits beyond the square go on
    // top: with 8 x 4 words, x = 5 gives 2 | 16 = 18.
    for (uint32_t x = 0; x < wordsX; ++x)
        columns[x] = Spread(x & (smaller - 1)) << 1 | (wordsX > wordsY ? (x >> shift) << (2 * shift) : 0);
    for (uint32_t y = 0; y < wordsY; ++y)
        rows[y] = Spread(y & (smaller - 1)) | (wordsY > wordsX ? (y >> shift) << (2 * shift) : 0);
    unpacked.resize(size_t(wordsX) * wordsY);
    for (size_t i = 0; i < unpacked.size(); ++i) {
        const uint8_t* w = words + i * 8;
        const uint32_t modulation = w[0] | w[1] << 8 | w[2] << 16 | uint32_t(w[3]) << 24;
        const uint32_t colour = w[4] | w[5] << 8 | w[6] << 16 | uint32_t(w[7]) << 24;
        sFastWord& f = unpacked[i];
        // Bit 0 is the modulation mode and not part of colour A, so it is masked off here and kept
        // in punchMode below.
        FastColour(colour & 0xFFFE, false, f.a);
        FastColour(colour >> 16, true, f.b);
        f.modulation = modulation;
        f.punchMode = colour & 1;
    }
    // The share of colour B in eighths, by mode and 2-bit value.
    static const int32_t kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
    for (uint32_t by = 0; by < height / 4; ++by) {
        // The last row of cells blends with the first row of words, since the texture repeats: 256
        // words high, 255 + 1 becomes 0.
        const uint32_t by1 = (by + 1) & (wordsY - 1);
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            const uint32_t bx1 = (bx + 1) & (wordsX - 1);
            // P, Q, R, S in that order: upper left, upper right, lower left, lower right.
            const sFastWord* quad[4] = {&unpacked[rows[by] | columns[bx]], &unpacked[rows[by] | columns[bx1]],
                                        &unpacked[rows[by1] | columns[bx]], &unpacked[rows[by1] | columns[bx1]]};
            // Per channel: the left column (P to R) and the step to the right column (Q to S), both x 4.
            for (uint32_t j = 0; j < 4; ++j) {
                // A cell starts at the middle of its upper left word, two pixels in. In the last
                // cell row of a 1024 high image, j = 2 gives 1020 + 2 + 2 = 1024, which wraps to
                // row 0.
                const uint32_t y = (by * 4 + j + 2) & (height - 1);
                uint8_t* row = rgba + size_t(y) * width * 4;
                // The cell's first two rows lie in the lower halves of the upper words, the other
                // two in the upper halves of the lower words.
                const sFastWord* left = quad[j < 2 ? 0 : 2];
                const sFastWord* right = quad[j < 2 ? 1 : 3];
                const uint32_t modRow = (j + 2) & 3;
                int32_t leftA[4], stepA[4], leftB[4], stepB[4];
                for (int k = 0; k < 4; ++k) {
                    // 4 x P + v x (R - P), and the same along the right column: t1 and t2 at u = 0 mixed by v.
                    const int32_t pA = quad[0]->a[k], qA = quad[1]->a[k], rA = quad[2]->a[k], sA = quad[3]->a[k];
                    const int32_t pB = quad[0]->b[k], qB = quad[1]->b[k], rB = quad[2]->b[k], sB = quad[3]->b[k];
                    // Everything is held at 16 times the channel value to stay in integers. With P
                    // = 10, R = 18 and j = 2 the left edge is 160 + 8 * 8 = 224, which is 16 * 14.
                    leftA[k] = 16 * pA + int32_t(j) * 4 * (rA - pA);
                    stepA[k] = 4 * (qA - pA) + int32_t(j) * ((sA - rA) - (qA - pA));
                    leftB[k] = 16 * pB + int32_t(j) * 4 * (rB - pB);
                    stepB[k] = 4 * (qB - pB) + int32_t(j) * ((sB - rB) - (qB - pB));
                }
                for (uint32_t i = 0; i < 4; ++i) {
                    const uint32_t x = (bx * 4 + i + 2) & (width - 1);
                    const sFastWord* w = i < 2 ? left : right;
                    // For i = 0 and j = 0 the pixel is at column 2, row 2 of its word, so the
                    // value sits at bits 20 and 21.
                    const uint32_t value = (w->modulation >> (2 * (modRow * 4 + ((i + 2) & 3)))) & 3;
                    const int32_t mod = kWeights[w->punchMode][value];
                    uint8_t* out = row + size_t(x) * 4;
                    for (int k = 0; k < 4; ++k) {
                        int32_t a = leftA[k] + int32_t(i) * stepA[k];
                        int32_t b = leftB[k] + int32_t(i) * stepB[k];
                        if (k < 3) {
                            // Brings 5-bit channels to the full byte: 31 is held as 496, halved to
                            // 248, and 248 >> 5 adds 7 to make 255. Alpha below goes from 15 * 16
                            // = 240 to 240 + 15 = 255.
                            a >>= 1;
                            b >>= 1;
                            a += a >> 5;
                            b += b >> 5;
                        } else {
                            a += a >> 4;
                            b += b >> 4;
                        }
                        // Weight 0 gives a and weight 8 gives b. With a = 100, b = 200 and weight
                        // 3 the result is 1100 >> 3 = 137.
                        out[k] = static_cast<uint8_t>((a * 8 + (b - a) * mod) >> 3);
                    }
                    // In this mode value 2 makes the pixel fully transparent, though its colour is
                    // still the half-way blend.
                    if (w->punchMode && value == 2)
                        out[3] = 0;
                }
            }
        }
    }
}

void BM_PvrtcDecodeFast(benchmark::State& state) {
    std::vector<uint8_t> words = PvrtcWords();
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4), ours(rgba.size());
    std::vector<sFastWord> unpacked;
    std::vector<uint32_t> columns, rows;
    // This untimed call also sizes the scratch vectors, so the timed ones find their memory ready.
    FastPvrtc4(words.data(), kSide, kSide, rgba.data(), unpacked, columns, rows);
    DecompressPvrtc(words.data(), false, kSide, kSide, true, ours.data());
    if (rgba != ours) {
        state.SkipWithError("the decoder and the fast decoder disagree");
        return;
    }
    for (auto _ : state) {
        FastPvrtc4(words.data(), kSide, kSide, rgba.data(), unpacked, columns, rows);
        benchmark::DoNotOptimize(rgba.data());
    }
}

// ---- DXT1: the same choice of endpoints and indices, written as a plain loop ----

void ReferenceDxt1Block(const uint32_t* argb, uint8_t* block) {
    // Encodes 16 pixels, given row by row, into 8 bytes. BM_Dxt1Encode demands identical bytes
    // from the image layer, so the rounding and the tie rules here are part of the comparison.
    bool transparent[16];
    bool any = false, all = true;
    for (int i = 0; i < 16; ++i) {
        transparent[i] = (argb[i] >> 24) < 128;
        any |= transparent[i];
        all &= transparent[i];
    }
    // Two equal endpoints select the three-colour mode, in which index 3 is transparent; all index
    // bits set makes every pixel so. Returning here also means that count below is at least 1.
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
    // The strict comparison settles ties in favour of the earlier channel, red before green before
    // blue.
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[widest] - lo[widest])
            widest = k;
    // The box's corners pair all the maxima, which is wrong for a channel that falls while the
    // widest one rises. A negative covariance swaps its ends: red going 0 to 200 as blue goes 200
    // to 0 gives endpoints (200, 0) and (0, 200).
    for (int k = 0; k < 3; ++k) {
        int covariance = 0;
        for (int i = 0; i < 16; ++i) {
            if (transparent[i])
                continue;
            // Scaling by count in place of dividing the sum keeps the distance from the mean exact
            // in integers.
            int along = int((argb[i] >> (16 - 8 * widest)) & 0xFF) * count - sum[widest];
            covariance += along * (int((argb[i] >> (16 - 8 * k)) & 0xFF) * count - sum[k]) / 16;
        }
        if (covariance < 0)
            std::swap(lo[k], hi[k]);
    }
    // Rounds to the nearest level: 128 in five bits is (128 * 31 + 127) / 255 = 16.
    auto to565 = [](const int c[3]) {
        return static_cast<uint16_t>(((c[0] * 31 + 127) / 255) << 11 | ((c[1] * 63 + 127) / 255) << 5 |
                                     (c[2] * 31 + 127) / 255);
    };
    uint16_t c0 = to565(hi), c1 = to565(lo);
    // The order of the endpoints is the mode switch: c0 > c1 means four colours, otherwise three
    // and transparency. Blocks with a transparent pixel need the second form. Swapping is harmless
    // because the indices are chosen afterwards.
    if (any ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    // Also false for an opaque block whose endpoints come out equal; it then uses the three-colour
    // palette.
    bool four = c0 > c1;
    int palette[4][3];
    for (int e = 0; e < 2; ++e) {
        uint16_t c = e == 0 ? c0 : c1;
        int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        // Repeats the top bits at the bottom so that the range fills the byte: 31 gives 255 and 16
        // gives 132.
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
        // A transparent pixel keeps index 3. An opaque one is compared with three entries in the
        // three-colour mode, so it cannot end up with the transparent index.
        uint32_t best = 3;
        if (!transparent[i]) {
            int bestDistance = 1 << 30;
            for (int e = 0; e < (four ? 4 : 3); ++e) {
                int d = 0;
                for (int k = 0; k < 3; ++k) {
                    int diff = int((argb[i] >> (16 - 8 * k)) & 0xFF) - palette[e][k];
                    d += diff * diff;
                }
                // On equal distance the lower index stays, so a block with equal endpoints gets
                // index 0 for its opaque pixels.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<uint32_t>(e);
                }
            }
        }
        indices |= best << (2 * i);
    }
    // Endpoints and indices are written byte by byte, low byte first, whatever the machine's own
    // order.
    block[0] = static_cast<uint8_t>(c0);
    block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1);
    block[3] = static_cast<uint8_t>(c1 >> 8);
    for (int k = 0; k < 4; ++k)
        block[4 + k] = static_cast<uint8_t>(indices >> (8 * k));
}

void ReferenceDxt1(const uint32_t* argb, std::vector<uint8_t>& blocks) {
    blocks.resize(size_t(kSide / 4) * (kSide / 4) * 8);
    uint32_t pixels[16];
    for (uint32_t by = 0; by < kSide / 4; ++by) {
        for (uint32_t bx = 0; bx < kSide / 4; ++bx) {
            // Gathers the block row by row: i = 6 is row 1, column 2.
            for (uint32_t i = 0; i < 16; ++i)
                pixels[i] = argb[size_t(by * 4 + i / 4) * kSide + bx * 4 + i % 4];
            ReferenceDxt1Block(pixels, &blocks[(size_t(by) * (kSide / 4) + bx) * 8]);
        }
    }
}

// The copy's length comes from the allocated image, so argb must hold at least that many bytes,
// here kSide * kSide pixels of 4.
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
    std::vector<uint8_t> reference;
    ReferenceDxt1(argb.data(), reference);
    // Byte equality, not likeness: both encoders must agree on every endpoint and index before the
    // time counts.
    if (dxt.pixels != reference) {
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
    // The picture's pixels read in place, into blocks kept between iterations as the layer keeps its image.
    sImage source = Source(argb);
    // Source copied the words byte for byte, so they read back here unchanged.
    const auto* pixels = reinterpret_cast<const uint32_t*>(source.pixels.data());
    std::vector<uint8_t> blocks;
    for (auto _ : state) {
        ReferenceDxt1(pixels, blocks);
        benchmark::DoNotOptimize(blocks.data());
    }
}

// ---- PNG ----

std::vector<uint8_t> PngFile() {
    // The file is made in memory by the layer's own writer, so both PNG benchmarks read the same
    // bytes and no disk is involved.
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
    // The image starts out empty and is checked after the loop, which keeps the test out of the
    // timing.
    if (image.width != kSide)
        state.SkipWithError("the file did not decode");
}

void BM_PngDecodeSimplified(benchmark::State& state) {
    std::vector<uint8_t> file = PngFile();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image png;
        std::memset(&png, 0, sizeof(png));
        // libpng refuses the structure unless the version is set first. Starting to read then
        // fills in the size, and the wanted format has to be set after that, because reading the
        // header overwrites it.
        png.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&png, file.data(), file.size());
        png.format = PNG_FORMAT_BGRA;
        // The size depends on the chosen format, so it is computed after it. Later iterations
        // reuse the storage, though the zero filling is timed each time.
        pixels.assign(PNG_IMAGE_SIZE(png), 0);
        // Stride 0 means rows without gaps, the layout that the comparison with the layer's pixels
        // below relies on.
        png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
        png_image_free(&png);
        benchmark::DoNotOptimize(pixels.data());
    }
    sImage image;
    DecodeImage(file.data(), file.size(), image);
    // The last timed result is compared with the layer's, covering both PNG benchmarks with one
    // check.
    if (image.pixels != pixels)
        state.SkipWithError("the layer and libpng disagree");
}

// Each warmed, five times over, the repetitions interleaved: the medians are compared.
#define IMAGE_BENCHMARK(name)                                                                                       \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(5)->DisplayAggregatesOnly(true)
// main finds the results by these names, so a renamed benchmark must be renamed there too.
IMAGE_BENCHMARK(BM_PvrtcDecode);
IMAGE_BENCHMARK(BM_PvrtcDecodeFast);
IMAGE_BENCHMARK(BM_Dxt1Encode);
IMAGE_BENCHMARK(BM_Dxt1EncodeReference);
IMAGE_BENCHMARK(BM_PngDecode);
IMAGE_BENCHMARK(BM_PngDecodeSimplified);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        // The layer under test comes first and its baseline second, in the order that the label
        // spells out.
        reporter.PrintRatio("BM_PvrtcDecode", "BM_PvrtcDecodeFast",
                            "PVRTC 4 bpp decode of 1024 x 1024: decoder / independent fast decoder");
        reporter.PrintRatio("BM_Dxt1Encode", "BM_Dxt1EncodeReference",
                            "DXT1 encode of 1024 x 1024: image layer / plain reference loop");
        reporter.PrintRatio("BM_PngDecode", "BM_PngDecodeSimplified",
                            "PNG decode of 1024 x 1024: image layer / libpng simplified API");
    });
}
