// Entering a level from the map on the bundled content, in the real game run headless: the game's own
// `cGame::RunLevel` for Palm Cove (the level made from its scene, its script run, its level document read and
// its grid laid out, the level started) and the scene's attachment, against loading the same scene alone (its
// objects made from the same scene description and attached the same way). Each side's objects leave the
// tree between the timed entries, so that each starts with nothing of the level loaded. Prints the ratio
// (aim <= 2). The main thread is pinned to the first processor: on a loaded machine read the processor time
// column, or run the two sides in alternating processes (bench/alternate.sh).
//
// Then the memory across restarts: Palm Cove entered, played three seconds and left for the map twenty
// times; the resident size after the twentieth against the size after the first (aim: within 5 %), and what
// stays loaded after each (ZT_BENCH_TRACE=1 prints every run).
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
#include "source/directx/graphics_resources.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/dsound/sound_resource.h"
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

// Frames of the whole game, as the main loop runs them, updated and drawn. The clock moves on with them, the
// sound card plays each frame's time and the sound thread takes its steps (every 200 ms) by that clock, as in
// a real run; else every sound played and every music faded out would stay for ever.
void Frames(int count) {
    static int frame = 0;
    for (int i = 0; i < count; ++i) {
        platform::headless::SetCounter(platform::headless::GetCounter() + kFrameTicks);
        platform::headless::AdvanceAudioMs(33);
        platform::headless::ClearAudioOutput();
        platform::headless::ClearAudioEvents();
        if (++frame % 6 == 0)
            cSoundManager::Instance()->Update(true);
        Game()->Update(kFrame);
        Game()->Render();
        // The recording device keeps every call, buffers' contents included.
        platform::headless::ClearGpuRecords();
    }
}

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
