// One frame of a full level on the bundled content, in the real game run headless: Palm Cove with every free
// cell of land built (hotels and shops in turn, the player's, working), its 15 passers-by, 100 tourists
// walking to the hotels and the income buildings counting their guests; the game's update and draw. Against
// the same objects (the same models at the same places and colours, in the same draw order, the same tree
// below the same camera with the same panel beside it) updated and drawn as plain scene objects, without the
// simulation. Prints the ratio (aim <= 1.5), the milliseconds a frame of each takes and the draws of each.
//
// Both sides have the same tree: the side not measured is taken out of it, not hidden. The time is the
// game's: the recording device only counts its calls, and the clock's step, the test sound card's and the
// sound thread's work between the frames are left out of it.
//
// Walkers that reach their hotel leave, passers-by that reach their goal too; between the timed frames new
// ones take their places, so that 100 tourists and 15 passers-by walk in every timed frame. No random event (breakdown, sale, drowning) interrupts: the medal times are
// out of reach, which keeps them waiting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bundled_game.h"
#include "bench/ratio_reporter.h"
#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/hotel.h"
#include "game/move_controller.h"
#include "game/tourist.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/dsound/sound_manager.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "source/windows/game_panel.h"

namespace {

using bundled_game::Frame;
using bundled_game::Game;

const char* const kLevel = "location1";
constexpr int kTourists = 100;
const char* const kTouristName = "bench_tourist";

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
        // What decides whether and in which order it is drawn: an object faded out is not drawn.
        twin->transform.SetColour(child->transform.colour);
        twin->sortKey = child->sortKey;
        twin->lightReceiver = child->lightReceiver;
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

    // The twin beside it, as the level shows now, in a window of its own below the same camera; out of the
    // tree while the level is measured and the other way round.
    auto* plain = new cGameWindow("plain_level", nullptr, false);
    plain->transform.SetLocal(level->transform.local);
    plain->transform.SetColour(level->transform.colour);
    plain->properties.visible = true;
    CopyTree(level, plain);
    g_scene.plain = plain;
    platform::headless::SetGpuRecording(false);
    return true;
}

void Show(bool levelShown) {
    cGameObject* camera = cGameObjectManager::Instance()->GetCamera();
    g_scene.level->node->SetParent(levelShown ? camera : nullptr, false);
    g_scene.plain->node->SetParent(levelShown ? nullptr : camera, false);
    if (levelShown)
        Game()->level = g_scene.level;
}

// What Frame does around the game's update and draw: the clock's step, the test sound card's time and, every
// sixth frame, the sound thread's step.
void StepMachinery() {
    static int frame = 0;
    platform::headless::SetCounter(platform::headless::GetCounter() + bundled_game::kFrameTicks);
    platform::headless::AdvanceAudioMs(33);
    platform::headless::ClearAudioOutput();
    platform::headless::ClearAudioEvents();
    if (++frame % 6 == 0)
        cSoundManager::Instance()->Update(true);
}

// A frame as Frame plays it, with the machinery's work left out of the time.
void TimedFrame(benchmark::State& state) {
    state.PauseTiming();
    StepMachinery();
    state.ResumeTiming();
    Game()->Update(bundled_game::kFrame);
    Game()->Render();
}

// The draws of one frame of a side, counted after a frame to settle.
size_t CountDraws(bool levelShown) {
    Show(levelShown);
    Frame();
    StepMachinery();
    Game()->Update(bundled_game::kFrame);
    platform::headless::ClearGpuRecords();
    Game()->Render();
    return platform::headless::CountGpuCalls(platform::headless::eGpuCall::DrawIndexed) +
           platform::headless::CountGpuCalls(platform::headless::eGpuCall::Draw);
}

void BM_FullLevelFrame(benchmark::State& state) {
    Show(true);
    for (auto _ : state) {
        TimedFrame(state);
        state.PauseTiming();
        TopUpWalkers();
        state.ResumeTiming();
    }
}

void BM_PlainObjectsFrame(benchmark::State& state) {
    Show(false);
    for (auto _ : state)
        TimedFrame(state);
    Show(true);
}

BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);
BENCHMARK(BM_PlainObjectsFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    return bundled_game::Run("zt_level_frame", [argc, argv] {
        if (!Prepare())
            return false;
        const size_t levelDraws = CountDraws(true), plainDraws = CountDraws(false);
        Show(true);
        RunInterleaved(argc, argv, [&](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_FullLevelFrame", "BM_PlainObjectsFrame",
                                "A frame of full Palm Cove against its objects as plain scene objects");
            // The times are in the benchmarks' unit, milliseconds.
            double level = 0.0, plain = 0.0;
            if (reporter.GetTime("BM_FullLevelFrame", level) && reporter.GetTime("BM_PlainObjectsFrame", plain))
                std::printf("  a frame: %.2f ms (the plain objects: %.2f ms); draws: %zu (the plain objects: %zu)\n",
                            level, plain, levelDraws, plainDraws);
        });
        return true;
    });
}
