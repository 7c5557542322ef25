#pragma once
// The player list: one entry per profile with the player's name and picture; picks the current player and
// creates, renames and deletes profiles through the modal edit and message boxes. The profile manager
// keeps the profiles; the main menu owns the window and opens it with its profile button.

#include <string>
#include <vector>

#include "source/windows/game_window.h"

class cProfileMenu : public cModalWindow {
public:
    // Detached, children from the scene description "profile_menu", posted below the scene camera object.
    cProfileMenu();
    ~cProfileMenu() override;

    // Shows the window with the list refreshed.
    void Show() override;

    // Names, pictures and the current player's mark on the entries; unused entries empty and disabled; the
    // create button enabled while an entry is free.
    void RefreshList();

    // A click on an entry that shows a profile makes it current.
    void OnEntryClick(cGameObject* entry);
    // A click (a sender) asks for a name; the edit box's accept (no sender) creates the profile, or says
    // the name is taken and asks again.
    void OnCreate(cGameObject* sender);
    // As OnCreate, for a new name of the current profile.
    void OnRename(cGameObject* sender);
    // A click asks first; the Yes answer deletes the current profile and selects the one at its place.
    void OnDelete(cGameObject* sender);
    // Hides the window, then raises "on_back".
    void OnOk(cGameObject* sender);
    // The name question was cancelled: without any profile, the player is asked whether to quit.
    void OnNameCancel(cGameObject* sender);
    // The name question again, keeping what was typed.
    void OnAskAgain(cGameObject* sender);
    void OnRenameAgain(cGameObject* sender);
    // The Yes answer of the quit question.
    void OnQuit(cGameObject* sender);

    // "user_text_0", "user_text_1", ... of "window_users", up to the first missing number.
    std::vector<cGameObject*> entries;
    tObjectHandler* backEvent;
    tObjectHandler* createNewEvent;

private:
    // The edit box's text as a profile name.
    static std::u16string TypedName();
};
