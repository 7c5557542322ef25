#include "source/windows/dialog_window.h"

#include <algorithm>

#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_clips.h"
#include "source/script/script_interface.h"
#include "source/string_utils.h"

cDialogWindow::cDialogWindow(const std::string& sceneName, cScriptInterface* script,
                             const std::string& onClose, const tDialogSteps& steps, cGameObject* parent)
    : cModalWindow(sceneName, parent, true), steps(steps), onClose(onClose),
      scriptId(script ? script->GetId() : 0) {
    // Only Hide ends a dialog: a finite "working" clip ending it would skip the rest of the steps, the
    // on-close call and the busy flag's release.
    keepWorking = true;
    CreateFromScene(sceneName);
}

cDialogWindow::~cDialogWindow() {
    awaitedSound.Reset();
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
}

void cDialogWindow::PreInput() {
    inputSeen = false;
}

bool cDialogWindow::HandleInput() {
    inputSeen = true;
    if (IsClickable() && LeftButtonPressed()) {
        waitForClick = false;
        timer = 0.0f;
        advance = true;
    }
    return cModalWindow::HandleInput();
}

bool cDialogWindow::IsClickable() const {
    if (waitForClick)
        return true;
    if (!m_lineUp)
        return false;
    // A line whose character is missing moves on at a click too; one whose character is still coming in
    // waits for it.
    return !speaker || (!speaker->motions->IsNamedMotionPlaying("show") &&
                        !speaker->animations->IsAnimationPlaying("show"));
}

bool cDialogWindow::InModalList() const {
    if (!cGameObjectManager::Exists())
        return false;
    const std::vector<cGameObject*>& modal = cGameObjectManager::Instance()->modalList;
    return std::find(modal.begin(), modal.end(), this) != modal.end();
}

void cDialogWindow::Update(float dt) {
    // Without its input step the dialog is below another modal window: it stands still. Once it has left
    // the modal list it is on its way out and finishes disappearing whatever is above it.
    if (!inputSeen && InModalList())
        dt = 0.0f;
    cModalWindow::Update(dt);

    if (timer >= 0.0f && timer - dt < 0.0f)
        advance = true;
    timer -= dt;

    if (busy) {
        const bool animationPlaying =
            !awaitedAnimation.empty() && animations->IsAnimationPlaying(awaitedAnimation);
        cSoundPlayer* player = cSoundPlayer::Peek();
        const bool soundPlaying = awaitedSound && player && player->IsPlaying(awaitedSound.Get());
        if (animationPlaying || soundPlaying)
            return;
        busy = false;
    }
    while (timer < 0.0f && !busy && advance && nextStep < steps.size()) {
        ExecuteStep(steps[nextStep]);
        ++nextStep;
    }
    if (state == kWorking && !busy && nextStep >= steps.size())
        Hide();
}

void cDialogWindow::ExecuteStep(const sDialogStep& step) {
    advance = false;
    m_lineUp = false;
    if (step.name == "command")
        RunCommand(step);
    else
        SpeakLine(step);
}

void cDialogWindow::RunCommand(const sDialogStep& step) {
    if (speaker) {
        PlayClip(speaker, "hide");
        speaker = nullptr;
    }
    const std::string argument = WideToUtf8(step.argument);
    if (step.command == "animation") {
        awaitedAnimation = argument;
        PlayClip(this, argument);
        awaitedSound.Reset();
        advance = true;
    } else if (step.command == "sound") {
        // Not played here: the scene's sound objects play it on their motions; a following "wait" holds the
        // dialog while it plays.
        awaitedSound.SetByName(argument);
        awaitedAnimation.clear();
        advance = true;
    } else if (step.command == "wait") {
        busy = true;
        advance = true;
    } else if (step.command == "wait_click") {
        busy = true;
        waitForClick = true;
    } else if (step.command == "music") {
        cResourceRef<cSoundResource> music(argument);
        if (music)
            cSoundManager::Instance()->PlayMusic(music.Get());
        else
            ZT_LOG(1, "Dialog %s: no music %s", name.c_str(), argument.c_str());
        advance = true;
    } else {
        // Nothing would move such a step on: no click, no timer, no one speaking.
        ZT_LOG(1, "Dialog %s: unknown command \"%s\" skipped", name.c_str(), step.command.c_str());
        advance = true;
    }
}

void cDialogWindow::SpeakLine(const sDialogStep& step) {
    cGameObject* character = node->FindChild(step.name);
    if (!character)
        ZT_LOG(1, "Dialog %s has no character %s", name.c_str(), step.name.c_str());
    if (character != speaker) {
        if (speaker)
            PlayClip(speaker, "hide");
        if (character)
            PlayClip(character, "show");
    }
    if (character) {
        if (cGameObject* text = character->node->FindChild("text"))
            text->properties.SetProperty("text", WideToUtf8(step.argument));
    }
    speaker = character;
    timer = kLineSeconds;
    m_lineUp = true;
}

void cDialogWindow::ChangeState(int32_t newState) {
    cModalWindow::ChangeState(newState);
    if (newState == kHidden || newState == kClosed)
        SetModal(false);
}

void cDialogWindow::Show() {
    cModalWindow::Show();
    nextStep = 0;
    speaker = nullptr;
    PlayClip(this, "start");
    advance = true;
    busy = false;
    awaitedAnimation.clear();
    awaitedSound.Reset();
    timer = 0.0f;
    waitForClick = false;
    m_lineUp = false;
    cDialogManager::Instance()->SetBusy(this, true);
}

void cDialogWindow::Hide() {
    // Hiding again on the way out must not call the script a second time.
    if (!IsUp())
        return;
    cModalWindow::Hide();
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
    CallStoryScript(scriptId, onClose, "Dialog " + name);
}
