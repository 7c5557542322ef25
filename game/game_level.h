#pragma once
// The window that holds one running level: the island scene with its cell grid, the buildings and walkers
// on it, the level's script and properties, its sound effects, the timed and periodic level events, the
// drowning figures with the rescue helicopter, and the completion that ends the level with a medal. The game
// panel beside it is the level's user interface.
//
// The game makes a level from the level map (or a script's "load_level"); the level starts at once and
// again when it is attached to the scene (the second start rebuilds the same state). It raises
// "on_level_stop" when it is left for the map, and deletes itself once closed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/cell_grid.h"
#include "source/directx/graphics_resources.h"
#include "source/dsound/sound_resource.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_resource.h"
#include "source/script/script_server.h"
#include "source/windows/game_window.h"
#include "source/windows/level_map.h"

class cBuilding;
class cGamePanel;
class cLevelEvent;
class cMapObject;
class cTourist;
class cXmlNode;

class cGameLevel : public cGameWindow {
public:
    // One ambient sound the script asked for.
    struct sAmbientSound {
        cResourceRef<cSoundResource> sound;
        bool asMusic = false;
        float duration = 0.0f;
    };

    // Built from the scene of the level's name (and "stuff"), with its properties bound, its script loaded
    // and "OnLoading" called. Detached: the game posts it below the scene camera object. It becomes the
    // current level and the walkers' level.
    cGameLevel(const std::string& levelName, const sLevelDesc& description);
    // Lets its handle go first, so that every process-wide pointer to it reads null, and takes back every
    // handler it bound.
    ~cGameLevel() override;

    // The most recently made level, the level the walkers use and the level completed or left for the map;
    // each held by handle, so null once its level is gone.
    static cGameLevel* GetCurrent();
    static cGameLevel* GetWalkersLevel();
    static cGameLevel* GetStoppingLevel();
    // The walking speed on roads ("road_speed"): the game's, kept from one level to the next; a level made
    // without a game keeps its own.
    float GetRoadSpeed() const;
    // Passers-by walking at once, at most.
    static constexpr int32_t kMaxPassersBy = 15;
    // A road set holds a shape for every way four neighbours can join.
    static constexpr size_t kRoadShapes = 16;

    // Start: music, the window shows, "start" plays, the clock reads kClockBeforePlay, the periodic events
    // are rebuilt and the level is set up for a new run (Reinitialize).
    void Show() override;
    // The panel is disabled (when it is this level's), the island drops back and the window disappears;
    // waiting jobs are forgotten and the profile saved.
    void Hide() override;
    void ChangeState(int32_t newState) override;
    // Appearing waits for the effect window to go; once appeared, the goals open.
    bool UpdateAppear(float dt) override;
    // Disappearing waits for the effect window; once gone, the panel and the effect window hide.
    bool UpdateDisappear(float dt) override;
    // The window, then the game time of the frame (play time and level clock).
    void Update(float dt) override;

    // A new run: figures hidden, panel frozen, clock kClockBeforePlay, the game state, grid and job list
    // reset, the script's "Initialize", the pending timed events, and neither paused nor stopped.
    void Reinitialize();
    // The frame's game time step: 0 while the panel is frozen or stopped, the script pauses the level, or the
    // options, goals or effect window show.
    float GetGameStep(float dt) const;
    // Periodic events and the drowning check run: always once no medal can be won, else only after the
    // script's "start_random_at" time on the level clock.
    bool RandomEventsOpen() const;

    // Handlers bound on the panel, its options and the goals.
    void OnBuildMode(cGameObject* sender);
    void OnCancelBuildMode(cGameObject* sender);
    void OnRestart(cGameObject* sender);
    void OnMap(cGameObject* sender);
    void OnResultsClosed(cGameObject* sender);
    void OnGoalClosed(cGameObject* sender);

    // Script functions.
    void LuaLevelComplete(cScriptCallback& call);
    void LuaStopLevel(cScriptCallback& call);
    void LuaBuildCustom(cScriptCallback& call);
    void LuaLoadXml(cScriptCallback& call);
    void LuaCustomCommand(cScriptCallback& call);
    void LuaGetLocVar(cScriptCallback& call);
    void LuaSetLocVar(cScriptCallback& call);
    void LuaStartRandomAt(cScriptCallback& call);
    void LuaSetFall(cScriptCallback& call);
    void LuaAllowDemolish(cScriptCallback& call);
    void LuaAllowDrow(cScriptCallback& call);
    void LuaPlayTime(cScriptCallback& call);
    void LuaLevelSetting(cScriptCallback& call);
    // Script functions of the level's story (level_script.cpp).
    void LuaBuildingCount(cScriptCallback& call);
    void LuaUpgrade(cScriptCallback& call);
    void LuaSetBuildingParam(cScriptCallback& call);
    void LuaStartAnimation(cScriptCallback& call);
    void LuaBreakBuilding(cScriptCallback& call);
    void LuaSetSoundEffect(cScriptCallback& call);
    void LuaDisplayDlg(cScriptCallback& call);
    // The building on this level's grid with the script's handle, or null.
    cMapObject* FindGridObject(int32_t handle) const;
    // The player's (or, owned false, the others') working buildings of the type, passing the condition
    // when one is given.
    int32_t CountBuildings(const std::string& type, bool owned, const std::string& condition,
                           int32_t value) const;
    // The road set of that scene: its children "road_0", "road_1", ... up to the first missing number become
    // the road shapes (fewer than 16 are logged). A missing scene is refused with a log line and the old
    // set stays.
    bool LoadRoadSet(const std::string& sceneName);

    // Plays the sound of the effect name once; an unknown name plays nothing.
    void PlaySfx(const std::string& effect);
    void StopSfx(const std::string& effect);
    // Takes the object off the grid and out of the job list.
    void RemoveObject(cMapObject* object);
    // What became of the level's script: it ran; no script has the level's name; or it could not be read,
    // did not compile or stopped with an error. Only a level whose script ran has its tasks.
    enum class eScriptState { Ran, Missing, Broken };
    eScriptState GetScriptState() const;
    // For a level that goes again before it is shown: it gives up at once what its construction took, the
    // current and the walkers' level and the level functions, rather than when its deletion comes.
    void Withdraw();
    // Calls the script's global function without arguments; nothing without a script.
    void CallScript(const std::string& function);
    // The same with one integer argument (an object's handle, a time).
    void CallScriptWith(const std::string& function, int32_t value);
    void CallScriptWith(const std::string& function, float value);
    // The grid's "OnBuild": the script hears the new object's handle.
    void OnGridBuild(cGameObject* object);

    // Reads the level document of that name: settings, offered types, starting buildings, cells, work places
    // and timed events (which replace the level's). False when there is no such document, it is refused
    // for its size or its bytes cannot be read as XML; the rest of the load (HUD, road shapes, overlay)
    // still runs.
    bool LoadXml(const std::string& name);
    // 250 times a bundled level's document (about 4 kB); the worst such tree reads in 0.5 s and 60 MB.
    static constexpr uint32_t kMaxDocumentBytes = 1u << 20;
    // Whether the level document of that name may be read: false, with a log line, when its bytes would be
    // more than kMaxDocumentBytes (told before anything is read). A missing document is no refusal.
    static bool DocumentFits(const std::string& name);
    // The same from a document's root; null reads nothing but still replaces the events, offered types and
    // work places.
    void LoadDocument(const cXmlNode* root);
    void LoadBuilding(const cXmlNode& element);
    void LoadCell(const cXmlNode& element);
    void LoadEvents(const cXmlNode& element);

    // The game panel, when there is one.
    static cGamePanel* Panel();

    // --- Drowning and rescue (level_drowning.cpp) ---
    // The "drown_tourist" event: a random figure starts drowning on a free water cell, when drowning is
    // allowed and none drowns now; the script hears "OnTouristDrow".
    void OnTouristDrown();
    // The frame's drowning check, once "drown_check" seconds have gathered: the current figure may start
    // drowning, by "drown_probability" percent, while tourists stay on the island.
    void UpdateDrowningCheck();
    // The frame's step of the drowning figure, the helicopter and the rescue display (game dt).
    void UpdateRescue(float dt);
    // The level input's rescue click, on a fresh left press: a press on the shown drowning figure's click
    // area, while no helicopter is out, sends the helicopter. True when the press started a rescue; false
    // leaves the press to the placement (a figure without its click area or focus cannot be rescued).
    bool HandleRescueClick();
    // The figure drowning now or last, or null.
    cGameObject* CurrentFigure() const;
    // The helicopter's start and speed, units per second.
    static constexpr float kHelicopterStartX = 1200.0f;
    static constexpr float kHelicopterStartY = 384.0f;
    static constexpr float kHelicopterSpeed = 400.0f;

    tObjectHandler* stopEvent = nullptr;
    cResourceRef<cScriptResource> script;
    std::map<std::string, std::string> scriptVariables;
    std::vector<cResourceRef<cSceneResource>> popupScenes;
    // The passers-by's figures and their models, held while the level lives: the last passer-by of a figure
    // leaving must not unload what the next one reads again from disk.
    std::vector<cResourceRef<cSceneResource>> figureScenes;
    std::vector<cResourceRef<cModelResource>> figureModels;
    std::map<std::string, cResourceRef<cSoundResource>> soundEffects;
    std::vector<sAmbientSound> ambientSounds;
    int32_t currentAmbient = -1; // index into ambientSounds
    float ambientTimer = -1.0f;
    // What the level clock reads from a run's start until its objects have fallen in and play begins; a run
    // that still waits for the player keeps it then, one that does not starts again from 0.
    static constexpr float kClockBeforePlay = 14.0f;
    float levelClock = kClockBeforePlay;
    float passerTimer = 0.0f;
    float fallTimer = 0.0f;
    // Where the tourists come from: the level's own, whether or not its document places another.
    cTourist* arrivalPoint = nullptr;
    sLevelDesc levelDesc;
    std::vector<cLevelEvent*> timedEvents; // owned
    std::vector<cLevelEvent*> pendingTimedEvents;
    // Counts the times the pending list was replaced, so that the walk firing it sees a replacement.
    uint64_t pendingTimedEventsGeneration = 0;
    // A level document holds at most this many timed events (the earliest) and makes at most this many
    // buildings; beyond, a log line and the rest are left out. Real levels hold a handful of each.
    static constexpr size_t kMaxTimedEvents = 64;
    static constexpr int32_t kMaxDocumentBuildings = 512;
    // A document lays at most this many road pieces: a quarter of the largest field.
    static constexpr int32_t kMaxDocumentRoads = 65536;
    // A document names at most this many work places: every tourist's route starts from all of them, and
    // the bundled levels name two.
    static constexpr size_t kMaxWorkPlaces = 256;
    // The buildings and road pieces the document being read has made so far, and the work places it named
    // again or past the bound.
    int32_t documentBuildings = 0;
    int32_t documentRoads = 0;
    int32_t documentRepeatedWorkPlaces = 0;
    int32_t documentDroppedWorkPlaces = 0;
    // Timed events a load replaced while the timed events were firing: deleted once the walk is over.
    std::vector<cLevelEvent*> retiredTimedEvents; // owned
    bool firingTimedEvents = false;
    std::vector<cLevelEvent*> periodicEvents; // owned
    std::vector<sCellRect> workPlaces;
    // Held by handle: a building sold, demolished or deleted before its turn is passed over.
    std::vector<cObjectRef<cMapObject>> fallList;
    cCellGrid grid;
    std::vector<cGameObject*> roadShapes;
    std::vector<cGameObject*> scriptPopups;
    std::vector<cBuilding*> jobList;
    cGameObject* roadSet = nullptr;
    int32_t currentFigure = 0;
    cGameObject* figures[4] = {nullptr, nullptr, nullptr, nullptr};
    cGameObject* rescueDisplay = nullptr;
    cGameObject* helicopter = nullptr;
    int32_t helicopterState = 0;
    bool complete = false;
    bool paused = false;
    bool figureSinking = false;
    bool startAllowed = false;
    bool started = false;
    bool demolishAllowed = false;
    float repairFactor = 1.0f;
    float buildFactor = 1.0f;
    float upgradeFactor = 1.0f;
    int32_t figureCount = 1;
    bool initialTouristsRequest = false;
    int32_t rescueRewards[4] = {0, 0, 0, 0};
    int32_t placementCell = -1;
    bool placementValid = false;
    bool drowningAllowed = true;
    float drownCheck = 10.0f;
    float drownTimer = 0.0f;
    float drownProbability = 0.0f;
    float repairCheck = 20.0f;
    float refillCheck = 10.0f;
    float scriptTimer = -1.0f;
    float randomEventCheck = 10.0f;
    float startRandomAt = -1.0f;
    // The medal limits as the research bonus left them, so that the next start takes the bonus back first.
    float medalLimitsGiven[3] = {0.0f, 0.0f, 0.0f};
    bool medalBonusGiven = false;

    // ---- Level input and placement (level_input.cpp) ----
    // The input pre-pass: the placement under the cursor is worked out again and the preview follows it.
    void PreInput() override;
    // The clicks on the island: rescue, demolition, placement and road painting. True keeps the input from
    // the level's children (before the start, while the story holds the player, outside the working state).
    bool HandleInput() override;
    // The cell under the scene's pick ray; false when the ray misses the grid.
    bool PickCell(int32_t& column, int32_t& row) const;
    // The w x h rectangle with the cursor cell in its middle (for an even size, on the second middle cell).
    static sCellRect CentredFootprint(int32_t column, int32_t row, int32_t w, int32_t h);
    // ---- end of level input and placement ----

private:
    void UpdateAmbient(float rawDt);
    void UpdateStartSequence(float rawDt);
    void BindProperties();
    void RegisterFunctions();
    void FillSoundEffects();
    void RebuildPeriodicEvents();
    void OpenGoals();
    // Makes an object of the scene's children under a new plain object of that name; the object, or null
    // children when the scene is missing.
    cGameObject* MakeFromScene(const std::string& objectName, const std::string& sceneName);
    // Takes the passers-by's figure scenes and every model they name.
    void KeepFiguresLoaded();
    // The level is the one the panel serves.
    bool OwnsPanel() const;
    // The property "road_load".
    void SetRoadLoad(std::string& name);
    // The property "road_speed".
    void ReadRoadSpeed(float& speed);
    void WriteRoadSpeed(float& speed);
    // "road_speed" while there is no game to keep it.
    float ownRoadSpeed;
    // Drowning: the figure shows at the cell, struggling.
    void PlaceFigure(cGameObject* figure, int32_t cell);
    void UpdateHelicopter(float dt, cGameObject* figure);
};
