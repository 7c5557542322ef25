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

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

} // namespace

int main(int argc, char** argv) {
    return bundled_game::Run("zt_level_entry", [argc, argv] {
        RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_EnterLevelFromTheMap", "BM_LoadTheSceneAlone",
                                "Entering Palm Cove from the map against loading its scene alone");
        });
        MeasureRestarts();
        return true;
    });
}
