#pragma once
// The game as the main loop sees it: reads "game_config", drives each frame (input, quests, panels, scene,
// cursor, sound) and draws it, owns the transition effect window, holds the game's screens once the loading
// window has built them, and switches between the main menu, the level map and a running level.

#include <atomic>
#include <string>

#include "source/directx/debug_manager.h"
#include "source/scene/game_object.h"
#include "source/scene/object_handles.h"
#include "source/script/script_resource.h"
#include "source/script/script_server.h"
#include "sources/win32/application.h"

class cGameLevel;
class cGameLoadingWindow;
class cGamePanel;
class cGameWindow;
class cGlobalPanel;
class cLevelMap;
class cMainMenuScreen;
class cProfileManager;
class cResearchLab;
class cResultsWindow;
class cXmlNode;

class cGame : public cFrameListener {
public:
    // DirectInput codes of the debug keys.
    static constexpr uint8_t kKeyOverlay = 0x3B;  // F1
    static constexpr uint8_t kKeyWealth = 0x43;   // F9
    static constexpr uint8_t kKeyResearch = 0x41; // F7

    // Main thread, with the scene manager, the script server and the profile manager at hand. With
    // startLoading the loading window is made and its thread started: the logos play and the screens are
    // built; without it the screens are left to the caller.
    explicit cGame(bool startLoading = true);
    // Leaves the screens to the scene tree; takes back what it gave the script server and the profile
    // manager.
    ~cGame() override;
    cGame(const cGame&) = delete;
    cGame& operator=(const cGame&) = delete;

    // The game object while it exists, else null.
    static cGame* GetCurrent();
    // The running game's transition effect window; null without a game.
    static cGameWindow* EffectWindow();

    bool IsDeviceReady() override;
    bool Update(float dt) override;
    void UpdateInactive() override;
    void Render() override;
    // How the picture changes by itself, for the main loop's frame rate: lively while something shown plays
    // a clip once or sends particles; else steady while a level runs (its walkers move every frame), else
    // still (nothing moves but slow looping decoration).
    cWin32Application::ePictureMotion GetPictureMotion();
    // A game is in play from the menu's start until the way back to it: a player is current and the menu,
    // once built, is not shown. The start before the menu first comes (the logos, the loading screen) is no
    // play either, so that the player's clocks (the quests, a research) stand still there as on the menu.
    bool InPlay() const;

    // Reads "game_config": its texts into the text tables, its fonts under their ids, its cursors with
    // their hotspots. Anything missing is skipped.
    void LoadConfig();
    // The work of LoadConfig on a configuration document's root; textsOnly leaves the fonts and the cursors.
    static void ApplyConfig(const cXmlNode& root, bool textsOnly = false);
    // Only the texts of "game_config", into the text tables: for what is told before there is a game.
    static void LoadConfigTexts();

    // The main menu's "on_game": from the menu to the level map.
    void OnGame(cGameObject* sender);
    // Back to the main menu from anywhere.
    void OnMainMenu(cGameObject* sender);
    // The level map's "on_level_run": the sender is the level's entry, named after the level.
    void OnLevelRun(cGameObject* sender);
    // A level's "on_level_stop": back to the level map.
    void OnLevelStop(cGameObject* sender);
    void OnOpenResearch(cGameObject* sender);
    void OnIncreaseIncome(cGameObject* sender);
    // The main menu's "on_change_profile": shows the current player's gender, picture and name.
    void OnChangeProfile(cGameObject* sender);
    void OnBuyHouse(cGameObject* sender);
    void OnTryHouse(cGameObject* sender);
    // The profile manager made a profile of that name: it becomes current with the gender and picture
    // chosen in the name question, and the main script's "on_start" runs.
    void OnProfileCreated(const std::u16string& name);
    // The profile list's entry for no profile shows no picture.
    void HideProfileLogo(cGameObject* entry);
    // The player asked to leave: the current player is saved while the window still stands, and the run
    // ends. When that save fails the player is asked whether to leave all the same, losing what was played
    // since the last save, or to go back to the game.
    void Leave();
    // "set_tech"(name, on): a technology of the current game state; the level map is refreshed.
    void LuaSetTech(cScriptCallback& call);

    // Starts the level of that name, from the map or from a script: made from the level map's description,
    // shown with the game panel and posted below the scene camera object; it returns to the map when it
    // stops. A previous level hides and goes. Null, with a log line, when the level has no scene; null too
    // when its script is missing or did not run: it is made and goes again, and the map comes back with a
    // message that names the island and the script's file.
    // showAtOnce false (a level script's "load_level") shows it only once the scene has attached it.
    cGameLevel* RunLevel(const std::string& levelName, bool showAtOnce = true);

    // The frame-rate overlay, drawn while overlayOn.
    cDebugManager debugManager;
    bool overlayOn = false;
    // The level map is refreshed once the research lab has closed.
    bool refreshMapAfterLab = false;
    // The gender the main menu shows: 1 male, 0 female, -1 none yet (the menu starts showing neither, so
    // the first player's gender plays its clip too).
    int genderShown = -1;
    // The workers' walking speed on roads: a level's "road_speed" sets it, and it holds for the levels after
    // it that do not set their own.
    static constexpr float kDefaultRoadSpeed = 100.0f;
    float roadSpeed = kDefaultRoadSpeed;
    tObjectHandler levelStopHandler;

    // Written once each by the loading thread when the screen is complete; null until then.
    std::atomic<cGamePanel*> gamePanel{nullptr};
    std::atomic<cResultsWindow*> resultsWindow{nullptr};
    std::atomic<cMainMenuScreen*> mainMenu{nullptr};
    std::atomic<cLevelMap*> levelMap{nullptr};
    std::atomic<cResearchLab*> researchLab{nullptr};
    std::atomic<cGlobalPanel*> globalPanel{nullptr};
    // The running level, null once it is gone. Main thread only.
    cObjectRef<cGameLevel> level;

    // The loading window while the game starts; the scene tree owns it and it deletes itself once the
    // main menu is up. Null once gone, or when the game was made without it.
    cGameLoadingWindow* loadingWindow = nullptr;
    // The full-screen transition effect the screens show while they change; the scene tree owns it.
    cGameWindow* effectWindow = nullptr;
    // Set by the main menu's "on_game" (false) and by OnMainMenu (true).
    bool backToMenu = false;
    // The script "main", set by the last loading step.
    cResourceRef<cScriptResource> mainScript;
    // The message of a level not started for its script, waiting for the Ok box; empty when none. The map
    // comes back at the next frame (refusedLevelBack), whether or not the box is free.
    std::u16string refusedLevelText;
    bool refusedLevelBack = false;
    // The player told that the saved progress was not found or that nothing of it could be read, to start anew
    // at the box's Ok.
    std::u16string missingPlayer;

private:
    void OnLoadingWindowDeleted(cGameObject* window);
    // Saves the current profile when there is one.
    static void SaveCurrentProfile();
    // Calls the function without arguments in the main script, when it runs.
    void CallMainScript(const std::string& function);
    void UpdateDebugKeys();
    // A save that failed is told to the player in the Ok box, once the box is free.
    static void TellSaveFailure();
    // A list of players made again from the files, then a current player's damaged or missing file, are
    // told in the Ok box once the game has loaded and the box is free; a player whose file is missing starts
    // as a new player once the box is closed.
    void TellDamagedProfile();
    // Listed players, not current, whose files were missing at the start: told once, with their files.
    static void TellMissingEntries(cProfileManager& profiles);
    static void OnMissingProfileTold(cGameObject* box);
    // A level not started for its script: the map comes back, and the Ok box says why once it is free.
    void RefuseLevel(cGameLevel* started);
    void TellRefusedLevel();
    // A "font" of the configuration, entered in the text renderer under its id (0 without one).
    static void AddConfigFont(const cXmlNode* entry);
    // A "cursor" of the configuration: its model and, when it has an offset, its hotspot.
    static void AddConfigCursor(const cXmlNode* entry);
};
