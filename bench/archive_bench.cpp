// Reading every entry of a 64 MiB "Zlib" archive through the engine (archive slices, the pack-method
// table, unpacking into a memory stream) against reading each entry's block from the same file with plain
// C file calls and calling zlib's uncompress on it. Both sides' bytes are compared before timing. Prints
// the time ratio after both have run.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // Where each entry's stored "Zlib" block lies in the archive file, for the plain baseline.
    std::vector<std::pair<long, size_t>> blocks;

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
        // Each block is found by its bytes in the file: the baseline knows where to read, as an archive's
        // table would tell it.
        std::string file;
        if (FILE* in = std::fopen(archive.c_str(), "rb")) {
            char buffer[1 << 16];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                file.append(buffer, got);
            std::fclose(in);
        }
        cResourceGroup mounted(archive);
        for (cResource* resource : mounted.GetResources()) {
            cStream& slice = *resource->GetFile().GetStream();
            cMemoryStream block;
            block.LoadFromStream(slice);
            const std::string bytes(block.GetBuffer(), block.GetSize());
            const size_t at = file.find(bytes);
            if (at == std::string::npos) {
                std::fprintf(stderr, "an entry's block is not in the archive file\n");
                std::abort();
            }
            blocks.emplace_back(static_cast<long>(at), bytes.size());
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

// Every entry through the engine, each entry's bytes handed to `use`; false when one does not read.
template <class F> bool EngineRead(cResourceGroup& group, F use) {
    for (cResource* resource : group.GetResources()) {
        cMemoryStream bytes;
        if (!resource->GetFile().ReadAll(bytes) || bytes.GetSize() != kEntrySize)
            return false;
        use(bytes.GetBuffer(), bytes.GetSize());
    }
    return true;
}

// Every entry read from the same open file with fseek and fread, then uncompressed.
template <class F> bool PlainRead(FILE* file, const sFixture& fixture, F use) {
    for (const auto& block : fixture.blocks) {
        std::vector<char> packed(block.second);
        if (std::fseek(file, block.first, SEEK_SET) != 0 || std::fread(packed.data(), 1, packed.size(), file) != packed.size())
            return false;
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= uint32_t(static_cast<unsigned char>(packed[i])) << (8 * i);
        std::vector<char> out(size);
        uLongf produced = size;
        const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                                      reinterpret_cast<const Bytef*>(packed.data() + 4), packed.size() - 4);
        if (result != Z_OK || produced != kEntrySize)
            return false;
        use(out.data(), out.size());
    }
    return true;
}

void BM_EngineArchiveRead(benchmark::State& state) {
    sFixture& fixture = Fixture();
    cResourceGroup group(fixture.archive);
    FILE* file = std::fopen(fixture.archive.c_str(), "rb");
    // The same bytes on both sides, entry by entry.
    std::vector<std::string> engine, plain;
    const bool read = file && EngineRead(group, [&](const char* p, size_t n) { engine.emplace_back(p, n); }) &&
                      PlainRead(file, fixture, [&](const char* p, size_t n) { plain.emplace_back(p, n); });
    if (file)
        std::fclose(file);
    if (!read || engine.size() != size_t(kEntries) || engine != plain) {
        state.SkipWithError("the engine and the plain reads disagree");
        return;
    }
    for (auto _ : state) {
        if (!EngineRead(group, [](const char* p, size_t) { benchmark::DoNotOptimize(p); }))
            state.SkipWithError("entry did not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * kEntrySize);
}

void BM_PlainFileRead(benchmark::State& state) {
    sFixture& fixture = Fixture();
    FILE* file = std::fopen(fixture.archive.c_str(), "rb");
    if (!file) {
        state.SkipWithError("the archive does not open");
        return;
    }
    for (auto _ : state) {
        if (!PlainRead(file, fixture, [](const char* p, size_t) { benchmark::DoNotOptimize(p); }))
            state.SkipWithError("entry did not read");
    }
    std::fclose(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * kEntrySize);
}

// Repeated, and compared by medians: one run of each is easily skewed by other work on the machine.
BENCHMARK(BM_EngineArchiveRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    int result = RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_EngineArchiveRead", "BM_PlainFileRead",
                            "engine archive read / plain file read and uncompress, medians of 5, repetitions interleaved");
    });
    SingletoneBase::DestroyAll();
    return result;
}
