// Reading every entry of a 64 MiB "Zlib" archive through the engine (archive slices, the pack-method
// table, unpacking into a memory stream) against calling zlib's uncompress on the same blocks held in
// memory. Prints the time ratio after both have run.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench/ratio_reporter.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"

namespace {

const int kEntries = 64;
const uint32_t kEntrySize = 1 << 20;

// Text-like bytes that zlib packs to roughly a third.
std::string EntryBytes(int index) {
    std::string bytes;
    bytes.reserve(kEntrySize);
    uint32_t state = 12345u + static_cast<uint32_t>(index);
    static const char* const words[] = {"tree ", "path ",  "guest ", "ride ", "coaster ", "queue ", "fence ",
                                        "lamp ", "bench ", "kiosk ", "12.5 ", "0.75 ",    "\n"};
    while (bytes.size() < kEntrySize) {
        state = state * 1664525u + 1013904223u;
        bytes += words[(state >> 16) % 13];
        if ((state & 0xFF) == 7)
            bytes += static_cast<char>(state >> 8);
    }
    bytes.resize(kEntrySize);
    return bytes;
}

struct sFixture {
    std::string folder;
    std::string archive;
    std::vector<std::string> blocks; // the stored "Zlib" blocks, for the direct baseline

    sFixture() {
        char pattern[] = "/tmp/zt_archive_bench_XXXXXX";
        folder = mkdtemp(pattern);
        std::string source = folder + "/source";
        mkdir(source.c_str(), 0700);
        for (int i = 0; i < kEntries; ++i) {
            std::string bytes = EntryBytes(i);
            FILE* file = std::fopen((source + "/entry" + std::to_string(i) + ".bin").c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        cResourceManager::Instance();
        archive = folder + "/packed";
        {
            cResourceGroup group(source);
            cFileStream out(archive, 0, 6, 0);
            group.SaveArchive(out, kPackDefault);
        }
        cResourceGroup mounted(archive);
        for (cResource* resource : mounted.GetResources()) {
            cStream& slice = *resource->GetFile().GetStream();
            cMemoryStream block;
            block.LoadFromStream(slice);
            blocks.emplace_back(block.GetBuffer(), block.GetSize());
        }
    }
    ~sFixture() {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
};

sFixture& Fixture() {
    static sFixture fixture;
    return fixture;
}

void BM_EngineArchiveRead(benchmark::State& state) {
    sFixture& fixture = Fixture();
    cResourceGroup group(fixture.archive);
    if (group.GetResources().size() != size_t(kEntries))
        state.SkipWithError("archive did not mount");
    for (auto _ : state) {
        for (cResource* resource : group.GetResources()) {
            cMemoryStream bytes;
            bool ok = resource->GetFile().ReadAll(bytes) && bytes.GetSize() == kEntrySize;
            if (!ok)
                state.SkipWithError("entry did not read");
            benchmark::DoNotOptimize(bytes.GetBuffer());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * kEntrySize);
}

void BM_ZlibUncompress(benchmark::State& state) {
    sFixture& fixture = Fixture();
    for (auto _ : state) {
        for (const std::string& block : fixture.blocks) {
            uint32_t size = 0;
            for (int i = 0; i < 4; ++i)
                size |= uint32_t(static_cast<unsigned char>(block[i])) << (8 * i);
            std::vector<char> out(size);
            uLongf produced = size;
            int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                                    reinterpret_cast<const Bytef*>(block.data() + 4), block.size() - 4);
            if (result != Z_OK || produced != kEntrySize)
                state.SkipWithError("uncompress failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * kEntrySize);
}

// Repeated, and compared by medians: one run of each is easily skewed by other work on the machine.
BENCHMARK(BM_EngineArchiveRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_EngineArchiveRead", "BM_ZlibUncompress",
                            "engine archive read / direct uncompress time ratio, medians of 5, repetitions interleaved");
    });
    SingletoneBase::DestroyAll();
    return result;
}
