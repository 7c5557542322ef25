#pragma once
// The Lua functions through which level and quest scripts steer the game: the level's counters, tasks,
// texts, level results, loading a level, people, properties of scene objects and the closing notice. The
// running level registers its own functions here too, so that they reach a level only while one exists.

#include <map>
#include <set>
#include <string>

#include "source/scene/game_object.h"
#include "source/script/script_server.h"
#include "source/singleton.h"

class cGameLevel;
class cLevelMap;

class cLevelScript : public Singletone<cLevelScript> {
public:
    // Registers add_param, get_param, set_task, modify_task, get_text, is_level_completed,
    // set_level_complete, load_level, add_people, set_var and beta_window with the script server.
    cLevelScript();
    ~cLevelScript() override;

    // Registers the name with the script server, bound to the level dispatcher, and keeps the handler for it
    // (replacing an earlier one). The level calls it for each of its functions when it is made. The handler
    // is kept past its level, so a level binds it by handle (ObjectDelegate): once the level is gone the
    // handler calls nothing, and no one takes it back.
    void RegisterFunction(const std::string& name, const cScriptFunction& handler);

    // The level made last becomes the running level; a level function called without one is logged again.
    void SetLevel(cGameLevel* level);
    // A dying level stops being the running level, unless a newer one already is.
    void ClearLevel(cGameLevel* level);
    cGameLevel* GetLevel() const { return m_level; }
    // Told by the loading window once the level map exists; load_level finds level descriptions there.
    void SetLevelMap(cLevelMap* levelMap) { m_levelMap = levelMap; }
    cLevelMap* GetLevelMap() const { return m_levelMap; }

    // The Lua functions.
    void AddParam(cScriptCallback& call);
    void GetParam(cScriptCallback& call);
    void SetTask(cScriptCallback& call);
    void ModifyTask(cScriptCallback& call);
    void GetText(cScriptCallback& call);
    void IsLevelCompleted(cScriptCallback& call);
    void SetLevelComplete(cScriptCallback& call);
    void LoadLevel(cScriptCallback& call);
    void AddPeople(cScriptCallback& call);
    void SetVar(cScriptCallback& call);
    void BetaWindow(cScriptCallback& call);

private:
    // Behind every level function: hands the call to the running level's handler of that name.
    void DispatchToLevel(cScriptCallback& call);

    std::map<std::string, cScriptFunction> m_levelHandlers;
    // Level functions called with no level to answer, logged once each until a level is set.
    std::set<std::string> m_unanswered;
    cGameLevel* m_level = nullptr;
    cLevelMap* m_levelMap = nullptr;
};

// The player asked to leave (the message boxes' Ok and Yes handler): the game saves the player first and
// ends the main loop after the current turn, or without a game the loop ends at once.
void RequestQuit(cGameObject* sender);
