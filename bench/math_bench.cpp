// Matrix products, box transforms and ray-box tests over 10000 objects, ours against GLM on the same
// data by the same method. Before timing, every result of both sides is compared (all 16 elements of each
// product, all six bounds of each box, each ray's answer); they must agree bit for bit. Prints the time
// ratio (ours / GLM) of each pair at the end; below 1 means ours is faster.

#include "bench/ratio_reporter.h"
#include "source/bounding_box.h"
#include "source/matrix.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const int kObjects = 10000;

// GLM keeps column vectors in column-major storage; our matrices are row vectors stored by rows.
// The same 16 floats therefore describe the same transform in both, and our A x B is GLM's B * A.
glm::mat4 ToGlm(const cMatrix& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(float) * 16);
    return g;
}

struct sData {
    std::vector<cMatrix> a, b, out;
    std::vector<glm::mat4> ga, gb, gout;
    std::vector<cBoundingBox> boxes;
    std::vector<glm::vec3> gmin, gmax;
    std::vector<sRay> rays;

    sData() {
        std::mt19937 gen(12345);
        std::uniform_real_distribution<float> coord(-100.0f, 100.0f), angle(-3.0f, 3.0f), size(0.5f, 20.0f);
        for (int i = 0; i < kObjects; ++i) {
            cMatrix rotation, translation, ma, mb;
            rotation.RotationAxis(cVector3d(coord(gen), coord(gen), coord(gen)), angle(gen));
            translation.Translation(cVector3d(coord(gen), coord(gen), coord(gen)));
            ma = rotation * translation;
            mb.RotationAxis(cVector3d(coord(gen), coord(gen), coord(gen)), angle(gen));
            mb.SetTranslation(cVector3d(coord(gen), coord(gen), coord(gen)));
            a.push_back(ma);
            b.push_back(mb);
            ga.push_back(ToGlm(ma));
            gb.push_back(ToGlm(mb));

            const cVector3d lo(coord(gen), coord(gen), coord(gen));
            const cVector3d box_max = lo + cVector3d(size(gen), size(gen), size(gen));
            boxes.emplace_back(lo, box_max);
            gmin.emplace_back(lo.x, lo.y, lo.z);
            gmax.emplace_back(box_max.x, box_max.y, box_max.z);

            // Half the rays aim at their box's centre (hits), half anywhere (mostly misses).
            const cVector3d origin(coord(gen), coord(gen), -300.0f);
            const cVector3d target =
                i % 2 ? (lo + box_max) * 0.5f : cVector3d(coord(gen), coord(gen), 300.0f);
            rays.push_back(sRay{origin, target - origin});
        }
        out.resize(kObjects);
        gout.resize(kObjects);
    }
};

const sData& Data() {
    static const sData data;
    return data;
}

// The same separating-axis test as cBoundingBox::IntersectsRay, written with GLM's vector operations.
bool GlmIntersectsRay(const glm::vec3& bmin, const glm::vec3& bmax, const glm::vec3& origin,
                      const glm::vec3& d) {
    const float reach = glm::length(d);
    const glm::vec3 u = reach > 1e-5f ? d / reach : d;
    const glm::vec3 mid = origin + d * 0.5f;
    const glm::vec3 e = (bmax - bmin) * 0.5f;
    const glm::vec3 t = (bmax + bmin) * 0.5f - mid;
    const glm::vec3 au = glm::abs(u);
    if (glm::any(glm::greaterThan(glm::abs(t), e + reach * au)))
        return false;
    if (std::fabs(t.y * u.z - t.z * u.y) > e.y * au.z + e.z * au.y)
        return false;
    if (std::fabs(t.z * u.x - t.x * u.z) > e.x * au.z + e.z * au.x)
        return false;
    if (std::fabs(t.x * u.y - t.y * u.x) > e.x * au.y + e.y * au.x)
        return false;
    return true;
}

// cBoundingBox::Transform's per-axis method in GLM's vector operations: each row's terms for the box's
// low and high coordinate, their smaller and larger (as ours picks them: glm::min(b, a) is a < b ? a : b,
// glm::max(a, b) is a < b ? b : a) summed in the same order, then the translation.
void GlmBoxTransform(const glm::vec3& lo, const glm::vec3& hi, const glm::mat4& m, glm::vec3& outMin,
                     glm::vec3& outMax) {
    glm::vec3 small(0.0f), large(0.0f);
    for (int row = 0; row < 3; ++row) {
        const glm::vec3 axisRow(m[row]);
        const glm::vec3 a = axisRow * lo[row];
        const glm::vec3 b = axisRow * hi[row];
        small = row == 0 ? glm::min(b, a) : small + glm::min(b, a);
        large = row == 0 ? glm::max(a, b) : large + glm::max(a, b);
    }
    outMin = small + glm::vec3(m[3]);
    outMax = large + glm::vec3(m[3]);
}

void BM_MatrixMultiply_Ours(benchmark::State& state) {
    sData& d = const_cast<sData&>(Data());
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            d.a[i].Multiply(d.out[i], d.b[i]);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_MatrixMultiply_Glm(benchmark::State& state) {
    sData& d = const_cast<sData&>(Data());
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            d.gout[i] = d.gb[i] * d.ga[i];
        benchmark::DoNotOptimize(d.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BoxTransform_Ours(benchmark::State& state) {
    const sData& d = Data();
    std::vector<cBoundingBox> boxes(kObjects);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            boxes[i] = d.boxes[i];
            boxes[i].Transform(d.a[i]);
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BoxTransform_Glm(benchmark::State& state) {
    const sData& d = Data();
    std::vector<glm::vec3> outMin(kObjects), outMax(kObjects);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            GlmBoxTransform(d.gmin[i], d.gmax[i], d.ga[i], outMin[i], outMax[i]);
        benchmark::DoNotOptimize(outMin.data());
        benchmark::DoNotOptimize(outMax.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RayBox_Ours(benchmark::State& state) {
    const sData& d = Data();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kObjects; ++i)
            hits += d.boxes[i].IntersectsRay(d.rays[i]);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RayBox_Glm(benchmark::State& state) {
    const sData& d = Data();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kObjects; ++i) {
            const sRay& r = d.rays[i];
            hits += GlmIntersectsRay(d.gmin[i], d.gmax[i], glm::vec3(r.origin.x, r.origin.y, r.origin.z),
                                     glm::vec3(r.direction.x, r.direction.y, r.direction.z));
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_MatrixMultiply_Ours)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_MatrixMultiply_Glm)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_BoxTransform_Ours)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_BoxTransform_Glm)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RayBox_Ours)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RayBox_Glm)->Repetitions(9)->DisplayAggregatesOnly(true);

// Both sides must compute the same results, or the comparison means nothing: every element, bound and
// answer is compared exactly, and the first difference is printed.
bool SameResults() {
    const sData& d = Data();
    int hits = 0;
    for (int i = 0; i < kObjects; ++i) {
        cMatrix product;
        d.a[i].Multiply(product, d.b[i]);
        const glm::mat4 g = d.gb[i] * d.ga[i];
        for (int k = 0; k < 16; ++k) {
            const float ours = (&product.m[0][0])[k], theirs = (&g[0][0])[k];
            if (std::memcmp(&ours, &theirs, sizeof ours) != 0) {
                std::fprintf(stderr, "product %d element %d: ours %.9g, GLM %.9g\n", i, k, ours, theirs);
                return false;
            }
        }

        cBoundingBox box = d.boxes[i];
        box.Transform(d.a[i]);
        glm::vec3 gmin, gmax;
        GlmBoxTransform(d.gmin[i], d.gmax[i], d.ga[i], gmin, gmax);
        const float ours[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        const float theirs[6] = {gmin.x, gmin.y, gmin.z, gmax.x, gmax.y, gmax.z};
        for (int k = 0; k < 6; ++k) {
            if (std::memcmp(&ours[k], &theirs[k], sizeof ours[k]) != 0) {
                std::fprintf(stderr, "box %d bound %d: ours %.9g, GLM %.9g\n", i, k, ours[k], theirs[k]);
                return false;
            }
        }

        const sRay& r = d.rays[i];
        const bool hitOurs = d.boxes[i].IntersectsRay(r);
        const bool hitGlm = GlmIntersectsRay(d.gmin[i], d.gmax[i], glm::vec3(r.origin.x, r.origin.y, r.origin.z),
                                             glm::vec3(r.direction.x, r.direction.y, r.direction.z));
        if (hitOurs != hitGlm) {
            std::fprintf(stderr, "ray %d: ours %d, GLM %d\n", i, hitOurs, hitGlm);
            return false;
        }
        hits += hitOurs;
    }
    std::printf("all results agree; ray hits %d of %d\n", hits, kObjects);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!SameResults()) {
        std::fprintf(stderr, "ours and GLM disagree on the benchmark data\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        std::printf("\nratio ours / GLM, medians of 9, repetitions interleaved (below 1: ours faster)\n");
        for (const char* name : {"MatrixMultiply", "BoxTransform", "RayBox"})
            reporter.PrintRatio(std::string("BM_") + name + "_Ours", std::string("BM_") + name + "_Glm",
                                (std::string("  ") + name).c_str());
    });
}
