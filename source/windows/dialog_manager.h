#pragma once
// The story dialog manager: the dialog scripts read once from the localized "strings" document, the
// script functions "show_dialog", "show_document", "show_ispy" and "show_game" through which quest and
// level scripts open the story windows, the list of the windows so opened, and the story busy flag that
// holds quests, screens and the level while such a window is up.
//
// Main thread only: the script functions run inside script calls, and the windows live in the tree.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/singleton.h"

class cDialogWindow;
class cGameObject;
class cGameWindow;
class cScriptCallback;
class cScriptInterface;
class cXmlNode;

// One step of a dialog script: a character's spoken line, or a command ("animation", "sound", "wait",
// "wait_click", "music") with its argument.
struct sDialogStep {
    // "command", or the name of the character who speaks; blanks at the ends removed.
    std::string name;
    // Only for "command" steps.
    std::string command;
    // The spoken line, or the command's argument.
    std::u16string argument;
};
using tDialogSteps = std::vector<sDialogStep>;
using tDialogMap = std::map<std::string, tDialogSteps>;

// A command step's text: "@word@argument", "@word" (no argument), or, without the leading at-sign, no
// command word and the whole text as argument.
void SplitDialogCommand(const std::string& text, std::string& command, std::u16string& argument);
// Reads the dialog list of the group "dialogs" inside the root's first "group" element into dialogs; a
// dialog named like one already read continues it. False (nothing read) without that group.
bool ReadDialogScripts(const cXmlNode& root, tDialogMap& dialogs);

// Calls the script's global function without arguments when the script is still alive and a name is
// given; a script released meanwhile is skipped with a log line. The id is cScriptInterface::GetId.
void CallStoryScript(uint64_t scriptId, const std::string& function, const std::string& caller,
                     const std::vector<int32_t>& arguments = {});

class cDialogManager : public Singletone<cDialogManager> {
public:
    // Reads the dialogs from "strings" (none when it or its "dialogs" group is missing) and registers the
    // four script functions, making the script server when there is none yet.
    cDialogManager();
    // Takes the script functions back, so no script reaches a manager that has gone.
    ~cDialogManager() override;

    // The new dialog window of that dialog (scene named like it), or null when there is no such dialog.
    cDialogWindow* CreateDialogWindow(const std::string& dialogName, cScriptInterface* script,
                                      const std::string& onClose, cGameObject* parent);
    // Deletes every window opened so far (at the next update of their parent) and clears the busy flag.
    void CloseAll();

    // A story window is up.
    bool IsBusy() const { return !m_busyHolders.empty(); }
    // A story window takes the busy flag when it shows and gives it back when it hides. The flag stays set
    // while any window holds it, so two windows up at once do not free the quests when the first goes.
    void SetBusy(const cGameObject* window, bool on);

    // A window opened for a script joins the list; it leaves it when it is deleted.
    void AddOpenWindow(cGameWindow* window);
    const std::vector<cGameWindow*>& GetOpenWindows() const { return m_windows; }

    const tDialogMap& GetDialogs() const { return m_dialogs; }
    // Null when there is no dialog of that name.
    const tDialogSteps* FindDialog(const std::string& name) const;

private:
    void ShowDialog(cScriptCallback& callback);
    void ShowDocument(cScriptCallback& callback);
    void ShowIspy(cScriptCallback& callback);
    void ShowGame(cScriptCallback& callback);
    // A listed window is being deleted: out of the list and the busy holders.
    static void OnWindowDeleted(cGameObject* window);

    tDialogMap m_dialogs;
    std::vector<cGameWindow*> m_windows;
    std::vector<const cGameObject*> m_busyHolders;
};
