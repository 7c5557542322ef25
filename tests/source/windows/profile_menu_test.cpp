// The player list: entries filled from the profiles in the manager's order with the current player marked,
// picking a player, creating, renaming and deleting through the boxes with the conflict messages, the
// next player selected after a delete, and the quit question when the last name question is cancelled.
#include "source/windows/profile_menu.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "source/profile_manager.h"
#include "source/scene/camera_object.h"
#include "tests/source/windows/menu_fixtures.h"

namespace {

using menu_fixtures::Heard;
using menu_fixtures::Strings;
using menu_fixtures::g_events;

using menu_fixtures::kBack;
// Heard takes the address of this pointer as a template argument, so it has to be a
// namespace-scope object and cannot be a literal. The word turns up in g_events as "created from
// Profile Menu".
const char* const kCreated = "created";

// Three entries, each with the picture the profiles show.
const char* const kProfileScene = "<object name=\"window_users\">"
                                  "<object name=\"user_text_0\"><object name=\"logo\"/></object>"
                                  "<object name=\"user_text_1\"><object name=\"logo\"/></object>"
                                  "<object name=\"user_text_2\"><object name=\"logo\"/></object>"
                                  "<object name=\"user_text_4\"/>"
                                  "<object name=\"create\"/><object name=\"rename\"/>"
                                  "<object name=\"delete\"/><object name=\"ok\"/></object>";

// Runs the menu against the real profile manager. The tests compare the list on screen, through
// Entries, with what the manager holds, through Names and CurrentName.
class ProfileMenuTest : public menu_fixtures::cMenuTest {
protected:
    void SetUp() override {
        cMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        content.DeclareScene("profile_menu", kProfileScene);
    }
    // The menu attached and shown, with the players made first (the last one current).
    void Open(const std::vector<std::u16string>& players) {
        // A player that is made becomes the current one, so the order of this list chooses the
        // current player. It does not set the order on screen, which follows the manager.
        for (const std::u16string& player : players)
            Player(player);
        menu = new cProfileMenu();
        // The handlers are set before the first frame, so no event of the menu can be missed.
        menu->SetEventHandler("on_back", StaticDelegate(&Heard<&kBack>));
        menu->SetEventHandler("on_create_new", StaticDelegate(&Heard<&kCreated>));
        // The menu has its parent, the camera, after this frame, and it is shown only then. The
        // second frame lets the shown window settle before a test clicks in it.
        Frame();
        ASSERT_EQ(menu->GetParent(), manager->GetCamera());
        menu->Show();
        Frame();
    }
    // Each entry as "text" (the name it shows), "text*" when marked current, "-" when disabled.
    Strings Entries() {
        // Packs name, mark and enabled state into one string, so one comparison checks the whole
        // list. A free entry has no name and is disabled, which gives "-".
        Strings out;
        for (cGameObject* entry : menu->entries) {
            std::string shown = entry->properties.GetProperty("text");
            if (entry->properties.GetProperty("checked") == "true")
                shown += "*";
            if (!entry->properties.enabled)
                shown += "-";
            out.push_back(shown);
        }
        return out;
    }
    bool CreateEnabled() { return menu->node->FindChildByPath("window_users/create")->properties.enabled; }

    cProfileMenu* menu = nullptr;
};

TEST_F(ProfileMenuTest, TheListShowsThePlayersInOrderAndMarksTheCurrentOne) {
    Open({u"cleo", u"anna"});
    // Entries up to the first missing number.
    ASSERT_EQ(menu->entries.size(), 3u);
    // The players were made as cleo, then anna, yet anna comes first: the list is in name order.
    // The star is on anna because she was made last.
    EXPECT_EQ(Entries(), (Strings{"anna*", "cleo", "-"}));
    EXPECT_TRUE(menu->entries[0]->node->FindChild("logo")->properties.visible);
    EXPECT_TRUE(CreateEnabled());

    // A click picks the player; a click on the empty entry changes nothing.
    menu->entries[1]->FireEvent("on_click");
    // The click must reach the manager as well as the list, so the current name is checked there
    // and the star must have moved from anna to cleo.
    EXPECT_EQ(CurrentName(), "cleo");
    EXPECT_EQ(Entries(), (Strings{"anna", "cleo*", "-"}));
    menu->entries[2]->FireEvent("on_click");
    EXPECT_EQ(CurrentName(), "cleo");

    // The window is only on its way out at this point, yet on_back has already been heard: the
    // event does not wait for the end of the disappearing.
    Click(menu, "window_users/ok");
    EXPECT_EQ(menu->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(g_events, Strings{"back from Profile Menu"});
}

TEST_F(ProfileMenuTest, CreatingAsksForANameAndATakenNameIsAskedAgainWithTheTypedText) {
    Open({u"anna"});
    Click(menu, "window_users/create");
    menu_fixtures::sAsked asked = Asked();
    EXPECT_EQ(asked.box, "edit");
    EXPECT_EQ(asked.title, "New player");
    EXPECT_EQ(asked.message, "Your name?");
    EXPECT_EQ(asked.text, "");

    // A taken name leads to the message box first and to the name question again after Ok. The
    // created event must not fire on this path, so g_events is still empty.
    AnswerName("anna");
    asked = Asked();
    EXPECT_EQ(asked.box, "ok");
    EXPECT_EQ(asked.title, "Taken");
    EXPECT_EQ(asked.message, "Name taken");
    EXPECT_TRUE(g_events.empty());
    Ok();
    asked = Asked();
    EXPECT_EQ(asked.box, "edit");
    EXPECT_EQ(asked.text, "anna") << "the typed name is kept";

    // The spaces around the name are dropped before the player is made. The new player is current
    // at once and the created event is heard exactly once.
    AnswerName(" bob ");
    EXPECT_EQ(Asked().box, "");
    EXPECT_EQ(Names(), (Strings{"anna", "bob"}));
    EXPECT_EQ(CurrentName(), "bob");
    EXPECT_EQ(Entries(), (Strings{"anna", "bob*", "-"}));
    EXPECT_EQ(g_events, Strings{"created from Profile Menu"});
}

TEST_F(ProfileMenuTest, TheCreateButtonIsEnabledWhileAnEntryIsFree) {
    // Three players fill the three entries, so there is no place for a fourth and the button is
    // off. Deleting one has to switch it on again without reopening the menu.
    Open({u"anna", u"bob", u"cleo"});
    EXPECT_EQ(Entries(), (Strings{"anna", "bob", "cleo*"}));
    EXPECT_FALSE(CreateEnabled());
    Click(menu, "window_users/delete");
    Yes();
    EXPECT_TRUE(CreateEnabled());
}

TEST_F(ProfileMenuTest, CancellingTheNameQuestionAsksToQuitOnlyWithoutAnyPlayer) {
    Open({u"anna"});
    Click(menu, "window_users/create");
    CancelName();
    EXPECT_EQ(Asked().box, "") << "with a player, cancelling just closes the question";

    // The only player deleted: the name question opens at once.
    Click(menu, "window_users/delete");
    Yes();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Asked().box, "edit");
    EXPECT_EQ(Entries(), (Strings{"-", "-", "-"}));

    CancelName();
    menu_fixtures::sAsked asked = Asked();
    EXPECT_EQ(asked.box, "yes/no");
    EXPECT_EQ(asked.title, "Leave");
    EXPECT_EQ(asked.message, "Quit?");
    // Refusing to quit leads back to the name question, so the two boxes form a loop that ends
    // with a name or with quitting.
    No();
    EXPECT_EQ(Asked().box, "edit") << "no asks for the name again";
    CancelName();
    // Cancelling the name merely opens the quit question. The game starts to quit on the Yes and
    // not before.
    EXPECT_FALSE(Quitting());
    Yes();
    EXPECT_TRUE(Quitting());
}

TEST_F(ProfileMenuTest, RenamingToTheSameNameDoesNothingAndATakenNameIsAskedAgain) {
    Open({u"bob", u"anna"});
    Click(menu, "window_users/rename");
    menu_fixtures::sAsked asked = Asked();
    EXPECT_EQ(asked.box, "edit");
    EXPECT_EQ(asked.text, "anna");
    // The name exists already, but it belongs to the player being renamed, so it must not count as
    // a conflict: the box closes without a message.
    AnswerName("anna");
    EXPECT_EQ(Asked().box, "");
    EXPECT_EQ(Names(), (Strings{"anna", "bob"}));

    Click(menu, "window_users/rename");
    // bob belongs to another player, so this is a conflict. The question that follows starts with
    // the refused "bob" and not with the current name "anna".
    AnswerName("bob");
    EXPECT_EQ(Asked().box, "ok");
    Ok();
    asked = Asked();
    EXPECT_EQ(asked.box, "edit");
    EXPECT_EQ(asked.text, "bob");
    AnswerName("zoe");
    // The rename puts the list in order again: anna stood before bob, zoe comes after him. The
    // current mark follows the player to the new place.
    EXPECT_EQ(Names(), (Strings{"bob", "zoe"}));
    EXPECT_EQ(CurrentName(), "zoe");
    EXPECT_EQ(Entries(), (Strings{"bob", "zoe*", "-"}));
}

TEST_F(ProfileMenuTest, ARenameTheFolderRefusesIsNoNameConflict) {
    Open({u"anna"});
    const std::string folder = cProfileManager::Instance()->GetFolder();
    ASSERT_FALSE(folder.empty());
    sSaveFailure failure;
    // Checks that no failure is waiting from the setup, so the one taken at the end can only come
    // from the rename.
    EXPECT_FALSE(cProfileManager::Instance()->TakeSaveFailure(failure));
    // Makes writes to the profile folder fail with the error for a read-only file system, so the
    // rename is refused for a reason that has nothing to do with the name.
    platform::SetWriteFaultForTests(folder, EROFS);
    Click(menu, "window_users/rename");
    AnswerName("zoe");
    // The fault is lifted before the checks, so a failing check cannot leave it active for what
    // runs later.
    platform::SetWriteFaultForTests(std::string(), 0);
    EXPECT_EQ(Asked().box, "") << "no \"name taken\" for a folder that cannot be written";
    EXPECT_EQ(Names(), (Strings{"anna"}));
    EXPECT_EQ(Entries(), (Strings{"anna*", "-", "-"}));
    // The game tells the player why, from the profile manager.
    ASSERT_TRUE(cProfileManager::Instance()->TakeSaveFailure(failure));
    EXPECT_EQ(failure.error, EROFS);
}

// After a delete the player who moves up into the freed place becomes current. With anna, bob and
// cleo, deleting bob at place 1 selects cleo, who is now there. Deleting cleo at place 2 leaves
// that place empty, so the new last player, bob, is selected.
TEST_F(ProfileMenuTest, DeletingAsksByNameAndSelectsThePlayerAtItsPlace) {
    struct sCase {
        const char* what;
        std::vector<std::u16string> players; // the last one is current
        Strings left;
        const char* current;
    } cases[] = {
        {"first of three", {u"bob", u"cleo", u"anna"}, {"bob", "cleo"}, "bob"},
        {"middle of three", {u"anna", u"cleo", u"bob"}, {"anna", "cleo"}, "cleo"},
        {"last of three", {u"anna", u"bob", u"cleo"}, {"anna", "bob"}, "bob"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.players);
        // The name is read before the delete, since the question has to quote the player who is
        // current at that moment.
        const std::string deleted = CurrentName();
        Click(menu, "window_users/delete");
        menu_fixtures::sAsked asked = Asked();
        EXPECT_EQ(asked.box, "yes/no");
        EXPECT_EQ(asked.title, "Delete");
        EXPECT_EQ(asked.message, "Delete " + deleted + " for good?");
        No();
        EXPECT_EQ(Names().size(), 3u) << "no keeps the player";

        Click(menu, "window_users/delete");
        Yes();
        EXPECT_EQ(Names(), c.left);
        EXPECT_EQ(CurrentName(), c.current);
        EXPECT_EQ(Asked().box, "");

        // The next case starts from no players and a window of its own.
        for (const std::string& name : Names())
            cProfileManager::Instance()->DeleteProfile(Utf8ToWide(name));
        menu->Hide();
    }
}

TEST_F(ProfileMenuTest, WithoutACurrentPlayerRenameAndDeleteDoNothing) {
    Player(u"anna");
    // Making anna also made her current, so the mark is taken away here. Open gets no names,
    // because making another player would set a current one again.
    cProfileManager::Instance()->SetCurrent(nullptr);
    Open({});
    EXPECT_EQ(Entries(), (Strings{"anna", "-", "-"}));
    Click(menu, "window_users/rename");
    EXPECT_EQ(Asked().box, "");
    Click(menu, "window_users/delete");
    EXPECT_EQ(Asked().box, "");
    // Calls the handler directly, with no question open. It has to check for a current player
    // itself, and anna must still be there afterwards.
    menu->OnDelete(nullptr);
    EXPECT_EQ(Names(), Strings{"anna"});
}

} // namespace
