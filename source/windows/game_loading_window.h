#pragma once
// The game's loading window: the loading screen with the logo chain whose steps build the game panel, the
// global panel, the results window, the research lab, the level map and the main menu, hand each to the
// game object and bind their events to it; the menu music plays from the first logo on, and the main menu
// comes up once loading has completed. Closing the window after loading asks "quit_game" first.

#include <cstdint>

#include "source/windows/loading_screen.h"

class cGame;
class cMainMenuScreen;

class cGameLoadingWindow : public cLoadingScreen {
public:
    // Main thread; the thread waits for Start.
    explicit cGameLoadingWindow(cGame* game);
    // Stops the loading before the steps' members go.
    ~cGameLoadingWindow() override;

    // Step 0 to 7 build, 8 and later report that nothing remains (false).
    bool LoadStep() override;
    // The quit question.
    void InstallCloseHandler() override;
    // "on_complete": the main menu shows with its "working" and "appear" clips.
    void OnComplete(cGameObject* sender);

    cGame* game;
    // Written by the last step; read on the main thread once loading is done.
    std::atomic<cMainMenuScreen*> mainMenu{nullptr};
    int32_t step = 0;

private:
    void BuildGamePanel();
    void BuildGlobalPanel();
    void BuildResultsWindow();
    void BuildResearchLab();
    void BuildLevelMap();
    void BuildMainMenu();
};

// Whether the system's own cursor replaces the drawn one: the setting "system_cursor", bound by the loading
// window.
bool& SystemCursorFlag();
// The close handler once loading is done: a Yes/No box with "exit_title" and "quit_game"; yes quits.
void ShowQuitConfirmation();
// "on_click" of the options check boxes "window_options/systemcursor": the flag follows the box.
void OnSystemCursorCheckbox(cGameObject* checkBox);
