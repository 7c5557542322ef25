#pragma once
// The options window: full screen, low quality, music and sound volumes with their plus and minus buttons,
// help, back to the main menu and close. Every change goes straight into the settings, where the sound
// manager and the graphics pick it up; the settings file is written at the end of the run. The main menu
// and the in-game options each own one and bind its three events.

#include <string>

#include "source/windows/game_window.h"

// The check box of the system cursor in an options window; its owner binds its click.
inline constexpr char kSystemCursorPath[] = "window_options/systemcursor";

class cOptionsMenu : public cModalWindow {
public:
    // Detached, children from the scene description of that name, posted below the scene camera object.
    explicit cOptionsMenu(const std::string& sceneName);
    ~cOptionsMenu() override;

    // Shows the window with its controls loaded from the settings; loading them changes no setting and
    // never switches the video mode.
    void Show() override;

    // A desktop of at most 800 x 600 runs in full screen whatever the settings say.
    static bool DesktopForcesFullScreen();

    void OnFullScreen(cGameObject* box);
    void OnLowQuality(cGameObject* box);
    void OnMusicVolume(cGameObject* slider);
    void OnSoundVolume(cGameObject* slider);
    // The button's parent is its slider: +10 or -10, held to 0..100.
    void OnPlus(cGameObject* button);
    void OnMinus(cGameObject* button);
    void OnHelp(cGameObject* sender);
    void OnBack(cGameObject* sender);
    // Hides the window, then raises "close".
    void OnClose(cGameObject* sender);

    tObjectHandler* backEvent;
    tObjectHandler* helpEvent;
    tObjectHandler* closeEvent;

private:
    // The slider's value as the setting's text, unless the slider shows what the setting holds already.
    void StoreVolume(cGameObject* slider, const char* key);
    void StepVolume(cGameObject* button, int step);

    // Show is loading the controls: the changes they report are the settings' own.
    bool m_loading = false;
};
