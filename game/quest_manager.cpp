#include "game/quest_manager.h"

#include "game/game_state.h"
#include "source/script/script_interface.h"

cQuestManager::cQuestManager() = default;

cQuestManager::~cQuestManager() = default;

void cQuestManager::Update(float dt) {
    std::vector<std::string> starts;
    starts.swap(m_pendingStarts);
    for (const std::string& name : starts) {
        cResourceRef<cScriptResource> script(name);
        if (!script)
            continue;
        m_byName[name] = script;
        m_running.push_back(script);
        std::string function = "on_init";
        if (const cGameState* state = cGameState::GetCurrent()) {
            auto stored = state->questStartValues.find(name);
            if (stored != state->questStartValues.end() && !stored->second.empty())
                function = stored->second;
        }
        if (cScriptInterface* scriptInterface = script->GetInterface())
            scriptInterface->Call(function);
    }

    if (cGameState* state = cGameState::GetCurrent()) {
        if (!state->lastLevel.empty()) {
            // Cleared first: a script may leave another level from inside the call.
            const std::string level = state->lastLevel;
            state->lastLevel.clear();
            CallAll("on_level_complete", &level);
        }
    }

    timer -= dt;
    if (timer < 0.0f) {
        timer = 1.0f;
        CallAll("on_timer", nullptr);
    }
}

void cQuestManager::Reset() {
    m_byName.clear();
    m_running.clear();
    if (const cGameState* state = cGameState::GetCurrent())
        m_pendingStarts.insert(m_pendingStarts.end(), state->runningQuests.begin(),
                               state->runningQuests.end());
}

void cQuestManager::HideAllForms() {}

void cQuestManager::CallAll(const std::string& function, const std::string* argument) {
    // A copy: a script may reset the quests from inside its call.
    const std::vector<cResourceRef<cScriptResource>> running = m_running;
    for (const cResourceRef<cScriptResource>& script : running) {
        cScriptInterface* scriptInterface = script->GetInterface();
        if (!scriptInterface)
            continue;
        if (argument)
            scriptInterface->AddStringArg(*argument);
        scriptInterface->Call(function);
    }
}
