#include "game/game.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/building_manager.h"
#include "game/content_names.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/quest_manager.h"
#include "platform/files.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/directx/texture_decode.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/property.h"
#include "source/profile_manager.h"
#include "source/resource/xml_resource.h"
#include "source/scene/camera_object.h"
#include "source/scene/cursors.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_visual.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/game_loading_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"
#include "source/windows/research_lab.h"
#include "source/xml.h"

namespace {

std::atomic<cGame*> g_game{nullptr};

// The level's posted attachment is done: it shows once more, now in the tree. A level already on its
// way out stays so.
void ShowAttachedLevel(cGameObject* object) {
    cGameLevel* attached = static_cast<cGameLevel*>(object);
    if (!attached->deletePending && attached->GetState() != cGameWindow::kDisappearing)
        attached->Show();
}

bool KeyPressed(const sInputState& keys, uint8_t key) {
    return keys.current[key] != 0 && keys.current[key] != keys.previous[key];
}

} // namespace

namespace {
const float kOverlayPosition[3] = {0.0f, 0.0f, 0.0f};

// Why a save failed, in the player's words: no room, a folder that cannot be written, or the system's own.
std::u16string SaveFailureReason(int error) {
    cTextManager* texts = cTextManager::Instance();
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return texts->GetText("save_failed_no_space");
    case EROFS:
    case EACCES:
    case EPERM:
        return texts->GetText("save_failed_read_only");
    default:
        return Utf8ToWide(platform::ErrorText(error) + ".");
    }
}

// What the player reads of a save that failed: what it means (the text before the reason), why, what comes
// next, and where the data folder is, so that room can be made or the folder mended.
std::u16string SaveFailureText(const char* before, int error, const char* after, const std::string& folder) {
    cTextManager* texts = cTextManager::Instance();
    return texts->GetText(before) + SaveFailureReason(error) + texts->GetText(after) + Utf8ToWide(folder);
}

// The exit question's "Yes": the player leaves without the progress the save could not keep.
void LeaveUnsaved(cGameObject*) {
    ZT_LOG(1, "The player leaves with the progress since the last save lost");
    cWin32Application::Instance()->Quit();
}

// A file of the data folder as the player reads it: its name, then the folder on a line of its own, since a
// whole path is one word too long for the box's lines.
std::u16string FileInFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return Utf8ToWide(path);
    return Utf8ToWide(path.substr(slash + 1)) + cTextManager::Instance()->GetText("file_in_folder") +
           Utf8ToWide(path.substr(0, slash));
}

// What was wrong with a list of players mended at the start, up to where its damaged copy is kept.
std::u16string MendedIndexCause(const sMendedIndex& mended) {
    cTextManager* texts = cTextManager::Instance();
    if (!mended.unreadable && !mended.replaced.empty()) {
        std::u16string pairs;
        for (const auto& pair : mended.replaced)
            pairs += (pairs.empty() ? u"\"" : u", \"") + pair.first + u"\"" + texts->GetText("index_names_for") +
                     pair.second;
        return texts->GetText("index_names_text_0") + pairs + texts->GetText("index_names_text_1");
    }
    const cProfile* current = GetCurrentProfile();
    if (!mended.unreadable && mended.currentLost && current)
        return texts->GetText("index_current_text_0") + current->GetName() + texts->GetText("index_current_text_1");
    return texts->GetText("index_rebuilt_text");
}

// What was wrong with a list of players mended at the start, and where its damaged copy is kept; a list that
// was missing has none, and the folder its players were found in is named.
std::u16string MendedIndexText(const sMendedIndex& mended, const std::string& folder) {
    if (mended.missing)
        return cTextManager::Instance()->GetText("index_missing_text") + Utf8ToWide(folder);
    return MendedIndexCause(mended) + FileInFolder(mended.copy);
}

} // namespace

cGame::cGame(bool startLoading) : debugManager(1024.0f, 768.0f, 1.0f, 2000.0f, kOverlayPosition) {
    LoadConfig();
    // The current player's file was read before the content was there: it is read against the content's names
    // now, and every file read from here on as it is read.
    cGameState::SetContentNames(std::make_shared<const sContentNames>(ReadContentNames()));
    if (cGameState* state = cGameState::GetCurrent())
        state->CheckContentNames();
    cScriptServer* server = cScriptServer::Instance();

    cProfileManager* profiles = cProfileManager::Instance();
    profiles->SetCreateHandler(MemberDelegate(this, &cGame::OnProfileCreated));
    profiles->SetShowInfoFallback(MemberDelegate(this, &cGame::HideProfileLogo));

    effectWindow = new cGameWindow("effect", nullptr, true);
    cResourceRef<cSceneResource> shadow("shadow");
    effectWindow->CreateChildren(shadow ? shadow->GetRoot() : nullptr);

    const std::u16string& title = cTextManager::Instance()->GetText("game_title");
    if (!title.empty())
        cWin32Application::Instance()->SetTitleW(title);

    if (startLoading) {
        loadingWindow = new cGameLoadingWindow(this);
        // The game's pointer goes with the window, whichever way it leaves.
        loadingWindow->SetEventHandler("on_delete", MemberDelegate(this, &cGame::OnLoadingWindowDeleted));
    }

    levelStopHandler = MemberDelegate(this, &cGame::OnLevelStop);
    server->RegisterFunction("set_tech", MemberDelegate(this, &cGame::LuaSetTech));
    // The workers that decode a level's pictures start with the game, not with the first level.
    cTextureDecodeScope::GetWorkerCount();
    if (loadingWindow)
        loadingWindow->Start();
    g_game.store(this, std::memory_order_release);
}

cGame::~cGame() {
    if (loadingWindow) {
        // The window may outlive the game in the tree; its steps and handlers must not reach this object.
        loadingWindow->SetEventHandler("on_delete", tObjectHandler());
        loadingWindow->StopLoading();
    }
    cGame* self = this;
    g_game.compare_exchange_strong(self, nullptr);
    // Nothing may call into this object once it is gone.
    if (cScriptServer* server = cScriptServer::Peek())
        server->RegisterFunction("set_tech", cScriptFunction());
    if (cProfileManager* profiles = cProfileManager::Peek()) {
        profiles->SetCreateHandler(cDelegateHolder<const std::u16string&>());
        profiles->SetShowInfoFallback(cDelegateHolder<cGameObject*>());
    }
    mainScript.Reset();
    levelStopHandler.Release();
    cGameState::SetContentNames(nullptr);
}

void cGame::OnLoadingWindowDeleted(cGameObject*) {
    loadingWindow = nullptr;
}

cGame* cGame::GetCurrent() {
    return g_game.load(std::memory_order_acquire);
}

cGameWindow* cGame::EffectWindow() {
    cGame* game = GetCurrent();
    return game ? game->effectWindow : nullptr;
}

bool cGame::IsDeviceReady() {
    return cGraphics::IsDeviceOk();
}

void cGame::LoadConfig() {
    cResourceRef<cXmlResource> config("game_config");
    if (!config) {
        ZT_LOG(1, "No game configuration \"game_config\"");
        return;
    }
    ApplyConfig(config->GetRoot());
}

void cGame::LoadConfigTexts() {
    cResourceRef<cXmlResource> config("game_config");
    if (config)
        ApplyConfig(config->GetRoot(), true);
}

void cGame::ApplyConfig(const cXmlNode& root, bool textsOnly) {
    cTextManager* texts = cTextManager::Instance();
    for (const cXmlNode* group = root.GetFirstChild(); group; group = group->GetNext()) {
        for (const cXmlNode* entry = group->GetFirstChild(); entry; entry = entry->GetNext()) {
            if (group->name == "texts" && entry->name == "text")
                texts->LoadTexts(cResourceRef<cXmlResource>(GetXmlAttribute(entry, "name", "")));
            else if (textsOnly)
                continue;
            else if (group->name == "fonts" && entry->name == "font")
                AddConfigFont(entry);
            else if (group->name == "cursors" && entry->name == "cursor")
                AddConfigCursor(entry);
        }
    }
}

void cGame::AddConfigFont(const cXmlNode* entry) {
    const std::string name = GetXmlAttribute(entry, "name", "");
    const int32_t id = ParseIntPrefix(GetXmlAttribute(entry, "id", ""));
    cResourceRef<cFontResource> font(name);
    if (!font) {
        ZT_LOG(1, "Font \"%s\" is not there: nothing is entered under id %d", name.c_str(), id);
        return;
    }
    cGraphicsText::Instance()->SetFont(id, font.Get());
}

void cGame::AddConfigCursor(const cXmlNode* entry) {
    const std::string name = GetXmlAttribute(entry, "name", "");
    cCursors* cursors = cCursors::GetCurrent();
    if (!cursors) {
        ZT_LOG(1, "No cursor manager: cursor \"%s\" is not declared", name.c_str());
        return;
    }
    cursors->AddCursor(name, GetXmlAttribute(entry, "model", ""));
    const std::string offset = GetXmlAttribute(entry, "offset", "");
    if (offset.empty())
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // A damaged offset keeps the cursor's default hotspot rather than a partly read one; "nan" or "inf"
    // would put the cursor nowhere on the screen.
    if (std::sscanf(offset.c_str(), "%f %f %f", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(z)) {
        ZT_LOG(1, "Cursor \"%s\": offset \"%s\" is not three numbers; the default hotspot stays",
               name.c_str(), offset.c_str());
        return;
    }
    cursors->SetHotspot(name, x, y, z);
}

bool cGame::Update(float dt) {
    cLevelMap* map = levelMap.load(std::memory_order_acquire);
    cResearchLab* lab = researchLab.load(std::memory_order_acquire);
    cGlobalPanel* global = globalPanel.load(std::memory_order_acquire);

    debugManager.UpdateFps(dt);
    if (global && lab)
        global->properties.SetEnabled(!lab->properties.visible);
    cInputManager::Instance()->Update(dt);
    // A level not yet attached (a script's "load_level" shows it only then) is on its way, not gone.
    if (level && !level->properties.visible && level->GetParent())
        level = nullptr;

    if (InPlay()) {
        cGameState* state = cGameState::GetCurrent();
        const bool levelReady = !level || level->GetState() == cGameWindow::kWorking;
        if (!cDialogManager::Instance()->IsBusy() && global && !effectWindow->properties.visible &&
            global->GetState() != cGameWindow::kAppearing &&
            global->GetState() != cGameWindow::kDisappearing && levelReady)
            cQuestManager::Instance()->Update(dt);

        if (state->researchRunning) {
            state->researchTime += dt;
            const sResearchEntry* research = cBuildingManager::Instance()->FindResearch(state->researchName);
            // A time that is not finite is never reached: such a research completes at once rather than
            // holding the one research slot for ever.
            if (research && (!std::isfinite(research->time) || research->time <= state->researchTime)) {
                state->researchRunning = false;
                state->technologies[state->researchName] = true;
                if (map)
                    map->Refresh();
            }
        }

        if (refreshMapAfterLab && lab && lab->GetState() != cGameWindow::kAppearing &&
            lab->GetState() != cGameWindow::kWorking) {
            if (map)
                map->Refresh();
            refreshMapAfterLab = false;
        }
    }

    if (cProfileManager::Instance()->GetDebugMode())
        UpdateDebugKeys();
    // What the start found damaged comes first: a save failing then is often the same damage's.
    TellDamagedProfile();
    TellSaveFailure();
    TellRefusedLevel();

    cGameObjectManager* scene = cGameObjectManager::Instance();
    scene->ProcessInput();
    if (global)
        global->Tick(dt);
    scene->Update(dt);
    if (cCursors* cursors = cCursors::GetCurrent())
        cursors->Update(dt);
    cSoundManager::Instance()->UpdateChannels(dt);
    cSoundPlayer::Instance()->Update();
    if (cWin32Application* application = cWin32Application::Peek())
        application->SetPictureMotion(GetPictureMotion());
    return true;
}

bool cGame::InPlay() const {
    // The loading window goes only after it has shown the menu (or with the run, when the window is closed
    // over the logos).
    const cMainMenuScreen* menu = mainMenu.load(std::memory_order_acquire);
    return !loadingWindow && menu && !menu->properties.visible && cGameState::GetCurrent();
}

namespace {

// Something shown under the object changes in a way worth every frame: a clip that plays once (a window
// coming or going, a zoom, a card turning, a text fading) or particles. Looping clips are the screens'
// slow decoration (a pulsing title, a glowing island) and look the same at the still rate. The frozen
// subtrees are left out.
bool PlaysOnce(const cGameObject* object, const std::vector<const cGameObject*>& frozen) {
    if (std::find(frozen.begin(), frozen.end(), object) != frozen.end())
        return false;
    const cMotionPlayer* player = object->motions->player;
    if (player && player->IsPlaying() && !(player->currentClip && player->currentClip->loop))
        return true;
    cObjectVisual* visual = object->visual;
    if (visual && visual->IsAnimationPlaying() &&
        (!visual->IsAnimationLooped() || visual->GetParticleSystem() || visual->GetEmitterSet()))
        return true;
    for (const cGameObject* child : object->GetChildren())
        if (child->properties.visible && PlaysOnce(child, frozen))
            return true;
    return false;
}

} // namespace

cWin32Application::ePictureMotion cGame::GetPictureMotion() {
    using eMotion = cWin32Application::ePictureMotion;
    // The logos and the loading screen change by themselves.
    if (loadingWindow)
        return eMotion::Lively;
    const cGameObject* root = cGameObjectManager::Instance()->GetRoot();
    const cGamePanel* panel = gamePanel.load(std::memory_order_acquire);
    if (level && level->properties.visible) {
        // A level shown moves its walkers every frame, even while it waits for the player's first action;
        // its buildings rise and fall and the panel's income clock runs round and round, all at a steady
        // pace. Windows over it (a story's dialog, the transition) are lively. The pause window holds the
        // level and the panel under it: then they stand still.
        // Every level keeps that pace, not only the current one: a restart keeps the old level shown beside
        // the new one until the transition has come, and walking it would only find its walkers.
        std::vector<const cGameObject*> steady{level, panel};
        for (const cGameObject* child : cGameObjectManager::Instance()->GetCamera()->GetChildren())
            if (dynamic_cast<const cGameLevel*>(child))
                steady.push_back(child);
        if (!panel || !panel->inGameOptions || !panel->inGameOptions->properties.visible)
            return PlaysOnce(root, steady) ? eMotion::Lively : eMotion::Steady;
        const bool once = PlaysOnce(root, steady) || PlaysOnce(panel->inGameOptions, {});
        return once ? eMotion::Lively : eMotion::Still;
    }
    return PlaysOnce(root, {}) ? eMotion::Lively : eMotion::Still;
}

void cGame::UpdateDebugKeys() {
    const sInputState& keys = cInputManager::Instance()->GetState(kSlotKeyboard);
    cGameState* state = cGameState::GetCurrent();
    if (KeyPressed(keys, kKeyOverlay))
        overlayOn = !overlayOn;
    // Held at the top: a key held down for long must not wrap the counters round to a debt.
    if (KeyPressed(keys, kKeyWealth) && state)
        state->Add(eResource::Wealth, 1000000);
    if (KeyPressed(keys, kKeyResearch) && state)
        state->Add(eResource::ResearchPoints, 100);
}

void cGame::UpdateInactive() {
    cGameObjectManager::Instance()->Update(0.0f);
    cSoundManager::Instance()->UpdateChannels(0.0f);
    cSoundPlayer::Instance()->Update();
}

void cGame::Render() {
    cGraphics* graphics = cGraphics::Instance();
    graphics->BeginFrame();
    cGameObjectManager::Instance()->Render();
    if (cCursors* cursors = cCursors::GetCurrent())
        cursors->Draw();
    if (overlayOn)
        debugManager.Draw();
    graphics->EndFrame();
}

void cGame::TellSaveFailure() {
    cProfileManager* profiles = cProfileManager::Peek();
    const cMessageBox* box = GetMessageBoxOk();
    const cGame* game = GetCurrent();
    // Until the boxes exist, or while the Ok box asks something else, the failure waits its turn; and it waits
    // for the menu, since the logos' going and the menu's coming close every box without an answer.
    if (!profiles || !box || box->IsBusy() || (game && game->loadingWindow))
        return;
    sSaveFailure failure;
    if (!profiles->TakeSaveFailure(failure))
        return;
    ZT_LOG(1, "The player is told that %s could not be saved", failure.path.c_str());
    ShowMessageBoxOk(
        cTextManager::Instance()->GetText("save_failed_title"),
        SaveFailureText("save_failed_text_0", failure.error, "save_failed_text_1", profiles->GetFolder()),
        tObjectHandler());
}

void cGame::Leave() {
    cWin32Application* application = cWin32Application::Instance();
    cProfileManager* profiles = cProfileManager::Peek();
    cProfile* profile = GetCurrentProfile();
    // Saved while the window stands: what the map alone keeps (research bought, wealth earned there) is
    // written now, and a failure can still be answered.
    if (!profiles || !profile || profiles->SaveProfile(profile)) {
        application->Quit();
        return;
    }
    // Told here, not again in the Ok box.
    sSaveFailure untold;
    profiles->TakeSaveFailure(untold);
    ZT_LOG(1, "The player is asked whether to leave without the progress since the last save");
    cTextManager* texts = cTextManager::Instance();
    // Asked right after the quit question, often answered with Enter: Enter goes back to the game, and only
    // the box's own button leaves without saving.
    ShowMessageBoxYesNoCarefully(texts->GetText("exit_save_failed_title"),
                                 SaveFailureText("exit_save_failed_text_0", profiles->GetLastWriteError(),
                                                 "exit_save_failed_text_1", profiles->GetFolder()),
                                 "button_leave_unsaved", "button_back_to_game", StaticDelegate(&LeaveUnsaved),
                                 tObjectHandler());
}

namespace {

// The parts named in the player's words, ", " between them and list_and before the last.
std::u16string PartList(const std::vector<eProgressPart>& parts) {
    static const char* const kNames[kProgressParts] = {"progress_part_wealth",     "progress_part_islands",
                                                       "progress_part_researches", "progress_part_picture",
                                                       "progress_part_goals",      "progress_part_story"};
    cTextManager* texts = cTextManager::Instance();
    std::u16string list;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            list += i + 1 == parts.size() ? texts->GetText("list_and") : u", ";
        list += texts->GetText(kNames[static_cast<int>(parts[i])]);
    }
    return list;
}

// What became of a file read in part, after the player's name: the parts that could not be read and those the
// game goes on with.
std::u16string PartsReadText(const cGameState& state) {
    std::vector<eProgressPart> lost, kept;
    for (int i = 0; i < kProgressParts; ++i) {
        const eProgressPart part = static_cast<eProgressPart>(i);
        (state.IsPartLost(part) ? lost : kept).push_back(part);
    }
    cTextManager* texts = cTextManager::Instance();
    std::u16string text = texts->GetText("damaged_part_lost") + PartList(lost);
    if (!kept.empty())
        text += texts->GetText("damaged_part_kept") + PartList(kept);
    return text + texts->GetText("damaged_part_end");
}

} // namespace

void cGame::TellDamagedProfile() {
    cProfileManager* profiles = cProfileManager::Peek();
    const cMessageBox* box = GetMessageBoxOk();
    // Told over the menu, not over the logos that a click takes away; one message a time.
    if (!profiles || !box || box->IsBusy() || loadingWindow)
        return;
    cTextManager* texts = cTextManager::Instance();
    sMendedIndex mended;
    if (profiles->TakeRebuiltIndex(mended)) {
        ZT_LOG(1, "The player is told that the list of players was made again (the damaged one is %s)",
               mended.copy.c_str());
        ShowMessageBoxOk(texts->GetText("index_rebuilt_title"),
                         MendedIndexText(mended, profiles->GetFolder()), tObjectHandler());
        return;
    }
    sDamagedProfile damage;
    if (!profiles->TakeDamagedProfile(damage)) {
        TellMissingEntries(*profiles);
        return;
    }
    // The record read in part tells which parts it lost; the damage told is the current player's. One read whole
    // with bytes after it can be found in part too once its names are read against the content.
    const cGameState* state = cGameState::GetCurrent();
    if (state && state->GetName() != damage.name)
        state = nullptr;
    const bool readInPart = state && state->GetFileRead() == cProfile::eFileRead::Part;
    std::u16string text;
    tObjectHandler onOk;
    const std::u16string where = damage.copy.empty()
                                     ? texts->GetText("damaged_file_not_kept") + FileInFolder(damage.path)
                                     : texts->GetText("damaged_file_kept") + FileInFolder(damage.copy);
    if (damage.missing) {
        ZT_LOG(1, "The player is told that the progress of \"%s\" was not found at %s",
               WideToUtf8(damage.name).c_str(), damage.path.c_str());
        text = texts->GetText("missing_profile_text_0") + damage.name +
               texts->GetText("missing_profile_text_1") + FileInFolder(damage.path);
        missingPlayer = damage.name;
        onOk = StaticDelegate(&cGame::OnMissingProfileTold);
    } else if (damage.read == cProfile::eFileRead::Nothing) {
        // Nothing of it is the player's: the player starts as a new one does, the damaged file kept.
        ZT_LOG(1, "The player is told that nothing of the progress of \"%s\" could be read (kept as %s)",
               WideToUtf8(damage.name).c_str(), damage.copy.empty() ? damage.path.c_str() : damage.copy.c_str());
        text = texts->GetText("damaged_nothing_text_0") + damage.name + texts->GetText("damaged_nothing_text_1") +
               where;
        missingPlayer = damage.name;
        onOk = StaticDelegate(&cGame::OnMissingProfileTold);
    } else if (damage.read == cProfile::eFileRead::WholeAndMore && !readInPart) {
        ZT_LOG(1, "The player is told that %u bytes follow the whole progress of \"%s\" (kept as %s)",
               damage.bytesAfterRecord, WideToUtf8(damage.name).c_str(),
               damage.copy.empty() ? damage.path.c_str() : damage.copy.c_str());
        text = texts->GetText("damaged_more_text_0") + damage.name + texts->GetText("damaged_more_text_1") +
               Utf8ToWide(std::to_string(damage.bytesAfterRecord)) + texts->GetText("damaged_more_text_2") + where;
    } else {
        ZT_LOG(1, "The player is told that the progress of \"%s\" was damaged (kept as %s)",
               WideToUtf8(damage.name).c_str(),
               damage.copy.empty() ? damage.path.c_str() : damage.copy.c_str());
        text = texts->GetText("damaged_profile_text_0") + damage.name +
               (readInPart ? PartsReadText(*state) : texts->GetText("damaged_part_unknown")) + where;
    }
    ShowMessageBoxOk(texts->GetText(damage.missing ? "missing_profile_title" : "damaged_profile_title"), text,
                     onOk);
}

void cGame::TellMissingEntries(cProfileManager& profiles) {
    std::vector<std::u16string> names;
    if (!profiles.TakeMissingEntries(names))
        return;
    cTextManager* texts = cTextManager::Instance();
    // A list damaged all through can name many: the box and the log name the first few and count the rest.
    const size_t kNamesShown = 5;
    std::u16string listed;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        ZT_LOG(1, "The player is told that the listed player \"%s\" has no file",
               WideToUtf8(names[i]).c_str());
        listed += (listed.empty() ? u"" : u", ") + names[i] + u" (" +
                  Utf8ToWide(cProfileManager::GetProfileFileName(names[i])) + u")";
    }
    if (names.size() > kNamesShown) {
        ZT_LOG(1, "The player is told that %u more listed players have no file",
               static_cast<unsigned>(names.size() - kNamesShown));
        listed += u", ...";
    }
    ShowMessageBoxOk(texts->GetText("missing_profile_title"),
                     texts->GetText("missing_entries_text_0") + listed + texts->GetText("missing_entries_text_1") +
                         Utf8ToWide(profiles.GetFolder()) + texts->GetText("missing_entries_text_2"),
                     tObjectHandler());
}

void cGame::OnMissingProfileTold(cGameObject*) {
    cGame* game = GetCurrent();
    const cGameState* state = cGameState::GetCurrent();
    if (!game || !state || state->GetName() != game->missingPlayer)
        return;
    game->missingPlayer.clear();
    // What a new player gets: the main script's start (its wealth and its welcome).
    cResourceRef<cScriptResource> main("main");
    if (main && main->GetInterface())
        main->GetInterface()->Call("on_start");
}

void cGame::RefuseLevel(cGameLevel* started) {
    const bool missing = started->GetScriptState() == cGameLevel::eScriptState::Missing;
    cResourceManager* resources = cResourceManager::Instance();
    const std::string file = missing ? resources->FilesOf(cScriptResource::kKind, started->name)
                                     : started->script->GetFile().Describe();
    ZT_LOG(1, "Level %s is not started: its script %s %s", started->name.c_str(), file.c_str(),
           missing ? "is missing" : "did not compile or run");
    cTextManager* texts = cTextManager::Instance();
    std::u16string island = texts->GetText(started->name);
    if (island.empty())
        island = Utf8ToWide(started->name);
    refusedLevelText = texts->GetText("level_script_text_0") + island +
                       texts->GetText(missing ? "level_script_missing" : "level_script_broken") +
                       texts->GetText("level_script_text_1") + Utf8ToWide(file);
    refusedLevelBack = true;
    // It goes the way every level goes, through the scene's deferred deletion: posted as going, it is never
    // shown or updated, and from now on no one finds it as the current level.
    started->Withdraw();
    started->DeleteLater();
    cGameObjectManager* manager = cGameObjectManager::Instance();
    manager->PostAttach(started, manager->GetCamera(), StaticDelegate(&ShowAttachedLevel));
}

void cGame::TellRefusedLevel() {
    if (refusedLevelBack) {
        // The map left for the level has closed by now, or the level whose script asked for this one is
        // going: the map comes back at once, without the panel, which that level no longer owns.
        refusedLevelBack = false;
        cGamePanel* panel = gamePanel.load(std::memory_order_acquire);
        if (panel && panel->IsUp())
            panel->Hide();
        cLevelMap* map = levelMap.load(std::memory_order_acquire);
        if (map && !map->IsUp())
            map->Show();
    }
    const cMessageBox* box = GetMessageBoxOk();
    if (refusedLevelText.empty() || !box || box->IsBusy())
        return;
    ShowMessageBoxOk(cTextManager::Instance()->GetText("level_script_title"), refusedLevelText,
                     tObjectHandler());
    refusedLevelText.clear();
}

void cGame::SaveCurrentProfile() {
    if (cProfile* profile = GetCurrentProfile())
        cProfileManager::Instance()->SaveProfile(profile);
}

void cGame::CallMainScript(const std::string& function) {
    if (!mainScript)
        return;
    if (cScriptInterface* scriptInterface = mainScript->GetInterface())
        scriptInterface->Call(function);
}

void cGame::OnGame(cGameObject*) {
    backToMenu = false;
    SaveCurrentProfile();
    if (cMainMenuScreen* menu = mainMenu.load(std::memory_order_acquire))
        menu->Hide();
    if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
        map->Show();
}

void cGame::OnMainMenu(cGameObject*) {
    cMainMenuScreen* menu = mainMenu.load(std::memory_order_acquire);
    if (menu && menu->optionsWindow) {
        if (cGameObject* box = menu->optionsWindow->node->FindChildByPath(kSystemCursorPath))
            box->properties.SetProperty("checked", cConfig::Instance()->GetValue("system_cursor"));
    }
    backToMenu = true;
    cQuestManager::Instance()->HideAllForms();
    if (level)
        level->Hide();
    if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
        map->Hide();
    cGlobalPanel* global = globalPanel.load(std::memory_order_acquire);
    if (global && global->properties.visible)
        global->Hide();
    if (menu)
        menu->Show();
    level = nullptr;
    SaveCurrentProfile();
}

void cGame::OnLevelRun(cGameObject* sender) {
    if (sender)
        RunLevel(sender->name);
}

cGameLevel* cGame::RunLevel(const std::string& levelName, bool showAtOnce) {
    cResourceRef<cSceneResource> scene(levelName);
    if (!scene) {
        ZT_LOG(1, "Level %s has no scene and is not started", levelName.c_str());
        return nullptr;
    }
    cLevelMap* map = levelMap.load(std::memory_order_acquire);
    sLevelDesc description;
    if (map)
        description = map->GetLevelDesc(levelName);

    // The level's pictures decode on the other processors while its objects, script and grid are made
    // here; each texture is made from its picture when asked for, and all by the time this returns.
    cTextureDecodeScope decodeAhead;
    cGameLevel* started = new cGameLevel(levelName, description);
    // The previous level may be attached yet or not, and its own script may be running this very call:
    // it leaves through the scene's deferred deletion, never at once.
    if (level) {
        if (level->IsUp())
            level->Hide();
        else if (level->GetState() != cGameWindow::kDisappearing)
            level->DeleteLater();
    }
    if (started->GetScriptState() != cGameLevel::eScriptState::Ran) {
        level = nullptr;
        RefuseLevel(started);
        return nullptr;
    }
    level = started;
    started->SetEventHandler("on_level_stop", levelStopHandler);

    cGamePanel* panel = gamePanel.load(std::memory_order_acquire);
    if (panel)
        panel->Show();
    if (showAtOnce)
        started->Show();
    if (panel)
        panel->levelDesc = started->levelDesc;

    cGameObjectManager* manager = cGameObjectManager::Instance();
    manager->PostAttach(started, manager->GetCamera(), StaticDelegate(&ShowAttachedLevel));
    return started;
}

void cGame::OnLevelStop(cGameObject* sender) {
    // The level that sent the stop: its script may have started another level just before (in
    // "OnLevelComplete"), which then stays and keeps the screen.
    cGameLevel* stopping = dynamic_cast<cGameLevel*>(sender);
    if (!stopping)
        stopping = level;
    if (stopping) {
        if (cGameState* state = cGameState::GetCurrent())
            state->lastLevel = stopping->name;
        stopping->Hide();
    }
    if (!level || stopping == level) {
        if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
            map->Show();
    }
    SaveCurrentProfile();
}

void cGame::OnOpenResearch(cGameObject*) {
    cQuestManager::Instance()->HideAllForms();
    if (cResearchLab* lab = researchLab.load(std::memory_order_acquire))
        lab->Show();
    if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
        map->Hide();
    refreshMapAfterLab = true;
}

void cGame::OnIncreaseIncome(cGameObject*) {
    if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
        map->Refresh();
}

void cGame::OnChangeProfile(cGameObject* sender) {
    cGameObject* menu = sender ? sender : mainMenu.load(std::memory_order_acquire);
    const cGameState* state = cGameState::GetCurrent();
    if (!menu || !state)
        return;
    if (genderShown != (state->gender ? 1 : 0)) {
        genderShown = state->gender ? 1 : 0;
        const char* clip = state->gender ? "show_male" : "show_female";
        menu->motions->PlayMotion(clip);
        menu->animations->PlayAnimation(clip);
    }
    if (cGameObject* logo = menu->node->FindChild("logo"))
        logo->properties.SetProperty("logo", IntToString(state->logo));
    if (cGameObject* name = menu->node->FindChild("name"))
        name->properties.SetProperty("text", WideToUtf8(state->GetName()));
}

void cGame::OnBuyHouse(cGameObject*) {
    CallMainScript("OnBuyHouse");
}

void cGame::OnTryHouse(cGameObject*) {
    CallMainScript("OnTryHouse");
}

void cGame::OnProfileCreated(const std::u16string& name) {
    cProfileManager::Instance()->SelectProfile(name);
    cGameState* state = cGameState::GetCurrent();
    // The question's gender box and picture switcher; a layout without one keeps the default.
    cGameObject* question = nullptr;
    if (cEditBoxDialog* box = GetEditBoxDialog())
        question = box->node->FindChild("window_profile_small_q");
    if (state && question) {
        if (cGameObject* male = question->node->FindChild("male"))
            state->gender = male->properties.GetProperty("checked") == "true";
        if (cGameObject* logo = question->node->FindChild("logo"))
            state->logo = ParseIntPrefix(logo->properties.GetProperty("logo"));
    }
    cResourceRef<cScriptResource> main("main");
    if (main && main->GetInterface())
        main->GetInterface()->Call("on_start");
}

void cGame::HideProfileLogo(cGameObject* entry) {
    if (!entry)
        return;
    if (cGameObject* logo = entry->node->FindChild("logo")) {
        logo->properties.visible = false;
        logo->SetJustShown(false);
    }
}

void cGame::LuaSetTech(cScriptCallback& call) {
    std::string name;
    bool on = false;
    call.GetString(1, name);
    call.GetBool(2, on);
    if (cGameState* state = cGameState::GetCurrent())
        state->technologies[name] = on;
    if (cLevelMap* map = levelMap.load(std::memory_order_acquire))
        map->Refresh();
}
