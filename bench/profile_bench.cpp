// Saving and loading a player's profile with a well-filled game state (40 locations, 60 technologies,
// tasks, quest progress and characters' quests): the profile manager's save (the state written into memory,
// then to a temporary file that is synced and renamed over the profile) and the profile's load (the whole
// file read, then every field); against writing the same bytes with plain C file calls in the same safe way
// (a temporary file, flushed, synced, renamed) and reading them back whole. The saved file is compared with
// the plain bytes, and the state read back from the plain file with the state saved, before timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/ratio_reporter.h"
#include "game/game_state.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"

namespace {

const char16_t kPlayer[] = u"Bench";

struct sFixture {
    std::string folder;
    cGameState* state = nullptr;
    std::string path, bytes;

    sFixture() {
        platform::SetBackendForTests(platform::eBackend::Headless);
        char pattern[] = "/tmp/zt_profile_bench_XXXXXX";
        folder = mkdtemp(pattern);
        cConfig::Create()->SetValue("engine_directory", folder);
        cProfileManager* manager = cProfileManager::Create();
        manager->Init(&CreateGameState, nullptr, 8);
        if (!manager->CreateProfile(kPlayer))
            return;
        state = static_cast<cGameState*>(manager->FindProfile(kPlayer));
        Fill(*state);
        path = manager->GetProfilePath(state);
        cMemoryStream memory;
        state->Write(memory);
        bytes.assign(memory.GetBuffer(), memory.GetSize());
    }
    ~sFixture() {
        SingletoneBase::DestroyAll();
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }

    static void Fill(cGameState& s) {
        s.wealth = 123456;
        s.levelTime = 812.5f;
        s.incomeTimer = 3.25f;
        s.panelCounter = 7;
        for (int i = 0; i < 40; ++i)
            s.locations["location_" + std::to_string(i)] = sLocationResult{1 + i % 4, 1000 * i};
        for (int i = 0; i < 60; ++i)
            s.technologies["technology_" + std::to_string(i)] = i % 3 != 0;
        s.researchRunning = true;
        s.researchName = "technology_61";
        s.researchTime = 42.0f;
        for (int i = 0; i < 10; ++i) {
            sTask task;
            task.text = "tasks\\build_" + std::to_string(i);
            task.current = i;
            task.need = 10;
            task.kind = i % 3;
            task.description = "tasks\\build_" + std::to_string(i) + "_description";
            s.tasks["task_" + std::to_string(i)] = task;
        }
        for (int i = 0; i < 40; ++i) {
            s.questProgress["quest_" + std::to_string(i)] = std::to_string(i * 3) + " of 100";
            s.questStartValues["quest_" + std::to_string(i)] = std::to_string(i);
        }
        for (int c = 0; c < 10; ++c) {
            const std::string name = "character_" + std::to_string(c);
            s.enabledCharacters.push_back(name);
            for (int q = 0; q < 5; ++q)
                s.characterQuests[name].push_back("quest_" + std::to_string(c * 5 + q));
        }
        for (int i = 0; i < 8; ++i) {
            s.runningQuests.push_back("quest_" + std::to_string(i));
            s.appliedBonuses.push_back("bonus_" + std::to_string(i));
        }
    }
};

sFixture& Fixture() {
    static sFixture fixture;
    return fixture;
}

// The bytes to a temporary file beside the target, flushed and synced, then renamed over it.
bool PlainWrite(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".plain";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
              fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

bool PlainRead(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = std::ftell(file);
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = std::fread(&out[0], 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

// The engine's file holds the plain bytes, and what it reads from the plain file writes those bytes again.
bool SameBytes() {
    sFixture& f = Fixture();
    std::string saved;
    if (!f.state || !f.state->Save() || !PlainRead(f.path, saved) || saved != f.bytes)
        return false;
    if (!PlainWrite(f.path, f.bytes))
        return false;
    cGameState fresh;
    fresh.SetName(kPlayer);
    fresh.Load();
    cMemoryStream again;
    fresh.Write(again);
    return !fresh.IsDamaged() && std::string(again.GetBuffer(), again.GetSize()) == f.bytes;
}

void BM_ProfileSave(benchmark::State& state) {
    sFixture& f = Fixture();
    for (auto _ : state)
        if (!f.state->Save())
            state.SkipWithError("the profile did not save");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state) {
    sFixture& f = Fixture();
    for (auto _ : state)
        if (!PlainWrite(f.path, f.bytes))
            state.SkipWithError("the plain write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_ProfileLoad(benchmark::State& state) {
    sFixture& f = Fixture();
    for (auto _ : state) {
        f.state->Load();
        benchmark::DoNotOptimize(f.state->wealth);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_PlainRead(benchmark::State& state) {
    sFixture& f = Fixture();
    std::string bytes;
    for (auto _ : state) {
        if (!PlainRead(f.path, bytes))
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

#define PROFILE_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true)
PROFILE_BENCHMARK(BM_ProfileSave);
PROFILE_BENCHMARK(BM_PlainWrite);
PROFILE_BENCHMARK(BM_ProfileLoad);
PROFILE_BENCHMARK(BM_PlainRead);

} // namespace

int main(int argc, char** argv) {
    if (!SameBytes()) {
        std::fprintf(stderr, "the saved profile and the plain bytes differ\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        std::printf("profile of %zu bytes\n", Fixture().bytes.size());
        reporter.PrintRatio("BM_ProfileSave", "BM_PlainWrite", "profile save / the same bytes written safely by plain calls");
        reporter.PrintRatio("BM_ProfileLoad", "BM_PlainRead", "profile load / the same bytes read by plain calls");
    });
}
