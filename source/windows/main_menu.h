#pragma once
// The game's home screen: start, options, high score, help, profile and quit buttons, a greeting naming the
// current player, the options and profile windows, and a hidden console line (F1) for the debug word. On its
// first appearance it makes sure a player profile exists, asking for a name when there is none.
// cGameMainMenu is the menu window; cMainMenuScreen is the game's main menu, the same window changing
// through the game's transition effect window.

#include <string>

#include "source/windows/game_window.h"

class cEditboxObject;
class cOptionsMenu;
class cProfileMenu;

class cGameMainMenu : public cModalWindow {
public:
    // DirectInput code of the console key, F1.
    static constexpr uint8_t kConsoleKey = 0x3B;
    // The setting that holds the debug word, and the word when the setting is empty.
    static const char* const kDebugWordKey;
    static const char* const kDefaultDebugWord;

    // Detached, children from the scene "mainmenu"; builds the options window and, when the scene
    // "profile_menu" exists, the profile window; posted below the scene camera object. Any thread.
    cGameMainMenu();
    ~cGameMainMenu() override;

    // The console key, the first profile check, the end of the start animation and the greeting.
    void Update(float dt) override;
    // The first show disables the menu until it works and the logos have ended; then the profile check.
    void Show() override;
    // Stops the subtree's motions and rewinds its animations first.
    void Hide() override;

    // Asks for a player name when no profile is current and the profile window exists.
    void AskProfileName();

    void OnStart(cGameObject* sender);
    void OnOptions(cGameObject* sender);
    // The options' "Main menu" button: the player is at the main menu already, so it closes them.
    void OnOptionsBack(cGameObject* sender);
    void OnProfile(cGameObject* sender);
    void OnHighScore(cGameObject* sender);
    void OnHelp(cGameObject* sender);
    // A click (a sender) asks whether to quit; the Yes answer (no sender) quits.
    void OnQuit(cGameObject* sender);
    // "on_enter" of the console.
    void OnConsoleEnter(cGameObject* sender);
    // The edit box's accept: the typed name is created (unless it exists) and becomes current.
    void OnProfileNameAccepted(cGameObject* sender);
    // The edit box's cancel: asks whether to quit; "no" asks for the name again.
    void OnNoNameCancel(cGameObject* sender);
    // The profile question as a handler.
    void OnAskProfileName(cGameObject* sender);

    tObjectHandler* gameEvent;
    tObjectHandler* optionsEvent;
    tObjectHandler* highScoreEvent;
    tObjectHandler* helpEvent;
    tObjectHandler* profileEvent;
    tObjectHandler* changeProfileEvent;

    std::u16string debugWord;
    cGameObject* welcomeText = nullptr;
    // Scene objects of their own below the camera; the tree owns them.
    cOptionsMenu* optionsWindow = nullptr;
    cProfileMenu* profileWindow = nullptr;
    // The console line, a child of the menu.
    cEditboxObject* console = nullptr;
    // The player the greeting names.
    std::u16string lastProfileName;
    std::u16string welcomePrefix;
    std::u16string welcomeSuffix;
    bool startPending = false;
    // The property "logo_end": the first profile check waits while it is false.
    bool logoEnd = true;
    bool profileCheckPending = false;
    bool firstShow = true;

protected:
    // post false: the derived screen posts itself once it is whole.
    explicit cGameMainMenu(bool post);

private:
    void HideConsole();
    void RefreshGreeting();
};

// The main menu as the game shows it: hidden through the game's effect window, and once gone the main
// script's "main" runs and the quests restart.
class cMainMenuScreen : public cGameMainMenu {
public:
    // post false leaves the posting to the maker, once it has set what it sets.
    explicit cMainMenuScreen(bool post = true);
    ~cMainMenuScreen() override;

    // Waits while the effect window appears, then hides it; faded in when coming back to the menu.
    bool UpdateAppear(float dt) override;
    bool UpdateDisappear(float dt) override;
    // Disappearing shows the effect window.
    void ChangeState(int32_t newState) override;
};
