/*
 * Shows the profiles in a fixed set of entries and lets the player select, create, rename or
 * delete them. Entry i stands for name i of the profile manager's list, so a click is resolved by
 * position. OnCreate, OnRename and OnDelete each work in two passes: with a sender they open a
 * dialog, and as that dialog's handler, called without a sender, they do the work. A name refused
 * as a conflict leads through a message box back to the edit box with the typed text kept.
 * Successful changes end in RefreshList, which fills all entries anew.
 */
#include "source/windows/profile_menu.h"

#include <algorithm>

#include "source/log.h"
#include "source/profile_manager.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/message_box.h"
#include "sources/win32/application.h"

namespace {

const std::u16string& ProfileMenuText(const char* key) {
    return cTextManager::Instance()->GetText(key);
}

// Used in log lines only; what the player reads comes from the text manager.
const char* ProfileErrorText(eProfileError error) {
    switch (error) {
    case kProfileNameEmpty:
        return "the name is empty";
    case kProfileNameTooLong:
        return "the name is too long";
    case kProfileNameTaken:
        return "the name is taken";
    case kProfileNotFound:
        return "there is no such profile";
    case kProfileFileError:
        return "its files could not be written";
    default:
        return "no reason given";
    }
}

} // namespace

cProfileMenu::cProfileMenu()
    : cModalWindow("Profile Menu", nullptr, false), backEvent(&events["on_back"]),
      createNewEvent(&events["on_create_new"]) {
    CreateFromScene("profile_menu");
    animations->SetAnimationLooped("working", true);
    // The scene decides how many profiles fit: RefreshList disables the create button once there
    // are as many names as entries found here.
    if (cGameObject* users = node->FindChild("window_users"))
        users->node->FindNumberedChildren(entries, "user_text_", 0);
    const tObjectHandler entryClick = MemberDelegate(this, &cProfileMenu::OnEntryClick);
    for (cGameObject* entry : entries)
        entry->SetEventHandler("on_click", entryClick);
    BindEvent("window_users/create", "on_click", MemberDelegate(this, &cProfileMenu::OnCreate));
    BindEvent("window_users/rename", "on_click", MemberDelegate(this, &cProfileMenu::OnRename));
    BindEvent("window_users/delete", "on_click", MemberDelegate(this, &cProfileMenu::OnDelete));
    BindEvent("window_users/ok", "on_click", MemberDelegate(this, &cProfileMenu::OnOk));
    PostAttachToCamera();
}

cProfileMenu::~cProfileMenu() = default;

void cProfileMenu::Show() {
    cModalWindow::Show();
    RefreshList();
}

void cProfileMenu::RefreshList() {
    cProfileManager* profiles = cProfileManager::Instance();
    std::vector<std::u16string> names;
    profiles->GetNames(names);
    const cProfile* current = GetCurrentProfile();
    // Without a current profile the comparison below uses an empty name, which marks no entry as
    // long as no profile has an empty name.
    const std::u16string currentName = current ? current->GetName() : std::u16string();
    for (size_t i = 0; i < entries.size(); ++i) {
        cGameObject* entry = entries[i];
        if (i < names.size()) {
            profiles->ShowProfileInfo(names[i], entry);
            entry->properties.SetProperty("text", WideToUtf8(names[i]));
            entry->properties.SetEnabled(true);
            // Every entry is told, so the mark is right whatever kind of object shows the entry.
            entry->properties.SetProperty("checked", BoolToString(names[i] == currentName));
        } else {
            // Entries past the last name are emptied and disabled, so nothing of a deleted profile
            // stays visible. With 2 names and 5 entries, entries 2 to 4 are cleared.
            profiles->ShowProfileInfo(std::u16string(), entry);
            entry->properties.SetProperty("text", "");
            entry->properties.SetProperty("checked", "false");
            entry->properties.SetEnabled(false);
        }
    }
    // With 5 entries, 4 names leave the button enabled and 5 disable it, as a sixth profile would
    // have no entry to appear in.
    if (cGameObject* create = node->FindChildByPath("window_users/create"))
        create->properties.SetEnabled(names.size() < entries.size());
}

void cProfileMenu::OnEntryClick(cGameObject* entry) {
    const auto found = std::find(entries.begin(), entries.end(), entry);
    if (found == entries.end())
        return;
    const size_t index = static_cast<size_t>(found - entries.begin());
    cProfileManager* profiles = cProfileManager::Instance();
    std::vector<std::u16string> names;
    profiles->GetNames(names);
    // The names are fetched afresh for the click, so the position is checked against the present
    // list and not the one last drawn.
    if (index >= names.size())
        return;
    profiles->SelectProfile(names[index]);
    RefreshList();
}

// Without an edit box dialog the result is an empty name, which is left to the profile manager to
// judge.
std::u16string cProfileMenu::TypedName() {
    std::string text;
    if (cEditBoxDialog* box = GetEditBoxDialog())
        box->GetText(text);
    return Utf8ToWide(text);
}

void cProfileMenu::OnCreate(cGameObject* sender) {
    // Any non-null sender only opens the box. OnDelete makes use of this by passing the window
    // itself.
    if (sender) {
        ShowEditBox(ProfileMenuText("enter_title"), ProfileMenuText("enter_your_name"), "",
                    MemberDelegate(this, &cProfileMenu::OnCreate),
                    MemberDelegate(this, &cProfileMenu::OnNameCancel), tObjectHandler());
        return;
    }
    const std::u16string name = TypedName();
    cProfileManager* profiles = cProfileManager::Instance();
    eProfileError error = kProfileOk;
    if (profiles->CreateProfile(name, &error)) {
        // Selected before the refresh, so that the mark falls on the new profile. "on_create_new"
        // goes out only after a success, when the list is already right.
        profiles->SelectProfile(name);
        RefreshList();
        FireEvent("on_create_new");
        return;
    }
    ZT_LOG(1, "No profile was created: %s", ProfileErrorText(error));
    // Confirming this box leads to OnAskAgain, so the player goes round until a name is accepted
    // or the edit box is cancelled.
    ShowMessageBoxOk(ProfileMenuText("name_conflict_title"), ProfileMenuText("name_conflict_text"),
                     MemberDelegate(this, &cProfileMenu::OnAskAgain));
}

void cProfileMenu::OnNameCancel(cGameObject*) {
    // While a profile exists, cancelling simply ends the dialog. With none, the player has to
    // choose between quitting and, on "no", going back to the name box.
    if (cProfileManager::Instance()->GetProfileCount() != 0)
        return;
    ShowMessageBoxYesNo(ProfileMenuText("exit_title"), ProfileMenuText("quit_game"),
                        MemberDelegate(this, &cProfileMenu::OnQuit),
                        MemberDelegate(this, &cProfileMenu::OnAskAgain));
}

void cProfileMenu::OnQuit(cGameObject*) {
    cWin32Application::Instance()->Quit();
}

void cProfileMenu::OnAskAgain(cGameObject*) {
    // Read before the new box is opened, so that the text typed last can be offered again.
    std::string typed;
    if (cEditBoxDialog* box = GetEditBoxDialog())
        box->GetText(typed);
    ShowEditBox(ProfileMenuText("enter_title"), ProfileMenuText("enter_your_name"), typed,
                MemberDelegate(this, &cProfileMenu::OnCreate),
                MemberDelegate(this, &cProfileMenu::OnNameCancel), tObjectHandler());
}

void cProfileMenu::OnRename(cGameObject* sender) {
    const cProfile* current = GetCurrentProfile();
    if (sender) {
        // Without a current player there is nobody to rename.
        if (!current)
            return;
        ShowEditBox(ProfileMenuText("rename_title"), ProfileMenuText("enter_your_name"),
                    WideToUtf8(current->GetName()), MemberDelegate(this, &cProfileMenu::OnRename),
                    tObjectHandler(), tObjectHandler());
        return;
    }
    if (!current)
        return;
    // Kept as a copy, since the profile behind current is about to change its name.
    const std::u16string oldName = current->GetName();
    const std::u16string newName = TypedName();
    // An unchanged name ends quietly here; passed on, it could be refused as taken by the very
    // profile that holds it.
    if (newName == oldName)
        return;
    cProfileManager* profiles = cProfileManager::Instance();
    eProfileError error = kProfileOk;
    if (profiles->RenameProfile(oldName, newName, &error)) {
        // Selected again under the new name, because RefreshList finds the entry to mark by
        // comparing names.
        profiles->SelectProfile(newName);
        RefreshList();
        return;
    }
    ZT_LOG(1, "The profile was not renamed: %s", ProfileErrorText(error));
    // Files that could not be written are no name conflict: the game tells the player why in its own box.
    if (error == kProfileFileError) {
        // The list is read again even after this failure, so the entries show the names the
        // manager holds now.
        RefreshList();
        return;
    }
    ShowMessageBoxOk(ProfileMenuText("name_conflict_title"), ProfileMenuText("name_conflict_text"),
                     MemberDelegate(this, &cProfileMenu::OnRenameAgain));
}

// Offers the rejected text for correction, where the first pass of OnRename offers the current
// name.
void cProfileMenu::OnRenameAgain(cGameObject*) {
    std::string typed;
    if (cEditBoxDialog* box = GetEditBoxDialog())
        box->GetText(typed);
    ShowEditBox(ProfileMenuText("rename_title"), ProfileMenuText("enter_your_name"), typed,
                MemberDelegate(this, &cProfileMenu::OnRename), tObjectHandler(), tObjectHandler());
}

void cProfileMenu::OnDelete(cGameObject* sender) {
    // Looked up on both passes: the profile deleted is the one that is current when the player
    // confirms.
    const cProfile* current = GetCurrentProfile();
    if (sender) {
        if (!current)
            return;
        ShowMessageBoxYesNo(ProfileMenuText("delete_profile_title"),
                            ProfileMenuText("delete_profile_text_0") + current->GetName() +
                                ProfileMenuText("delete_profile_text_1"),
                            MemberDelegate(this, &cProfileMenu::OnDelete), tObjectHandler());
        return;
    }
    if (!current)
        return;
    cProfileManager* profiles = cProfileManager::Instance();
    std::vector<std::u16string> names;
    profiles->GetNames(names);
    // Copied, because current may no longer be valid once DeleteProfile has run.
    const std::u16string name = current->GetName();
    // The position is noted before the deletion to choose a neighbour afterwards. From A, B, C,
    // deleting B (index 1) selects C, now at 1; deleting C (index 2) gives min(2, 1) = 1, which is
    // B.
    const size_t index = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    profiles->DeleteProfile(name);
    profiles->GetNames(names);
    // When the last profile is gone, the name box opens at once; passing this as the sender picks
    // the opening pass of OnCreate.
    if (!names.empty())
        profiles->SelectProfile(names[std::min(index, names.size() - 1)]);
    else
        OnCreate(this);
    RefreshList();
}

void cProfileMenu::OnOk(cGameObject*) {
    // Nothing is left to apply here, as each change went to the profile manager when it was made.
    Hide();
    FireEvent("on_back");
}
