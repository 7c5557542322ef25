#pragma once
// The story dialog: a modal window that plays one dialog script over a scene made for it. Characters (the
// window's direct children named like the steps) slide in with their "show" clips and speak their lines
// through their child "text"; command steps play animations, note a sound to wait for, wait, wait for a
// click or start music. The window hides itself after its last step and then calls the on-close function
// of the script that opened it, while that script is still alive.
//
// A spoken line stays until the player clicks (once the character's "show" has finished) or 10 seconds
// have passed. Under another modal window the dialog stands still, its clips included.

#include <cstdint>
#include <string>

#include "source/dsound/sound_resource.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/game_window.h"

class cScriptInterface;

class cDialogWindow : public cModalWindow {
public:
    // Seconds a spoken line stays without a click.
    static constexpr float kLineSeconds = 10.0f;

    // Hangs below parent (the scene camera object when null); the content is the scene description of
    // that name (an empty window without one). The steps are copied.
    cDialogWindow(const std::string& sceneName, cScriptInterface* script, const std::string& onClose,
                  const tDialogSteps& steps, cGameObject* parent);
    ~cDialogWindow() override;

    void PreInput() override;
    // A click moves a spoken line on, or ends a "wait_click".
    bool HandleInput() override;
    // Runs the steps that may run; hides the window after the last one once nothing is awaited.
    void Update(float dt) override;
    // Hidden or closed, the window leaves the modal list.
    void ChangeState(int32_t newState) override;
    // Starts the dialog from its first step and takes the story busy flag.
    void Show() override;
    // Once per showing: gives the busy flag back and calls the on-close function.
    void Hide() override;

    tDialogSteps steps;
    uint32_t nextStep = 0;
    // The character now on stage (a direct child), or null.
    cGameObject* speaker = nullptr;
    // The next step may run.
    bool advance = false;
    // Waiting for the awaited animation and sound to end.
    bool busy = false;
    bool waitForClick = false;
    std::string awaitedAnimation;
    cResourceRef<cSoundResource> awaitedSound;
    // Time left before a spoken line moves on by itself; runs on below zero.
    float timer = 0.0f;
    std::string onClose;
    // The opening script's id (cScriptInterface::GetId), 0 for none.
    uint64_t scriptId = 0;
    // The window had its input step this frame.
    bool inputSeen = false;

private:
    void ExecuteStep(const sDialogStep& step);
    void RunCommand(const sDialogStep& step);
    void SpeakLine(const sDialogStep& step);
    bool IsClickable() const;
    bool InModalList() const;

    // A spoken line is waiting, even when its character is missing from the scene.
    bool m_lineUp = false;
};
