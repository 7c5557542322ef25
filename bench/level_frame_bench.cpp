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
// With ZT_BENCH_TILED=1, the same island tiled 4 x 4 as well: fifteen more levels of Palm Cove beside it, each
// built and walked the same way, against sixteen plain twins; prints what a tiled frame costs against the 1x
// frame on each side (aim: the level's at most 20; linear is 16), so that a pass that grows faster than its
// content shows.
//
// Walkers that reach their hotel leave, passers-by that reach their goal too; between the timed frames new
// ones take their places, so that 100 tourists and 15 passers-by walk in every timed frame. No random event (breakdown, sale, drowning) interrupts: the medal times are
// out of reach, which keeps them waiting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// One island: the level and its twin.
struct sTile {
    cGameLevel* level = nullptr;
    // The twin: plain objects with the level's models where the level shows them.
    cGameObject* plain = nullptr;
    std::vector<cHotel*> hotels;
    size_t nextHotel = 0;
    int buildings = 0;
};

constexpr int kTilesPerSide = 4;
// The first is the island the game entered; the others are the tiled copies.
std::vector<sTile> g_tiles;

int CountChildren(const sTile& tile, const char* name) {
    int walking = 0;
    for (cGameObject* child : tile.level->GetChildren())
        walking += child->name == name && !child->deletePending;
    return walking;
}

int CountTourists(const sTile& tile) {
    return CountChildren(tile, kTouristName);
}

// New walkers for those that arrived, each to the next hotel in turn, and new passers-by for those that
// went (the level sends one every 2 s; a tile has as many of its own).
void TopUpWalkers(sTile& tile) {
    // One pass over the level's children for both counts, between timed frames: what it leaves in the caches
    // is what the frame after it finds.
    int passersBy = 0, tourists = 0;
    for (cGameObject* child : tile.level->GetChildren()) {
        if (child->deletePending)
            continue;
        passersBy += child->name == "walker";
        tourists += child->name == kTouristName;
    }
    for (int32_t count = passersBy; count < cGameLevel::kMaxPassersBy; ++count)
        new cMoveController("walker", tile.level);
    if (tile.hotels.empty())
        return;
    for (int walking = tourists; walking < kTourists; ++walking) {
        cHotel* hotel = tile.hotels[tile.nextHotel++ % tile.hotels.size()];
        // A hotel full of those that came before makes room: the walkers must always find a place.
        if (hotel->tourists + hotel->reserved >= hotel->capacity)
            hotel->tourists = 0;
        auto* walker = new cTouristController(kTouristName, hotel, tile.level);
        walker->RouteToHotel(hotel->footprint);
    }
}

void TopUpWalkers(size_t tiles) {
    for (size_t i = 0; i < tiles && i < g_tiles.size(); ++i)
        TopUpWalkers(g_tiles[i]);
}

// Every free land cell built, top-left first: a hotel where its footprint fits, else a shop.
void BuildEverything(sTile& tile) {
    cCellGrid& grid = tile.level->grid;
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
                    tile.hotels.push_back(hotel);
                ++tile.buildings;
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

// Plays frames until done says so, at most 600; what done says at the end.
template <class F> bool PlayUntil(const F& done) {
    for (int i = 0; i < 600 && !done(); ++i)
        Frame();
    return done();
}

// The level's start as a player makes it: its goals window comes up and is closed, and the island falls into
// place.
bool StartLevel(cGameLevel* level) {
    cGamePanel* panel = Game()->gamePanel.load();
    PlayUntil([panel] {
        return panel->goals.window && panel->goals.window->IsUp() &&
               panel->goals.window->GetState() == cGameWindow::kWorking;
    });
    if (panel->goals.window)
        panel->goals.window->Hide();
    if (!PlayUntil([level] { return level->started; })) {
        std::fprintf(stderr, "the level never started\n");
        return false;
    }
    return true;
}

// The play goes on as long as it is measured; no medal time runs out, so no random event comes.
void KeepPlaying() {
    cGamePanel* panel = Game()->gamePanel.load();
    panel->frozen = false;
    panel->goals.goldTime = panel->goals.silverTime = panel->goals.bronzeTime = 1.0e9f;
    for (sTile& tile : g_tiles)
        tile.level->startRandomAt = -1.0f;
}

// Plays that many frames with the first tiles' walkers kept up.
void PlayWalking(int frames, size_t tiles) {
    TopUpWalkers(tiles);
    for (int i = 0; i < frames; ++i) {
        Frame();
        if (i % 30 == 0)
            TopUpWalkers(tiles);
    }
    TopUpWalkers(tiles);
}

size_t CountObjects(const cGameObject* object) {
    size_t count = 1;
    for (const cGameObject* child : object->GetChildren())
        count += CountObjects(child);
    return count;
}

// The other islands of the 4 x 4 tiling: each another level of Palm Cove, started and built like the first,
// placed beside it. The newest level is the walkers' and the panel's; the islands are the same, cell for
// cell, so every walker finds its ways on that grid as on its own.
bool AddTiles() {
    const cGameLevel* first = g_tiles[0].level;
    cLevelMap* map = Game()->levelMap.load();
    sLevelDesc description;
    if (map)
        description = map->GetLevelDesc(kLevel);
    const float across = static_cast<float>(first->grid.GetWidth()) * first->grid.GetCellWidth();
    const float down = static_cast<float>(first->grid.GetHeight()) * first->grid.GetCellHeight();
    cGameObjectManager* manager = cGameObjectManager::Instance();
    for (int t = 1; t < kTilesPerSide * kTilesPerSide; ++t) {
        auto* level = new cGameLevel(kLevel, description);
        // Shown before it is attached, as the game shows a level it enters, so that the next tile's making
        // finds it open.
        level->Show();
        manager->PostAttach(level, manager->GetCamera(), tObjectHandler());
        if (!StartLevel(level))
            return false;
        cMatrix local = first->transform.local;
        local.m[3][0] += across * static_cast<float>(t % kTilesPerSide);
        local.m[3][1] -= down * static_cast<float>(t / kTilesPerSide);
        level->transform.SetLocal(local);
        g_tiles.emplace_back();
        g_tiles.back().level = level;
        BuildEverything(g_tiles.back());
    }
    KeepPlaying();
    return true;
}

// The twin beside each island, as the level shows now, in a window of its own below the same camera; out of
// the tree while the level is measured and the other way round.
void MakeTwins() {
    for (sTile& tile : g_tiles) {
        auto* plain = new cGameWindow("plain_level", nullptr, false);
        plain->transform.SetLocal(tile.level->transform.local);
        plain->transform.SetColour(tile.level->transform.colour);
        plain->properties.visible = true;
        CopyTree(tile.level, plain);
        tile.plain = plain;
    }
}

void PrintTiles(const char* what, size_t tiles) {
    int buildings = 0, walkers = 0;
    size_t objects = 0;
    for (size_t i = 0; i < tiles; ++i) {
        buildings += g_tiles[i].buildings;
        walkers += CountChildren(g_tiles[i], "walker") + CountTourists(g_tiles[i]);
        objects += CountObjects(g_tiles[i].level);
    }
    std::printf("%s: %d buildings, %d walkers, %zu objects in the level%s\n", what, buildings, walkers, objects,
                tiles > 1 ? "s" : "");
}

bool Prepare(bool tiled) {
    // The level as a player has it: the welcome read, the menu and the map gone.
    if (!bundled_game::LeaveTheMenu())
        return false;
    cGameLevel* level = Game()->RunLevel(kLevel);
    if (!level || !StartLevel(level))
        return false;
    g_tiles.emplace_back();
    g_tiles[0].level = level;
    KeepPlaying();
    BuildEverything(g_tiles[0]);
    // A minute of play: the walkers spread out over their ways.
    PlayWalking(60 * 30, 1);
    // What the frame has up beside the level: no menu, no map, no story window.
    std::printf("shown below the camera:");
    for (cGameObject* child : cGameObjectManager::Instance()->GetCamera()->GetChildren())
        if (child->properties.visible && !child->deletePending)
            std::printf(" %s", child->name.c_str());
    std::printf("\n");
    std::printf("Palm Cove full: %d buildings (%zu hotels), %d passers-by, %d tourists walking\n",
                g_tiles[0].buildings, g_tiles[0].hotels.size(), CountChildren(g_tiles[0], "walker"),
                CountTourists(g_tiles[0]));
    if (!tiled) {
        MakeTwins();
        platform::headless::SetGpuRecording(false);
        return true;
    }
    if (!AddTiles())
        return false;
    // The new tiles' walkers spread out too.
    PlayWalking(20 * 30, g_tiles.size());
    PrintTiles("Palm Cove full", 1);
    PrintTiles("Tiled 4 x 4", g_tiles.size());
    MakeTwins();
    platform::headless::SetGpuRecording(false);
    return true;
}

// The first tiles in the tree, as levels or as their twins, and the rest out of it.
void Show(size_t tiles, bool levelShown) {
    cGameObject* camera = cGameObjectManager::Instance()->GetCamera();
    for (size_t i = 0; i < g_tiles.size(); ++i) {
        const bool in = i < tiles;
        g_tiles[i].level->node->SetParent(in && levelShown ? camera : nullptr, false);
        g_tiles[i].plain->node->SetParent(in && !levelShown ? camera : nullptr, false);
    }
    Game()->level = g_tiles[0].level;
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
size_t CountDraws(size_t tiles, bool levelShown) {
    Show(tiles, levelShown);
    Frame();
    StepMachinery();
    Game()->Update(bundled_game::kFrame);
    platform::headless::ClearGpuRecords();
    Game()->Render();
    return platform::headless::CountGpuCalls(platform::headless::eGpuCall::DrawIndexed) +
           platform::headless::CountGpuCalls(platform::headless::eGpuCall::Draw);
}

// Putting a side into the tree makes its first frame build again, over the whole tree, what the passes keep
// (the lists of children that take input, the draw items, the world matrices), and leaves the caches full of
// the side that ran before: that is the bench's own doing, not a frame a player has. A repetition starts after
// a few frames played untimed, so that it measures the same frame whatever ran before it and however many
// frames it times (30 tiled, 150 at 1x).
constexpr int kSettleFrames = 5;

void Settle(size_t tiles, bool levelShown) {
    for (int i = 0; i < kSettleFrames; ++i) {
        Frame();
        if (levelShown)
            TopUpWalkers(tiles);
    }
}

void LevelFrames(benchmark::State& state, size_t tiles) {
    Show(tiles, true);
    Settle(tiles, true);
    for (auto _ : state) {
        TimedFrame(state);
        state.PauseTiming();
        TopUpWalkers(tiles);
        state.ResumeTiming();
    }
}

void PlainFrames(benchmark::State& state, size_t tiles) {
    Show(tiles, false);
    Settle(tiles, false);
    for (auto _ : state)
        TimedFrame(state);
    Show(1, true);
}

void BM_FullLevelFrame(benchmark::State& state) {
    LevelFrames(state, 1);
}
void BM_PlainObjectsFrame(benchmark::State& state) {
    PlainFrames(state, 1);
}
void BM_TiledLevelFrame(benchmark::State& state) {
    LevelFrames(state, g_tiles.size());
}
void BM_TiledPlainFrame(benchmark::State& state) {
    PlainFrames(state, g_tiles.size());
}

BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);
BENCHMARK(BM_PlainObjectsFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    return bundled_game::Run("zt_level_frame", [argc, argv] {
        // The tiles are levels of their own, and the newest level serves the panel: the 1x frame of a tiled
        // run is not the 1x frame of a plain run, which is kept as it was for comparisons between builds.
        const char* tiledSetting = std::getenv("ZT_BENCH_TILED");
        const bool tiled = tiledSetting && *tiledSetting && std::string(tiledSetting) != "0";
        if (!Prepare(tiled))
            return false;
        if (tiled) {
            benchmark::RegisterBenchmark("BM_TiledLevelFrame", BM_TiledLevelFrame)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(30)
                ->Repetitions(5);
            benchmark::RegisterBenchmark("BM_TiledPlainFrame", BM_TiledPlainFrame)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(30)
                ->Repetitions(5);
        }
        const size_t levelDraws = CountDraws(1, true), plainDraws = CountDraws(1, false);
        const size_t tiledDraws = tiled ? CountDraws(g_tiles.size(), true) : 0;
        const size_t tiledPlainDraws = tiled ? CountDraws(g_tiles.size(), false) : 0;
        Show(1, true);
        RunInterleaved(argc, argv, [&](const cRatioReporter& reporter) {
            reporter.PrintRatio("BM_FullLevelFrame", "BM_PlainObjectsFrame",
                                "A frame of full Palm Cove against its objects as plain scene objects");
            reporter.PrintRatio("BM_TiledLevelFrame", "BM_TiledPlainFrame",
                                "A frame of Palm Cove tiled 4 x 4 against its objects as plain scene objects");
            reporter.PrintRatio("BM_TiledLevelFrame", "BM_FullLevelFrame",
                                "A frame of Palm Cove tiled 4 x 4 against the 1x frame (aim <= 20; linear: 16)");
            reporter.PrintRatio("BM_TiledPlainFrame", "BM_PlainObjectsFrame",
                                "The plain objects tiled 4 x 4 against their 1x frame");
            // The times are in the benchmarks' unit, milliseconds.
            double level = 0.0, plain = 0.0, tiled = 0.0, tiledPlain = 0.0;
            if (reporter.GetTime("BM_FullLevelFrame", level) && reporter.GetTime("BM_PlainObjectsFrame", plain))
                std::printf("  a frame: %.2f ms (the plain objects: %.2f ms); draws: %zu (the plain objects: %zu)\n",
                            level, plain, levelDraws, plainDraws);
            if (reporter.GetTime("BM_TiledLevelFrame", tiled) && reporter.GetTime("BM_TiledPlainFrame", tiledPlain))
                std::printf("  a tiled frame: %.2f ms (the plain objects: %.2f ms); draws: %zu (the plain objects: "
                            "%zu)\n",
                            tiled, tiledPlain, tiledDraws, tiledPlainDraws);
        });
        return true;
    });
}
