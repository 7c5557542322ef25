#pragma once
// The quest system as far as the game frame reaches it: quest scripts started from the current game state's
// list of running quests, told of each level the player left and of each second of play. The forms, dialog
// forms, click checks and the quest functions for scripts arrive with the game simulation.

#include <map>
#include <string>
#include <vector>

#include "source/script/script_resource.h"
#include "source/singleton.h"

class cGlobalPanel;

class cQuestManager : public Singletone<cQuestManager> {
public:
    cQuestManager();
    ~cQuestManager() override;

    // Starts the quests waiting to start (each with its stored start function, "on_init" without one; a
    // quest without a script is dropped), tells the running scripts of the level last left
    // ("on_level_complete") and, each time the one-second timer runs out, calls "on_timer" in them.
    void Update(float dt);
    // Drops every running quest script, then queues the game state's running quests to start.
    void Reset();
    // Hides every form the quests show; none exist yet.
    void HideAllForms();

    const std::vector<cResourceRef<cScriptResource>>& GetRunningScripts() const { return m_running; }

    // Set by the loading window once the global panel exists.
    cGlobalPanel* globalPanel = nullptr;
    // While set, a click does not close an open message bubble.
    bool keepForms = false;
    // Seconds to the next "on_timer".
    float timer = 1.0f;

private:
    // Calls the function in every running script, in start order.
    void CallAll(const std::string& function, const std::string* argument);

    std::vector<cResourceRef<cScriptResource>> m_running;
    std::map<std::string, cResourceRef<cScriptResource>> m_byName;
    std::vector<std::string> m_pendingStarts;
};
