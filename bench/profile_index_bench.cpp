// A start reading a list of players that names 100,000 players without a file (10 bytes each, a megabyte in
// all, as a damaged or made-up list can) beside the two players whose files are there: the profile manager's
// start (the list read whole, the folder listed once, the names listed, the current player's file read), the
// manager gone again; against reading the same bytes with plain C file calls, listing the folder once and
// parsing the names with a plain cursor into a vector, and against that with what any list of players needs
// besides (the names in a sorted map, each name's file looked up in the listing). Before, each name cost a
// game state, a look at the disk and a log line: 1.6 s and 100 MB for such a list. Checked before timing: the
// manager lists every name and makes the player current.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "game/game_state.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/string_utils.h"

namespace {

const size_t kWithoutFile = 100000;

void PutU32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutWide(std::string& bytes, const std::u16string& text) {
    PutU32(bytes, static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
}

struct sFixture {
    std::string folder, index;
    bool ready = false;

    sFixture() {
        platform::SetBackendForTests(platform::eBackend::Headless);
        char pattern[] = "/tmp/zt_profile_index_bench_XXXXXX";
        folder = mkdtemp(pattern);
        cConfig::Create()->SetValue("engine_directory", folder);
        cProfileManager* manager = cProfileManager::Create();
        manager->Init(&CreateGameState, nullptr, 8);
        for (const char16_t* name : {u"bo", u"tess"})
            if (!manager->CreateProfile(name) || !manager->SelectProfile(name) ||
                !manager->SaveProfile(GetCurrentProfile()))
                return;
        delete cProfileManager::Peek();

        std::vector<std::u16string> names{u"bo", u"tess"};
        for (size_t i = 0; i < kWithoutFile; ++i)
            names.push_back({static_cast<char16_t>(0x4E00 + i / 2500),
                             static_cast<char16_t>(0x4E00 + i / 50 % 50),
                             static_cast<char16_t>(0x4E00 + i % 50)});
        index = "PRFL";
        PutU32(index, 8);
        PutU32(index, static_cast<uint32_t>(names.size()));
        for (const std::u16string& name : names)
            PutWide(index, name);
        PutWide(index, u"tess");
        FILE* file = std::fopen((folder + "/profiles.data").c_str(), "wb");
        ready = file && std::fwrite(index.data(), 1, index.size(), file) == index.size();
        if (file)
            std::fclose(file);
    }
    ~sFixture() {
        SingletoneBase::DestroyAll();
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
};

sFixture& Fixture() {
    static sFixture fixture;
    return fixture;
}

// The manager's start on the folder; the number of players listed.
size_t StartManager() {
    delete cProfileManager::Peek();
    cProfileManager* manager = cProfileManager::Create();
    manager->Init(&CreateGameState, nullptr, 8);
    return manager->GetProfileCount();
}

// The list read whole, the folder listed once and the names parsed, each length checked against what is left.
size_t PlainRead(const std::string& folder, std::vector<std::u16string>& names,
                 std::vector<std::string>& files) {
    files.clear();
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            files.emplace_back(entry->d_name);
        closedir(dir);
    }
    FILE* file = std::fopen((folder + "/profiles.data").c_str(), "rb");
    if (!file)
        return 0;
    std::string bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        bytes.resize(static_cast<size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(&bytes[0], 1, bytes.size(), file) != bytes.size())
            bytes.clear();
    }
    std::fclose(file);
    names.clear();
    size_t at = 12;
    const auto u32 = [&](uint32_t& value) {
        if (at + 4 > bytes.size())
            return false;
        std::memcpy(&value, &bytes[at], 4); // little-endian on this machine
        at += 4;
        return true;
    };
    uint32_t count = 0;
    at = 8;
    if (!u32(count))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!u32(length) || uint64_t(length) * 2 > bytes.size() - at)
            break;
        names.emplace_back(length, u'\0');
        std::memcpy(&names.back()[0], &bytes[at], length * 2);
        at += length * 2;
    }
    return names.size();
}

// The same, and what any list of players needs besides: the names in a sorted map and each name's file (its
// UTF-8 bytes in decimal) looked up in the folder's listing.
size_t PlainList(const std::string& folder, std::vector<std::u16string>& names,
                 std::vector<std::string>& files, std::map<std::u16string, void*>& listed) {
    PlainRead(folder, names, files);
    std::sort(files.begin(), files.end());
    listed.clear();
    size_t withFile = 0;
    for (const std::u16string& name : names) {
        std::string fileName;
        for (char byte : WideToUtf8(name))
            fileName += std::to_string(static_cast<unsigned char>(byte));
        fileName += ".profile";
        withFile += std::binary_search(files.begin(), files.end(), fileName);
        listed.emplace_hint(listed.end(), name, nullptr);
    }
    benchmark::DoNotOptimize(withFile);
    return listed.size();
}

void BM_ManagerStart(benchmark::State& state) {
    for (auto _ : state)
        if (StartManager() != kWithoutFile + 2)
            state.SkipWithError("the players were not all listed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().index.size()));
}

void BM_PlainRead(benchmark::State& state) {
    std::vector<std::u16string> names;
    std::vector<std::string> files;
    for (auto _ : state)
        if (PlainRead(Fixture().folder, names, files) != kWithoutFile + 2)
            state.SkipWithError("the plain read did not find every name");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().index.size()));
}

void BM_PlainList(benchmark::State& state) {
    std::vector<std::u16string> names;
    std::vector<std::string> files;
    std::map<std::u16string, void*> listed;
    for (auto _ : state)
        if (PlainList(Fixture().folder, names, files, listed) != kWithoutFile + 2)
            state.SkipWithError("the plain list did not hold every name");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().index.size()));
}

#define INDEX_BENCHMARK(name)                                                                                \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true)
INDEX_BENCHMARK(BM_ManagerStart);
INDEX_BENCHMARK(BM_PlainRead);
INDEX_BENCHMARK(BM_PlainList);

} // namespace

int main(int argc, char** argv) {
    sFixture& fixture = Fixture();
    if (!fixture.ready || StartManager() != kWithoutFile + 2 || !GetCurrentProfile() ||
        GetCurrentProfile()->GetName() != u"tess") {
        std::fprintf(stderr, "the list of players was not read as written\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        std::printf("list of %zu bytes naming %zu players without a file\n", Fixture().index.size(),
                    kWithoutFile);
        reporter.PrintRatio("BM_ManagerStart", "BM_PlainRead",
                            "manager's start / the same list read and parsed by plain calls");
        reporter.PrintRatio(
            "BM_ManagerStart", "BM_PlainList",
            "manager's start / the same names put in a sorted map, each file looked up in the listing");
    });
}
