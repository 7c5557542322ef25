/*
 * Runs the quest scripts and ties them to the game: scripts call registered functions that queue
 * quest starts and removals, show bubbles and forms, and ask for a click on a tagged object, while
 * the game calls named functions in the running scripts. Update applies the queued starts, then
 * the removals, then reports a finished level, serves the click request, aims the bubbles'
 * pointers and runs the timer last. A click request lives in the m_click fields while its object
 * can be clicked, and otherwise in m_waiting together with the words and forms to show again.
 * Forms and objects are kept as handles, looked up at each use and tested for null.
 */
#include "game/quest_manager.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "source/directx/model_instance.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_handles.h"
#include "source/scene/object_visual.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/message_bubble.h"

namespace {

// In registration order.
const char* const kFunctionNames[] = {
    "add_dialog_form", "add_scene",         "quest_add",   "quest_check",  "quest_get_progress",
    "quest_progress",  "quest_remove",      "quest_startup", "quest_get_param", "quest_display_dlg",
    "dlg_manual_stop", "dlg_close",         "show_form",   "hide_form",    "check_click",
    "allow_control",   "char_enable",       "char_quest",  "release_build", "dlg_shown"};

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Removes every copy of the name and tells whether the list shrank, which is how LuaQuestRemove
// knows a listed quest from an unknown one.
bool Erase(std::vector<std::string>& list, const std::string& name) {
    const size_t before = list.size();
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    return list.size() != before;
}

// The text starts empty, so a read that stores nothing gives an empty string. The callers count
// script arguments from 1.
std::string StringArg(cScriptCallback& call, int index) {
    std::string text;
    call.GetString(index, text);
    return text;
}

bool BoolArg(cScriptCallback& call, int index) {
    bool value = false;
    return call.GetBool(index, value);
}

// May be null; FindTaggedObject takes a null root and finds nothing, so its callers need no test
// of their own.
cGameObject* SceneRoot() {
    return cGameObjectManager::Exists() ? cGameObjectManager::Instance()->GetRoot() : nullptr;
}

// The object's drawable part draws a model.
bool HasModel(cGameObject* object) {
    cModelInstance* instance = object->visual ? object->visual->GetModelInstance() : nullptr;
    return instance && instance->GetModel() != nullptr;
}

// The cast is unchecked: it relies on m_dialogForms holding handles of cMessageBubble objects
// alone and m_forms those of cGameWindow objects, as the two add functions fill them.
template <class T> T* FindByHandle(const std::map<std::string, int32_t>& objects, const std::string& name) {
    auto found = objects.find(name);
    return found == objects.end() ? nullptr : static_cast<T*>(FindObjectByHandle(found->second));
}

// It and everything above it shown and enabled: a click can reach it (a map hidden under a level, or
// disabled while it zooms into one, takes none).
bool TakesClicks(const cGameObject* object) {
    // A null object gives true. Update depends on that: a click object that has gone is passed on
    // to UpdateClickCheck, which ends the check, instead of being put aside.
    for (const cGameObject* up = object; up; up = up->GetParent())
        if (!up->properties.visible || !up->properties.enabled)
            return false;
    return true;
}

// The window the object stands in is working (one in none counts as up).
bool ScreenWorking(const cGameObject* object) {
    // The nearest window decides, the object itself included; windows further up are not asked.
    for (const cGameObject* up = object; up; up = up->GetParent())
        if (const auto* window = dynamic_cast<const cGameWindow*>(up))
            return window->GetState() == cGameWindow::kWorking;
    return true;
}

// At once, without the disappear clips: the forms go with the screen they stood on.
void HideNow(cGameWindow* window) {
    // Null and already hidden windows are passed over, so callers can hand in the result of a
    // handle lookup as it is.
    if (window && window->properties.visible)
        window->ChangeState(cGameWindow::kHidden);
}

} // namespace

cQuestManager::cQuestManager() {
    cScriptServer* server = cScriptServer::Instance();
    using tMethod = void (cQuestManager::*)(cScriptCallback&);
    // Paired with kFunctionNames by position: a new function needs its entry at the same index in
    // both arrays. The assertion below catches a differing length but not a differing order, which
    // would run the wrong method under a script's name.
    const tMethod methods[] = {
        &cQuestManager::LuaAddDialogForm, &cQuestManager::LuaAddScene,       &cQuestManager::LuaQuestAdd,
        &cQuestManager::LuaQuestCheck,    &cQuestManager::LuaQuestGetProgress, &cQuestManager::LuaQuestProgress,
        &cQuestManager::LuaQuestRemove,   &cQuestManager::LuaQuestStartup,   &cQuestManager::LuaQuestGetParam,
        &cQuestManager::LuaQuestDisplayDlg, &cQuestManager::LuaDlgManualStop, &cQuestManager::LuaDlgClose,
        &cQuestManager::LuaShowForm,      &cQuestManager::LuaHideForm,       &cQuestManager::LuaCheckClick,
        &cQuestManager::LuaAllowControl,  &cQuestManager::LuaCharEnable,     &cQuestManager::LuaCharQuest,
        &cQuestManager::LuaReleaseBuild,  &cQuestManager::LuaDlgShown};
    static_assert(sizeof methods / sizeof methods[0] == sizeof kFunctionNames / sizeof kFunctionNames[0],
                  "one method per function name");
    for (size_t i = 0; i < sizeof methods / sizeof methods[0]; ++i)
        server->RegisterFunction(kFunctionNames[i], cScriptFunction(MakeMemberDelegate(this, methods[i])));
}

cQuestManager::~cQuestManager() {
    // The registered delegates hold this object, so each name is given an empty function before
    // the object goes. The server may have gone first, in which case there is nothing to undo.
    if (cScriptServer* server = cScriptServer::Peek())
        for (const char* name : kFunctionNames)
            server->RegisterFunction(name, cScriptFunction());
}

// ---- the frame ----

void cQuestManager::Update(float dt) {
    // Starts come before removals, so a quest that removes itself in its start function is dropped
    // within the same update.
    StartPending();

    // Removals wait for this point because quest_remove may be called by the very script it names,
    // whose references should not be dropped in the middle of its call.
    if (!m_pendingRemovals.empty()) {
        std::vector<std::string> removals;
        removals.swap(m_pendingRemovals);
        for (const std::string& name : removals)
            DropRunning(name);
    }

    if (cGameState* state = cGameState::GetCurrent()) {
        if (!state->lastLevel.empty()) {
            // Cleared first: a script may leave another level from inside the call.
            const std::string level = state->lastLevel;
            state->lastLevel.clear();
            CallAll("on_level_complete", &level);
        }
    }

    // Being out of reach does not end a request: it is put aside with its words and forms, and
    // BringRequestBack tries it again on later updates.
    if (IsClickCheckPending()) {
        if (TakesClicks(GetClickObject()))
            UpdateClickCheck();
        else
            PutRequestAside();
    }
    if (IsRequestWaiting())
        BringRequestBack();
    // Comes after the request has been served, put aside or brought back, so the pointers show
    // where it stands in this frame.
    AimPointers();

    // The countdown starts again from the full period and drops any overshoot, so one long frame
    // makes one call, not several. It is set before the call because quest_add sets it to 0: done
    // from inside "on_timer", that must survive to make the next update call the scripts again.
    timer -= dt;
    if (timer < 0.0f) {
        timer = kTimerPeriod;
        CallAll("on_timer", nullptr);
    }
}

void cQuestManager::StartPending() {
    // Taken out first: a start function may add further quests, which wait for the next update.
    std::vector<std::string> starts;
    starts.swap(m_pendingStarts);
    const cGameState* state = cGameState::GetCurrent();
    for (const std::string& name : starts) {
        // Still running means it was removed and added again since the last update: it starts afresh.
        if (m_byName.count(name) != 0)
            DropRunning(name);
        // A name that yields no script is skipped and not tried again by later updates. It stays
        // in the state's runningQuests, so the next Reset queues it once more.
        cResourceRef<cScriptResource> script(name);
        if (!script)
            continue;
        // Entered in both lists before its start function runs, so the quest can already be found
        // by name from inside that call.
        m_byName[name] = script;
        m_running.push_back(script);
        // A value stored by quest_startup replaces the start function: with "resume" stored for
        // this quest, "resume" is called and "on_init" is not. A missing or empty value falls back
        // on "on_init".
        std::string function = "on_init";
        if (state) {
            auto stored = state->questStartValues.find(name);
            if (stored != state->questStartValues.end() && !stored->second.empty())
                function = stored->second;
        }
        if (cScriptInterface* scriptInterface = script->GetInterface())
            scriptInterface->Call(function);
    }
}

// Forgets the script without calling it. A name that is not running is ignored, so a removal may
// be queued for a quest that never started.
void cQuestManager::DropRunning(const std::string& questName) {
    auto found = m_byName.find(questName);
    if (found == m_byName.end())
        return;
    // Used for comparison alone. The entry in m_running still holds a reference after the map's
    // entry is erased, so the script lasts until the second erase.
    cScriptResource* script = found->second.Get();
    m_byName.erase(found);
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(),
                                   [script](const cResourceRef<cScriptResource>& held) {
                                       return held.Get() == script;
                                   }),
                    m_running.end());
}

// Polled once per frame while a check is pending. It ends in one of two ways: with a hit, which
// calls the script, or with the object or script gone, which calls nothing.
void cQuestManager::UpdateClickCheck() {
    cScriptServer* server = cScriptServer::Peek();
    cGameObject* object = FindObjectByHandle(m_clickHandle);
    if (!object || !server || !server->GetInterfaceById(m_clickScript)) {
        // The object or the script that waited for it has gone: nothing can answer the check any more.
        ZT_LOG(1, "Check click: %s; the check ends", object ? "the script that asked has gone" : "the object has gone");
        CancelClickCheck();
        return;
    }
    if (!cGameObjectManager::Exists())
        return;
    cGameObjectManager* scene = cGameObjectManager::Instance();
    if (cGameObject* camera = scene->GetCamera())
        camera->PreInput();
    // Without a press, or with a ray that misses the object, the check stays pending for the next
    // frame.
    if (!cGameWindow::LeftButtonPressed() || !object->HitTestVisual(object->GetLocalPickRay()))
        return;
    // The check ends before anything is called: the click handlers may start the next one.
    const uint64_t scriptId = m_clickScript;
    // Copied because CancelClickCheck empties the member that the call below needs.
    const std::string function = m_clickFunction;
    CancelClickCheck();
    // The object's own click handlers run before the function that the script named in
    // check_click.
    object->FireEvent("on_click");
    CallStoryScript(scriptId, function, "Check click");
}

// Draws the arrow from a speaking bubble to the object to be clicked: a shaft stretched to the
// needed length and a head at its far end. Both are placed anew on each update, so the arrow
// follows a bubble or an object that moves.
void cQuestManager::AimPointers() {
    // The arrow's head stops this far from the object's middle, at the edge of the glow round it.
    constexpr float kStop = 48.0f;
    cGameObject* target = GetClickObject();
    for (const auto& entry : m_dialogForms) {
        auto* form = static_cast<cMessageBubble*>(FindObjectByHandle(entry.second));
        cGameObject* back = form ? form->node->FindChild("back") : nullptr;
        cGameObject* pointer = back ? back->node->FindChild("pointer") : nullptr;
        if (!pointer)
            continue;
        cGameObject* shaft = pointer->node->FindChild("shaft");
        cGameObject* head = pointer->node->FindChild("head");
        const cVector3d from = back->transform.world.GetTranslation();
        cVector3d to = target ? target->transform.world.GetTranslation() : from;
        const float dx = to.x - from.x, dy = to.y - from.y;
        // What is left of the distance after the stop. An object 300 across and 400 up is 500
        // away, which gives 452. The test below wants more than 48 here, so an object 96 units
        // away or nearer gets no arrow.
        const float length = std::sqrt(dx * dx + dy * dy) - kStop;
        // Only the bubble of the script that waits: another character's words point at nothing.
        const bool aimed = target && form->properties.visible && form->scriptId == m_clickScript && length > kStop;
        if (pointer->properties.visible != aimed)
            pointer->SetVisible(aimed);
        if (!aimed || !shaft || !head)
            continue;
        const float angle = std::atan2(dy, dx);
        // Behind the bubble, in front of the screen below it.
        const float z = from.z + 1.0f;
        // The order of the product matters: the shaft is stretched along its own x axis first,
        // then turned towards the object, then moved to the bubble. Turning before stretching
        // would skew it.
        cMatrix scale, turn, place;
        scale.Scaling(cVector3d(length, 1.0f, 1.0f));
        turn.RotationZ(angle);
        place.Translation(cVector3d(from.x, from.y, z));
        shaft->transform.SetWorldMatrix(scale * turn * place);
        // The head's picture points down (its tip at its origin): turned a quarter further.
        cMatrix headTurn, headPlace;
        headTurn.RotationZ(angle + 1.5707964f);
        // Adding kStop back gives the full distance, so the division yields the unit direction.
        // For 300 across and 400 up the head stands 300 / 500 * 452 = 271.2 across and 361.6 up
        // from the bubble, 48 short of the object's middle.
        headPlace.Translation(cVector3d(from.x + dx / (length + kStop) * length,
                                        from.y + dy / (length + kStop) * length, z - 0.5f));
        head->transform.SetWorldMatrix(headTurn * headPlace);
    }
}

// Clears the request's fields and nothing else: bubbles and forms stay as they are, m_waiting is
// kept and no script is told.
void cQuestManager::CancelClickCheck() {
    m_clickHandle = 0;
    m_clickScript = 0;
    m_clickFunction.clear();
    m_clickTag.clear();
}

// Moves the active request into m_waiting and takes what belongs to it off the screen. Bubbles are
// matched by the script that speaks in them, forms by the tag they were placed at.
void cQuestManager::PutRequestAside() {
    sWaitingRequest waiting;
    waiting.objectHandle = m_clickHandle;
    waiting.script = m_clickScript;
    waiting.function = m_clickFunction;
    waiting.tag = m_clickTag;
    waiting.manualStop = manualStop;
    for (const auto& entry : m_dialogForms) {
        auto* form = static_cast<cMessageBubble*>(FindObjectByHandle(entry.second));
        if (!form || !form->properties.visible || form->scriptId != m_clickScript)
            continue;
        // Stored under the same key as the bubble, so this is the last text that DisplayDialog
        // gave to it.
        auto said = m_said.find(entry.first);
        if (said != m_said.end())
            waiting.said.push_back(said->second);
        // Shown this very frame for a screen that is not there: not even its sound is heard.
        if (cSoundPlayer* sounds = cSoundPlayer::Peek(); sounds && form->freshlyShown && form->showSound)
            sounds->Stop(form->showSound.Get());
        HideNow(form);
    }
    for (const auto& entry : m_forms) {
        cGameWindow* form = static_cast<cGameWindow*>(FindObjectByHandle(entry.second));
        auto tag = m_formTags.find(entry.first);
        // A form does not record which script showed it, so the tag stands in: forms placed at
        // other objects stay up.
        if (!form || !form->properties.visible || tag == m_formTags.end() || tag->second != m_clickTag)
            continue;
        waiting.forms.push_back(entry.first);
        HideNow(form);
    }
    // Only now, because both loops above compare with the fields this clears.
    CancelClickCheck();
    m_waiting = std::move(waiting);
}

void cQuestManager::BringRequestBack() {
    cGameObject* object = FindObjectByHandle(m_waiting.objectHandle);
    cScriptServer* server = cScriptServer::Peek();
    if (!object || !server || !server->GetInterfaceById(m_waiting.script)) {
        ZT_LOG(1, "Waiting request: %s; it ends", object ? "the script that asked has gone" : "the object has gone");
        m_waiting = sWaitingRequest();
        return;
    }
    // Coming back asks more than staying: the object must be clickable and its window must also be
    // in state kWorking. Until both hold nothing changes, and the next update asks again.
    if (!TakesClicks(object) || !ScreenWorking(object))
        return;
    sWaitingRequest request = std::move(m_waiting);
    // Moving from a request leaves plain numbers such as the object's handle in place, so it has
    // to be emptied explicitly or it would seem to wait still.
    m_waiting = sWaitingRequest();
    for (const std::string& form : request.forms)
        ShowForm(form, request.tag);
    // There is no Lua state to pass this time, so the script's id is set by hand. Without it
    // AimPointers and PutRequestAside would not match the bubble with the request.
    for (const sSaid& said : request.said)
        if (cMessageBubble* form = DisplayDialog(said.character, said.formName, said.textId, nullptr, said.parameters))
            form->scriptId = request.script;
    // Restored after the dialogs, because DisplayDialog sets manualStop to false for each text it
    // shows.
    manualStop = request.manualStop;
    m_clickHandle = request.objectHandle;
    m_clickScript = request.script;
    m_clickFunction = request.function;
    m_clickTag = request.tag;
    HidePanelHint();
}

// Drops all running scripts without a call and queues the quests of the current state, which start
// in the next Update. Without a state nothing is queued. The forms stay registered, so a script
// that adds them again finds them.
void cQuestManager::Reset() {
    m_byName.clear();
    m_running.clear();
    m_pendingRemovals.clear();
    // Replaced, not appended to: quests queued for another player, or already queued, must not start.
    m_pendingStarts.clear();
    if (const cGameState* state = cGameState::GetCurrent())
        m_pendingStarts = state->runningQuests;
    controlAllowed = true;
    CancelClickCheck();
    // The quests start afresh and ask again themselves.
    m_waiting = sWaitingRequest();
}

// Ends the active check as well, but a request already put aside in m_waiting is not touched and
// can still bring its forms back.
void cQuestManager::HideAllForms() {
    for (const auto& entry : m_dialogForms)
        HideNow(static_cast<cGameWindow*>(FindObjectByHandle(entry.second)));
    for (const auto& entry : m_forms)
        HideNow(static_cast<cGameWindow*>(FindObjectByHandle(entry.second)));
    CancelClickCheck();
}

// Offers the location to the quests in the order they were started. The first one that answers
// true takes it, and those after it are not asked.
bool cQuestManager::OnLevelStart(const std::string& location) {
    // The copy holds references of its own, so the loop and its scripts stay valid if a call
    // changes m_running.
    const std::vector<cResourceRef<cScriptResource>> running = m_running;
    for (const cResourceRef<cScriptResource>& script : running) {
        cScriptInterface* scriptInterface = script->GetInterface();
        if (!scriptInterface)
            continue;
        scriptInterface->AddStringArg(location);
        bool taken = false;
        // The result is popped only after a call that succeeded. A script whose call fails or that
        // leaves no bool counts as not taking the level.
        if (scriptInterface->Call("on_level_start") && scriptInterface->PopBoolResult(taken) && taken)
            return true;
    }
    return false;
}

void cQuestManager::OnCharacterClick(const std::string& character) {
    const cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    auto quests = state->characterQuests.find(character);
    if (quests == state->characterQuests.end())
        return;
    // A copy: a script may list further quests for the character from inside its call.
    const std::vector<std::string> names = quests->second;
    for (const std::string& name : names) {
        // Looked up by name at each turn, so a quest that is listed for the character but not
        // running is skipped.
        cScriptResource* script = FindRunningScript(name);
        cScriptInterface* scriptInterface = script ? script->GetInterface() : nullptr;
        if (!scriptInterface)
            continue;
        scriptInterface->AddStringArg(character);
        scriptInterface->Call("on_character_click");
    }
}

void cQuestManager::ShowDialogForm(const std::string& character, const std::string& formName,
                                   const std::string& textId, const std::vector<std::string>& parameters) {
    DisplayDialog(character, formName, textId, nullptr, parameters);
}

// Places the form at the tagged object and shows it. If either is missing nothing happens, and no
// tag is recorded.
void cQuestManager::ShowForm(const std::string& formName, const std::string& tag) {
    cGameObject* object = FindTaggedObject(SceneRoot(), tag);
    cGameWindow* form = FindForm(formName);
    if (!object || !form)
        return;
    // Kept so that PutRequestAside can tell which forms go with a click request for this tag.
    m_formTags[formName] = tag;
    cVector3d at = object->transform.world.GetTranslation();
    // The form takes over the object's x and y alone; its depth is always 0.
    at.z = 0.0f;
    cMatrix placed;
    placed.Translation(at);
    form->transform.SetWorldMatrix(placed);
    form->Show();
}

// Searches depth first: a child is tested before its own children, and its whole branch before the
// next sibling. Where several objects carry the tag, the first in that order wins. The object
// passed in is not tested itself, and an empty tag finds nothing.
cGameObject* cQuestManager::FindTaggedObject(cGameObject* object, const std::string& tag) {
    if (!object || tag.empty())
        return nullptr;
    for (cGameObject* child : object->GetChildren()) {
        if (child->properties.GetProperty("marker") == tag)
            return child;
        if (cGameObject* found = FindTaggedObject(child, tag))
            return found;
    }
    return nullptr;
}

// Locked while a script has withdrawn control, while a click is awaited or while the dialog
// manager is busy. A request put aside does not lock anything by itself, so play can go on until
// its screen returns.
bool cQuestManager::IsStoryInputLocked() {
    const cQuestManager* quests = Peek();
    if (quests && (!quests->controlAllowed || quests->IsClickCheckPending()))
        return true;
    const cDialogManager* dialogs = cDialogManager::Peek();
    return dialogs && dialogs->IsBusy();
}

cScriptResource* cQuestManager::FindRunningScript(const std::string& questName) const {
    auto found = m_byName.find(questName);
    return found == m_byName.end() ? nullptr : found->second.Get();
}

cMessageBubble* cQuestManager::FindDialogForm(const std::string& name) const {
    return FindByHandle<cMessageBubble>(m_dialogForms, name);
}

cGameWindow* cQuestManager::FindForm(const std::string& name) const {
    return FindByHandle<cGameWindow>(m_forms, name);
}

void cQuestManager::SetGlobalPanel(cGlobalPanel* panel) {
    m_globalPanelHandle = GetObjectHandle(panel);
}

cGlobalPanel* cQuestManager::GetGlobalPanel() const {
    // Gives null both for a panel that has gone and for an object of another class, so callers
    // test the result each time.
    return dynamic_cast<cGlobalPanel*>(FindObjectByHandle(m_globalPanelHandle));
}

cGameObject* cQuestManager::GetClickObject() const {
    return FindObjectByHandle(m_clickHandle);
}

// The side is added only while the global panel shows. If the panel answers "_left" for the
// character, "talk" becomes "talk_left", and a form must have been added under that full name;
// with the panel hidden the key is plain "talk".
std::string cQuestManager::DialogFormKey(const std::string& character, const std::string& formName) const {
    const cGlobalPanel* globalPanel = GetGlobalPanel();
    const bool panelShown = globalPanel && globalPanel->properties.visible;
    return formName + (panelShown ? globalPanel->GetCharacterSide(character) : std::string());
}

cMessageBubble* cQuestManager::DisplayDialog(const std::string& character, const std::string& formName,
                                             const std::string& textId, lua_State* state,
                                             const std::vector<std::string>& parameters) {
    cGlobalPanel* globalPanel = GetGlobalPanel();
    const std::string key = DialogFormKey(character, formName);
    cMessageBubble* form = FindDialogForm(key);
    if (!form)
        return nullptr;
    // Replaces what this bubble said before, so a request that comes back repeats its latest words
    // only. An unknown form has returned above and records nothing.
    m_said[key] = sSaid{character, formName, textId, parameters};
    manualStop = false;
    // A key that differs from the form's name proves that a side was added, which needs a visible
    // panel, so the pointer is not null here. With an empty side the form is shown on its own.
    if (key != formName)
        globalPanel->ShowDialogHelper(character, form);
    else
        form->Show();
    form->SetTextId(textId, state);
    form->SetTextParameters(parameters);
    return form;
}

void cQuestManager::CallAll(const std::string& function, const std::string* argument) {
    // A copy: a script may reset the quests from inside its call.
    const std::vector<cResourceRef<cScriptResource>> running = m_running;
    for (const cResourceRef<cScriptResource>& script : running) {
        cScriptInterface* scriptInterface = script->GetInterface();
        if (!scriptInterface)
            continue;
        // Added again for every script, since each call takes its arguments from that script's own
        // interface.
        if (argument)
            scriptInterface->AddStringArg(*argument);
        scriptInterface->Call(function);
    }
}

// Called where the story takes over the input, when a click request starts or returns or control
// is withdrawn, so that a hint already open does not stay up.
void cQuestManager::HidePanelHint() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    if (panel && panel->hoverHint)
        panel->hoverHint->HidePopup();
}

// ---- script functions ----

void cQuestManager::LuaAddDialogForm(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    // The quests add their forms in "on_init", which runs again at every return to the main menu: a form
    // of that name still there is the one to keep.
    if (const cMessageBubble* existing = FindDialogForm(name); existing && !existing->deletePending)
        return;
    // Built detached and attached by the scene's next update: the script may be running inside a walk of
    // the very list it would join.
    cMessageBubble* form = new cMessageBubble(name, false);
    form->PostAttachToCamera();
    // Overwrites the entry of an earlier form of this name that has gone or is about to be
    // deleted.
    m_dialogForms[name] = GetObjectHandle(form);
}

void cQuestManager::LuaAddScene(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    if (const cGameWindow* existing = FindForm(name); existing && !existing->deletePending)
        return;
    cGameWindow* form = new cGameWindow(name, nullptr, false);
    // Without a scene of that name the window is still attached and registered, but nothing is
    // created in it here.
    if (cResourceRef<cSceneResource>(name))
        form->CreateFromScene(name);
    form->PostAttachToCamera();
    m_forms[name] = GetObjectHandle(form);
}

void cQuestManager::LuaQuestAdd(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    // Brings "on_timer" forward: the next countdown falls below zero and all running scripts are
    // called. This happens even when the quest is already listed and nothing is added.
    timer = 0.0f;
    cGameState* state = cGameState::GetCurrent();
    // The state's list decides whether a quest counts as added, so a second quest_add neither
    // queues nor restarts it.
    if (!state || Contains(state->runningQuests, name))
        return;
    state->runningQuests.push_back(name);
    // Removed and added in one frame: it is started again rather than stopped.
    Erase(m_pendingRemovals, name);
    m_pendingStarts.push_back(name);
}

// Calls "on_demand" at once, inside the asking script's own call. A quest that is still queued is
// not found, so a check made right after quest_add does nothing.
void cQuestManager::LuaQuestCheck(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    cScriptResource* script = FindRunningScript(name);
    cScriptInterface* scriptInterface = script ? script->GetInterface() : nullptr;
    if (!scriptInterface)
        return;
    scriptInterface->AddStringArg(name);
    scriptInterface->Call("on_demand");
}

void cQuestManager::LuaQuestGetProgress(cScriptCallback& call) {
    const cGameState* state = cGameState::GetCurrent();
    // A question adds nothing: a key never set reads "" and is not entered, so no script grows the profile
    // by asking.
    if (!state) {
        call.ReturnString(std::string());
        return;
    }
    const auto found = state->questProgress.find(StringArg(call, 1));
    call.ReturnString(found != state->questProgress.end() ? found->second : std::string());
}

void cQuestManager::LuaQuestProgress(cScriptCallback& call) {
    if (cGameState* state = cGameState::GetCurrent())
        state->questProgress[StringArg(call, 1)] = StringArg(call, 2);
}

void cQuestManager::LuaQuestRemove(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    cGameState* state = cGameState::GetCurrent();
    // A quest missing from the state's list is ignored. For a listed one the state changes at
    // once, while its script runs on until the next update drops it.
    if (!state || !Erase(state->runningQuests, name))
        return;
    // A start not made yet is simply not made.
    Erase(m_pendingStarts, name);
    // Needed even after an add in the same frame: removed, added and removed again, a quest has
    // lost its first removal to the add, and this puts it back.
    if (!Contains(m_pendingRemovals, name))
        m_pendingRemovals.push_back(name);
}

// Takes effect at the quest's next start, when StartPending calls the stored function; a script
// already running is not affected.
void cQuestManager::LuaQuestStartup(cScriptCallback& call) {
    if (cGameState* state = cGameState::GetCurrent())
        state->questStartValues[StringArg(call, 1)] = StringArg(call, 2);
}

void cQuestManager::LuaQuestGetParam(cScriptCallback& call) {
    // Any other parameter name returns no value to the script.
    if (StringArg(call, 1) != "blueprints")
        return;
    const cGameState* state = cGameState::GetCurrent();
    // With a second argument the answer is 1 or 0 for that research, otherwise the number learned.
    // With a and c learned and b not, asking for b gives 0, for an unlisted d gives 1, and asking
    // without a name gives 2.
    if (call.GetArgCount() >= 2) {
        // A research without an entry counts as learned.
        bool learned = true;
        if (state) {
            auto found = state->technologies.find(StringArg(call, 2));
            learned = found == state->technologies.end() || found->second;
        }
        call.ReturnInt(learned ? 1 : 0);
        return;
    }
    int count = 0;
    if (state)
        for (const auto& technology : state->technologies)
            count += technology.second ? 1 : 0;
    call.ReturnInt(count);
}

void cQuestManager::LuaQuestDisplayDlg(cScriptCallback& call) {
    std::vector<std::string> parameters;
    // Arguments from the fourth on fill in the text, in order: a call with six passes three
    // parameters.
    for (int i = 4; i <= call.GetArgCount(); ++i)
        parameters.push_back(StringArg(call, i));
    DisplayDialog(StringArg(call, 1), StringArg(call, 2), StringArg(call, 3), call.GetState(), parameters);
}

void cQuestManager::LuaDlgManualStop(cScriptCallback& call) {
    manualStop = BoolArg(call, 1);
}

void cQuestManager::LuaDlgShown(cScriptCallback& call) {
    // Built as DisplayDialog builds it, with the character's side included. A form that was never
    // added counts as not shown.
    const cMessageBubble* form = FindDialogForm(DialogFormKey(StringArg(call, 1), StringArg(call, 2)));
    call.ReturnBool(form && form->IsUp());
}

void cQuestManager::LuaDlgClose(cScriptCallback&) {
    // What the script put away does not come back with a waiting request.
    m_waiting.said.clear();
    for (const auto& entry : m_dialogForms) {
        cGameWindow* form = static_cast<cGameWindow*>(FindObjectByHandle(entry.second));
        // Hide rather than HideNow: the screen stays, so the bubbles need not vanish at once as
        // they do when their request is put aside.
        if (form && form->properties.visible)
            form->Hide();
    }
}

void cQuestManager::LuaShowForm(cScriptCallback& call) {
    ShowForm(StringArg(call, 1), StringArg(call, 2));
}

void cQuestManager::LuaHideForm(cScriptCallback& call) {
    const std::string name = StringArg(call, 1);
    // Dropped from the waiting request too, or the form would come up again with it.
    Erase(m_waiting.forms, name);
    if (cGameWindow* form = FindForm(name))
        form->Hide();
}

void cQuestManager::LuaCheckClick(cScriptCallback& call) {
    const std::string tag = StringArg(call, 1);
    // The earlier check ends before the new one is tested, so a tag that finds nothing leaves no
    // check pending at all.
    CancelClickCheck();
    // The new request replaces one waiting for its screen.
    m_waiting = sWaitingRequest();
    cScriptServer* server = cScriptServer::Instance();
    cScriptInterface* asking = server->GetInterfaceByState(call.GetState());
    cGameObject* object = FindTaggedObject(SceneRoot(), tag);
    if (!object) {
        ZT_LOG(2, "Check object ['%s'] not found\n", tag.c_str());
        return;
    }
    if (!HasModel(object)) {
        // No click can reach an object without a model: the check ends here rather than keep the screens
        // locked for good.
        ZT_LOG(2, "Check object ['%s'] hasn't model object\n", tag.c_str());
        return;
    }
    // Object and script are kept as handle and id, so that later updates can notice when either
    // has gone.
    m_clickHandle = GetObjectHandle(object);
    m_clickScript = asking ? asking->GetId() : 0;
    m_clickFunction = StringArg(call, 2);
    m_clickTag = tag;
    // Asked while its screen is away (Tom's timer running out in a level): the request waits for it.
    if (!TakesClicks(object)) {
        // Works only after the fields above are filled, since it copies them and finds the
        // request's bubbles and forms by them.
        PutRequestAside();
        return;
    }
    HidePanelHint();
}

void cQuestManager::LuaAllowControl(cScriptCallback& call) {
    // Read by IsStoryInputLocked. It holds until the next call or until Reset, which allows
    // control again.
    controlAllowed = BoolArg(call, 1);
    if (!controlAllowed)
        HidePanelHint();
}

void cQuestManager::LuaCharEnable(cScriptCallback& call) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    const std::string character = StringArg(call, 1);
    if (!Contains(state->enabledCharacters, character))
        state->enabledCharacters.push_back(character);
    // Refreshed even if the character was listed before.
    if (cGlobalPanel* globalPanel = GetGlobalPanel())
        globalPanel->UpdateCharacters();
}

void cQuestManager::LuaCharQuest(cScriptCallback& call) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    // Makes an empty list for a character named for the first time. OnCharacterClick calls the
    // quests in the order they were added here, each listed once.
    std::vector<std::string>& quests = state->characterQuests[StringArg(call, 1)];
    const std::string quest = StringArg(call, 2);
    if (!Contains(quests, quest))
        quests.push_back(quest);
}

void cQuestManager::LuaReleaseBuild(cScriptCallback&) {
    // Does nothing while no panel is current.
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->CancelPlacement();
}
