#include "game/game_level.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/hotel.h"
#include "game/level_event.h"
#include "game/level_script.h"
#include "game/map_object.h"
#include "game/move_controller.h"
#include "game/quest_manager.h"
#include "game/road_piece.h"
#include "game/scripted_building.h"
#include "game/tourist.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/profile_manager.h"
#include "source/random.h"
#include "source/resource/xml_resource.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_handles.h"
#include "source/script/script_interface.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/results_window.h"
#include "sources/win32/application.h"

namespace {

// Held by handle: each reads null once its level is gone, whoever deleted it.
cObjectRef<cGameLevel> g_currentLevel;
cObjectRef<cGameLevel> g_walkersLevel;
cObjectRef<cGameLevel> g_stoppingLevel;

// Effect names and the sound resources they play.
const char* const kSoundEffects[][2] = {
    {"place_building", "place_building"},
    {"building_process", "building_process"},
    {"demolish_process", "demolish_process"},
    {"upgrade_process", "upgrade_process"},
    {"money", "financial_operation"},
    {"drown", "drown_tourist"},
    {"break", "breakdown"},
    {"goal_complete", "goal_complete"},
    {"level_complete", "level_complete"},
    {"process_done", "process_done"},
    {"insert_tourist", "moving_tourist"},
    {"save_tourist", "save_tourist"},
    {"helicopter", "helicopter"},
    {"music", "track02game"},
};

const char* const kPopupScenes[] = {"hotel_popup", "rating_popup", "income_popup", "help_popup", "hq_popup"};

struct sLevelFunction {
    const char* name;
    void (cGameLevel::*method)(cScriptCallback&);
};

// The level's script functions in their order.
const sLevelFunction kLevelFunctions[] = {
    {"build_custom", &cGameLevel::LuaBuildCustom},
    {"custom_command", &cGameLevel::LuaCustomCommand},
    {"building_count", &cGameLevel::LuaBuildingCount},
    {"upgrade", &cGameLevel::LuaUpgrade},
    {"get_loc_var", &cGameLevel::LuaGetLocVar},
    {"set_loc_var", &cGameLevel::LuaSetLocVar},
    {"load_xml", &cGameLevel::LuaLoadXml},
    {"set_building_param", &cGameLevel::LuaSetBuildingParam},
    {"level_complete", &cGameLevel::LuaLevelComplete},
    {"stop_level", &cGameLevel::LuaStopLevel},
    {"start_animation", &cGameLevel::LuaStartAnimation},
    {"break_building", &cGameLevel::LuaBreakBuilding},
    {"set_sound_effect", &cGameLevel::LuaSetSoundEffect},
    {"display_dlg", &cGameLevel::LuaDisplayDlg},
    {"start_random_at", &cGameLevel::LuaStartRandomAt},
    {"set_fall", &cGameLevel::LuaSetFall},
    {"allow_demolish", &cGameLevel::LuaAllowDemolish},
    {"allow_drow", &cGameLevel::LuaAllowDrow},
    {"play_time", &cGameLevel::LuaPlayTime},
    // The island's own numbers, which its level document keeps beside the level's properties.
    {"level_setting", &cGameLevel::LuaLevelSetting},
};

// A level property that another object keeps (the player's game state, the panel's goals): the owner is
// found again at every read and write, so a script never reaches one that has gone or been replaced.
// Without an owner a read gives 0 and a write does nothing.
template <class Owner, class T> class cCurrentField : public cDelegate<T&> {
public:
    using Find = Owner* (*)();
    cCurrentField(Find find, T Owner::*field, bool write) : m_find(find), m_field(field), m_write(write) {}
    const void* GetObject() const override { return reinterpret_cast<const void*>(m_find); }
    sMethodId GetMethod() const override { return sMethodId::Of(m_field); }
    void Invoke(T& value) override {
        Owner* owner = m_find();
        if (!owner)
            return;
        if (m_write)
            owner->*m_field = value;
        else
            value = owner->*m_field;
    }

private:
    Find m_find;
    T Owner::*m_field;
    bool m_write;
};

template <class Owner, class T>
cDelegateHolder<T&> CurrentField(Owner* (*find)(), T Owner::*field, bool write) {
    return cDelegateHolder<T&>(new cCurrentField<Owner, T>(find, field, write));
}

cGoals* CurrentGoals() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    return panel ? &panel->goals : nullptr;
}

bool Learned(const cGameState* state, const std::string& research) {
    if (!state)
        return true;
    auto found = state->technologies.find(research);
    return found == state->technologies.end() || found->second;
}

} // namespace

cGameLevel* cGameLevel::GetCurrent() {
    return g_currentLevel.Get();
}

cGameLevel* cGameLevel::GetWalkersLevel() {
    return g_walkersLevel.Get();
}

cGameLevel* cGameLevel::GetStoppingLevel() {
    return g_stoppingLevel.Get();
}

float cGameLevel::GetRoadSpeed() const {
    const cGame* game = cGame::GetCurrent();
    return game ? game->roadSpeed : ownRoadSpeed;
}

void cGameLevel::ReadRoadSpeed(float& speed) {
    speed = GetRoadSpeed();
}

void cGameLevel::WriteRoadSpeed(float& speed) {
    if (cGame* game = cGame::GetCurrent())
        game->roadSpeed = speed;
    else
        ownRoadSpeed = speed;
}

cGamePanel* cGameLevel::Panel() {
    return cGamePanel::GetCurrent();
}

cGameLevel::cGameLevel(const std::string& levelName, const sLevelDesc& description)
    : cGameWindow(levelName, nullptr, false), levelDesc(description), ownRoadSpeed(cGame::kDefaultRoadSpeed) {
    // What the level cannot find or load is told as the level's.
    cResourceUser user("level " + levelName);
    // The stop event's entry, made now so the game can bind it before the level first runs.
    stopEvent = &events["on_level_stop"];
    // Only Hide or the level's end takes a level off the screen. Entering working plays "working" over the
    // whole island: a finite clip there (a broken building's sign) would otherwise end the level once nothing
    // else on the island happened to play, with no result and no way back but the panel.
    keepWorking = true;

    // The island, and the extras every level shares.
    {
        cResourceRef<cSceneResource> scene(levelName);
        if (scene && scene->GetRoot())
            CreateChildren(scene->GetRoot());
        else
            ZT_LOG(1, "Level %s has no scene: it has no island", levelName.c_str());
        cResourceRef<cSceneResource> stuff("stuff");
        if (stuff && stuff->GetRoot()) {
            cGameObject* holder = cGameObject::CreateHolder("stuff", this);
            holder->CreateChildren(stuff->GetRoot());
        }
    }
    cGamePanel* panel = Panel();
    if (panel)
        panel->hud.extraIncomeObject = this;

    // The arrival point waits out of sight.
    arrivalPoint = new cTourist("wait", this);
    cMatrix away;
    away.Translation(cVector3d(-1000.0f, -1000.0f, 1000.0f));
    arrivalPoint->transform.SetLocal(away);

    // The helicopter stays hidden until a rescue calls it.
    helicopter = MakeFromScene("helicopter", "helicopter");
    helicopter->SetVisible(false);

    // The first waits of the periodic checks; the popup and passer-by scenes are held from here so that no
    // first showing loads them in the middle of play.
    repairCheck = 20.0f;
    refillCheck = 10.0f;
    drownCheck = 10.0f;
    for (const char* name : kPopupScenes)
        popupScenes.emplace_back(name);
    KeepFiguresLoaded();

    // The rescue display shows only over a lifted tourist.
    rescueDisplay = MakeFromScene("income", "income_tourist");
    rescueDisplay->SetVisible(false);
    helicopterState = 0;

    // The drowning figures: the first object of each figure's scene, or its holder without one.
    const char* const figureScenes[4] = {"tourist", "tourist_1", "tourist_2", "tourist_3"};
    for (int i = 0; i < 4; ++i) {
        cGameObject* holder = MakeFromScene("tourist", figureScenes[i]);
        figures[i] = holder->GetChildren().empty() ? holder : holder->GetChildren().front();
        figures[i]->SetVisible(false);
    }
    currentFigure = 0;
    // --- The earning buildings' action page: the panel's, while the level runs. ---

    // The grid lies on the child "field"; a level without one has a grid of no cells.
    grid.onBuildEvent = MemberDelegate(this, &cGameLevel::OnGridBuild);
    grid.Load(this, node->FindChild("field"));

    // The panel's build buttons enter and leave this level's placement mode. The panel, its options, the
    // goals and the results window outlive the level: what the level binds there is bound by handle
    // (ObjectDelegate), so it calls nothing once the level is gone, and a newer level rebinds them.
    if (panel) {
        panel->hud.SetWorkersText(0, 0);
        panel->SetEventHandler("on_build", ObjectDelegate(this, &cGameLevel::OnBuildMode));
        panel->SetEventHandler("on_cancel_build", ObjectDelegate(this, &cGameLevel::OnCancelBuildMode));
    }

    // Before the script runs: its functions, the properties it reads and the rescue rewards it may change
    // must already be there.
    cLevelScript::Instance()->SetLevel(this);
    const int32_t rewards[4] = {1500, 2000, 2500, 3000};
    std::copy(rewards, rewards + 4, rescueRewards);
    BindProperties();
    startRandomAt = -1.0f;
    RegisterFunctions();

    // The script, which usually reads the level's data in "OnLoading".
    randomEventCheck = 10.0f;
    currentAmbient = -1;
    ambientTimer = -1.0f;
    complete = false;
    // A script that is missing or did not run sets no tasks: the level is not called, and the game does not
    // start it (GetScriptState).
    script.SetNeeded(levelName);
    if (GetScriptState() == eScriptState::Ran)
        CallScript("OnLoading");

    // From here this is the running level: the walkers and the level functions find it, and a closed level
    // left from before goes.
    passerTimer = 0.0f;
    drowningAllowed = true;
    g_walkersLevel = this;
    cGameLevel* previous = g_currentLevel.Get();
    if (previous && previous != this && previous->GetState() == kClosed)
        previous->DeleteLater();
    g_currentLevel = this;
    paused = false;

    // The sounds, and the in-game options' restart and map buttons bound to this level.
    FillSoundEffects();
    demolishAllowed = false;
    if (panel && panel->inGameOptions) {
        panel->inGameOptions->SetEventHandler("on_restart", ObjectDelegate(this, &cGameLevel::OnRestart));
        panel->inGameOptions->SetEventHandler("on_map", ObjectDelegate(this, &cGameLevel::OnMap));
    }
}

cGameLevel::~cGameLevel() {
    // Its handle goes first: the connections other windows hold to the level go quiet before anything
    // below (the placement's cancel, the popups' deletion) fires them, so a level on its way out is never
    // called. A newer level's handlers are its own and stay.
    ReleaseObjectHandle(this);
    // A road, build or demolish mode ends with its level: its cursor and preview must not stay over the map.
    // A newer level already current keeps whatever mode its player chose.
    // The handle is gone: the current level reads null unless a newer one is current.
    if (cGamePanel* panel = Panel(); panel && !g_currentLevel.Get())
        panel->placement.Cancel();
    // Its buildings go with it: a selected one must not send the panel back to another page now.
    cBuilding::DropSelectionOf(this);
    for (cGameObject* popup : scriptPopups)
        delete popup;
    scriptPopups.clear();
    DeleteAllPointers(timedEvents);
    DeleteAllPointers(retiredTimedEvents);
    pendingTimedEvents.clear();
    DeleteAllPointers(periodicEvents);
    jobList.clear();
    fallList.clear();
    if (cLevelScript* levelScript = cLevelScript::Peek())
        levelScript->ClearLevel(this);
}

bool cGameLevel::OwnsPanel() const {
    // Only the newest level serves the panel; an older one on its way out leaves it alone.
    return g_currentLevel.Is(this);
}

void cGameLevel::KeepFiguresLoaded() {
    std::vector<const sObjectDesc*> walk;
    for (int32_t i = 0; i < cMoveController::kFigureCount; ++i) {
        figureScenes.emplace_back(cMoveController::FigureScene(i));
        if (const sObjectDesc* root = figureScenes.back() ? figureScenes.back()->GetRoot() : nullptr)
            walk.push_back(root);
    }
    for (size_t i = 0; i < walk.size(); ++i) {
        const sObjectDesc& record = *walk[i];
        const bool held = std::any_of(figureModels.begin(), figureModels.end(), [&](const auto& model) {
            return model && model->GetNameString() == record.model;
        });
        if (!record.model.empty() && !held) {
            cResourceRef<cModelResource> model(record.model);
            if (model)
                figureModels.push_back(model);
        }
        for (const sObjectDesc& child : record.children)
            walk.push_back(&child);
    }
}

cGameObject* cGameLevel::MakeFromScene(const std::string& objectName, const std::string& sceneName) {
    cGameObject* holder = cGameObject::CreateHolder(objectName, this);
    cResourceRef<cSceneResource> scene(sceneName);
    if (scene && scene->GetRoot())
        holder->CreateChildren(scene->GetRoot());
    return holder;
}

void cGameLevel::BindProperties() {
    properties.BindAccessor("road_load", cDelegateHolder<std::string&>(),
                            MemberDelegate(this, &cGameLevel::SetRoadLoad));
    properties.BindFloatAccessor("road_speed", MemberDelegate(this, &cGameLevel::ReadRoadSpeed),
                                 MemberDelegate(this, &cGameLevel::WriteRoadSpeed));
    properties.BindFloat("drown_probability", &drownProbability);
    const auto stateInt = [this](const char* property, int cGameState::*field) {
        properties.BindIntAccessor(property, CurrentField(&cGameState::GetCurrent, field, false),
                                   CurrentField(&cGameState::GetCurrent, field, true));
    };
    const auto goalsTime = [this](const char* property, float cGoals::*field) {
        properties.BindFloatAccessor(property, CurrentField(&CurrentGoals, field, false),
                                     CurrentField(&CurrentGoals, field, true));
    };
    stateInt("max_people", &cGameState::maxPeople);
    stateInt("initial_people", &cGameState::initialPeople);
    goalsTime("gold_time", &cGoals::goldTime);
    goalsTime("silver_time", &cGoals::silverTime);
    goalsTime("bronze_time", &cGoals::bronzeTime);
    properties.BindFloat("refill_check", &refillCheck);
    properties.BindFloat("repair_check", &repairCheck);
    properties.BindFloat("drown_check", &drownCheck);
    properties.BindFloat("random_event_check", &randomEventCheck);
    stateInt("money", &cGameState::money);
    stateInt("workers", &cGameState::workers);
    stateInt("materials", &cGameState::materials);
}

void cGameLevel::SetRoadLoad(std::string& name) {
    LoadRoadSet(name);
}

void cGameLevel::RegisterFunctions() {
    // Bound by handle: the level script keeps them past this level, and a call after it has gone does
    // nothing (the script logs it) until a newer level registers the same names.
    cLevelScript* levelScript = cLevelScript::Instance();
    for (const sLevelFunction& function : kLevelFunctions)
        if (function.method)
            levelScript->RegisterFunction(function.name, ObjectDelegate(this, function.method));
}

void cGameLevel::FillSoundEffects() {
    for (const auto& effect : kSoundEffects) {
        cResourceUser user("level " + name + " (" + effect[0] + ")");
        soundEffects[effect[0]].SetNeeded(effect[1]);
    }
}

void cGameLevel::Withdraw() {
    if (g_currentLevel == this)
        g_currentLevel = nullptr;
    if (g_walkersLevel == this)
        g_walkersLevel = nullptr;
    if (cLevelScript* levelScript = cLevelScript::Peek())
        levelScript->ClearLevel(this);
}

cGameLevel::eScriptState cGameLevel::GetScriptState() const {
    if (!script)
        return eScriptState::Missing;
    return script->GetInterface() && script->Ran() ? eScriptState::Ran : eScriptState::Broken;
}

void cGameLevel::PlaySfx(const std::string& effect) {
    cResourceRef<cSoundResource>& sound = soundEffects[effect];
    if (sound)
        cSoundPlayer::Instance()->Play(sound.Get(), false, false);
}

void cGameLevel::StopSfx(const std::string& effect) {
    auto found = soundEffects.find(effect);
    if (found != soundEffects.end() && found->second)
        cSoundPlayer::Instance()->Stop(found->second.Get());
}

void cGameLevel::CallScriptWith(const std::string& function, int32_t value) {
    if (!script)
        return;
    if (cScriptInterface* scriptInterface = script->GetInterface()) {
        scriptInterface->AddIntArg(value);
        scriptInterface->Call(function);
    }
}

void cGameLevel::CallScriptWith(const std::string& function, float value) {
    if (!script)
        return;
    if (cScriptInterface* scriptInterface = script->GetInterface()) {
        scriptInterface->AddFloatArg(value);
        scriptInterface->Call(function);
    }
}

void cGameLevel::CallScript(const std::string& function) {
    if (!script)
        return;
    if (cScriptInterface* scriptInterface = script->GetInterface())
        scriptInterface->Call(function);
}

void cGameLevel::OnGridBuild(cGameObject* object) {
    if (!script || !script->GetInterface())
        return;
    cScriptInterface* scriptInterface = script->GetInterface();
    scriptInterface->AddIntArg(GetObjectHandle(object));
    scriptInterface->Call("OnBuild");
}

void cGameLevel::Show() {
    // The island's music, and the window with its opening clip.
    cResourceRef<cSoundResource>& tune = soundEffects["music"];
    if (tune)
        cSoundManager::Instance()->PlayMusic(tune.Get());
    cGameWindow::Show();
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    // The clock waits for play to begin, and the panel, when it is this level's, is brought to the level.
    levelClock = kClockBeforePlay;
    cGamePanel* panel = Panel();
    if (panel && OwnsPanel()) {
        panel->hud.RefreshCounters();
        panel->hud.needRefresh = true;
        panel->SelectPage(0);
        panel->properties.SetEnabled(true);
        // The panel frames the island: shown before the level, it would be drawn under it.
        if (cGameObjectManager::Exists())
            panel->showOrder = cGameObjectManager::Instance()->TakeShowOrder();
    }
    drownTimer = 0.0f;
    scriptTimer = -1.0f;
    // A start, unlike a restart, builds the periodic events anew: their accumulated times go.
    RebuildPeriodicEvents();
    Reinitialize();
}

void cGameLevel::RebuildPeriodicEvents() {
    DeleteAllPointers(periodicEvents);
    auto make = [&](const char* name, const char* type, float period) -> cLevelEvent* {
        cLevelEvent* event = cEventRegistry::Instance().Create(type, name, this);
        if (!event) {
            ZT_LOG(1, "Level event type \"%s\" is not registered: no \"%s\" event", type, name);
            return nullptr;
        }
        event->repeating = true;
        event->time = period;
        periodicEvents.push_back(event);
        return event;
    };
    cLevelEvent* drown = make("drown", "drown_tourist", drownCheck);
    if (drown)
        drown->targets.push_back("1");
    cLevelEvent* refill = make("refill", "run_out_of_stock", refillCheck);
    cLevelEvent* breakdown = make("break", "breakdown", repairCheck);
    for (const auto& entry : cBuildingManager::Instance()->types) {
        const cBuildingType& type = entry.second;
        // A NaN period is not greater than 0.
        if (type.salePeriod > 0.0f) {
            if (cLevelEvent* sale = make("sale", "sale_by_type", type.salePeriod)) {
                sale->duration = 20.0f;
                sale->targets.push_back(type.name);
            }
        }
        if (refill)
            refill->targets.push_back(type.name);
        if (breakdown)
            breakdown->targets.push_back(type.name);
    }
}

void cGameLevel::Reinitialize() {
    for (cGameObject* figure : figures)
        if (figure)
            figure->SetVisible(false);
    if (helicopter)
        helicopter->SetVisible(false);
    cGamePanel* panel = OwnsPanel() ? Panel() : nullptr;
    // A new run waits for the player, and neither the script's pause nor the stop of an earlier run holds it.
    if (panel) {
        panel->frozen = true;
        panel->stopped = false;
    }
    paused = false;
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    if (panel)
        panel->SelectPage(0);
    levelClock = kClockBeforePlay;
    ambientSounds.clear();
    currentAmbient = -1;
    cBuilding::ClearSelection();
    jobList.clear();
    cGameState* state = cGameState::GetCurrent();
    if (state)
        state->ResetLevel();
    grid.Load(this, nullptr);
    if (panel)
        panel->ResetForLevel();
    // The work places lie on the grid's cells: they go with its reset, and the level document the script
    // loads next brings them back.
    workPlaces.clear();
    if (panel)
        panel->hud.needRefresh = true;
    // A second start of the same run must not add the bonus again: take back what the last run added, unless
    // something set the limits since.
    if (panel && medalBonusGiven && panel->goals.goldTime == medalLimitsGiven[0] &&
        panel->goals.silverTime == medalLimitsGiven[1] && panel->goals.bronzeTime == medalLimitsGiven[2]) {
        panel->goals.goldTime -= 30.0f;
        panel->goals.silverTime -= 30.0f;
        panel->goals.bronzeTime -= 30.0f;
    }
    medalBonusGiven = false;
    if (panel)
        panel->goals.SetMedalLimits();
    CallScript("Initialize");
    // Tourists still walking from the last run would each find their hotel gone and take one from the
    // count this run starts from.
    for (cTourist* point : cTourist::GetInstances())
        if (point->Level() == this)
            point->DropWalkers();
    // The periods the level document just set hold for the events at once: a level started only once (a
    // script's "load_level") built its events before the document was read.
    for (cLevelEvent* event : periodicEvents) {
        if (event->name == "drown")
            event->time = drownCheck;
        else if (event->name == "refill")
            event->time = refillCheck;
        else if (event->name == "break")
            event->time = repairCheck;
    }
    if (panel && state) {
        panel->hud.rating = state->initialPeople;
        panel->hud.SetWaitingText(panel->hud.rating - panel->hud.tourists);
    }
    pendingTimedEvents = timedEvents;
    ++pendingTimedEventsGeneration;
    repairFactor = Learned(state, "str_1") ? 0.75f : 1.0f;
    upgradeFactor = Learned(state, "str_2") ? 0.75f : 1.0f;
    buildFactor = Learned(state, "str_3") ? 0.75f : 1.0f;
    figureCount =
        Learned(state, "tour_3") ? 4 : (Learned(state, "tour_2") ? 3 : (Learned(state, "tour_1") ? 2 : 1));
    if (Learned(state, "dop_1") && state)
        ChangeMoney(5000, true);
    if (Learned(state, "dop_2") && panel)
        panel->hud.AddRating(2);
    if (Learned(state, "dop_3") && panel) {
        panel->goals.goldTime += 30.0f;
        panel->goals.silverTime += 30.0f;
        panel->goals.bronzeTime += 30.0f;
        medalLimitsGiven[0] = panel->goals.goldTime;
        medalLimitsGiven[1] = panel->goals.silverTime;
        medalLimitsGiven[2] = panel->goals.bronzeTime;
        medalBonusGiven = true;
    }
    startAllowed = false;
    started = false;
    std::vector<cBuilding*> falling;
    for (cMapObject* object : grid.GetObjects()) {
        cBuilding* building = dynamic_cast<cBuilding*>(object);
        if (!building || !building->owned || building->GetButtonIndex() == 0)
            continue;
        falling.push_back(building);
        object->motions->PlayMotion("fall");
        object->motions->StopMotion("fall");
        object->animations->PlayAnimation("fall");
        object->animations->StopAnimations();
    }
    fallTimer = 0.0f;
    std::stable_sort(falling.begin(), falling.end(),
                     [](cBuilding* a, cBuilding* b) { return a->GetButtonIndex() < b->GetButtonIndex(); });
    fallList.assign(falling.begin(), falling.end());
    initialTouristsRequest = true;
}

float cGameLevel::GetGameStep(float dt) const {
    const cGamePanel* panel = Panel();
    if (paused || (panel && panel->IsBusy()))
        return 0.0f;
    // Without a panel the full-screen effect alone holds the level.
    const cGameWindow* effect = panel ? nullptr : cGame::EffectWindow();
    return effect && effect->properties.visible ? 0.0f : dt;
}

namespace {

// A clip "fall" still plays in the object or one of its visible descendants.
bool FallPlays(cGameObject* object) {
    if (object->animations->IsAnimationPlaying("fall") || object->motions->IsNamedMotionPlaying("fall"))
        return true;
    for (cGameObject* child : object->GetChildren())
        if (child && child->properties.visible && FallPlays(child))
            return true;
    return false;
}

} // namespace

void cGameLevel::UpdateAmbient(float rawDt) {
    ambientTimer -= rawDt;
    cSoundPlayer* player = cSoundPlayer::Instance();
    const sAmbientSound* current =
        currentAmbient >= 0 && currentAmbient < static_cast<int32_t>(ambientSounds.size())
            ? &ambientSounds[static_cast<size_t>(currentAmbient)]
            : nullptr;
    // A record whose sound is missing waits for its timer rather than drawing again every frame.
    const bool ended =
        current && !current->asMusic && current->sound && !player->IsPlaying(current->sound.Get());
    if (!(ambientTimer < 0.0f || !current || ended) || ambientSounds.empty())
        return;
    // A game in the background starts no sound: the choice waits until the player comes back.
    const cWin32Application* application = cWin32Application::Peek();
    if (application && !application->IsForegroundActive())
        return;
    currentAmbient = RandomIndex(static_cast<int>(ambientSounds.size()));
    const sAmbientSound& chosen = ambientSounds[static_cast<size_t>(currentAmbient)];
    ambientTimer = chosen.duration;
    if (!chosen.sound)
        return;
    if (chosen.asMusic)
        cSoundManager::Instance()->PlayMusic(chosen.sound.Get());
    else
        player->Play(chosen.sound.Get(), false, false);
}

void cGameLevel::UpdateStartSequence(float rawDt) {
    if (started || !startAllowed)
        return;
    fallTimer -= rawDt;
    // What went before its turn does not fall.
    while (!fallList.empty() && !fallList.front())
        fallList.erase(fallList.begin());
    if (fallList.empty()) {
        if (FallPlays(this))
            return;
        CallScript("on_game_started");
        started = true;
        const cGamePanel* panel = Panel();
        if (!panel || !panel->frozen)
            levelClock = 0.0f;
        return;
    }
    if (fallTimer < 0.0f) {
        fallTimer = 0.3f;
        cMapObject* next = fallList.front().Get();
        fallList.erase(fallList.begin());
        next->animations->PlayAnimation("fall");
        next->motions->PlayMotion("fall");
    }
}

bool cGameLevel::RandomEventsOpen() const {
    const cGamePanel* panel = Panel();
    // While a medal can still be won, random trouble waits for the script's start time.
    if (panel && panel->goals.GetMedal() != eMedal::None)
        return startRandomAt > 0.0f && levelClock > startRandomAt;
    return true;
}

void cGameLevel::Update(float rawDt) {
    if (deletePending) {
        cGameWindow::Update(rawDt);
        return;
    }
    // --- Hotels: the selected income building shows the area of each hotel it counts, frame by frame. ---
    cHotel::HideAreaHighlights(this);
    UpdateAmbient(rawDt);
    const float dt = GetGameStep(rawDt);
    // Passers-by: one more every 2 s of real time while fewer than the most walk.
    passerTimer -= rawDt;
    if (passerTimer < 0.0f) {
        passerTimer = 2.0f;
        if (cMoveController::GetCount(this) < kMaxPassersBy)
            new cMoveController("walker", this);
    }
    UpdateStartSequence(rawDt);
    if (complete) {
        cGameWindow::Update(rawDt);
        return;
    }
    cGameState* state = cGameState::GetCurrent();
    if (state)
        state->levelTime += dt;
    drownTimer += dt;
    if (drownCheck <= drownTimer)
        for (sCell& cell : grid.cells)
            cell.safe = false;
    cGamePanel* panel = OwnsPanel() ? Panel() : nullptr;
    if (panel)
        panel->hud.incomePerCycle = 0;
    const bool optionsVisible = panel && panel->inGameOptions && panel->inGameOptions->properties.visible;
    if (!optionsVisible)
        cGameWindow::Update(rawDt);
    // The earning buildings have added this frame's income: the counter shows it.
    if (panel)
        panel->hud.SetIncomeText();
    if (deletePending)
        return;
    levelClock += dt;
    // Timed events in time order: the first that is not due holds the rest back.
    // An event's script may load a level document, which replaces the timed events under this walk: the
    // replaced ones live on until it is over, and the walk goes on with the new list.
    // The fired ones leave the list together once the walk stops: one by one from its front, a frame
    // with many due grows with their square.
    firingTimedEvents = true;
    size_t fired = 0;
    while (fired < pendingTimedEvents.size()) {
        cLevelEvent* event = pendingTimedEvents[fired];
        // --- Level events: a one-shot time the clock can never reach would hold back every later event. ---
        if (!event->repeating && !std::isfinite(event->time)) {
            ZT_LOG(1, "The timed \"%s\" event has no usable time: dropped without firing", event->GetTypeName());
            ++fired;
            continue;
        }
        const uint64_t listBefore = pendingTimedEventsGeneration;
        const bool due = event->Advance(levelClock);
        if (listBefore != pendingTimedEventsGeneration || fired >= pendingTimedEvents.size() ||
            pendingTimedEvents[fired] != event) {
            // A load replaced the list under the walk: it goes on with the new one from its front.
            fired = 0;
            continue;
        }
        if (!due)
            break;
        ++fired;
    }
    pendingTimedEvents.erase(pendingTimedEvents.begin(),
                             pendingTimedEvents.begin() + static_cast<std::ptrdiff_t>(fired));
    firingTimedEvents = false;
    DeleteAllPointers(retiredTimedEvents);
    if (RandomEventsOpen()) {
        for (cLevelEvent* event : periodicEvents)
            event->Advance(dt);
        UpdateDrowningCheck();
    }
    UpdateRescue(dt);
    scriptTimer -= dt;
    if (scriptTimer < 0.0f && GetState() == kWorking && script) {
        CallScriptWith("OnTimer", 1.0f - scriptTimer);
        scriptTimer = 1.0f;
    }
    // A step may end a job or delete a building: walk a copy, and drop only what is still listed.
    std::vector<cBuilding*> stepping = jobList;
    for (cBuilding* building : stepping) {
        auto found = std::find(jobList.begin(), jobList.end(), building);
        if (found == jobList.end())
            continue;
        if (building->BuildStep()) {
            found = std::find(jobList.begin(), jobList.end(), building);
            if (found != jobList.end())
                jobList.erase(found);
        }
    }
}

void cGameLevel::Hide() {
    cGamePanel* panel = OwnsPanel() ? Panel() : nullptr;
    if (panel)
        panel->properties.SetEnabled(false);
    cMatrix back;
    back.Translation(cVector3d(0.0f, 0.0f, -300.0f));
    transform.SetLocal(back);
    cGameWindow::Hide();
    jobList.clear();
    if (currentFigure >= 0 && currentFigure < 4 && figures[currentFigure])
        figures[currentFigure]->SetVisible(false);
    if (cGameState::GetCurrent())
        if (cProfile* profile = GetCurrentProfile())
            cProfileManager::Instance()->SaveProfile(profile);
    cQuestManager::Instance()->HideAllForms();
}

void cGameLevel::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    if (newState == kAppearing) {
        // The island shows without an appear animation.
        motions->StopMotion("appear");
        animations->StopAnimation("appear");
    } else if (newState == kDisappearing) {
        if (cGameWindow* effect = cGame::EffectWindow())
            effect->Show();
    } else if (newState == kClosed && GetState() == kClosed) {
        DeleteLater();
    }
}

bool cGameLevel::UpdateAppear(float dt) {
    if (cGameWindow* effect = cGame::EffectWindow()) {
        if (effect->GetState() == kWorking)
            effect->Hide();
        if (effect->GetState() == kAppearing || effect->GetState() == kDisappearing)
            return false;
    }
    if (!cGameWindow::UpdateAppear(dt))
        return false;
    OpenGoals();
    return true;
}

void cGameLevel::OpenGoals() {
    if (cGamePanel* panel = Panel())
        if (OwnsPanel())
            panel->goals.ShowWindow(ObjectDelegate(this, &cGameLevel::OnGoalClosed));
}

bool cGameLevel::UpdateDisappear(float dt) {
    cGameWindow* effect = cGame::EffectWindow();
    if (effect && effect->GetState() == kAppearing)
        return false;
    if (!cGameWindow::UpdateDisappear(dt))
        return false;
    cGamePanel* panel = OwnsPanel() ? Panel() : nullptr;
    if (panel && panel->IsUp())
        panel->Hide();
    if (effect && effect->IsUp())
        effect->Hide();
    return true;
}

void cGameLevel::OnGoalClosed(cGameObject*) {
    startAllowed = true;
    CallScript("on_goal_closed");
}

void cGameLevel::OnBuildMode(cGameObject*) {
    // A mode starts without a type: the build mode names its type again as it places, and a road or
    // demolish mode shows water cells closed, not as an earlier water building's pad saw them.
    grid.placementType = nullptr;
    grid.SetBuildMode(true);
}

void cGameLevel::OnCancelBuildMode(cGameObject*) {
    grid.placementType = nullptr;
    grid.SetBuildMode(false);
}

void cGameLevel::OnRestart(cGameObject*) {
    cBuildingManager::Instance()->LoadConfig();
    // A fresh script state: the old one goes with its last reference.
    script.Reset();
    script.SetByName(name);
    Reinitialize();
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    OpenGoals();
    motions->PlayMotion("working");
    animations->PlayAnimation("working");
}

void cGameLevel::OnMap(cGameObject*) {
    g_stoppingLevel = this;
    if (stopEvent && !stopEvent->IsNull()) {
        tObjectHandler handler = *stopEvent;
        handler->Invoke(this);
    }
}

void cGameLevel::LuaLevelComplete(cScriptCallback&) {
    PlaySfx("level_complete");
    if (!complete) {
        cGamePanel* panel = Panel();
        const int32_t result = CompletedResult(panel ? panel->goals.GetMedal() : eMedal::None);
        if (cGameState* state = cGameState::GetCurrent()) {
            sLocationResult& best = state->locations[name];
            if (best.best < result) {
                best.best = result;
                best.value = panel ? panel->hud.tourists : 0;
            }
            state->Add(eResource::ResearchPoints, levelDesc.medalResearch[result]);
        }
        if (panel)
            panel->frozen = true;
        complete = true;
        cGame* game = cGame::GetCurrent();
        if (cResultsWindow* results = game ? game->resultsWindow.load(std::memory_order_acquire) : nullptr) {
            results->SetEventHandler("on_close", ObjectDelegate(this, &cGameLevel::OnResultsClosed));
            results->levelDesc = levelDesc;
            results->Show();
        }
    }
    g_stoppingLevel = this;
}

void cGameLevel::OnResultsClosed(cGameObject*) {
    // The script may start another level here; the stop below still names this one.
    CallScript("OnLevelComplete");
    if (stopEvent && !stopEvent->IsNull()) {
        tObjectHandler handler = *stopEvent;
        handler->Invoke(this);
    }
}

void cGameLevel::LuaStopLevel(cScriptCallback& call) {
    bool on = false;
    call.GetBool(1, on);
    paused = on;
    if (cGamePanel* panel = Panel())
        panel->SetStopped(on);
    cGameObject* figure = currentFigure >= 0 && currentFigure < 4 ? figures[currentFigure] : nullptr;
    if (figure && figure->properties.visible) {
        if (on) {
            figure->animations->StopAnimation("build");
            figure->motions->StopMotion("build");
        } else {
            figure->animations->ResumeAnimation("build");
            figure->motions->ResumeMotion("build");
        }
    }
}

void cGameLevel::LuaBuildCustom(cScriptCallback& call) {
    int32_t index = 0;
    std::string name;
    call.GetInt(1, index);
    call.GetString(2, name);
    if (cMapObject* placed = grid.PlaceScriptedBuilding(index, name))
        call.ReturnInt(GetObjectHandle(placed));
}

void cGameLevel::LuaCustomCommand(cScriptCallback& call) {
    int32_t handle = 0;
    std::string command;
    call.GetInt(1, handle);
    call.GetString(2, command);
    if (cScriptedBuilding* building = cScriptedBuilding::FindByHandle(handle))
        building->RunMethod(command, call);
}

void cGameLevel::LuaGetLocVar(cScriptCallback& call) {
    std::string key;
    call.GetString(1, key);
    call.ReturnString(scriptVariables[key]);
}

void cGameLevel::LuaSetLocVar(cScriptCallback& call) {
    std::string key, value;
    call.GetString(1, key);
    call.GetString(2, value);
    scriptVariables[key] = value;
}

void cGameLevel::LuaStartRandomAt(cScriptCallback& call) {
    call.GetFloat(1, startRandomAt);
}

void cGameLevel::LuaSetFall(cScriptCallback& call) {
    call.GetBool(1, startAllowed);
}

void cGameLevel::LuaAllowDemolish(cScriptCallback& call) {
    call.GetBool(1, demolishAllowed);
}

void cGameLevel::LuaAllowDrow(cScriptCallback& call) {
    call.GetBool(1, drowningAllowed);
}

void cGameLevel::LuaPlayTime(cScriptCallback& call) {
    call.GetFloat(1, levelClock);
}

// A value of the level document's "settings" as text, or what the level property of that name holds now;
// "" for a name the level has not got.
void cGameLevel::LuaLevelSetting(cScriptCallback& call) {
    std::string name, value;
    call.GetString(1, name);
    properties.Get(name, value);
    call.ReturnString(value);
}

void cGameLevel::RemoveObject(cMapObject* object) {
    grid.RemoveObject(object);
    auto found = std::find(jobList.begin(), jobList.end(), object);
    if (found != jobList.end())
        jobList.erase(found);
}

void cGameLevel::LuaLoadXml(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    LoadXml(name);
}

namespace {

// The text as a whole number the way the level document means it: malformed text reads 0, and a value
// beyond the int range is held at its end.
int32_t ReadIndex(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

struct sEventRecord {
    float time = 0.0f;
    float duration = 0.0f;
    std::string type;
    std::string target;
    bool merged = false;
};

} // namespace

bool cGameLevel::DocumentFits(const std::string& name) {
    uint32_t size = 0;
    cResourceManager* manager = cResourceManager::IsShutDown() ? nullptr : cResourceManager::Instance();
    if (!manager || !manager->GetUnpackedSize<cXmlResource>(name, size) || size <= kMaxDocumentBytes)
        return true;
    ZT_LOG(1, "The level document \"%s\" holds %u bytes, more than the %u a level may have: not read",
           name.c_str(), size, kMaxDocumentBytes);
    return false;
}

bool cGameLevel::LoadXml(const std::string& name) {
    cResourceRef<cXmlResource> document;
    if (DocumentFits(name)) {
        document.SetByName(name);
        if (!document)
            ZT_LOG(1, "No level document \"%s\": the level has no timed events and no offered types",
                   name.c_str());
        else if (!document->IsRead())
            ZT_LOG(1, "The level document \"%s\" cannot be read: the level has no timed events and no offered types",
                   name.c_str());
    }
    const bool read = document && document->IsRead();
    LoadDocument(read ? &document->GetRoot() : nullptr);
    return read;
}

void cGameLevel::LoadDocument(const cXmlNode* root) {
    // The replaced events may still be firing (a script called from one loads the document).
    if (firingTimedEvents)
        retiredTimedEvents.insert(retiredTimedEvents.end(), timedEvents.begin(), timedEvents.end());
    else
        DeleteAllPointers(timedEvents);
    timedEvents.clear();
    pendingTimedEvents.clear();
    ++pendingTimedEventsGeneration;
    documentBuildings = 0;
    documentRoads = 0;
    // The document names the work places of the run anew: a second load replaces them.
    workPlaces.clear();
    documentRepeatedWorkPlaces = 0;
    documentDroppedWorkPlaces = 0;
    cBuildingManager* catalogue = cBuildingManager::Instance();
    if (catalogue)
        catalogue->available.clear();

    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        if (child->name == "settings") {
            for (const cXmlNode* attribute = child->GetFirstAttribute(); attribute;
                 attribute = attribute->GetNext())
                properties.SetProperty(attribute->name, attribute->value);
        } else if (child->name == "available_building_types") {
            for (const cXmlNode* entry = child->GetFirstChild(); entry; entry = entry->GetNext()) {
                if (entry->name == "building" && catalogue)
                    catalogue->MakeTypeAvailable(GetXmlAttribute(entry, "name", ""));
            }
        } else if (child->name == "buildings") {
            for (const cXmlNode* entry = child->GetFirstChild(); entry; entry = entry->GetNext()) {
                if (entry->name == "building")
                    LoadBuilding(*entry);
            }
        } else if (child->name == "cells") {
            for (const cXmlNode* entry = child->GetFirstChild(); entry; entry = entry->GetNext()) {
                if (entry->name == "cell")
                    LoadCell(*entry);
            }
        } else if (child->name == "events") {
            LoadEvents(*child);
        }
    }
    if (documentRepeatedWorkPlaces > 0)
        ZT_LOG(1, "The level document names %d work places a second time: each is kept once",
               documentRepeatedWorkPlaces);
    if (documentDroppedWorkPlaces > 0)
        ZT_LOG(1, "The level document names more than %zu work places: the %d after them are not work places",
               kMaxWorkPlaces, documentDroppedWorkPlaces);
    // A load during the run goes on with the new events still ahead of the clock (the start takes them all):
    // one that is due already would fire at once, and if its script loads the document again, for ever.
    for (cLevelEvent* event : timedEvents) {
        if (event->time > levelClock)
            pendingTimedEvents.push_back(event);
    }

    cGamePanel* panel = OwnsPanel() ? Panel() : nullptr;
    cGameState* state = cGameState::GetCurrent();
    if (panel) {
        panel->hud.SetMoneyText(state ? state->money : 0);
        panel->hud.SetMaterialsText(state ? state->materials : 0);
        panel->hud.SetWorkersText(state ? state->workers : 0, 0);
        panel->hud.needRefresh = true;
    }
    grid.ChooseRoadShapes();
    if (grid.IsOverlayVisible())
        grid.UpdateCellUV();
}

void cGameLevel::LoadBuilding(const cXmlNode& element) {
    const int32_t index = ReadIndex(GetXmlAttribute(&element, "index", "0"));
    const std::string type = GetXmlAttribute(&element, "type", "");
    // Every building made costs its whole scene whether or not it can stand: a document makes a bounded
    // number of them. One the grid refuses before making it does not count.
    const bool makes = grid.MayFit(index, type);
    if (makes && documentBuildings >= kMaxDocumentBuildings) {
        if (documentBuildings++ == kMaxDocumentBuildings)
            ZT_LOG(1, "The level document places more than %d buildings: the rest are not placed",
                   kMaxDocumentBuildings);
        return;
    }
    if (makes)
        ++documentBuildings;
    // The grid refuses, with a log line, a footprint that reaches outside it.
    cMapObject* placed = grid.OnBuild(index, type, true);
    if (!placed)
        return;
    for (const cXmlNode* attribute = element.GetFirstAttribute(); attribute; attribute = attribute->GetNext()) {
        if (attribute->name == "player_own") {
            if (cBuilding* building = dynamic_cast<cBuilding*>(placed))
                building->SetPlayerOwn(attribute->value == "True");
        } else if (attribute->name == "cost") {
            placed->properties.SetProperty("min_cost", attribute->value);
            placed->properties.SetProperty("max_cost", attribute->value);
        } else if (attribute->name == "upgrade") {
            placed->properties.SetProperty("upgrade", attribute->value);
        }
    }
}

void cGameLevel::LoadCell(const cXmlNode& element) {
    std::map<std::string, std::string> values;
    std::string cellType;
    const cBuildingManager* catalogue = cBuildingManager::Instance();
    for (const cXmlNode* attribute = element.GetFirstAttribute(); attribute; attribute = attribute->GetNext()) {
        values[attribute->name] = attribute->value;
        if (catalogue && catalogue->cellValues.count(attribute->name) && attribute->value == "True")
            cellType = attribute->name;
    }
    const auto flag = [&values](const char* key) {
        const auto found = values.find(key);
        return found != values.end() && found->second == "True";
    };
    const auto indexText = values.find("index");
    const int32_t index = indexText == values.end() ? 0 : ReadIndex(indexText->second);
    if (index < 0)
        return;
    if (!grid.IsInside(index)) {
        ZT_LOG(1, "The level document's cell %d lies outside the grid of %d cells: ignored", index,
               static_cast<int32_t>(grid.cells.size()));
        return;
    }
    sCell& cell = grid.cells[static_cast<size_t>(index)];
    cell.available = !flag("unavailable");
    if (!cellType.empty()) {
        cell.cellType = cellType;
        if (cBuilding* building = dynamic_cast<cBuilding*>(grid.FindObjectAtCell(index)))
            building->AddCellType(cellType);
    }
    cell.water = flag("water") ? 1 : 0;
    if (flag("road")) {
        // Every road piece is an object of the scene: a document lays a bounded number of them.
        if (documentRoads >= kMaxDocumentRoads) {
            if (documentRoads++ == kMaxDocumentRoads)
                ZT_LOG(1, "The level document lays more than %d road pieces: the rest are not laid",
                       kMaxDocumentRoads);
        } else {
            const size_t laid = grid.GetRoads().size();
            grid.PlaceRoad(index);
            documentRoads += grid.GetRoads().size() != laid;
        }
    }
    if (flag("work")) {
        const int32_t width = grid.GetWidth();
        const int32_t column = index % width, row = index / width;
        const sCellRect place{column, row, column + 1, row + 1};
        if (std::find(workPlaces.begin(), workPlaces.end(), place) != workPlaces.end())
            ++documentRepeatedWorkPlaces;
        else if (workPlaces.size() >= kMaxWorkPlaces)
            ++documentDroppedWorkPlaces;
        else
            workPlaces.push_back(place);
    }
}

void cGameLevel::LoadEvents(const cXmlNode& element) {
    std::vector<sEventRecord> records;
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext()) {
        sEventRecord record;
        record.time = GetXmlAttributeFloat(child, "time", 0.0f);
        record.duration = GetXmlAttributeFloat(child, "duration", 0.0f);
        record.type = GetXmlAttribute(child, "type", "");
        record.target = GetXmlAttribute(child, "target", "");
        // A time that is no number cannot be ordered, and the clock never reaches it.
        if (!std::isfinite(record.time)) {
            ZT_LOG(1, "The level document's \"%s\" event has no usable time \"%s\": skipped", record.type.c_str(),
                   GetXmlAttribute(child, "time", "").c_str());
            continue;
        }
        records.push_back(std::move(record));
    }
    std::sort(records.begin(), records.end(),
              [](const sEventRecord& a, const sEventRecord& b) { return a.time < b.time; });
    for (size_t i = 0; i < records.size(); ++i) {
        sEventRecord& record = records[i];
        if (record.merged)
            continue;
        // Each event due walks the buildings or the cells when it fires, and any number may fall due in one
        // frame: a document holds a bounded number, the earliest.
        if (timedEvents.size() >= kMaxTimedEvents) {
            ZT_LOG(1, "The level document holds more than %zu timed events: those from %g s on are dropped",
                   kMaxTimedEvents, static_cast<double>(record.time));
            break;
        }
        cLevelEvent* event = cEventRegistry::Instance().Create(record.type, "event", this);
        if (!event)
            continue;
        event->time = record.time;
        event->duration = record.duration;
        event->targets.push_back(record.target);
        for (size_t j = i + 1; j < records.size() && records[j].time == record.time; ++j) {
            if (!records[j].merged && records[j].type == record.type) {
                event->targets.push_back(records[j].target);
                records[j].merged = true;
            }
        }
        timedEvents.push_back(event);
    }
}
