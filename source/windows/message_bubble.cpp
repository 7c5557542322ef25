/*
 * Shows a story text and turns one click or a numbered button into a script call. SetTextId has to
 * come first for each text, since it clears the callbacks and parameters and notes the script;
 * SetTextParameters then fills the marks. In the input step PreInput arms the click and
 * HandleInput uses it up, and both ways of answering meet in Answer.
 */
#include "source/windows/message_bubble.h"

#include "game/quest_manager.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/dialog_manager.h"

cMessageBubble::cMessageBubble(const std::string& sceneName, bool attachNow)
    : cGameWindow(sceneName, nullptr, attachNow) {
    CreateFromScene(sceneName);
    if (cGameObject* back = node->FindChild("back")) {
        // Numbering starts at 1 but the list at 0: "b_1" answers with callbacks[0].
        back->node->FindNumberedChildren(answerButtons, "b_", 1);
        for (cGameObject* button : answerButtons)
            button->SetEventHandler("on_click", MemberDelegate(this, &cMessageBubble::OnAnswer));
        message = back->node->FindChild("message");
    }
    if (!message)
        ZT_LOG(1, "Bubble %s has no \"back/message\": its texts are not shown", sceneName.c_str());
    showSound.SetByName("show_bubble");
}

cMessageBubble::~cMessageBubble() {
    callbacks.clear();
    answerButtons.clear();
    showSound.Reset();
}

// The first call after Show leaves the click unarmed, the next one arms it, so the click that
// opened the bubble cannot close it.
void cMessageBubble::PreInput() {
    m_clickArmed = !freshlyShown;
    freshlyShown = false;
}

bool cMessageBubble::HandleInput() {
    // On its way out the bubble has answered already; only a bubble without answers closes on a click.
    if (m_clickArmed && IsUp() && answerButtons.empty() && LeftButtonPressed())
        Answer(0);
    m_clickArmed = false;
    return cGameWindow::HandleInput();
}

void cMessageBubble::Show() {
    cGameWindow::Show();
    if (showSound)
        cSoundPlayer::Instance()->Play(showSound.Get(), false, false);
    freshlyShown = true;
}

void cMessageBubble::SetTextId(const std::string& textId, lua_State* state) {
    callbacks.clear();
    textParameters.clear();
    this->textId = textId;
    if (message)
        message->properties.SetProperty("text_id", textId);
    cScriptServer* server = cScriptServer::Peek();
    cScriptInterface* script = server && state ? server->GetInterfaceByState(state) : nullptr;
    // An id is kept, not the pointer, as the script may be gone by the time of the answer.
    scriptId = script ? script->GetId() : 0;
}

void cMessageBubble::SetTextParameters(const std::vector<std::string>& parameters) {
    textParameters = parameters;
    if (!message || parameters.empty())
        return;
    std::string text = WideToUtf8(cTextManager::Instance()->GetText(textId));
    size_t at = 0;
    for (const std::string& parameter : parameters) {
        // "%s owes %s" with "Al" and "5" becomes "Al owes 5". Surplus parameters are dropped,
        // surplus marks stay.
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, parameter);
        // Past the inserted text: a parameter holding "%s" is not filled in again.
        at += parameter.size();
    }
    message->properties.SetProperty("text", text);
}

void cMessageBubble::OnAnswer(cGameObject* button) {
    if (!IsUp())
        return;
    for (size_t i = 0; i < answerButtons.size(); ++i)
        if (answerButtons[i] == button) {
            Answer(i);
            return;
        }
}

void cMessageBubble::Answer(size_t index) {
    const cQuestManager* quests = cQuestManager::Peek();
    // Hiding comes before the call, so a script function that shows this bubble again is not
    // undone.
    if (!quests || !quests->manualStop)
        Hide();
    if (index < callbacks.size())
        CallStoryScript(scriptId, callbacks[index], "Bubble " + name);
}
