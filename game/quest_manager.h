#pragma once
// The story's quest scripts: each a script resource in its own Lua state, started from the current game
// state's list of active quests and kept running across levels. The manager calls their callbacks (the
// one-second "on_timer", "on_init", level start and completion, character clicks, demands from other
// scripts), and offers them functions to show speech bubbles (dialog forms) and windows (forms) over objects
// tagged with a "marker" property, to wait for a click on a tagged object, to take the player's control
// away, and to keep quest progress in the game state.
//
// Main thread only: the script functions run inside script calls, and the forms live in the tree.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/script/script_resource.h"
#include "source/singleton.h"

class cGameObject;
class cGameWindow;
class cGlobalPanel;
class cMessageBubble;
class cScriptCallback;
struct lua_State;

class cQuestManager : public Singletone<cQuestManager> {
public:
    static constexpr float kTimerPeriod = 1.0f;

    // Registers the quest functions with the script server, making the server when there is none yet.
    cQuestManager();
    // Takes the functions back, so no script reaches a manager that has gone.
    ~cQuestManager() override;

    // Once a frame while a game is in play: starts the quests waiting to start, stops those waiting to
    // stop, tells the running scripts of a level left ("on_level_complete"), answers a pending click check
    // (or puts it aside while its object's screen is away, and brings back one whose screen is up again)
    // and, when the one-second timer has run out (below 0), calls "on_timer" in every running script.
    void Update(float dt);
    // Drops every running quest script and queues exactly the game state's active quests to start; the
    // player gets control back and a pending click check ends. Quest progress stays.
    void Reset();
    // Hides every dialog form and form at once and ends a pending click check; a request waiting for its
    // screen keeps waiting.
    void HideAllForms();
    // "on_level_start"(location) in each running script in start order, until one returns true; whether
    // one did (the map then leaves the level to the story).
    bool OnLevelStart(const std::string& location);
    // "on_character_click"(character) in the running scripts of the quests listed for that character.
    void OnCharacterClick(const std::string& character);
    // "quest_display_dlg"; the parameters fill the text's "%s" marks.
    void ShowDialogForm(const std::string& character, const std::string& formName, const std::string& textId,
                        const std::vector<std::string>& parameters = {});
    // "show_form": the form, placed at the tagged object (z 0), shown.
    void ShowForm(const std::string& formName, const std::string& tag);
    // Depth first below the object, each child tested before its own subtree, children in order; the start
    // object itself is not tested. Null for an empty tag (every untagged object has an empty marker).
    static cGameObject* FindTaggedObject(cGameObject* object, const std::string& tag);

    // A "check_click" waits for its object.
    bool IsClickCheckPending() const { return m_clickHandle != 0; }
    // A request whose object could not take a click (its screen hidden or disabled: a level up over the
    // map) waits for that screen: its bubble and marker put away, the player's input free, until the
    // screen is up again and the request comes back as it was.
    bool IsRequestWaiting() const { return m_waiting.objectHandle != 0; }
    // The screens that take part in the story hold the player's input: control taken away, a click check
    // pending, or a story window up.
    static bool IsStoryInputLocked();

    const std::vector<cResourceRef<cScriptResource>>& GetRunningScripts() const { return m_running; }
    // The running script of that quest, or null.
    cScriptResource* FindRunningScript(const std::string& questName) const;
    // Null when there is none of that name.
    cMessageBubble* FindDialogForm(const std::string& name) const;
    cGameWindow* FindForm(const std::string& name) const;
    // The object a click check waits for, null when none (or gone).
    cGameObject* GetClickObject() const;

    // The global panel the dialogs stand beside, set by the loading window once it exists; kept by handle,
    // so that a panel deleted first is no longer reached (null then).
    void SetGlobalPanel(cGlobalPanel* panel);
    cGlobalPanel* GetGlobalPanel() const;
    // Seconds to the next "on_timer".
    float timer = kTimerPeriod;
    // While set, the click that would close a dialog form does not.
    bool manualStop = false;
    // While false the story's screens ignore the player's input.
    bool controlAllowed = true;
    // Sounds the level script names with "set_sound_effect", kept loaded.
    std::map<std::string, cResourceRef<cSoundResource>> namedSounds;

private:
    void LuaAddDialogForm(cScriptCallback& call);
    void LuaAddScene(cScriptCallback& call);
    void LuaQuestAdd(cScriptCallback& call);
    void LuaQuestCheck(cScriptCallback& call);
    void LuaQuestGetProgress(cScriptCallback& call);
    void LuaQuestProgress(cScriptCallback& call);
    void LuaQuestRemove(cScriptCallback& call);
    void LuaQuestStartup(cScriptCallback& call);
    void LuaQuestGetParam(cScriptCallback& call);
    void LuaQuestDisplayDlg(cScriptCallback& call);
    void LuaDlgManualStop(cScriptCallback& call);
    void LuaDlgClose(cScriptCallback& call);
    // "dlg_shown" (character, form name): whether the form those arguments of "quest_display_dlg" show
    // stands, so that a quest waits while another character's words are still being read.
    void LuaDlgShown(cScriptCallback& call);
    void LuaShowForm(cScriptCallback& call);
    void LuaHideForm(cScriptCallback& call);
    void LuaCheckClick(cScriptCallback& call);
    void LuaAllowControl(cScriptCallback& call);
    void LuaCharEnable(cScriptCallback& call);
    void LuaCharQuest(cScriptCallback& call);
    void LuaReleaseBuild(cScriptCallback& call);

    // Starts the quests waiting to start.
    void StartPending();
    // Out of the running scripts and the scripts by name.
    void DropRunning(const std::string& questName);
    // The awaited object took the click: its "on_click", then the function in the script that asked.
    void UpdateClickCheck();
    void CancelClickCheck();
    // The pending check's object cannot take a click now: the request, with the bubbles its script shows
    // and the forms at its object, waits for the object's screen.
    void PutRequestAside();
    // The waiting request shown and armed again once its object's screen is up and working.
    void BringRequestBack();
    // The "back/pointer" of each shown dialog form whose text the waiting script set runs from the bubble
    // to the object its click check awaits, so the request in view shows what it asks for; hidden while
    // nothing is awaited.
    void AimPointers();
    // The form a character speaks through: the form name, with the character's side beside the global panel
    // while the panel shows.
    std::string DialogFormKey(const std::string& character, const std::string& formName) const;
    // The shared part of "quest_display_dlg" and ShowDialogForm.
    cMessageBubble* DisplayDialog(const std::string& character, const std::string& formName,
                                  const std::string& textId, lua_State* state,
                                  const std::vector<std::string>& parameters);
    // Calls the function in every running script, in start order, with the argument when given.
    void CallAll(const std::string& function, const std::string* argument);
    static void HidePanelHint();

    std::vector<cResourceRef<cScriptResource>> m_running;
    std::vector<std::string> m_pendingStarts;
    std::vector<std::string> m_pendingRemovals;
    std::map<std::string, cResourceRef<cScriptResource>> m_byName;
    // Forms and dialog forms by object handle: the tree owns them, and a scene torn down under the manager
    // leaves nothing dangling here.
    std::map<std::string, int32_t> m_dialogForms;
    std::map<std::string, int32_t> m_forms;
    // The click check: the object by handle, the asking script by id (cScriptInterface::GetId), so an
    // object or script gone meanwhile is noticed instead of used.
    int32_t m_clickHandle = 0;
    int32_t m_globalPanelHandle = 0;
    uint64_t m_clickScript = 0;
    std::string m_clickFunction;
    std::string m_clickTag;

    // What a bubble was last asked to say, by the bubble's name, so that a request put aside says it again.
    struct sSaid {
        std::string character;
        std::string formName;
        std::string textId;
        std::vector<std::string> parameters;
    };
    std::map<std::string, sSaid> m_said;
    // The tag each form was last shown at.
    std::map<std::string, std::string> m_formTags;
    struct sWaitingRequest {
        int32_t objectHandle = 0;
        uint64_t script = 0;
        std::string function;
        std::string tag;
        std::vector<sSaid> said;
        std::vector<std::string> forms;
        bool manualStop = false;
    };
    sWaitingRequest m_waiting;
};
