#include "source/windows/game_loading_window.h"

#include "game/game.h"
#include "game/level_script.h"
#include "game/quest_manager.h"
#include "platform/memory.h"
#include "source/config.h"
#include "source/dsound/sound_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/text_manager.h"
#include "source/windows/credits_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/options_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "sources/win32/application.h"

namespace {

const char kMenuMusic[] = "track01menu";

void QuitQuestion(bool) {
    ShowQuitConfirmation();
}

// The main thread reads these pointers; they are set there, as each screen enters the tree.
void PublishGlobalPanel(cGameObject* panel) {
    if (cQuestManager* quests = cQuestManager::Peek())
        quests->SetGlobalPanel(static_cast<cGlobalPanel*>(panel));
}
void PublishLevelMap(cGameObject* map) {
    if (cLevelScript* script = cLevelScript::Peek())
        script->SetLevelMap(static_cast<cLevelMap*>(map));
}

// Posted under the scene lock, with the handler that runs once it is attached.
void PostAttach(cGameObject* window, void (*attached)(cGameObject*)) {
    cGameObjectManager* manager = cGameObjectManager::Instance();
    cCriticalSectionLock lock(manager->sceneLock);
    manager->PostAttach(window, manager->GetCamera(), StaticDelegate(attached));
}

// What the first level entered takes of new memory on this thread (Palm Cove: about 2.5 MB, its pictures
// with it), with room.
constexpr size_t kWarmHeapBytes = 4u << 20;

} // namespace

bool& SystemCursorFlag() {
    static bool flag = false;
    return flag;
}

cGameLoadingWindow::cGameLoadingWindow(cGame* game) : cLoadingScreen(true), game(game) {
    SetEventHandler("on_complete", MemberDelegate(this, &cGameLoadingWindow::OnComplete));
    SetMusic(kMenuMusic);
    CompleteDeferredSetup();
    if (music)
        cSoundManager::Instance()->PlayMusic(music.Get());
    cConfig* config = cConfig::Instance();
    config->Persist("system_cursor");
    config->GetSettings().BindBool("system_cursor", &SystemCursorFlag());
}

cGameLoadingWindow::~cGameLoadingWindow() {
    StopLoading();
}

bool cGameLoadingWindow::LoadStep() {
    const int32_t current = step++;
    switch (current) {
    case 0:
        SetTarget(0.1f);
        return true;
    case 1:
        return true;
    case 2:
        BuildGamePanel();
        SetTarget(0.2f);
        return true;
    case 3:
        BuildGlobalPanel();
        SetTarget(0.4f);
        return true;
    case 4:
        BuildResultsWindow();
        SetTarget(0.5f);
        return true;
    case 5:
        BuildResearchLab();
        SetTarget(0.6f);
        return true;
    case 6:
        BuildLevelMap();
        SetTarget(0.7f);
        return true;
    case 7:
        BuildMainMenu();
        SetTarget(1.0f);
        return true;
    default:
        return false;
    }
}

void cGameLoadingWindow::BuildGamePanel() {
    // The panel posts itself once built.
    cGamePanel* panel = new cGamePanel();
    {
        cCriticalSectionLock lock(cGameObjectManager::Instance()->sceneLock);
        if (cInGameOptions* options = panel->inGameOptions) {
            options->SetEventHandler("on_main_menu", MemberDelegate(game, &cGame::OnMainMenu));
            options->BindSystemCursorHandler(StaticDelegate(&OnSystemCursorCheckbox));
        }
    }
    game->gamePanel.store(panel, std::memory_order_release);
}

void cGameLoadingWindow::BuildGlobalPanel() {
    cGlobalPanel* panel = new cGlobalPanel("global_panel", nullptr);
    panel->BindEvent("menu", "on_click", MemberDelegate(game, &cGame::OnMainMenu));
    panel->SetEventHandler("on_increase_income", MemberDelegate(game, &cGame::OnIncreaseIncome));
    panel->BindEvent("line/bonus/research", "on_click", MemberDelegate(game, &cGame::OnOpenResearch));
    PostAttach(panel, &PublishGlobalPanel);
    game->globalPanel.store(panel, std::memory_order_release);
}

void cGameLoadingWindow::BuildResultsWindow() {
    cResultsWindow* results = new cResultsWindow("level_complete", nullptr);
    results->PostAttachToCamera();
    game->resultsWindow.store(results, std::memory_order_release);
}

void cGameLoadingWindow::BuildResearchLab() {
    cResearchLab* lab = new cResearchLab("research_lab", nullptr);
    lab->SetMusic(kMenuMusic);
    lab->PostAttachToCamera();
    game->researchLab.store(lab, std::memory_order_release);
}

void cGameLoadingWindow::BuildLevelMap() {
    cLevelMap* map = new cLevelMap("map", nullptr);
    map->SetEventHandler("on_level_run", MemberDelegate(game, &cGame::OnLevelRun));
    if (cResearchLab* lab = game->researchLab.load(std::memory_order_acquire))
        map->SetEventHandler("on_buy_route", MemberDelegate(lab, &cResearchLab::BuyRoute));
    map->BindEvent("zoom_parent/zoom_parent_scale/bonus/buy_house", "on_click",
                   MemberDelegate(game, &cGame::OnBuyHouse));
    map->BindEvent("zoom_parent/zoom_parent_scale/bonus/try_house", "on_click",
                   MemberDelegate(game, &cGame::OnTryHouse));
    map->SetMusic(kMenuMusic);
    if (cGlobalPanel* global = game->globalPanel.load(std::memory_order_acquire)) {
        // The global panel is in the live tree by now.
        cCriticalSectionLock lock(cGameObjectManager::Instance()->sceneLock);
        if (cGameObject* bonus = global->node->FindChildByPath("line/bonus"))
            map->bonusObjects.insert(map->bonusObjects.end(), bonus->GetChildren().begin(),
                                     bonus->GetChildren().end());
    }
    PostAttach(map, &PublishLevelMap);
    game->levelMap.store(map, std::memory_order_release);
}

void cGameLoadingWindow::BuildMainMenu() {
    // The menu is posted once every field is set; its options and profile windows post themselves as they
    // are made and may be in the live tree already, so the binding is done under the scene lock.
    cMainMenuScreen* menu = new cMainMenuScreen(false);
    {
        cCriticalSectionLock lock(cGameObjectManager::Instance()->sceneLock);
        menu->BindEvent("main_menu_back/credits", "on_click", StaticDelegate(&ShowCredits));
        menu->SetEventHandler("on_game", MemberDelegate(game, &cGame::OnGame));
        menu->SetEventHandler("on_change_profile", MemberDelegate(game, &cGame::OnChangeProfile));
        menu->SetMusic(kMenuMusic);
        if (menu->optionsWindow) {
            if (cGameObject* box = menu->optionsWindow->node->FindChildByPath(kSystemCursorPath)) {
                // The box shows the flag before it gets its handler: a change of "checked" fires "on_click",
                // whose handler reaches the cursor, which only the main thread may touch. The cursor already
                // follows the flag from the start.
                box->properties.SetProperty("checked", SystemCursorFlag() ? "true" : "false");
                box->SetEventHandler("on_click", StaticDelegate(&OnSystemCursorCheckbox));
            }
        }
    }
    // Before the menu is published: the game's handlers read the script once the menu is up.
    game->mainScript.SetByName("main");
    menu->PostAttachToCamera();
    mainMenu.store(menu, std::memory_order_release);
    game->mainMenu.store(menu, std::memory_order_release);
}

void cGameLoadingWindow::InstallCloseHandler() {
    cWin32Application::Instance()->SetCloseHandler(cDelegateHolder<bool>(MakeStaticDelegate(&QuitQuestion)));
}

void cGameLoadingWindow::OnComplete(cGameObject*) {
    cMainMenuScreen* menu = mainMenu.load(std::memory_order_acquire);
    if (!menu)
        return;
    // The levels are built on this thread, and nothing else it does before the first one takes much: its
    // heap is warmed now, as the loading ends, so that the first level entered takes pages the process
    // already has (a fresh page's first touch is a fault, and half of that entry's time was spent so).
    platform::KeepHeapWarm(kWarmHeapBytes);
    menu->Show();
    menu->motions->PlayMotion("working");
    menu->animations->PlayAnimation("working");
    menu->motions->PlayMotion("appear");
    menu->animations->PlayAnimation("appear");
}

void ShowQuitConfirmation() {
    cTextManager* texts = cTextManager::Instance();
    ShowMessageBoxYesNo(texts->GetText("exit_title"), texts->GetText("quit_game"),
                        StaticDelegate(&RequestQuit), tObjectHandler());
}

void OnSystemCursorCheckbox(cGameObject* checkBox) {
    if (!checkBox)
        return;
    const std::string checked = checkBox->properties.GetProperty("checked");
    SystemCursorFlag() = checked == "1" || checked == "true";
    cCursorManager::Instance()->SetHidden(SystemCursorFlag());
}
