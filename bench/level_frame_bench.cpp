// One frame of a full level on the bundled content, in the real game run headless: Palm Cove with every free
// cell of land built (hotels and shops in turn, the player's, working), its 15 passers-by, 100 tourists
// walking to the hotels and the income buildings counting their guests; the game's update and draw on the
// recording device. Against the same objects (the same models at the same places, the same tree below the
// same camera with the same panel beside it) updated and drawn as plain scene objects, without the
// simulation. Prints the ratio (aim <= 1.5) and the milliseconds a frame of each takes.
//
// Walkers that reach their hotel leave, passers-by that reach their goal too; between the timed frames new
// ones take their places, so that 100 tourists and 15 passers-by walk in every timed frame. No random event (breakdown, sale, drowning) interrupts: the medal times are
// out of reach, which keeps them waiting.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/hotel.h"
#include "game/move_controller.h"
#include "game/run_game.h"
#include "game/tourist.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/dsound/sound_manager.h"
#include "source/profile_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/windows/game_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int64_t kFrameTicks = platform::headless::kFrequency / 30;
const char* const kLevel = "location1";
constexpr int kTourists = 100;
const char* const kTouristName = "bench_tourist";

cGame* Game() {
    return cGame::GetCurrent();
}

// One frame of the whole game as the main loop runs it: the clock, the sound card and the sound thread's
// step move on with it, then the update and the draw.
void Frame() {
    static int frame = 0;
    platform::headless::SetCounter(platform::headless::GetCounter() + kFrameTicks);
    platform::headless::AdvanceAudioMs(33);
    platform::headless::ClearAudioOutput();
    platform::headless::ClearAudioEvents();
    if (++frame % 6 == 0)
        cSoundManager::Instance()->Update(true);
    Game()->Update(kFrame);
    Game()->Render();
    // The recording device keeps every call.
    platform::headless::ClearGpuRecords();
}

struct sScene {
    cGameLevel* level = nullptr;
    // The twin: plain objects with the level's models where the level shows them.
    cGameObject* plain = nullptr;
    std::vector<cHotel*> hotels;
    size_t nextHotel = 0;
    int buildings = 0;
};
sScene g_scene;

int CountTourists() {
    int walking = 0;
    for (cGameObject* child : g_scene.level->GetChildren())
        walking += child->name == kTouristName && !child->deletePending;
    return walking;
}

// New walkers for those that arrived, each to the next hotel in turn, and new passers-by for those that
// went (the level sends one every 2 s).
void TopUpWalkers() {
    for (int32_t count = cMoveController::GetCount(); count < cGameLevel::kMaxPassersBy; ++count)
        new cMoveController("walker", g_scene.level);
    if (g_scene.hotels.empty())
        return;
    for (int walking = CountTourists(); walking < kTourists; ++walking) {
        cHotel* hotel = g_scene.hotels[g_scene.nextHotel++ % g_scene.hotels.size()];
        // A hotel full of those that came before makes room: the walkers must always find a place.
        if (hotel->tourists + hotel->reserved >= hotel->capacity)
            hotel->tourists = 0;
        auto* walker = new cTouristController(kTouristName, hotel, g_scene.level);
        walker->RouteToHotel(hotel->footprint);
    }
}

// Every free land cell built, top-left first: a hotel where its footprint fits, else a shop.
void BuildEverything(cGameLevel* level) {
    cCellGrid& grid = level->grid;
    cBuildingManager* catalogue = cBuildingManager::Instance();
    const char* const kinds[] = {"hotel_button_0", "income_button_0", "income_button_1", "income_button_2"};
    int turn = 0;
    for (int32_t index = 0; index < static_cast<int32_t>(grid.cells.size()); ++index) {
        const sCell& cell = grid.cells[static_cast<size_t>(index)];
        if (!cell.available || cell.occupant != sCell::kFree || cell.water)
            continue;
        const int32_t column = index % grid.GetWidth(), row = index / grid.GetWidth();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const char* kind = kinds[(turn + attempt) % 4];
            auto found = catalogue->types.find(kind);
            if (found == catalogue->types.end())
                continue;
            const cBuildingType& type = found->second;
            const sCellRect rect{column, row, column + type.width, row + type.height};
            if (!grid.CheckPlacement(rect, &type))
                continue;
            cMapObject* placed = grid.OnBuild(index, kind, true);
            if (auto* building = dynamic_cast<cBuilding*>(placed)) {
                building->SetPlayerOwn(true);
                building->state = cBuilding::kWorking;
                if (auto* hotel = dynamic_cast<cHotel*>(building))
                    g_scene.hotels.push_back(hotel);
                ++g_scene.buildings;
            }
            ++turn;
            break;
        }
    }
    grid.SetBuildMode(false);
}

// A plain object for each of the level's visible objects, with its model and its place.
void CopyTree(cGameObject* from, cGameObject* to) {
    for (cGameObject* child : from->GetChildren()) {
        if (!child->properties.visible || child->deletePending)
            continue;
        auto* twin = new cGeometryObject(child->name, to);
        cModelInstance* instance = child->visual ? child->visual->GetModelInstance() : nullptr;
        if (instance && instance->GetModelResource())
            twin->SetModel(instance->GetModelResource()->GetName());
        twin->transform.SetLocal(child->transform.local);
        CopyTree(child, twin);
    }
}

bool Prepare() {
    cGame* game = Game();
    cGameLevel* level = game->RunLevel(kLevel);
    if (!level)
        return false;
    cGamePanel* panel = game->gamePanel.load();
    for (int i = 0; i < 600 && !(panel->goals.window && panel->goals.window->IsUp() &&
                                 panel->goals.window->GetState() == cGameWindow::kWorking);
         ++i)
        Frame();
    if (panel->goals.window)
        panel->goals.window->Hide();
    for (int i = 0; i < 600 && !level->started; ++i)
        Frame();
    if (!level->started) {
        std::fprintf(stderr, "the level never started\n");
        return false;
    }
    // The play goes on as long as it is measured; no medal time runs out, so no random event comes.
    panel->frozen = false;
    panel->goals.goldTime = panel->goals.silverTime = panel->goals.bronzeTime = 1.0e9f;
    level->startRandomAt = -1.0f;
    BuildEverything(level);
    g_scene.level = level;
    TopUpWalkers();
    // A minute of play: the walkers spread out over their ways.
    for (int i = 0; i < 60 * 30; ++i) {
        Frame();
        if (i % 30 == 0)
            TopUpWalkers();
    }
    TopUpWalkers();
    std::printf("Palm Cove full: %d buildings (%zu hotels), %d passers-by, %d tourists walking\n",
                g_scene.buildings, g_scene.hotels.size(), cMoveController::GetCount(), CountTourists());

    // The twin beside it, as the level shows now, in a window of its own below the same camera; hidden while
    // the level is measured and the other way round.
    auto* plain = new cGameWindow("plain_level", nullptr, false);
    plain->transform.SetLocal(level->transform.local);
    CopyTree(level, plain);
    cGameObjectManager* manager = cGameObjectManager::Instance();
    manager->PostAttach(plain, manager->GetCamera(), tObjectHandler());
    Frame();
    plain->SetVisible(false);
    g_scene.plain = plain;
    return true;
}

void Show(bool levelShown) {
    g_scene.level->SetVisible(levelShown);
    g_scene.plain->SetVisible(!levelShown);
    // The game lets go of a level it finds hidden: shown again, it is the running level again.
    if (levelShown)
        Game()->level = g_scene.level;
}

void BM_FullLevelFrame(benchmark::State& state) {
    Show(true);
    for (auto _ : state) {
        Frame();
        state.PauseTiming();
        TopUpWalkers();
        state.ResumeTiming();
    }
}

void BM_PlainObjectsFrame(benchmark::State& state) {
    Show(false);
    for (auto _ : state)
        Frame();
    Show(true);
}

BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);
BENCHMARK(BM_PlainObjectsFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);

int g_argc = 0;
char** g_argv = nullptr;
bool g_ran = false;

// Between frames of the real run: once the loading is over, a player of its own, then the measurements.
void OnIdle() {
    platform::headless::ClearGpuRecords();
    cGame* game = Game();
    cMainMenuScreen* menu = game ? game->mainMenu.load() : nullptr;
    cLevelMap* map = game ? game->levelMap.load() : nullptr;
    if (!g_ran && menu && map && (menu->IsUp() || menu->GetState() == cGameWindow::kWorking)) {
        g_ran = true;
        if (!GetCurrentProfile())
            cProfileManager::Instance()->CreateProfile(u"bench");
        if (!Prepare()) {
            std::fprintf(stderr, "the full level could not be set up\n");
            return;
        }
        RunInterleaved(g_argc, g_argv, [](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_FullLevelFrame", "BM_PlainObjectsFrame",
                                "A frame of full Palm Cove against its objects as plain scene objects");
            // The times are in the benchmarks' unit, milliseconds.
            double level = 0.0, plain = 0.0;
            if (reporter.GetTime("BM_FullLevelFrame", level) && reporter.GetTime("BM_PlainObjectsFrame", plain))
                std::printf("  a frame: %.2f ms (the plain objects: %.2f ms)\n", level, plain);
        });
        return; // the script runs out: the loop quits
    }
    platform::headless::PushIdle(kFrameTicks);
}

} // namespace

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    // The bundled content in a working folder of its own, the settings beside it.
    char folder[] = "/tmp/zt_level_frame_XXXXXX";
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
