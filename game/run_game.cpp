#include "game/run_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/game_level.h"
#include "game/game_object_types.h"
#include "game/game_state.h"
#include "game/level_event.h"
#include "game/level_script.h"
#include "game/map_object.h"
#include "game/move_controller.h"
#include "game/quest_manager.h"
#include "game/tourist.h"
#include "platform/files.h"
#include "platform/window.h"
#include "source/Archiver/archiver.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_resource.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/profile_manager.h"
#include "source/random.h"
#include "source/resource/resource_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/script/script_server.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/thread.h"
#include "source/windows/cards_game.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/game_loading_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/game_window.h"
#include "source/windows/global_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "source/windows/ispy_game.h"
#include "source/windows/level_map.h"

namespace {

// The data version of the saved game states.
constexpr uint32_t kGameStateVersion = 8;

// Whether the command line holds the word itself (not merely a word containing it).
bool HasCommandWord(const char* commandLine, const char* word) {
    std::istringstream words(commandLine ? commandLine : "");
    std::string found;
    while (words >> found) {
        if (found == word)
            return true;
    }
    return false;
}

// "-pack": writes the "data" and "localization" groups as archives beside them, once every resource type
// is known (so each file keeps its type in the archive). Returns the exit code: a failed write is not
// reported as success.
int PackGroups(bool compress) {
    cResourceManager* manager = cResourceManager::Instance();
    const int mode = compress ? kPackDefault : kPackRaw;
    bool packed = manager->PackGroupToFile("data", "my_data", mode);
    packed = manager->PackGroupToFile("localization", "my_localization", mode) && packed;
    return packed ? 0 : 1;
}

// Tells the player `tell` with the content's texts of those names ("" where one is missing), read from the
// content alone: it mounts as packing mounts it, every resource type known, without a window or a sound
// thread. Told while those services stand (a box shown after they went no longer took the Enter key);
// everything goes afterwards, the settings' object too (the services bind their settings into it), so that a
// start that goes on builds it and its services anew, as any start does.
void TellWithContentTexts(const std::vector<const char*>& names,
                          const std::function<void(const std::vector<std::string>&)>& tell) {
    cGraphics::Create();
    CreateGameServices(false, false);
    MountGroups();
    cGame::LoadConfigTexts();
    std::vector<std::string> texts;
    for (const char* name : names)
        texts.push_back(WideToUtf8(cTextManager::Instance()->GetText(name)));
    // No worker thread is left running into a notice's own process.
    cThread::StopAll();
    tell(texts);
    SingletoneBase::DestroyAll();
}

// The content's text, or without it the words that still tell the player what happens.
std::string TextOr(const std::string& text, const char* fallback) {
    return text.empty() ? fallback : text;
}

// A start that waits for a copy on its way out says so on the screen until the wait ends.
std::unique_ptr<platform::cSystemNotice> ShowWaitingForCopy(std::string folder) {
    std::unique_ptr<platform::cSystemNotice> notice;
    TellWithContentTexts({"waiting_for_copy_title", "waiting_for_copy_text"}, [&](const auto& texts) {
        notice = std::make_unique<platform::cSystemNotice>(
            TextOr(texts[0], "zt"),
            TextOr(texts[1], "zt waits for its other copy on this data folder to close.\nData folder: ") + folder);
    });
    return notice;
}

// A copy on the same data folder holds it but did not come forward, nor go: the player reads it in a box on
// the screen, in the game's texts, read from the content alone. Only a copy that was reached and said nothing
// is called one that does not answer (stopped, hung); one still on its way out once the wait is over may be
// held up by a slow disk, or stuck; one out of this start's reach (a read-only data folder names no socket to
// a start with another runtime folder) may run well. Nothing is written.
void TellCopyRunning(std::string folder, platform::eRaise answer) {
    const bool leaving = answer == platform::eRaise::Leaving;
    const char* fallback = answer == platform::eRaise::NoAnswer
                               ? "zt already runs on this data folder but does not answer.\nData folder: "
                           : leaving ? "zt is still closing on this data folder.\nData folder: "
                                     : "zt already runs on this data folder.\nData folder: ";
    TellWithContentTexts({leaving ? "still_closing_title" : "not_answering_title",
                          answer == platform::eRaise::NoAnswer ? "not_answering_text"
                          : leaving                            ? "still_closing_text"
                                                               : "already_running_text"},
                         [&](const auto& texts) {
                             if (!platform::ShowSystemMessageBox(TextOr(texts[0], "zt"),
                                                                 TextOr(texts[1], fallback) + folder))
                                 std::printf("No message box could be shown\n");
                         });
}

// When the program started, as near as static initialisation gets: the start-up lines count from here.
const std::chrono::steady_clock::time_point s_programStart = std::chrono::steady_clock::now();

double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_programStart).count();
}

// The input slots and the screens as they change, printed for tests that drive the program from outside
// (with ZT_INPUT_TRACE set): "input: ready" once the first frame has read the input, each change of the
// keys and buttons, the pointer's moves ("input: pointer at X Y", window pixels), each game window of the
// scene camera entering a state ("screen: NAME working") and each hint popup anywhere entering one ("popup:
// NAME working": a button's or a building's popup under the resting mouse), each again with "drawn" once
// the first frame after it has been presented; "frames: still" or "steady" once no window's animation
// plays. For start-up measurements, stamped with the seconds since the program started: "startup: loading
// done at S s" on the first frame after the loading thread has built everything, and "startup: NAME STATE
// drawn at S s" the first time each screen state is drawn.
class cTracingFrameListener : public cFrameListener {
public:
    // frameMilliseconds > 0 stretches every frame to at least that long, as a loaded machine does.
    cTracingFrameListener(cFrameListener* inner, const cGame* game, int frameMilliseconds)
        : m_inner(inner), m_game(game), m_frameMilliseconds(frameMilliseconds) {}
    bool IsDeviceReady() override { return m_inner->IsDeviceReady(); }
    bool Update(float dt) override {
        if (m_frameMilliseconds > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (m_frameStart.time_since_epoch().count() != 0)
                std::this_thread::sleep_until(m_frameStart + std::chrono::milliseconds(m_frameMilliseconds));
            m_frameStart = std::max(now, std::chrono::steady_clock::now());
        }
        const bool more = m_inner->Update(dt);
        cInputManager* input = cInputManager::Instance();
        if (!m_ready) {
            // Making the device can take a while: input sent before this line may not be seen.
            m_ready = true;
            std::printf("input: ready\n");
        }
        TraceInput(*input);
        TraceFrameRate();
        TraceScreens();
        TracePopups();
        TraceRescue();
        TraceTourists();
        TraceBuildings();
        TraceIncome();
        TraceGlobalPanel();
        TraceDebugMode();
        if (!m_loaded && (!m_game->loadingWindow || m_game->loadingWindow->IsDone())) {
            m_loaded = true;
            std::printf("startup: loading done at %.3f s\n", SecondsSinceStart());
        }
        std::fflush(stdout);
        return more;
    }
    void UpdateInactive() override { m_inner->UpdateInactive(); }
    void Render() override {
        m_inner->Render();
        if (!m_firstFrames.empty()) {
            const double at = SecondsSinceStart();
            for (const std::string& name : m_firstFrames) {
                std::printf("screen: %s drawn\n", name.c_str());
                if (m_stamped.insert(name).second)
                    std::printf("startup: %s drawn at %.3f s\n", name.c_str(), at);
            }
            m_firstFrames.clear();
            std::fflush(stdout);
        }
        if (m_pointerDrawn) {
            std::printf("input: pointer at %ld %ld drawn\n", m_pointerX, m_pointerY);
            m_pointerDrawn = false;
            std::fflush(stdout);
        }
        if (!m_firstPopupFrames.empty()) {
            for (const std::string& line : m_firstPopupFrames)
                std::printf("popup: %s drawn\n", line.c_str());
            m_firstPopupFrames.clear();
            std::fflush(stdout);
        }
    }

private:
    // How the picture moves, which sets the loop's frame rate: each change.
    void TraceFrameRate() {
        const cWin32Application* application = cWin32Application::Peek();
        const int motion = application ? static_cast<int>(application->GetPictureMotion()) : 0;
        if (motion != m_motion)
            std::printf("frames: %s\n", motion == 2 ? "still" : motion == 1 ? "steady" : "lively");
        m_motion = motion;
    }
    void TraceInput(cInputManager& input) {
        const sInputState& keys = input.GetState(kSlotKeyboard);
        for (int k = 0; k < sInputState::kSize; ++k)
            if (keys.current[k] != keys.previous[k])
                std::printf("input: key 0x%02x %s\n", k, keys.current[k] ? "down" : "up");
        const sInputState& mouse = input.GetState(kSlotMouse);
        const sInputVector& cursor = input.GetPosition(kSlotMouse);
        for (int b = 0; b < platform::kMouseButtons; ++b)
            if (mouse.current[b] != mouse.previous[b])
                std::printf("input: button %d %s at %.0f %.0f\n", b, mouse.current[b] ? "down" : "up",
                            cursor.x, cursor.y);
        const long x = std::lround(cursor.x), y = std::lround(cursor.y);
        if (x != m_pointerX || y != m_pointerY) {
            std::printf("input: pointer at %ld %ld\n", x, y);
            m_pointerDrawn = true;
        }
        m_pointerX = x;
        m_pointerY = y;
        const sInputVector& delta = input.GetDelta(kSlotMouse);
        if (delta.z != 0.0f)
            std::printf("input: wheel %.0f\n", delta.z);
        std::u16string text;
        if (keys.HasChanged() && input.TranslateKey(text))
            std::printf("input: text %s\n", WideToUtf8(text).c_str());
    }

    void TraceScreens() {
        static const char* const kStates[] = {"hidden", "appearing", "working", "disappearing", "closed"};
        cGameObjectManager* manager = cGameObjectManager::Instance();
        std::map<std::string, int32_t> now;
        for (cGameObject* child : manager->GetCamera()->GetChildren())
            if (cGameWindow* window = dynamic_cast<cGameWindow*>(child)) {
                // Windows of one name (the main menu's options and the level's) report the one shown.
                const auto entry = now.emplace(window->name, window->GetState());
                if (!entry.second && entry.first->second == cGameWindow::kHidden)
                    entry.first->second = window->GetState();
                if (const cCardsGame* cards = dynamic_cast<const cCardsGame*>(window))
                    TraceCards(*cards);
                if (const cIspyGame* ispy = dynamic_cast<const cIspyGame*>(window))
                    TraceIspy(*ispy);
            }
        // The goals window and the pause window live under the level's panel, not the camera; a player waits
        // on them all the same.
        if (const cGamePanel* panel = cGameLevel::Panel()) {
            if (const cGameWindow* goals = panel->goals.window)
                now[goals->name] = goals->GetState();
            if (const cGameWindow* options = panel->inGameOptions)
                now[options->name] = options->GetState();
        }
        // So do the map's popups (a route's price, a location's goals), which live under the map.
        if (const cLevelMap* map = m_game->levelMap.load(std::memory_order_acquire))
            for (cGameObject* child : map->GetChildren())
                if (const cHintPopup* popup = dynamic_cast<const cHintPopup*>(child))
                    if (popup->GetState() != cGameWindow::kHidden)
                        now[popup->name] = popup->GetState();
        for (const auto& entry : now) {
            auto before = m_states.find(entry.first);
            const int32_t was = before == m_states.end() ? cGameWindow::kHidden : before->second;
            if (entry.second != was && entry.second >= 0 && entry.second <= cGameWindow::kClosed) {
                const std::string line = entry.first + " " + kStates[entry.second];
                std::printf("screen: %s\n", line.c_str());
                m_firstFrames.push_back(line);
            }
        }
        m_states.swap(now);
    }

    // Every hint popup's state changes, by the popup: several may share a name (one per building).
    void TracePopups() {
        static const char* const kStates[] = {"hidden", "appearing", "working", "disappearing", "closed"};
        std::map<const cHintPopup*, int32_t> now;
        cHintPopup::ForEach([&](const cHintPopup& popup) {
            const int32_t state = popup.GetState();
            now[&popup] = state;
            auto before = m_popups.find(&popup);
            const int32_t was = before == m_popups.end() ? cGameWindow::kHidden : before->second;
            if (state != was && state >= 0 && state <= cGameWindow::kClosed) {
                const std::string line = popup.name + " " + kStates[state];
                std::printf("popup: %s\n", line.c_str());
                m_firstPopupFrames.push_back(line);
            }
        });
        m_popups.swap(now);
    }

    // "cards: N in play" as a card game's pairs are taken: the game takes no click while a pair is compared,
    // so a player clicks the next pair once the last one has gone.
    void TraceCards(const cCardsGame& game) {
        const long inPlay = std::count_if(game.cards.begin(), game.cards.end(),
                                          [](const cGameObject* card) { return card->properties.enabled; });
        if (game.GetState() == cGameWindow::kWorking && inPlay != m_cardsInPlay)
            std::printf("cards: %ld in play\n", inPlay);
        m_cardsInPlay = game.GetState() == cGameWindow::kWorking ? inPlay : -1;
    }

    // "ispy: N in place" once the hidden-object game's N-th found thing has flown into its slot and nothing
    // moves or fades any more: what a player sees before looking for the next.
    void TraceIspy(const cIspyGame& game) {
        const bool working = game.GetState() == cGameWindow::kWorking;
        const long found = std::count_if(game.slots.begin(), game.slots.end(), [](const cIspyGame::sSlot& slot) {
            return !slot.pictureItem->properties.enabled;
        });
        if (working && game.flights.empty() && game.fades.empty() && found != m_ispyInPlace) {
            std::printf("ispy: %ld in place\n", found);
            m_ispyInPlace = found;
        }
        if (!working)
            m_ispyInPlace = -1;
    }

    // --- Drowning and rescue: "level: figure shown at X Y" (screen units) or "level: figure hidden" as the
    // current level's drowning figure comes and goes, "level: helicopter N" as the rescue helicopter's state
    // changes, "level: helicopter in sight" once a flight as it comes onto the screen, and "level: money N"
    // as the player's money does. ---
    void TraceRescue() {
        const cGameLevel* level = cGameLevel::GetCurrent();
        const cGameObject* figure = level ? level->CurrentFigure() : nullptr;
        const bool shown = figure && figure->properties.visible;
        if (shown != m_figureShown) {
            if (shown)
                std::printf("level: figure shown at %.0f %.0f\n", figure->transform.world.m[3][0],
                            figure->transform.world.m[3][1]);
            else
                std::printf("level: figure hidden\n");
            m_figureShown = shown;
        }
        const int32_t helicopter = level ? level->helicopterState : 0;
        if (helicopter != m_helicopterState)
            std::printf("level: helicopter %d\n", helicopter);
        m_helicopterState = helicopter;
        // Once a flight, when the helicopter's middle is a hundred units into the screen.
        const cGameObject* machine = level && helicopter != 0 ? level->helicopter : nullptr;
        const float x = machine ? machine->transform.world.m[3][0] : -1.0f;
        const bool inSight = machine && machine->properties.visible && x > 100.0f && x < 924.0f;
        if (inSight && !m_helicopterSeen)
            std::printf("level: helicopter in sight\n");
        m_helicopterSeen = helicopter != 0 && (m_helicopterSeen || inSight);
        const cGameState* state = cGameState::GetCurrent();
        const int32_t money = state ? state->money : 0;
        if (level && money != m_money)
            std::printf("level: money %d\n", money);
        m_money = money;
    }
    // --- Tourists: "level: tourists N" as the HUD's tourists change, "level: walking N" as the number of
    // tourists walking to the hotels does, "level: passers-by N" as the number of figures walking the
    // roads does. ---
    void TraceTourists() {
        const cGamePanel* panel = cGameLevel::GetCurrent() ? cGameLevel::Panel() : nullptr;
        const int32_t tourists = panel ? panel->hud.tourists : 0;
        if (tourists != m_tourists)
            std::printf("level: tourists %d\n", tourists);
        m_tourists = tourists;
        size_t walking = 0;
        for (const cTourist* point : cTourist::GetInstances())
            walking += point->walkers.size();
        if (walking != m_walking)
            std::printf("level: walking %zu\n", walking);
        m_walking = walking;
        const int32_t passers = cMoveController::GetCount(cGameLevel::GetCurrent());
        if (passers != m_passersBy)
            std::printf("level: passers-by %d\n", passers);
        m_passersBy = passers;
    }
    int32_t m_tourists = 0;
    size_t m_walking = 0;
    int32_t m_passersBy = 0;

    // --- Buildings: "level: NAME at COLUMN ROW STATE" as a player's building (by the top left cell of its
    // footprint) is placed or changes between "building", "working", "broken" and "other" (sold,
    // demolished); "level: materials N" as the player's materials change; "level: roads N" as the number of
    // road pieces on the field does; "level: started" once the island's objects have fallen into place and
    // the level takes clicks; "level: complete with medal N" (1 gold, 2 silver, 3 bronze, 0 none) once the
    // level is. ---
    void TraceBuildings() {
        cGameLevel* level = cGameLevel::GetCurrent();
        std::map<std::pair<int32_t, int32_t>, std::string> now;
        if (level) {
            for (cMapObject* object : level->grid.GetObjects()) {
                const cBuilding* building = dynamic_cast<const cBuilding*>(object);
                if (!building || !building->owned)
                    continue;
                const char* state = building->IsBroken()                      ? "broken"
                                    : building->state == cBuilding::kBuilding ? "building"
                                    : building->state == cBuilding::kWorking  ? "working"
                                                                              : "other";
                now[{building->footprint.x0, building->footprint.y0}] = building->name + " " + state;
            }
        }
        for (const auto& entry : now) {
            auto before = m_buildings.find(entry.first);
            if (before == m_buildings.end() || before->second != entry.second) {
                const std::string name = entry.second.substr(0, entry.second.find(' '));
                std::printf("level: %s at %d %d%s\n", name.c_str(), entry.first.first, entry.first.second,
                            entry.second.substr(name.size()).c_str());
            }
        }
        m_buildings.swap(now);
        const size_t roads = level ? level->grid.GetRoads().size() : 0;
        if (level && roads != m_roads)
            std::printf("level: roads %zu\n", roads);
        m_roads = roads;
        const cGameState* state = cGameState::GetCurrent();
        const int32_t materials = state ? state->materials : 0;
        if (level && materials != m_materials)
            std::printf("level: materials %d\n", materials);
        m_materials = materials;
        const bool started = level && level->started;
        if (started && !m_levelStarted)
            std::printf("level: started\n");
        m_levelStarted = started;
        const bool complete = level && level->complete;
        if (complete && !m_complete && cGameLevel::Panel())
            std::printf("level: complete with medal %d\n", cGameLevel::Panel()->goals.GetMedalRank());
        m_complete = complete;
    }
    // --- "debug: on" and "debug: off" as the cheat word switches the debug keys. ---
    void TraceDebugMode() {
        const cProfileManager* profiles = cProfileManager::Peek();
        const bool on = profiles && profiles->GetDebugMode();
        if (on != m_debugMode)
            std::printf("debug: %s\n", on ? "on" : "off");
        m_debugMode = on;
    }
    bool m_debugMode = false;

    // --- Income: "level: income TEXT" as the text of the HUD's income counter changes during a level. ---
    void TraceIncome() {
        const cGamePanel* panel = cGameLevel::GetCurrent() ? cGameLevel::Panel() : nullptr;
        const cGameObject* counter = panel ? panel->hud.incomeCounter : nullptr;
        const std::string text = counter ? counter->properties.GetProperty("text") : "";
        if (counter && text != m_income)
            std::printf("level: income %s\n", text.c_str());
        m_income = text;
    }
    std::string m_income;

    // --- The strip over the map: "panel: wealth TEXT", "panel: income TEXT" and "panel: research TEXT" as
    // the texts of its counters change while it is shown, as the player reads them. ---
    void TraceGlobalPanel() {
        const cGlobalPanel* panel = m_game->globalPanel.load(std::memory_order_acquire);
        const bool shown = panel && panel->properties.visible;
        const auto trace = [shown](const char* what, const cGameObject* counter, std::string& last) {
            const std::string text = shown && counter ? counter->properties.GetProperty("text") : "";
            if (!text.empty() && text != last)
                std::printf("panel: %s %s\n", what, text.c_str());
            last = text;
        };
        trace("wealth", panel ? panel->wealthText : nullptr, m_panelWealth);
        trace("income", panel ? panel->incomeText : nullptr, m_panelIncome);
        trace("research", panel ? panel->researchText : nullptr, m_panelResearch);
    }
    std::string m_panelWealth;
    std::string m_panelIncome;
    std::string m_panelResearch;

    std::map<std::pair<int32_t, int32_t>, std::string> m_buildings;
    int32_t m_materials = 0;
    size_t m_roads = 0;
    bool m_levelStarted = false;
    bool m_complete = false;

    bool m_figureShown = false;
    int32_t m_helicopterState = 0;
    bool m_helicopterSeen = false;
    int32_t m_money = 0;

    cFrameListener* m_inner;
    const cGame* m_game;
    int m_frameMilliseconds;
    std::chrono::steady_clock::time_point m_frameStart{};
    bool m_ready = false;
    bool m_loaded = false;
    int m_motion = 0;
    long m_cardsInPlay = -1;
    long m_ispyInPlace = -1;
    std::set<std::string> m_stamped;
    std::map<std::string, int32_t> m_states;
    // The windows' state changes of this turn, reported again once their first frame is drawn.
    std::vector<std::string> m_firstFrames;
    std::map<const cHintPopup*, int32_t> m_popups;
    std::vector<std::string> m_firstPopupFrames;
    long m_pointerX = -1;
    long m_pointerY = -1;
    // The pointer moved this turn: reported again once the frame that follows it is presented.
    bool m_pointerDrawn = false;
};


// The scene camera: the 1024 x 768 interface screen seen from 1800 units in front of the origin.
// The game on the mounted content: built, run until the loop ends, and the player's progress kept.
void PlayGame() {
    cDialogManager::Create();
    RegisterLevelEventTypes();
    // Before the game: its configuration declares the cursors into the current cursor manager.
    cCursorManager* cursors = cCursorManager::Create();
    cGame game;
    const uint32_t* screen = cGraphics::Instance()->GetScreenRect();
    int32_t* box = cGraphicsText::Instance()->textBox;
    box[0] = static_cast<int32_t>(screen[0]);
    box[1] = static_cast<int32_t>(screen[1]);
    box[2] = static_cast<int32_t>(screen[2]);
    box[3] = static_cast<int32_t>(screen[3]);
    SetUpSceneCamera();
    cursors->SetCursor("cursor");
    cursors->Show(true);
    cursors->SetupCamera();
    // The loading window has bound the "system_cursor" setting by now.
    cursors->SetHidden(SystemCursorFlag());

    const char* slowFrames = std::getenv("ZT_TRACE_FRAME_MS");
    cTracingFrameListener tracer(&game, &game, slowFrames ? std::atoi(slowFrames) : 0);
    const bool trace = std::getenv("ZT_INPUT_TRACE") != nullptr;
    cWin32Application::Instance()->Run(trace ? static_cast<cFrameListener*>(&tracer) : &game);
    // For tests that start a second copy while this one leaves: each sync of the last saves waits that long,
    // as a slow disk or a network home makes it, and says so.
    if (const char* slowSaves = std::getenv("ZT_TEST_SLOW_FINAL_SAVE_MS")) {
        const int milliseconds = std::atoi(slowSaves);
        platform::SetSyncHookForTests([milliseconds] {
            std::printf("final save: held %d ms\n", milliseconds);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        });
    }
    // The loop stops every thread when it ends; a loop left early may not have.
    cThread::StopAll();
    if (cProfile* profile = GetCurrentProfile())
        cProfileManager::Instance()->SaveProfile(profile);
}

} // namespace

void SetUpSceneCamera() {
    cCamera& camera = cGameObjectManager::Instance()->GetCamera()->camera;
    camera.SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
    cMatrix eye;
    eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
    eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
    camera.SetTransform(eye);
}

std::string BuildVersionString() {
    // __DATE__ is "Mmm dd yyyy" with a space before a one-digit day, as the version line wants.
    return std::string(__DATE__) + " " + __TIME__;
}

bool CreateWindowAndServices(const sStartupInfo& info) {
    cWin32Application* application = cWin32Application::Create();
    if (!application->CreateAppWindow(info, "zt", "Loading..."))
        return false;
    // Graphics (which makes the resource manager) before input: the order of creation is also the order
    // of the activation listeners and of destruction. Input opened later still reads the window's focus
    // and cursor as they are then.
    cGraphics* graphics = cGraphics::Create();
    const uint32_t screen[4] = {0, 0, 1024, 768};
    graphics->SetScreenRect(screen);
    const sVideoMode mode = graphics->GetRequestedMode();
    if (!graphics->CreateDevice(mode))
        return false;
    // A screen drawn pixel for pixel into the window is not filtered: the interface's pictures stay
    // sharp, and models ask for their own filter.
    if (application->GetClientWidth() == mode.width && application->GetClientHeight() == mode.height) {
        graphics->SetStoredTextureFilter(platform::kFilterNone);
        graphics->SetTextureFilter(platform::kFilterNone);
    }
    graphics->InitShaders(0x200, 0x200);
    cInputManager::Create()->Init(false);
    return true;
}

void CreateGameServices(bool withSound, bool withProfiles) {
    cScriptServer::Create();
    cQuestManager::Create();
    cLevelScript::Create();
    if (withProfiles)
        cProfileManager::Create()->Init(&CreateGameState, nullptr, kGameStateVersion);
    RegisterGameObjectTypes(cGameObjectManager::Create()->factory);
    cTextManager::Create();
    if (withSound)
        cSoundManager::Create();
    else
        RegisterSoundResources(cResourceManager::Instance());
}

void MountGroups() {
    cResourceManager* resources = cResourceManager::Instance();
    resources->GetGroup("data");
    resources->GetGroup("localization");
    resources->GetGroup("splash");
}

namespace {

// The settings' object, before anything is read: the short name comes first, as it names the settings folder
// and file.
cConfig* MakeConfig() {
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    return config;
}

} // namespace

int RunGame(const sStartupInfo& info) {
    cConfig* config = MakeConfig();
    const bool packing = HasCommandWord(info.commandLine, "-pack");
    // One copy for each data folder, claimed before the settings are read or the log is opened, and held
    // until the last byte is written. Packing writes nothing there and works beside a running game.
    cInstanceClaim instance;
    std::unique_ptr<platform::cSystemNotice> waiting;
    const bool claimed =
        !info.singleInstance || packing ||
        instance.Claim(config->SetUpFolder(), "zt", [&] { waiting = ShowWaitingForCopy(config->GetFolder()); });
    waiting.reset();
    // The notice's texts were read by services that went again, the settings' object with them.
    if (!cConfig::IsAlive()) {
        config = MakeConfig();
        config->SetUpFolder();
    }
    if (!claimed) {
        const platform::eRaise answer = instance.GetAnswer();
        std::printf("zt already runs on %s: %s\n", config->GetFolder().c_str(),
                    answer == platform::eRaise::Answered   ? "its window was brought forward"
                    : answer == platform::eRaise::NoAnswer ? "it did not answer"
                    : answer == platform::eRaise::Leaving  ? "it is leaving but has not let the folder go"
                                                           : "it could not be reached");
        std::fflush(stdout);
        if (answer != platform::eRaise::Answered)
            TellCopyRunning(config->GetFolder(), answer);
        SingletoneBase::DestroyAll();
        return 0;
    }
    if (packing) {
        // Packing needs every resource type but no window, device, input or sound thread: it works where no
        // display is. It reads and writes only the working folder (its log too), so it works beside a running
        // game: it neither reads the settings (a damaged file would be moved aside) nor makes the data
        // folder, and it builds no profile manager (a damaged index would be set aside and written again
        // under the running copy).
        cLog::Create()->Open();
        ZT_LOG(0, "Version: %s\n", BuildVersionString().c_str());
        cGraphics::Create();
        CreateGameServices(false, false);
        MountGroups();
        const int result = PackGroups(HasCommandWord(info.commandLine, "-compress"));
        cThread::StopAll();
        SingletoneBase::DestroyAll();
        return result;
    }
    config->Load();
    cLog::Create()->Open();
    ZT_LOG(0, "Version: %s\n", BuildVersionString().c_str());
    if (!instance.GetReport().empty())
        ZT_LOG(1, "%s", instance.GetReport().c_str());
    // The settings load before the log opens: a damaged file is reported again where the player finds it.
    std::string settingsReport = config->GetLoadReport();
    if (!settingsReport.empty())
        ZT_LOG(2, "%s", settingsReport.c_str());
    RandomSeed();

    int result = 0;
    if (CreateWindowAndServices(info)) {
        CreateGameServices(true);
        MountGroups();
        PlayGame();
    }
    // Every way out stops the worker threads before the services they use go.
    cThread::StopAll();
    config->Save();
    SingletoneBase::DestroyAll();
    return result;
}
