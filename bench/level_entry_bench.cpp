// Entering a level from the map on the bundled content, in the real game run headless: the game's own
// `cGame::RunLevel` for Palm Cove (the level made from its scene, its script run, its level document read and
// its grid laid out, the level started) and the scene's attachment, against loading the same scene alone (its
// objects made from the same scene description and attached the same way). Each side's objects go between
// the timed entries. Prints the ratio (aim <= 2).
//
// Then the memory across restarts: Palm Cove entered, played a few seconds and left for the map twenty
// times; the resident size after the twentieth against the size after the first (aim: within 5 %).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/profile_manager.h"
#include "source/resource/resource_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "sources/win32/application.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int64_t kFrameTicks = platform::headless::kFrequency / 30;
const char* const kLevel = "location1";

cGame* Game() {
    return cGame::GetCurrent();
}

// Frames of the whole game, as the main loop runs them (update only: the draws are not measured here).
void Frames(int count) {
    for (int i = 0; i < count; ++i) {
        Game()->Update(kFrame);
        // The recording device keeps every call, buffers' contents included.
        platform::headless::ClearGpuRecords();
    }
}

// The level is started, once it has been attached, and goes; the frames let the one before it go too.
void Leave(cGameLevel* level) {
    Frames(2);
    Game()->OnLevelStop(level);
    Frames(30);
}

void BM_EnterLevelFromTheMap(benchmark::State& state) {
    for (auto _ : state) {
        cGameLevel* level = Game()->RunLevel(kLevel);
        cGameObjectManager::Instance()->Update(0.0f);
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        Leave(level);
        state.ResumeTiming();
    }
}

void BM_LoadTheSceneAlone(benchmark::State& state) {
    cGameObjectManager* manager = cGameObjectManager::Instance();
    for (auto _ : state) {
        cResourceRef<cSceneResource> scene(kLevel);
        auto* object = new cGameObject(kLevel, nullptr);
        object->CreateChildren(scene->GetRoot());
        manager->PostAttach(object, manager->GetCamera(), tObjectHandler());
        manager->Update(0.0f);
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        object->DeleteLater();
        Frames(32);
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

void MeasureRestarts() {
    long first = 0;
    for (int run = 1; run <= 20; ++run) {
        cGameLevel* level = Game()->RunLevel(kLevel);
        Frames(90);
        Leave(level);
        if (run == 1)
            first = ResidentKb();
        if (std::getenv("ZT_BENCH_TRACE")) {
            size_t objects = 0;
            std::vector<cGameObject*> walk{cGameObjectManager::Instance()->GetCamera()};
            while (!walk.empty()) {
                cGameObject* at = walk.back();
                walk.pop_back();
                ++objects;
                for (cGameObject* child : at->GetChildren())
                    walk.push_back(child);
            }
            std::printf("run %d: %ld kB, %zu objects\n", run, ResidentKb(), objects);
        }
    }
    const long last = ResidentKb();
    std::printf("Resident size after 20 restarts of %s against after the first: %.3f (%ld kB, %ld kB)\n", kLevel,
                double(last) / double(first), last, first);
}

int g_argc = 0;
char** g_argv = nullptr;
bool g_ran = false;

// Between frames of the real run: once the loading is over, a player of its own, then the measurements;
// the run ends when they have.
void OnIdle() {
    // The recording device keeps every draw of the frames so far.
    platform::headless::ClearGpuRecords();
    cGame* game = Game();
    cMainMenuScreen* menu = game ? game->mainMenu.load() : nullptr;
    cLevelMap* map = game ? game->levelMap.load() : nullptr;
    if (!g_ran && menu && map && (menu->IsUp() || menu->GetState() == cGameWindow::kWorking)) {
        g_ran = true;
        if (!GetCurrentProfile())
            cProfileManager::Instance()->CreateProfile(u"bench");
        RunInterleaved(g_argc, g_argv, [](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_EnterLevelFromTheMap", "BM_LoadTheSceneAlone",
                                "Entering Palm Cove from the map against loading its scene alone");
        });
        MeasureRestarts();
        return; // the script runs out: the loop quits
    }
    platform::headless::PushIdle(kFrameTicks);
}

} // namespace

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    // The bundled content in a working folder of its own, the settings beside it.
    char folder[] = "/tmp/zt_level_entry_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string work = std::string(folder) + "/work";
    if (mkdir(work.c_str(), 0700) != 0)
        return 1;
    for (const char* group : {"data", "localization", "splash"})
        if (symlink((std::string(ZT_SOURCE_DIR) + "/content/" + group).c_str(), (work + "/" + group).c_str()) != 0)
            return 1;
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data_home").c_str(), 1);
    if (chdir(work.c_str()) != 0)
        return 1;
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::headless::ResetGpu();
    platform::headless::ResetAudio();
    platform::headless::SetScreenSize(1920, 1080);
    platform::headless::SetIdleHook(&OnIdle);
    platform::headless::PushIdle(kFrameTicks);
    sStartupInfo info;
    const int result = RunGame(info);
    if (!g_ran)
        std::fprintf(stderr, "the game never reached its main menu\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return g_ran ? result : 1;
}
