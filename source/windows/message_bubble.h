#pragma once
// The quest system's speech bubble: a window (not modal) showing a text by its text id in its child
// "back/message", optionally with numbered answer buttons "back/b_1", "back/b_2", ... A click (on a bubble
// without answers) or an answer hides the bubble, unless the quest system keeps its forms, and calls the
// script function listed for it in the script that last set the text, while that script is alive.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/windows/game_window.h"

struct lua_State;

class cMessageBubble : public cGameWindow {
public:
    // Hangs below the scene camera object (built detached without attachNow, for PostAttachToCamera); the
    // content is the scene description of that name.
    explicit cMessageBubble(const std::string& sceneName, bool attachNow = true);
    ~cMessageBubble() override;

    // Notes whether this frame's click may close the bubble: not in the frame of Show.
    void PreInput() override;
    // A click on a bubble without answers hides it and calls the first callback. Only the unblocked
    // input step gets here, so a click taken by a modal window above never reaches the bubble.
    bool HandleInput() override;
    // Shows the bubble with the sound "show_bubble".
    void Show() override;

    // The text id the message shows; clears the callbacks; the calling script (by its state) becomes
    // the one the callbacks are called in.
    void SetTextId(const std::string& textId, lua_State* state);
    // Strings put in place of the text's "%s" marks, in order; the text of the id as it is without any.
    void SetTextParameters(const std::vector<std::string>& parameters);
    // The "on_click" of the answer buttons: the callback of the button's number.
    void OnAnswer(cGameObject* button);

    // The script that last set the text (cScriptInterface::GetId), 0 for none.
    uint64_t scriptId = 0;
    cResourceRef<cSoundResource> showSound;
    std::vector<cGameObject*> answerButtons;
    // Script function names, one per answer (or the one called on a click); filled by the quest system.
    std::vector<std::string> callbacks;
    std::vector<std::string> textParameters;
    // The text id last set.
    std::string textId;
    cGameObject* message = nullptr;
    // Set by Show, cleared by the next input step.
    bool freshlyShown = false;

private:
    // Hides the bubble unless the quest system keeps its forms, then calls the callback of that index.
    void Answer(size_t index);

    // This frame's click may close the bubble.
    bool m_clickArmed = false;
};
