#pragma once
// What the benchmarks of the whole game share: the real run function on the bundled content, headless, in a
// working folder of its own with its settings beside it; a player of their own once the main menu is up;
// and frames played the way the main loop plays them.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/dsound/sound_manager.h"
#include "source/profile_manager.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"

namespace bundled_game {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int64_t kFrameTicks = platform::headless::kFrequency / 30;

inline cGame* Game() {
    return cGame::GetCurrent();
}

// One frame of the whole game, updated and drawn. The clock moves on with it, the sound card plays its time
// and the sound thread takes its step (every 200 ms) by that clock, as in a real run; else every sound played
// and every music faded out would stay for ever.
inline void Frame() {
    static int frame = 0;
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

inline void Frames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

// A new player's way from the main menu to where a level is entered: the welcome the story shows a new profile
// read and closed (its dialog, then its document), the menu's start taken to the map, and the map gone as it goes
// when an island is chosen. Else the welcome document stays up over the level as a modal window, and the menu
// stays shown beside it: a level no player sees. False when a step does not come within a minute of frames.
inline bool LeaveTheMenu() {
    cGame* game = Game();
    bool welcomed = false;
    for (int i = 0; i < 1800 && !welcomed; ++i) {
        Frame();
        cDialogManager* dialogs = cDialogManager::Peek();
        if (!dialogs)
            continue;
        // Hiding a window calls the script that may open the next one: a copy of the list is walked.
        const std::vector<cGameWindow*> open = dialogs->GetOpenWindows();
        for (cGameWindow* window : open) {
            if (!window->IsUp() || window->GetState() != cGameWindow::kWorking)
                continue;
            welcomed = welcomed || window->name == "document_welcome";
            window->Hide();
        }
    }
    cLevelMap* map = game->levelMap.load();
    cMainMenuScreen* menu = game->mainMenu.load();
    if (!welcomed || !map || !menu) {
        std::fprintf(stderr, "the welcome never came\n");
        return false;
    }
    game->OnGame(nullptr);
    for (int i = 0; i < 1800 && map->GetState() != cGameWindow::kWorking; ++i)
        Frame();
    // As a click on an island: the global panel goes at once, the map when its zoom has played.
    cGlobalPanel* global = game->globalPanel.load();
    if (global && global->properties.visible)
        global->Hide();
    map->Hide();
    const auto shown = [map, menu, global] {
        return map->properties.visible || menu->properties.visible || (global && global->properties.visible);
    };
    for (int i = 0; i < 1800 && shown(); ++i)
        Frame();
    if (shown()) {
        std::fprintf(stderr, "the menu or the map never went\n");
        return false;
    }
    return true;
}

inline std::function<bool()>& ReadyHook() {
    static std::function<bool()> hook;
    return hook;
}
inline bool& Ran() {
    static bool ran = false;
    return ran;
}

// Between frames of the real run: once the loading is over and the main menu up, a profile and then the
// benchmark's own work; the run ends when that returns (the script runs out and the loop quits).
inline void OnIdle() {
    platform::headless::ClearGpuRecords();
    cGame* game = Game();
    cMainMenuScreen* menu = game ? game->mainMenu.load() : nullptr;
    cLevelMap* map = game ? game->levelMap.load() : nullptr;
    if (!Ran() && menu && map && (menu->IsUp() || menu->GetState() == cGameWindow::kWorking)) {
        if (!GetCurrentProfile())
            cProfileManager::Instance()->CreateProfile(u"bench");
        Ran() = ReadyHook()();
        return;
    }
    platform::headless::PushIdle(kFrameTicks);
}

// Runs the game; ready does the measuring and says whether it could. The exit code: 0 when it could.
inline int Run(const char* scratchName, std::function<bool()> ready) {
    ReadyHook() = std::move(ready);
    std::string pattern = std::string("/tmp/") + scratchName + "_XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return 1;
    const std::string folder = pattern;
    const std::string work = folder + "/work";
    if (mkdir(work.c_str(), 0700) != 0)
        return 1;
    for (const char* group : {"data", "localization", "splash"})
        if (symlink((std::string(ZT_SOURCE_DIR) + "/content/" + group).c_str(), (work + "/" + group).c_str()) != 0)
            return 1;
    setenv("XDG_DATA_HOME", (folder + "/data_home").c_str(), 1);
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
    if (!Ran())
        std::fprintf(stderr, "the game never reached its main menu, or the measurement could not be made\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return Ran() ? result : 1;
}

} // namespace bundled_game
