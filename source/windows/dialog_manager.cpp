/*
 * Turns the "strings" document into a map of dialog steps and lets scripts open story windows
 * through four registered functions. Each of these reads its request from the call, makes a window
 * under the scene camera, shows it and lists it; the window leaves the list through its
 * "on_delete" handler. The busy holders are kept apart from that list, because windows enter and
 * leave them by themselves on showing and hiding. CallStoryScript goes the other way, from a
 * window back to the script that opened it.
 */
#include "source/windows/dialog_manager.h"

#include <algorithm>

#include "source/log.h"
#include "source/resource/xml_resource.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/string_utils.h"
#include "source/windows/cards_game.h"
#include "source/windows/dialog_window.h"
#include "source/windows/document_window.h"
#include "source/windows/ispy_game.h"

namespace {

const char kCommandDelimiter = '@';
// The destructor takes back the functions named here, so this list must match the registrations in
// the constructor; a name left out would keep a delegate to a destroyed manager.
const char* const kScriptFunctions[] = {"show_dialog", "show_document", "show_ispy", "show_game"};

void ReadStep(const cXmlNode* element, tDialogSteps& steps) {
    sDialogStep step;
    step.name = GetXmlAttribute(element, "name", "");
    TrimString(step.name);
    // The name is trimmed before this test, so blanks around "command" do not turn a command into
    // a spoken line.
    if (step.name == "command")
        SplitDialogCommand(GetXmlAttribute(element, "text", ""), step.command, step.argument);
    else
        step.argument = GetXmlAttributeWide(element, "text", std::u16string());
    steps.push_back(std::move(step));
}

// What a script function is given: the name and the on-close function, and the calling script.
struct sOpenRequest {
    std::string name;
    std::string onClose;
    cScriptInterface* script = nullptr;
};

sOpenRequest ReadOpenRequest(cScriptCallback& callback) {
    sOpenRequest request;
    callback.GetString(1, request.name);
    callback.GetString(2, request.onClose);
    // The calling script is found by the state the call came from; the script does not pass itself
    // as an argument.
    request.script = cScriptServer::Instance()->GetInterfaceByState(callback.GetState());
    return request;
}

cGameObject* SceneCamera() {
    return cGameObjectManager::Exists() ? cGameObjectManager::Instance()->GetCamera() : nullptr;
}

} // namespace

// "@sound@door" gives the command "sound" and the argument "door", "@wait" gives "wait" and an
// empty argument, and "hello" gives no command and the argument "hello". Only the first two
// at-signs divide the text: "@a@b@c" gives "a" and "b@c".
void SplitDialogCommand(const std::string& text, std::string& command, std::u16string& argument) {
    command.clear();
    if (text.empty() || text[0] != kCommandDelimiter) {
        argument = Utf8ToWide(text);
        return;
    }
    const size_t second = text.find(kCommandDelimiter, 1);
    if (second == std::string::npos) {
        command = text.substr(1);
        argument.clear();
        return;
    }
    command = text.substr(1, second - 1);
    argument = Utf8ToWide(text.substr(second + 1));
}

bool ReadDialogScripts(const cXmlNode& root, tDialogMap& dialogs) {
    const cXmlNode* groups = root.FindChildByPath("group");
    const cXmlNode* group = groups ? groups->GetFirstChild() : nullptr;
    while (group && !(group->name == "group" && GetXmlAttribute(group, "name", "") == "dialogs"))
        group = group->GetNext();
    if (!group)
        return false;
    // The dialogs lie one level deeper, inside the first child of the group; further children of
    // the group are not read.
    const cXmlNode* list = group->GetFirstChild();
    for (const cXmlNode* dialog = list ? list->GetFirstChild() : nullptr; dialog;
         dialog = dialog->GetNext()) {
        // A second dialog of one name goes on where the first ended.
        tDialogSteps& steps = dialogs[GetXmlAttribute(dialog, "name", "")];
        for (const cXmlNode* step = dialog->GetFirstChild(); step; step = step->GetNext())
            ReadStep(step, steps);
    }
    // The group alone decides the answer, so one without any dialogs is still a success.
    return true;
}

// The script is held by id and looked up at the call, since it may be released while its window is
// still up; a kept pointer would then dangle.
void CallStoryScript(uint64_t scriptId, const std::string& function, const std::string& caller,
                     const std::vector<int32_t>& arguments) {
    if (function.empty())
        return;
    cScriptServer* server = cScriptServer::Peek();
    cScriptInterface* script = server ? server->GetInterfaceById(scriptId) : nullptr;
    if (!script) {
        ZT_LOG(1, "%s: the script behind it has been released; %s is not called", caller.c_str(),
               function.c_str());
        return;
    }
    // Arguments are queued on the script in the order of the vector and must all be there before
    // Call.
    for (int32_t argument : arguments)
        script->AddIntArg(argument);
    script->Call(function);
}

// ---- cDialogManager ----

cDialogManager::cDialogManager() {
    {
        // The document is needed only inside this block, as the steps are stored as strings of
        // their own in m_dialogs.
        cResourceRef<cXmlResource> strings("strings");
        if (!strings)
            ZT_LOG(1, "No \"strings\" document: there are no dialogs");
        else if (!ReadDialogScripts(strings->GetRoot(), m_dialogs))
            ZT_LOG(1, "\"strings\" has no \"dialogs\" group: there are no dialogs");
    }
    cScriptServer* server = cScriptServer::Instance();
    server->RegisterFunction("show_dialog",
                             cScriptFunction(MakeMemberDelegate(this, &cDialogManager::ShowDialog)));
    server->RegisterFunction("show_document",
                             cScriptFunction(MakeMemberDelegate(this, &cDialogManager::ShowDocument)));
    server->RegisterFunction("show_ispy",
                             cScriptFunction(MakeMemberDelegate(this, &cDialogManager::ShowIspy)));
    server->RegisterFunction("show_game",
                             cScriptFunction(MakeMemberDelegate(this, &cDialogManager::ShowGame)));
}

cDialogManager::~cDialogManager() {
    // Peek, so that a server that has already gone is not made anew just to clear its functions.
    if (cScriptServer* server = cScriptServer::Peek())
        for (const char* name : kScriptFunctions)
            server->RegisterFunction(name, cScriptFunction());
    // Windows still in the tree no longer report to this manager.
    for (cGameWindow* window : m_windows)
        window->SetEventHandler("on_delete", tObjectHandler());
}

// The caller has to show the window and add it to the list; neither happens here.
cDialogWindow* cDialogManager::CreateDialogWindow(const std::string& dialogName, cScriptInterface* script,
                                                  const std::string& onClose, cGameObject* parent) {
    const tDialogSteps* steps = FindDialog(dialogName);
    if (!steps) {
        ZT_LOG(1, "No dialog %s", dialogName.c_str());
        return nullptr;
    }
    return new cDialogWindow(dialogName, script, onClose, *steps, parent);
}

void cDialogManager::CloseAll() {
    // The list is emptied first: the deletions that follow find nothing left to forget.
    std::vector<cGameWindow*> windows;
    windows.swap(m_windows);
    for (cGameWindow* window : windows) {
        window->SetEventHandler("on_delete", tObjectHandler());
        window->DeleteLater();
    }
    // With their handlers removed, the windows no longer clear their own entries through
    // OnWindowDeleted. A window that gives the flag back later finds no entry, which SetBusy
    // ignores.
    m_busyHolders.clear();
}

void cDialogManager::SetBusy(const cGameObject* window, bool on) {
    // A window is held at most once, so showing it twice still needs only one release, and a
    // release without a hold does nothing.
    auto found = std::find(m_busyHolders.begin(), m_busyHolders.end(), window);
    if (on && found == m_busyHolders.end())
        m_busyHolders.push_back(window);
    else if (!on && found != m_busyHolders.end())
        m_busyHolders.erase(found);
}

void cDialogManager::AddOpenWindow(cGameWindow* window) {
    // A window already listed is refused, which keeps one entry for each window.
    if (!window || std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
        return;
    m_windows.push_back(window);
    // The handler is static and looks the manager up when it runs, so it does nothing if there is
    // none by then.
    window->SetEventHandler("on_delete", StaticDelegate(&cDialogManager::OnWindowDeleted));
}

// The pointer stays good as long as the manager lives: the map is filled only in the constructor,
// and its elements do not move.
const tDialogSteps* cDialogManager::FindDialog(const std::string& name) const {
    auto found = m_dialogs.find(name);
    return found == m_dialogs.end() ? nullptr : &found->second;
}

void cDialogManager::OnWindowDeleted(cGameObject* window) {
    cDialogManager* manager = Peek();
    if (!manager)
        return;
    std::vector<cGameWindow*>& windows = manager->m_windows;
    // Only the address is compared here and in SetBusy, so nothing is read from the object being
    // deleted. Releasing the flag covers a window deleted without having been hidden.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    manager->SetBusy(window, false);
}

void cDialogManager::ShowDialog(cScriptCallback& callback) {
    const sOpenRequest request = ReadOpenRequest(callback);
    cDialogWindow* window = CreateDialogWindow(request.name, request.script, request.onClose, SceneCamera());
    if (!window)
        return;
    // The dialog takes the busy flag in its own Show; listing it serves CloseAll and the clean-up
    // at deletion.
    window->Show();
    AddOpenWindow(window);
}

void cDialogManager::ShowDocument(cScriptCallback& callback) {
    const sOpenRequest request = ReadOpenRequest(callback);
    cDocumentWindow* window =
        new cDocumentWindow(request.name, request.script, request.onClose, SceneCamera());
    // Opened all the same: the script waits for its on-close call, and without a page every click misses it.
    if (!window->page)
        ZT_LOG(1, "Document %s has no page object \"back\": any click closes it", request.name.c_str());
    window->Show();
    AddOpenWindow(window);
}

void cDialogManager::ShowIspy(cScriptCallback& callback) {
    const sOpenRequest request = ReadOpenRequest(callback);
    cIspyGame* window = new cIspyGame(request.name, request.script, request.onClose, SceneCamera());
    window->Show();
    AddOpenWindow(window);
}

void cDialogManager::ShowGame(cScriptCallback& callback) {
    const sOpenRequest request = ReadOpenRequest(callback);
    cCardsGame* window = new cCardsGame(request.name, request.script, request.onClose, SceneCamera());
    window->Show();
    AddOpenWindow(window);
}
