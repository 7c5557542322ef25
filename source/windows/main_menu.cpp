/*
 * Runs the main menu: building it from its scene, greeting the current player, asking for a name
 * when there is none, and turning clicks into events for whoever listens. Clicks mostly just start
 * something; Update polls each frame and finishes it, such as raising "on_game" once the start
 * clips have ended. The flags startPending and profileCheckPending carry that waiting from Show
 * and the click handlers to Update. The derived screen at the end ties the menu's coming and going
 * to the game's transition effect, and on leaving runs the main script and resets the quests.
 */
#include "source/windows/main_menu.h"

#include "game/game.h"
#include "game/level_script.h"
#include "game/quest_manager.h"
#include "source/config.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/profile_manager.h"
#include "source/scene/editbox_object.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/help_window.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"
#include "source/windows/profile_menu.h"
#include "sources/win32/application.h"

namespace {

const std::u16string& Text(const char* key) {
    return cTextManager::Instance()->GetText(key);
}

// An empty name stands for "no current player"; the name question and the greeting both rely on
// that.
std::u16string CurrentProfileName() {
    const cProfile* profile = GetCurrentProfile();
    return profile ? profile->GetName() : std::u16string();
}

// The innermost object reached from the menu through children named "text_parent".
cGameObject* InnermostTextParent(cGameObject* menu) {
    // Starts from the menu itself, so a scene without any "text_parent" yields the menu and the
    // result is never null.
    cGameObject* found = menu;
    while (cGameObject* next = found->node->FindChild("text_parent"))
        found = next;
    return found;
}

bool KeyPressedThisFrame(uint8_t key) {
    const cInputManager* input = cInputManager::Peek();
    if (!input)
        return false;
    const sInputState& keys = input->GetState(kSlotKeyboard);
    // True in the frame where the key's value becomes non-zero, for example 0 before and 128 now.
    // A key held at 128 gives false, so the console toggles once per press.
    return keys.current[key] != 0 && keys.current[key] != keys.previous[key];
}

} // namespace

const char* const cGameMainMenu::kDebugWordKey = "debug_word";
const char* const cGameMainMenu::kDefaultDebugWord = "pumbleko";

cGameMainMenu::cGameMainMenu() : cGameMainMenu(true) {}

// A derived class passes false and posts itself at the end of its own constructor. Posting here
// would let the main thread run the object while its derived part is still unbuilt.
cGameMainMenu::cGameMainMenu(bool post)
    : cModalWindow("Main Menu", nullptr, false), gameEvent(&events["on_game"]),
      optionsEvent(&events["on_options"]), highScoreEvent(&events["on_high_score"]),
      helpEvent(&events["on_help"]), profileEvent(&events["on_profile"]),
      changeProfileEvent(&events["on_change_profile"]) {
    cResourceRef<cSceneResource> scene("mainmenu");
    if (scene)
        CreateChildren(scene->GetRoot());
    else
        ZT_LOG(1, "No scene \"mainmenu\": the main menu is empty");
    animations->SetAnimationLooped("working", true);

    optionsWindow = new cOptionsMenu("options");
    optionsWindow->SetEventHandler("back_to_mmenu", MemberDelegate(this, &cGameMainMenu::OnOptionsBack));
    optionsWindow->SetEventHandler("help", StaticDelegate(&ShowHelp));
    // Without this scene there is no profile window, and AskProfileName then never asks for a
    // name.
    if (cResourceRef<cSceneResource>("profile_menu"))
        profileWindow = new cProfileMenu();

    console = new cEditboxObject("console", this);
    console->properties.visible = false;
    console->SetJustShown(false);
    console->properties.SetProperty("max_length", "16");
    console->properties.SetProperty("font_id", "0");
    console->SetEventHandler("on_enter", MemberDelegate(this, &cGameMainMenu::OnConsoleEnter));

    cGameObject* textParent = InnermostTextParent(this);
    welcomeText = textParent->node->FindChild("text_profile_welcome");
    // The same button may sit at different depths in the scene, so an action lists several paths
    // that share one handler.
    const struct {
        const char* path;
        void (cGameMainMenu::*handler)(cGameObject*);
    } bindings[] = {
        {"start", &cGameMainMenu::OnStart},
        {"main_menu_back/start", &cGameMainMenu::OnStart},
        {"parent/parent/main_menu_back/start", &cGameMainMenu::OnStart},
        {"options", &cGameMainMenu::OnOptions},
        {"main_menu_back/options", &cGameMainMenu::OnOptions},
        {"parent/parent/main_menu_back/options", &cGameMainMenu::OnOptions},
        {"text_parent/text_profile_select", &cGameMainMenu::OnProfile},
        {"main_menu_back/text_profile_select", &cGameMainMenu::OnProfile},
        {"high_score", &cGameMainMenu::OnHighScore},
        {"main_menu_back/high_score", &cGameMainMenu::OnHighScore},
        {"parent/parent/main_menu_back/high_score", &cGameMainMenu::OnHighScore},
        {"help", &cGameMainMenu::OnHelp},
        {"main_menu_back/help", &cGameMainMenu::OnHelp},
        {"parent/parent/main_menu_back/help", &cGameMainMenu::OnHelp},
        {"quit", &cGameMainMenu::OnQuit},
        {"main_menu_back/quit", &cGameMainMenu::OnQuit},
        {"parent/parent/main_menu_back/quit", &cGameMainMenu::OnQuit},
    };
    // Reaches the name selector however deeply the text parents are nested. With a single
    // "text_parent" this is the object the table also names, and both give it the same handler.
    if (cGameObject* select = textParent->node->FindChild("text_profile_select"))
        select->SetEventHandler("on_click", MemberDelegate(this, &cGameMainMenu::OnProfile));
    for (const auto& binding : bindings)
        BindEvent(binding.path, "on_click", MemberDelegate(this, binding.handler));

    welcomePrefix = Text("profile_welcome_0");
    welcomeSuffix = Text("profile_welcome_1");
    // Starts true, so the name question waits for logos only if "logo_end" is set to false after
    // the binding below.
    logoEnd = true;
    profileCheckPending = false;
    properties.BindBool("logo_end", &logoEnd);
    // Empty matches "no player", so until a player exists RefreshGreeting leaves the scene's
    // welcome text as it is.
    lastProfileName.clear();

    std::string word = cConfig::Instance()->GetValue(kDebugWordKey);
    debugWord = Utf8ToWide(word.empty() ? kDefaultDebugWord : word);
    firstShow = true;
    // Last: the main thread may attach and run it from here on.
    if (post)
        PostAttachToCamera();
}

cGameMainMenu::~cGameMainMenu() = default;

void cGameMainMenu::Show() {
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    CloseMessageBoxes();
    cModalWindow::Show();
    // A start whose clips were cut short by hiding must not raise "on_game" when the menu comes
    // back.
    startPending = false;
    if (firstShow) {
        firstShow = false;
        // The first time, the menu stays disabled until Update has asked for a name. Later shows
        // enable it at once.
        profileCheckPending = true;
        properties.SetEnabled(false);
    } else {
        profileCheckPending = false;
        properties.SetEnabled(true);
    }
}

void cGameMainMenu::Hide() {
    // The clips stop before the base hides the window, so any clip the base starts for leaving is
    // not stopped with them.
    motions->StopMotions();
    animations->StopAnimations();
    cModalWindow::Hide();
}

void cGameMainMenu::Update(float dt) {
    cModalWindow::Update(dt);

    if (KeyPressedThisFrame(kConsoleKey)) {
        console->SetVisible(!console->properties.visible);
        // Cleared on opening and on closing alike, so no earlier text is left in the line.
        console->properties.SetProperty("text", "");
    }

    // The menu is enabled before the question, because AskProfileName returns without a dialog
    // when a player already exists.
    if (profileCheckPending && logoEnd && !properties.enabled && state == kWorking) {
        profileCheckPending = false;
        properties.SetEnabled(true);
        AskProfileName();
    }

    // Both clips must have ended; a scene lacking one waits only for the other. The flag is
    // cleared before the event, so a handler that starts the menu again is not overwritten
    // afterwards.
    if (startPending && !motions->IsNamedMotionPlaying("game_start") &&
        !animations->IsAnimationPlaying("game_start")) {
        properties.SetEnabled(true);
        startPending = false;
        FireEvent("on_game");
        return;
    }

    RefreshGreeting();
}

void cGameMainMenu::RefreshGreeting() {
    const std::u16string name = CurrentProfileName();
    if (name == lastProfileName)
        return;
    // Stored before the event is raised, so a handler that leads back here finds the name
    // unchanged and does not raise it again.
    lastProfileName = name;
    // Prefix "Hello", name "Player" and suffix "!" give "Hello Player!": the space is added only
    // before the name.
    if (welcomeText)
        welcomeText->properties.SetProperty("text", WideToUtf8(welcomePrefix + u" " + name + welcomeSuffix));
    // Losing the player updates the text but raises no event.
    if (!name.empty())
        FireEvent("on_change_profile");
}

void cGameMainMenu::AskProfileName() {
    if (!profileWindow || !CurrentProfileName().empty())
        return;
    ShowEditBox(Text("enter_title"), Text("enter_your_name"), "",
                MemberDelegate(this, &cGameMainMenu::OnProfileNameAccepted),
                MemberDelegate(this, &cGameMainMenu::OnNoNameCancel), tObjectHandler());
}

void cGameMainMenu::OnAskProfileName(cGameObject*) {
    AskProfileName();
}

// If the dialog is already gone the typed name stays empty and goes through the same steps.
void cGameMainMenu::OnProfileNameAccepted(cGameObject*) {
    std::string typed;
    if (cEditBoxDialog* box = GetEditBoxDialog())
        box->GetText(typed);
    const std::u16string name = Utf8ToWide(typed);
    cProfileManager* profiles = cProfileManager::Instance();
    eProfileError error = kProfileOk;
    // A name that exists already is not made again; it simply becomes the current player.
    if (!profiles->CreateProfile(name, &error) && error != kProfileNameTaken)
        ZT_LOG(1, "The profile for the typed name could not be created (error %d)", static_cast<int>(error));
    profiles->SelectProfile(name);
    // The menu is not usable without a player: a name the profiles refused is asked for again.
    if (CurrentProfileName().empty())
        AskProfileName();
}

// Refusing to give a name leads to quitting or, on "no", back to the name question.
void cGameMainMenu::OnNoNameCancel(cGameObject*) {
    ShowMessageBoxYesNo(Text("exit_title"), Text("quit_game"), MemberDelegate(this, &cGameMainMenu::OnQuit),
                        MemberDelegate(this, &cGameMainMenu::OnAskProfileName));
}

void cGameMainMenu::OnStart(cGameObject*) {
    // A second click while the start clips play would restart them and delay the game.
    if (startPending)
        return;
    properties.SetEnabled(false);
    startPending = true;
    motions->PlayMotion("game_start");
    animations->PlayAnimation("game_start");
}

void cGameMainMenu::OnOptions(cGameObject*) {
    if (optionsWindow) {
        optionsWindow->MoveInSiblings(false);
        optionsWindow->Show();
    }
    FireEvent("on_options");
}

void cGameMainMenu::OnProfile(cGameObject*) {
    if (profileWindow) {
        profileWindow->MoveInSiblings(false);
        profileWindow->Show();
    }
    FireEvent("on_profile");
}

void cGameMainMenu::OnHighScore(cGameObject*) {
    FireEvent("on_high_score");
}

void cGameMainMenu::OnOptionsBack(cGameObject*) {
    if (optionsWindow)
        optionsWindow->Hide();
}

void cGameMainMenu::OnHelp(cGameObject*) {
    FireEvent("on_help");
}

// Runs twice for one quit: a button passes itself as sender and gets the question, while the
// confirmed answer has to arrive with a null sender to end the program.
void cGameMainMenu::OnQuit(cGameObject* sender) {
    if (sender) {
        ShowMessageBoxYesNo(Text("exit_title"), Text("quit_game"), MemberDelegate(this, &cGameMainMenu::OnQuit),
                            tObjectHandler());
        return;
    }
    RequestQuit(nullptr);
}

void cGameMainMenu::OnConsoleEnter(cGameObject*) {
    const std::u16string word = Utf8ToWide(console->properties.GetProperty("text"));
    // Also compared without its first character, so one stray leading character does no harm:
    // "xabc" matches "abc". The empty case is kept apart because substr(1) on an empty string
    // throws.
    const std::u16string withoutFirst = word.empty() ? word : word.substr(1);
    // An empty word in the settings switches nothing on: every empty line would match it.
    if (!debugWord.empty() && (word == debugWord || withoutFirst == debugWord)) {
        cProfileManager::Instance()->SetDebugMode(true);
        cWin32Application::Instance()->SetTitle("Cheat mode");
    }
    HideConsole();
}

// The text stays in the hidden line; the next toggle in Update clears it.
void cGameMainMenu::HideConsole() {
    console->properties.visible = false;
    console->SetJustShown(false);
}

// ---- cMainMenuScreen ----

cMainMenuScreen::cMainMenuScreen(bool post) : cGameMainMenu(false) {
    if (post)
        PostAttachToCamera();
}

cMainMenuScreen::~cMainMenuScreen() = default;

void cMainMenuScreen::ChangeState(int32_t newState) {
    cGameMainMenu::ChangeState(newState);
    cGameWindow* effect = cGame::EffectWindow();
    // The effect starts together with the menu's leaving, and UpdateDisappear then waits for it.
    if (newState == kDisappearing && effect)
        effect->Show();
}

bool cMainMenuScreen::UpdateAppear(float dt) {
    // The base advances each frame even while the effect still covers the screen; its result
    // counts only once the effect has finished appearing.
    const bool done = cGameWindow::UpdateAppear(dt);
    cGame* game = cGame::GetCurrent();
    cGameWindow* effect = cGame::EffectWindow();
    // Coming back from the game, the menu is kept fully transparent until the effect is up, so it
    // does not show through early.
    if (game && game->backToMenu)
        transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 0.0f));
    if (effect && effect->GetState() == kAppearing)
        return false;
    if (effect && effect->GetState() == kWorking)
        effect->Hide();
    transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 1.0f));
    return done;
}

bool cMainMenuScreen::UpdateDisappear(float dt) {
    cGame* game = cGame::GetCurrent();
    cGameWindow* effect = cGame::EffectWindow();
    // The menu's own leaving does not advance until the effect has fully appeared.
    if (effect && effect->GetState() == kAppearing)
        return false;
    if (!cGameMainMenu::UpdateDisappear(dt))
        return false;
    // Reached only when the menu has finished leaving, so the effect covers the change to the end.
    // The script and the quest reset therefore run once per departure.
    if (effect)
        effect->Hide();
    if (game && game->mainScript) {
        if (cScriptInterface* script = game->mainScript->GetInterface())
            script->Call("main");
    }
    cQuestManager::Instance()->Reset();
    return true;
}
