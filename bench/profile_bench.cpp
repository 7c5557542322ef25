// Saving and loading a player's profile with a well-filled game state (40 locations, 60 technologies,
// tasks, quest progress and characters' quests): the profile manager's save (the state written into memory,
// then to a temporary file that is synced and renamed over the profile) and the profile's load (the whole
// file read, then every field); against writing the same bytes with plain C file calls in the same safe way
// (a temporary file, flushed, synced, renamed), and reading them back whole and parsing them with a plain
// cursor into the same maps and vectors. The saved file is compared with the plain bytes, the state read
// back from the plain file with the state saved, and the plain parse with the state, before timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// Built in one go: if the profile can't be created the constructor stops early, leaving state null
// and path and bytes empty. SameBytes tests state first, so main ends before a benchmark could use
// it.
struct sFixture {
    std::string folder;
    cGameState* state = nullptr;
    std::string path, bytes;

    sFixture() {
        platform::SetBackendForTests(platform::eBackend::Headless);
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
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
        // The length is passed explicitly because the image holds zero bytes. Taken after Fill, it
        // is the reference for the plain side and for the throughput figures.
        bytes.assign(memory.GetBuffer(), memory.GetSize());
    }
    ~sFixture() {
        SingletoneBase::DestroyAll();
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }

    // Each value is a constant or comes from the loop index, so every run produces the same state.
    static void Fill(cGameState& s) {
        s.wealth = 123456;
        s.levelTime = 812.5f;
        s.incomeTimer = 3.25f;
        s.panelCounter = 7;
        // location_5, for example, gets the numbers 2 and 5000; the first number cycles through 1
        // to 4.
        for (int i = 0; i < 40; ++i)
            s.locations["location_" + std::to_string(i)] = sLocationResult{1 + i % 4, 1000 * i};
        // Every third entry is false: 20 of the 60, from technology_0 to technology_57.
        for (int i = 0; i < 60; ++i)
            s.technologies["technology_" + std::to_string(i)] = i % 3 != 0;
        s.researchRunning = true;
        // Not a key of the map above, which ends at technology_59.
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
        // quest_7, for example, has the progress "21 of 100" and the start value "7".
        for (int i = 0; i < 40; ++i) {
            s.questProgress["quest_" + std::to_string(i)] = std::to_string(i * 3) + " of 100";
            s.questStartValues["quest_" + std::to_string(i)] = std::to_string(i);
        }
        // Ten characters with five quests each cover quest_0 to quest_49 without overlap:
        // character 9 gets 45 to 49. Quests 40 to 49 have no progress entry, since the loop above
        // ends at 39.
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

// Built on the first call, which main makes through SameBytes, and destroyed at exit. The
// benchmarks share this one state and one file, so whatever they write must keep the same
// contents.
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
    // The order matters: fflush hands the C library's buffer to the system, and only then can
    // fsync push those bytes to storage. The chain stops at the first failure.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
              fsync(fileno(file)) == 0;
    // fclose stands on the left so that it runs even after a failed write; with ok first, the
    // short circuit would leave the file open.
    ok = std::fclose(file) == 0 && ok;
    // A failed write never reaches the rename, so the target keeps its previous contents.
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

bool PlainRead(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // ftell gives -1 on failure, which the next line rejects before the size is cast to an
    // unsigned type.
    const long size = std::ftell(file);
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        // The caller's string keeps its capacity, so repeated reads of the same file need no new
        // allocation. An empty file succeeds with an empty string.
        out.resize(static_cast<size_t>(size));
        ok = std::fread(&out[0], 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

// The game state's fields as plain containers, parsed by a plain cursor over the bytes (each length checked
// against what is left, as any reader of a file must).
struct sPlainProfile {
    // Members are grouped by type, not by their place in the file; PlainParse holds the file
    // order.
    float levelTime = 0, incomeTimer = 0, researchTime = 0;
    int32_t panelCounter = 0, wealth = 0, logo = 0, researchPoints = 0;
    bool researchRunning = false, gender = false;
    std::map<std::string, sLocationResult> locations;
    std::map<std::string, bool> technologies;
    std::string researchName;
    std::vector<std::string> appliedBonuses, runningQuests, enabledCharacters;
    std::map<std::string, sTask> tasks;
    std::map<std::string, std::string> questProgress, questStartValues;
    std::map<std::string, std::vector<std::string>> characterQuests;
};

// Failure is sticky: once a read doesn't fit, m_ok stays false and later reads return zero or
// empty without moving, so a parser need check only once at the end. The cursor borrows the
// string's memory, which must outlive it unchanged.
class cPlainCursor {
public:
    explicit cPlainCursor(const std::string& bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_end; }
    uint32_t U32() {
        uint32_t v = 0;
        Take(&v, 4); // little-endian on this machine
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        float v = 0;
        Take(&v, 4);
        return v;
    }
    bool Bool() {
        char v = 0;
        Take(&v, 1);
        return v != 0;
    }
    std::string String() {
        const uint32_t n = U32();
        // The length is compared with what is left instead of being added to the pointer, which
        // could run past the buffer. With 10 bytes left, a length of 12 fails and gives an empty
        // string.
        if (!m_ok || n > size_t(m_end - m_at)) {
            m_ok = false;
            return std::string();
        }
        std::string text(m_at, n);
        m_at += n;
        return text;
    }
    std::vector<std::string> Strings() {
        // Count has already bounded the number by the bytes left, so a corrupt count can't cause a
        // huge allocation here.
        std::vector<std::string> out(Count());
        for (std::string& text : out)
            text = String();
        return out;
    }
    // A count of entries of at least 4 bytes each.
    uint32_t Count() {
        const uint32_t n = U32();
        // With 100 bytes left, 25 entries pass and 26 are refused. The product is taken in 64
        // bits, because a count of 0x40000000 times 4 would wrap to 0 in 32.
        if (!m_ok || uint64_t(n) * 4 > uint64_t(m_end - m_at)) {
            m_ok = false;
            // Zero makes the caller's loop or vector empty, so parsing runs on quickly to the
            // final check.
            return 0;
        }
        return n;
    }

private:
    // All or nothing: a refused read leaves both the output and the position untouched, so callers
    // start their values at zero.
    void Take(void* out, size_t n) {
        if (!m_ok || n > size_t(m_end - m_at)) {
            m_ok = false;
            return;
        }
        // Copied rather than read through a cast pointer, since strings of any length come before
        // the numbers and leave them unaligned.
        std::memcpy(out, m_at, n);
        m_at += n;
    }
    const char* m_at;
    const char* m_end;
    bool m_ok = true;
};

// The sequence of reads is the format: the bytes carry no field names, so moving, adding or
// dropping one read shifts everything after it. It has to follow the order in which the game state
// writes.
bool PlainParse(const std::string& bytes, sPlainProfile& p) {
    cPlainCursor in(bytes);
    // BM_PlainRead passes the same profile each time; without the reset, names from an earlier
    // parse would stay in the maps.
    p = sPlainProfile();
    p.levelTime = in.F32();
    p.incomeTimer = in.F32();
    p.panelCounter = in.I32();
    p.wealth = in.I32();
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        std::string name = in.String();
        sLocationResult& result = p.locations[name];
        result.best = in.I32();
        result.value = in.I32();
    }
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        // The name is read in its own statement because the evaluation order within a single
        // assignment could take the value's bytes first.
        std::string name = in.String();
        p.technologies[name] = in.Bool();
    }
    p.researchRunning = in.Bool();
    p.researchName = in.String();
    p.researchTime = in.F32();
    p.gender = in.Bool();
    p.logo = in.I32();
    p.appliedBonuses = in.Strings();
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        std::string name = in.String();
        sTask& task = p.tasks[name];
        task.text = in.String();
        task.done = in.Bool();
        task.current = in.I32();
        task.need = in.I32();
        task.kind = in.I32();
        task.description = in.String();
    }
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        std::string name = in.String();
        p.questProgress[name] = in.String();
    }
    p.runningQuests = in.Strings();
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        std::string name = in.String();
        p.characterQuests[name] = in.Strings();
    }
    p.enabledCharacters = in.Strings();
    p.researchPoints = in.I32();
    for (uint32_t i = 0, n = in.Count(); i < n; ++i) {
        std::string name = in.String();
        p.questStartValues[name] = in.String();
    }
    // Bytes left over count as a failure too, which catches a field the parser doesn't know about.
    return in.Ok() && in.AtEnd();
}

// The plain parse found what the game state holds.
bool SameAsState(const sPlainProfile& p, const cGameState& s) {
    // Floats can be compared exactly because their bits are copied, not recomputed. Locations and
    // tasks are compared by count, the other containers here by content.
    return p.wealth == s.wealth && p.levelTime == s.levelTime && p.locations.size() == s.locations.size() &&
           p.technologies == s.technologies && p.tasks.size() == s.tasks.size() &&
           p.questProgress == s.questProgress && p.characterQuests == s.characterQuests &&
           p.enabledCharacters == s.enabledCharacters && p.questStartValues == s.questStartValues &&
           p.researchName == s.researchName && p.appliedBonuses == s.appliedBonuses;
}

// The engine's file holds the plain bytes, and what it reads from the plain file writes those bytes again.
bool SameBytes() {
    // The steps share one path, so their order matters: the engine's file is read back before
    // PlainWrite replaces it, and the fresh state then loads the plain one.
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
    sPlainProfile plain;
    return !fresh.IsDamaged() && std::string(again.GetBuffer(), again.GetSize()) == f.bytes &&
           PlainParse(f.bytes, plain) && SameAsState(plain, *f.state);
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

// It doesn't matter which save benchmark wrote the file last, since SameBytes has shown that both
// leave the same bytes.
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
    // Both live outside the loop, so the read buffer is reused, while clearing the previous
    // profile's containers falls within the timed work.
    std::string bytes;
    sPlainProfile profile;
    for (auto _ : state) {
        if (!PlainRead(f.path, bytes) || !PlainParse(bytes, profile))
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(profile.wealth);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

#define PROFILE_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true)
// The function names become the benchmark names that main passes to PrintRatio as strings;
// renaming one means changing both.
PROFILE_BENCHMARK(BM_ProfileSave);
PROFILE_BENCHMARK(BM_PlainWrite);
PROFILE_BENCHMARK(BM_ProfileLoad);
PROFILE_BENCHMARK(BM_PlainRead);

} // namespace

int main(int argc, char** argv) {
    // Must come before the run: it builds the fixture and leaves a verified file at the path,
    // which the load benchmarks need even when no save runs first.
    if (!SameBytes()) {
        std::fprintf(stderr, "the saved profile and the plain bytes differ\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        std::printf("profile of %zu bytes\n", Fixture().bytes.size());
        reporter.PrintRatio("BM_ProfileSave", "BM_PlainWrite", "profile save / the same bytes written safely by plain calls");
        reporter.PrintRatio("BM_ProfileLoad", "BM_PlainRead", "profile load / the same bytes read and parsed by plain calls");
    });
}
