// Entering a level from the map on the bundled content, in the real game run headless: the game's own
// `cGame::RunLevel` for Palm Cove (the level made from its scene, its script run, its level document read and
// its grid laid out, the level started) and the scene's attachment, against loading the same scene alone (its
// objects made from the same scene description and attached the same way). Each side's objects leave the
// tree between the timed entries, so that each starts with nothing of the level loaded.
//
// What a side costs depends on what ran before it in the process (the first load of a kind of resource, the
// memory the process already holds), so each side runs in processes of its own, alternating which goes
// first, and like is compared with like: cold, the first entry of a process whose main menu just came up;
// warm, the median of the entries after it (each after the previous one left). Prints both ratios, of wall
// and of processor time, each the median over the rounds (aim <= 2). With --benchmark_* arguments it runs the
// two sides as Google Benchmarks in one process instead (warm, for bench/alternate.sh). With BASELINE_BINARY set
// to another build's level_entry_bench, that build's entry is the baseline instead of the scene alone, cold and
// warm the same way: one build against another, side by side in one run.
//
// Then the memory across restarts, in a process of its own: Palm Cove entered, played three seconds and left for the map twenty
// times; the resident size after the twentieth against the size after the first (aim: within 5 %), and what
// stays loaded after each (ZT_BENCH_TRACE=1 prints every run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bundled_game.h"
#include "bench/ratio_reporter.h"
#include "game/game.h"
#include "game/game_level.h"
#include "platform/headless_gpu.h"
#include "source/directx/graphics_resources.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"

namespace {

using bundled_game::Frames;
using bundled_game::Game;

const char* const kLevel = "location1";

// Whether an object of the level's name still hangs below the scene camera.
bool LevelInTheTree() {
    for (cGameObject* child : cGameObjectManager::Instance()->GetCamera()->GetChildren())
        if (child->name == kLevel)
            return true;
    return false;
}

// Frames until the level's objects have left the tree (and with their last references, its textures and
// sounds): each side then starts as the other does, with nothing of the level loaded.
void FramesUntilGone() {
    for (int i = 0; i < 300 && (LevelInTheTree() || cGameLevel::GetCurrent()); ++i)
        Frames(1);
    if (LevelInTheTree() || cGameLevel::GetCurrent())
        std::fprintf(stderr, "the level did not leave the tree in 300 frames\n");
}

// The level, once attached, plays a moment and goes.
void Leave(cGameLevel* level) {
    Frames(2);
    Game()->OnLevelStop(level);
    FramesUntilGone();
}

// One entry of the level (its leaving is not timed).
cGameLevel* EnterOnce() {
    cGameLevel* level = Game()->RunLevel(kLevel);
    cGameObjectManager::Instance()->Update(0.0f);
    return level;
}

// The scene alone; returns what is to leave the tree.
cGameObject* LoadSceneOnce() {
    cGameObjectManager* manager = cGameObjectManager::Instance();
    cResourceRef<cSceneResource> scene(kLevel);
    auto* object = new cGameObject(kLevel, nullptr);
    object->CreateChildren(scene->GetRoot());
    manager->PostAttach(object, manager->GetCamera(), tObjectHandler());
    manager->Update(0.0f);
    return object;
}

void BM_EnterLevelFromTheMap(benchmark::State& state) {
    for (auto _ : state) {
        cGameLevel* level = EnterOnce();
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        Leave(level);
        state.ResumeTiming();
    }
}

void BM_LoadTheSceneAlone(benchmark::State& state) {
    for (auto _ : state) {
        cGameObject* object = LoadSceneOnce();
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        object->DeleteLater();
        FramesUntilGone();
        state.ResumeTiming();
    }
}

// Fixed counts: each entry leaves a level that takes frames to go, outside the timing.
BENCHMARK(BM_EnterLevelFromTheMap)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_LoadTheSceneAlone)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// The resident size of the process, in kilobytes.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What a run of the level may leave behind: the resources still referenced, the sound channels and handles,
// the scene objects and the device's objects.
std::string LiveCounts() {
    size_t objects = 0;
    std::vector<cGameObject*> walk{cGameObjectManager::Instance()->GetCamera()};
    while (!walk.empty()) {
        cGameObject* at = walk.back();
        walk.pop_back();
        ++objects;
        for (cGameObject* child : at->GetChildren())
            walk.push_back(child);
    }
    cResourceManager* resources = cResourceManager::Instance();
    cSoundManager* sound = cSoundManager::Instance();
    char text[256];
    std::snprintf(text, sizeof text,
                  "textures %zu, sounds %zu, scenes %zu, music channels %zu, sound channels %zu, sound handles %zu, "
                  "scene objects %zu, device objects %zu",
                  resources->CountReferenced<cTextureResource>(), resources->CountReferenced<cSoundResource>(),
                  resources->CountReferenced<cSceneResource>(), sound->GetMusicChannels().size(),
                  sound->GetSoundChannels().size(), cSoundPlayer::Instance()->GetHandleCount(), objects,
                  platform::headless::CountLiveGpuObjects());
    return text;
}

void MeasureRestarts() {
    long first = 0;
    std::string firstCounts;
    for (int run = 1; run <= 20; ++run) {
        cGameLevel* level = Game()->RunLevel(kLevel);
        Frames(90);
        Leave(level);
        if (run == 1) {
            first = ResidentKb();
            firstCounts = LiveCounts();
        }
        if (std::getenv("ZT_BENCH_TRACE"))
            std::printf("run %d: %ld kB; %s\n", run, ResidentKb(), LiveCounts().c_str());
    }
    const long last = ResidentKb();
    std::printf("Resident size after 20 restarts of %s against after the first: %.3f (%.1f MB, %.1f MB)\n", kLevel,
                double(last) / double(first), last / 1024.0, first / 1024.0);
    std::printf("  after the first: %s\n  after the 20th:  %s\n", firstCounts.c_str(), LiveCounts().c_str());
}


struct sTime {
    double wall = 0, cpu = 0; // milliseconds
};

double ProcessCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

sTime Timed(const std::function<void()>& work) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMs();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            ProcessCpuMs() - cpu};
}

template <typename T> double Median(std::vector<T> values, double T::*field) {
    std::vector<double> v;
    for (const T& t : values)
        v.push_back(t.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const int kWarmEntries = 9;

// With ZT_BENCH_PERF set to "<control fifo>,<ack fifo>" (perf record --control=fifo:<control>,<ack> -D -1),
// perf records the cold entry alone: it is enabled just before it and disabled just after.
void PerfControl(const char* command) {
    static FILE* control = nullptr;
    static FILE* ack = nullptr;
    const char* fifos = std::getenv("ZT_BENCH_PERF");
    if (!fifos || !*fifos)
        return;
    if (!control) {
        const std::string both(fifos);
        const size_t comma = both.find(',');
        control = std::fopen(both.substr(0, comma).c_str(), "w");
        ack = comma == std::string::npos ? nullptr : std::fopen(both.substr(comma + 1).c_str(), "r");
        if (!control)
            return;
    }
    std::fprintf(control, "%s\n", command);
    std::fflush(control);
    char line[16];
    if (ack)
        std::fgets(line, sizeof line, ack);
}

// One side in this process: the cold entry, then the warm ones; prints "<cold wall> <cold cpu> <warm wall>
// <warm cpu>".
int RunSide(bool level) {
    return bundled_game::Run("zt_level_entry", [level] {
        std::vector<sTime> times;
        for (int i = 0; i <= kWarmEntries; ++i) {
            if (level) {
                cGameLevel* entered = nullptr;
                if (i == 0)
                    PerfControl("enable");
                times.push_back(Timed([&] { entered = EnterOnce(); }));
                if (i == 0)
                    PerfControl("disable");
                Leave(entered);
            } else {
                cGameObject* object = nullptr;
                times.push_back(Timed([&] { object = LoadSceneOnce(); }));
                object->DeleteLater();
                FramesUntilGone();
            }
        }
        std::vector<sTime> warm(times.begin() + 1, times.end());
        std::printf("side %.4f %.4f %.4f %.4f\n", times[0].wall, times[0].cpu, Median(warm, &sTime::wall),
                    Median(warm, &sTime::cpu));
        return true;
    });
}

// Runs the program for one side and reads its line; false when it failed.
bool RunChild(const std::string& program, const char* side, sTime& cold, sTime& warm) {
    const std::string command = "'" + program + "' --side=" + side + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "side %lf %lf %lf %lf", &cold.wall, &cold.cpu, &warm.wall, &warm.cpu) == 4)
            found = true;
    return pclose(pipe) == 0 && found;
}

// Rounds of one process a side, alternating which goes first; the medians of each and their ratios. With a
// baseline program (another build's benchmark), its entry into the level is the baseline instead of the scene.
int CompareInProcesses(const char* self, int rounds, const char* baselineProgram) {
    std::vector<sTime> levelCold, levelWarm, sceneCold, sceneWarm;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool level = (round + turn) % 2 == 0;
            sTime cold, warm;
            const bool ran = level || !baselineProgram ? RunChild(self, level ? "level" : "scene", cold, warm)
                                                       : RunChild(baselineProgram, "level", cold, warm);
            if (!ran) {
                std::fprintf(stderr, "the %s side failed\n", level ? "level" : "baseline");
                return 1;
            }
            (level ? levelCold : sceneCold).push_back(cold);
            (level ? levelWarm : sceneWarm).push_back(warm);
        }
    }
    const char* baseName = baselineProgram ? "the baseline build's entry" : "its scene alone";
    auto print = [baseName](const char* what, const std::vector<sTime>& ours, const std::vector<sTime>& base) {
        const double wall = Median(ours, &sTime::wall), cpu = Median(ours, &sTime::cpu);
        const double baseWall = Median(base, &sTime::wall), baseCpu = Median(base, &sTime::cpu);
        std::printf("%s: entering Palm Cove %.2f ms (cpu %.2f), %s %.2f ms (cpu %.2f): %.2f (cpu %.2f)\n", what,
                    wall, cpu, baseName, baseWall, baseCpu, wall / baseWall, cpu / baseCpu);
    };
    if (baselineProgram)
        std::printf("Medians of %d processes a side, alternating; ratio of entering the level against entering it in "
                    "%s (aim <= 0.5 against the build before the entry's work)\n",
                    rounds, baselineProgram);
    else
        std::printf("Medians of %d processes a side, alternating; ratio of entering the level against loading its "
                    "scene alone (aim <= 2)\n",
                    rounds);
    print("cold (first in its process)", levelCold, sceneCold);
    print("warm (median of the entries after it)", levelWarm, sceneWarm);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool googleBenchmark = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--side=level") == 0)
            return RunSide(true);
        if (std::strcmp(argv[i], "--side=scene") == 0)
            return RunSide(false);
        if (std::strcmp(argv[i], "--side=restarts") == 0)
            return bundled_game::Run("zt_level_entry", [] {
                MeasureRestarts();
                return true;
            });
        if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            googleBenchmark = true;
    }
    if (!googleBenchmark) {
        const char* rounds = std::getenv("ZT_BENCH_ROUNDS");
        const char* baseline = std::getenv("BASELINE_BINARY");
        if (CompareInProcesses(argv[0], rounds ? std::max(1, std::atoi(rounds)) : 5,
                               baseline && *baseline ? baseline : nullptr) != 0)
            return 1;
        std::fflush(stdout);
        if (baseline && *baseline)
            return 0;
        const std::string restarts = std::string("'") + argv[0] + "' --side=restarts 2>/dev/null";
        return std::system(restarts.c_str()) == 0 ? 0 : 1;
    }
    return bundled_game::Run("zt_level_entry", [argc, argv] {
        RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_EnterLevelFromTheMap", "BM_LoadTheSceneAlone",
                                "Entering Palm Cove from the map against loading its scene alone (one process)");
        });
        return true;
    });
}
