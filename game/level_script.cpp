/*
 * Lets Lua scripts read and change the running game. The cLevelScript constructor binds a fixed
 * table of functions to the script server, and these act on whatever state, panel or game exists
 * at the call. Functions registered later for a level share one dispatcher, which finds the
 * handler by the call's name and runs it only while a level is set. The cGameLevel methods further
 * down answer script calls about buildings, clips, sounds and popups, and swap the road shapes.
 */
#include "game/level_script.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/game.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/hotel.h"
#include "game/map_object.h"
#include "game/quest_manager.h"
#include "game/repairable_building.h"
#include "game/script_popup.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/scene/object_handles.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/message_box.h"
#include "sources/win32/application.h"

namespace {

struct sLuaFunction {
    const char* name;
    void (cLevelScript::*method)(cScriptCallback&);
};

// Scripts call these names, so renaming one breaks them. The constructor binds whatever rows the
// table holds.
const sLuaFunction kScriptFunctions[] = {
    {"add_param", &cLevelScript::AddParam},
    {"get_param", &cLevelScript::GetParam},
    {"set_task", &cLevelScript::SetTask},
    {"modify_task", &cLevelScript::ModifyTask},
    {"get_text", &cLevelScript::GetText},
    {"is_level_completed", &cLevelScript::IsLevelCompleted},
    {"set_level_complete", &cLevelScript::SetLevelComplete},
    {"load_level", &cLevelScript::LoadLevel},
    {"add_people", &cLevelScript::AddPeople},
    {"set_var", &cLevelScript::SetVar},
    {"beta_window", &cLevelScript::BetaWindow},
};

// Key of a location's result: 3 gives "location3". SetLevelComplete writes under it and
// IsLevelCompleted reads under it, so both need the same form.
std::string LocationName(int32_t number) {
    return "location" + IntToString(number);
}

// The player's resources a script names in "add_param" and "get_param".
bool ScriptResource(const std::string& name, eResource& resource) {
    static const struct {
        const char* name;
        eResource resource;
    } kNames[] = {{"money", eResource::Money},
                  {"workers", eResource::Workers},
                  {"materials", eResource::Materials},
                  {"wealth", eResource::Wealth}};
    for (const auto& entry : kNames)
        if (name == entry.name) {
            resource = entry.resource;
            return true;
        }
    // The output is left unset here, so callers may read it only after a true result.
    return false;
}

cGoals* Goals() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    return panel ? &panel->goals : nullptr;
}

} // namespace

cLevelScript::cLevelScript() {
    cScriptServer* server = cScriptServer::Instance();
    for (const sLuaFunction& function : kScriptFunctions)
        server->RegisterFunction(function.name, MemberDelegate(this, function.method));
}

// The script server is made first and so goes first: nothing is left to take back from it.
cLevelScript::~cLevelScript() = default;

void cLevelScript::RegisterFunction(const std::string& name, const cScriptFunction& handler) {
    // Each name registered here is bound to the same method, so the dispatcher can tell them apart
    // only by the call's name, the key used below.
    cScriptServer::Instance()->RegisterFunction(name, MemberDelegate(this, &cLevelScript::DispatchToLevel));
    m_levelHandlers[name] = handler;
}

void cLevelScript::SetLevel(cGameLevel* level) {
    m_level = level;
    m_unanswered.clear();
}

void cLevelScript::ClearLevel(cGameLevel* level) {
    if (m_level == level)
        m_level = nullptr;
}

void cLevelScript::DispatchToLevel(cScriptCallback& call) {
    auto found = m_levelHandlers.find(call.GetName());
    // A handler bound by handle names no object once its level is gone.
    const bool answered = m_level && found != m_levelHandlers.end() && !found->second.IsNull() &&
                          found->second->GetObject();
    if (!answered) {
        // The second member is true only for a name new to the set, so a function called every
        // frame logs one line.
        if (m_unanswered.insert(call.GetName()).second)
            ZT_LOG(1, "Level function %s called with no level to answer it: it does nothing",
                   call.GetName().c_str());
        return;
    }
    // A copy: the handler may register the name anew while it runs.
    cScriptFunction handler = found->second;
    handler->Invoke(call);
}

// The value is a change, not a new total. An unknown name or a missing game state drops the call.
void cLevelScript::AddParam(cScriptCallback& call) {
    std::string name;
    int32_t value = 0;
    call.GetString(1, name);
    call.GetInt(2, value);
    eResource resource;
    if (cGameState::GetCurrent() && ScriptResource(name, resource))
        ChangeResource(resource, value);
}

// Resources come from the game state, "income" and "cur_tourist" from the HUD, and "max_tourist"
// is summed over hotels that take guests: capacities 40 and 60 give 100. Each addition is done in
// 64 bits so that it cannot overflow. An unknown name or a missing source gives 0, which a script
// cannot tell from a real 0.
void cLevelScript::GetParam(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    const cGameState* state = cGameState::GetCurrent();
    const cGamePanel* panel = cGamePanel::GetCurrent();
    int32_t value = 0;
    eResource resource;
    if (ScriptResource(name, resource))
        value = state ? state->Held(resource) : 0;
    else if (name == "income")
        value = panel ? panel->hud.incomePerCycle : 0;
    else if (name == "cur_tourist")
        value = panel ? panel->hud.tourists : 0;
    else if (name == "max_tourist")
        for (const cHotel* hotel : cHotel::GetInstances(GetLevel()))
            if (hotel->TakesGuests())
                value = HoldToInt32(int64_t{value} + hotel->capacity);
    call.ReturnInt(value);
}

// Without a panel there are no goals, and the task is dropped, not kept for a later panel.
// ModifyTask behaves the same way.
void cLevelScript::SetTask(cScriptCallback& call) {
    std::string name, text, description;
    int32_t need = 0, kind = 0;
    call.GetString(1, name);
    call.GetString(2, text);
    call.GetInt(3, need);
    call.GetInt(4, kind);
    call.GetString(5, description);
    if (cGoals* goals = Goals())
        goals->SetTask(name, text, need, kind, description);
}

void cLevelScript::ModifyTask(cScriptCallback& call) {
    std::string name;
    int32_t value = 0;
    call.GetString(1, name);
    call.GetInt(2, value);
    if (cGoals* goals = Goals())
        goals->ModifyTask(name, value);
}

void cLevelScript::GetText(cScriptCallback& call) {
    std::string key;
    call.GetString(1, key);
    call.ReturnString(WideToUtf8(cTextManager::Instance()->GetText(key)));
}

// Two questions share this name. Without an argument it asks whether all current goals are done,
// and no panel means false. With a number, say 3, it is true only when "location3" has a best
// result above 0.
void cLevelScript::IsLevelCompleted(cScriptCallback& call) {
    if (call.GetArgCount() == 0) {
        const cGoals* goals = Goals();
        call.ReturnBool(goals && goals->AllDone());
        return;
    }
    int32_t number = 0;
    call.GetInt(1, number);
    const cGameState* state = cGameState::GetCurrent();
    // A question adds nothing: a location never played is not entered, so no script grows the profile by
    // asking.
    if (!state) {
        call.ReturnBool(false);
        return;
    }
    const auto found = state->locations.find(LocationName(number));
    call.ReturnBool(found != state->locations.end() && found->second.best > 0);
}

// Unlike the query, this uses operator[], which creates the location's entry when there is none.
// Repeating the call changes nothing further.
void cLevelScript::SetLevelComplete(cScriptCallback& call) {
    int32_t number = 0;
    call.GetInt(1, number);
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    // Completed at least: a medal won earlier stays, with the income it brings.
    sLocationResult& location = state->locations[LocationName(number)];
    location.best = std::max(location.best, CompletedResult(eMedal::None));
}

void cLevelScript::LoadLevel(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    cGame* game = cGame::GetCurrent();
    if (!game) {
        ZT_LOG(1, "load_level(%s) without the game object", name.c_str());
        return;
    }
    // The same road as a level started from the map: the game knows the level and returns to the map
    // when it stops. It shows once the next scene update has attached it.
    game->RunLevel(name, false);
}

// One count changes both people and rating, but only the people are held at 0 or above. With 30
// people and a count of -50, initialPeople becomes 0 while the HUD still gets -50. Either part
// works without the other.
void cLevelScript::AddPeople(cScriptCallback& call) {
    int32_t count = 0;
    call.GetInt(1, count);
    if (cGameState* state = cGameState::GetCurrent())
        state->initialPeople = std::max(0, HoldToInt32(int64_t{state->initialPeople} + count));
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->hud.AddRating(count);
}

// Reaches any object a handle finds, not just those on the grid. A fourth argument is a path from
// that object to the child to change instead. A handle or path that finds nothing changes nothing.
void cLevelScript::SetVar(cScriptCallback& call) {
    int32_t handle = 0;
    std::string property, value;
    call.GetInt(1, handle);
    call.GetString(2, property);
    call.GetString(3, value);
    cGameObject* target = FindObjectByHandle(handle);
    if (target && call.GetArgCount() >= 4) {
        std::string path;
        call.GetString(4, path);
        target = target->node->FindChildByPath(path);
    }
    if (target)
        target->properties.SetProperty(property, value);
}

void cLevelScript::BetaWindow(cScriptCallback&) {
    cTextManager* texts = cTextManager::Instance();
    ShowMessageBoxOk(texts->GetText("exit_title"), texts->GetText("beta_test"), StaticDelegate(&RequestQuit));
}

void RequestQuit(cGameObject*) {
    if (cGame* game = cGame::GetCurrent())
        game->Leave();
    else
        cWin32Application::Instance()->Quit();
}

// ---- The level's story functions ----

cMapObject* cGameLevel::FindGridObject(int32_t handle) const {
    cGameObject* object = FindObjectByHandle(handle);
    if (!object)
        return nullptr;
    // A handle can name an object that is not on this grid, so it counts only if the grid lists
    // the same object. The list's pointer also needs no cast.
    for (cMapObject* candidate : grid.GetObjects())
        if (candidate == object)
            return candidate;
    return nullptr;
}

// Ownership must match exactly: false counts only buildings the player does not own, not all of
// them. Those being built, sold or demolished are left out.
int32_t cGameLevel::CountBuildings(const std::string& type, bool owned, const std::string& condition,
                                   int32_t value) const {
    int32_t count = 0;
    for (cMapObject* object : grid.GetObjects()) {
        cBuilding* building = dynamic_cast<cBuilding*>(object);
        if (!building || building->name != type || building->state != cBuilding::kWorking ||
            building->owned != owned)
            continue;
        // The base MatchesCondition returns true for anything, so a kind that does not override it
        // passes under every condition.
        if (!condition.empty() && !building->MatchesCondition(condition, value))
            continue;
        ++count;
    }
    return count;
}

// The second argument decides how the third is read: after "player_own" it is the ownership
// wanted, after any other text it is that condition's value and only owned buildings count. With
// fewer than three arguments, a second one is ignored.
void cGameLevel::LuaBuildingCount(cScriptCallback& call) {
    std::string type, second;
    bool owned = true;
    std::string condition;
    int32_t value = 0;
    call.GetString(1, type);
    if (call.GetArgCount() >= 3) {
        call.GetString(2, second);
        if (second == "player_own")
            call.GetBool(3, owned);
        else {
            condition = second;
            call.GetInt(3, value);
        }
    }
    call.ReturnInt(CountBuildings(type, owned, condition, value));
}

void cGameLevel::LuaUpgrade(cScriptCallback& call) {
    int32_t handle = 0;
    std::string value;
    call.GetInt(1, handle);
    call.GetString(2, value);
    if (cMapObject* object = FindGridObject(handle))
        object->properties.SetProperty("upgrade", value);
}

// The general form of LuaUpgrade: the script names the property too, and objects off the grid are
// left alone.
void cGameLevel::LuaSetBuildingParam(cScriptCallback& call) {
    int32_t handle = 0;
    std::string property, value;
    call.GetInt(1, handle);
    call.GetString(2, property);
    call.GetString(3, value);
    if (cMapObject* object = FindGridObject(handle))
        object->properties.SetProperty(property, value);
}

void cGameLevel::LuaStartAnimation(cScriptCallback& call) {
    std::string clip;
    call.GetString(1, clip);
    motions->PlayMotion(clip);
    animations->PlayAnimation(clip);
}

// An unknown handle gives null, and dynamic_cast of null is null again, so it returns as quietly
// as for an object that is no building. Only the wrong kind of building is logged.
void cGameLevel::LuaBreakBuilding(cScriptCallback& call) {
    int32_t handle = 0;
    call.GetInt(1, handle);
    cBuilding* building = dynamic_cast<cBuilding*>(FindGridObject(handle));
    if (!building)
        return;
    // The repairable kinds break down, once: a broken one stays as it is.
    auto* repairable = dynamic_cast<cRepairableBuilding*>(building);
    if (!repairable)
        ZT_LOG(2, "break_building: \"%s\" is of no kind that can break down", building->name.c_str());
    else if (!repairable->IsBroken())
        repairable->Break();
}

// Calling this twice with one name leaves a single entry in the quest manager's named sounds but
// two ambient records in the level. The duration argument counts only when asMusic is true. A
// sound that cannot be had changes neither list.
void cGameLevel::LuaSetSoundEffect(cScriptCallback& call) {
    std::string soundName;
    bool asMusic = false;
    float duration = 0.0f;
    call.GetString(1, soundName);
    call.GetBool(2, asMusic);
    call.GetFloat(3, duration);
    cResourceRef<cSoundResource> sound;
    {
        cResourceUser user("level " + name + " (set_sound_effect)");
        sound.SetNeeded(soundName);
    }
    if (!sound)
        return;
    // A plain sound stays current until it has played out.
    if (!asMusic)
        duration = 10000000.0f;
    cQuestManager::Instance()->namedSounds[soundName] = sound;
    sAmbientSound record;
    record.sound = sound;
    record.asMusic = asMusic;
    record.duration = duration;
    ambientSounds.push_back(std::move(record));
}

void cGameLevel::LuaDisplayDlg(cScriptCallback& call) {
    std::string sceneName, function;
    call.GetString(1, sceneName);
    call.GetString(2, function);
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot()) {
        // Nothing would show, and nothing could close it: the level runs on.
        ZT_LOG(1, "display_dlg: there is no scene \"%s\"", sceneName.c_str());
        return;
    }
    cScriptPopup* popup = new cScriptPopup(sceneName, this, function);
    scriptPopups.push_back(popup);
    popup->Show();
    // The level and the panel are stopped separately, and this function restarts neither, so both
    // have to be released once the popup is done.
    paused = true;
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->SetStopped(true);
}

// False means the scene is missing and the old set stays. A set with too few shapes is still taken
// and returns true.
bool cGameLevel::LoadRoadSet(const std::string& sceneName) {
    if (roadSet && roadSet->name == sceneName)
        return true;
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot()) {
        ZT_LOG(1, "road_load: there is no road set \"%s\"; the roads keep their looks", sceneName.c_str());
        return false;
    }
    // Built apart first, so a refused set never joins the level.
    cGameObject* made = cGameObject::CreateHolder(sceneName, nullptr);
    made->CreateChildren(scene->GetRoot());
    std::vector<cGameObject*> shapes;
    made->node->FindNumberedChildren(shapes, "road_", 0);
    // Pieces whose shape the set lacks draw nothing (and say so once).
    if (shapes.size() < kRoadShapes)
        ZT_LOG(1, "road_load: the road set \"%s\" has %d of the %d road shapes", sceneName.c_str(),
               static_cast<int>(shapes.size()), static_cast<int>(kRoadShapes));
    // The old set may be in the middle of the level's update: it goes with the next one.
    if (roadSet)
        roadSet->DeleteLater();
    made->node->SetParent(this, false);
    made->SetVisible(false);
    roadSet = made;
    // These pointers lead into the new set's children, so the list must change together with
    // roadSet; the old ones point into objects due for deletion.
    roadShapes = shapes;
    roadSet->CompleteDeferredSetup();
    return true;
}
