// The modal message and edit boxes: made once and posted, asked with texts and handlers, answered once by a
// button or a key with handlers called with null, busy only while up so follow-up questions are never lost,
// the edit box's name check, damaged layouts, and stacking over other modal windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/scene/camera_object.h"
#include "source/windows/message_box.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {

using namespace window_fixtures;
using Strings = std::vector<std::string>;

// The layouts hold little beyond the children that the boxes look up by path, so a test controls
// exactly what can be found. Text() and Click() take paths starting at the layout's root object,
// such as "window_profile_small/ok".
const char* const kOkScene = "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                             "<object name=\"text_window\"/><object name=\"ok\"/></object>";
const char* const kYesNoScene =
    "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
    "<object name=\"text_window\"/><object name=\"yes\"/><object name=\"no\"/></object>";
// The edit box's root is window_profile_small_q, not window_profile_small, so its paths differ
// from those of the other two boxes.
const char* const kEditScene =
    "<object name=\"window_profile_small_q\"><object name=\"text_title\"/>"
    "<object name=\"text_window\"/><object name=\"edit_box\"/><object name=\"ok\"/>"
    "<object name=\"cancel\"/></object>";

// What the handlers heard, "name" or "name!" when they were given an object.
Strings g_heard;

// The template argument is the address of a name, so each name gets its own plain function that
// StaticDelegate can bind. The "!" makes a non-null sender visible: an expectation such as {"ok"}
// checks both that the handler ran once and that it was called with null.
template <const char* const* Name> void Noted(cGameObject* sender) {
    g_heard.push_back(std::string(*Name) + (sender ? "!" : ""));
}
// These names are objects at namespace scope because their addresses serve as template arguments,
// which a string literal or a local variable could not do.
const char* const kOk = "ok";
const char* const kYes = "yes";
const char* const kNo = "no";
const char* const kAccept = "accept";
const char* const kCancel = "cancel";
const char* const kEdit = "edit";

template <const char* const* Name> tObjectHandler Handler() {
    return StaticDelegate(&Noted<Name>);
}

class MessageBoxTest : public cWindowTest {
protected:
    void SetUp() override {
        cWindowTest::SetUp();
        // g_heard is a global and outlives the fixture, so without this a test would start with
        // the answers of the one before.
        g_heard.clear();
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
    }
    // Passing null for a layout leaves that scene undeclared, which is how a test gets a box
    // without children. The box itself is still created and must still be found.
    void MakeBoxes(const char* ok = kOkScene, const char* yesNo = kYesNoScene,
                   const char* edit = kEditScene) {
        if (ok)
            content.DeclareScene("mb_ok", ok);
        if (yesNo)
            content.DeclareScene("mb_yn", yesNo);
        if (edit)
            content.DeclareScene("edit_box", edit);
        CreateMessageBoxes();
        // Creating the boxes only posts them; the frame's update attaches them to the tree, where
        // the tests need them.
        Frame();
        okBox = GetMessageBoxOk();
        yesNoBox = GetMessageBoxYesNo();
        editBox = GetEditBoxDialog();
        ASSERT_TRUE(okBox && yesNoBox && editBox);
    }
    // A missing child yields "<missing>", so a wrong path shows up as a failed comparison instead
    // of a null access.
    static std::string Text(cGameObject* box, const std::string& path) {
        cGameObject* child = box->node->FindChildByPath(path);
        return child ? child->properties.GetProperty("text") : "<missing>";
    }
    // Fires the event straight on the button, without the input walk. That lets a test click a box
    // that is already going away or no longer on top, and check that the box itself refuses the
    // answer.
    static void Click(cGameObject* box, const std::string& path) {
        cGameObject* button = box->node->FindChildByPath(path);
        ASSERT_NE(button, nullptr) << path;
        button->FireEvent("on_click");
    }
    // Presses the key in a frame of its own, walks the input and releases it.
    void Press(uint8_t key) {
        input->Key(key, true);
        // The walk must happen while the key is down. The release comes after it, so that the key
        // is not still held in the next walk.
        manager->ProcessInput();
        input->Key(key, false);
    }
    // Replaces the whole text of the field rather than adding to it, then fires on_change as the
    // report of a player's edit.
    void Type(const std::string& text) {
        cGameObject* field = editBox->node->FindChildByPath("window_profile_small_q/edit_box");
        field->properties.SetProperty("text", text);
        field->FireEvent("on_change");
    }
    bool OkEnabled() {
        return editBox->node->FindChildByPath("window_profile_small_q/ok")->properties.enabled;
    }

    std::unique_ptr<test::cScriptedInput> input;
    cMessageBox* okBox = nullptr;
    cMessageBox* yesNoBox = nullptr;
    cEditBoxDialog* editBox = nullptr;
};

TEST_F(MessageBoxTest, BoxesAreMadeOnceDetachedAndPostedBelowTheCamera) {
    // No box exists yet at this point, so asking must end in a log line and not in a null access.
    testing::internal::CaptureStderr();
    ShowMessageBoxOk(u"t", u"m", Handler<&kOk>());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Ok box asked before the message boxes exist"),
              std::string::npos);

    content.DeclareScene("mb_ok", kOkScene);
    content.DeclareScene("mb_yn", kYesNoScene);
    content.DeclareScene("edit_box", kEditScene);
    CreateMessageBoxes();
    cMessageBox* ok = GetMessageBoxOk();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetParent(), nullptr) << "attached only by the next update";
    Frame();
    // The second call must neither add boxes nor replace them: the camera still has three children
    // afterwards and GetMessageBoxOk() returns the same pointer.
    CreateMessageBoxes();
    Frame();
    Strings below;
    for (cGameObject* child : manager->GetCamera()->GetChildren())
        below.push_back(child->name);
    EXPECT_EQ(below, (Strings{"Message Box ( Ok )", "Message Box (Yes/No )", "Edit Box"}));
    EXPECT_EQ(GetMessageBoxOk(), ok);
    // The casts are needed because a braced list must have a single element type, and the message
    // boxes and the edit box share only the base cDialogBox.
    for (cDialogBox* box : {static_cast<cDialogBox*>(ok), static_cast<cDialogBox*>(GetMessageBoxYesNo()),
                            static_cast<cDialogBox*>(GetEditBoxDialog())}) {
        EXPECT_EQ(box->GetState(), cGameWindow::kHidden);
        EXPECT_EQ(box->sortKey, 200);
        // Follows the box to its layout root and on to the root's last child ("ok", "no" or
        // "cancel"), which shows that the sort key reaches the buttons as well as the box.
        EXPECT_EQ(box->GetChildren().front()->GetChildren().back()->sortKey, 200);
    }
    // The tree owns them; the pointers forget them when they go.
    delete ok;
    EXPECT_EQ(GetMessageBoxOk(), nullptr);
}

TEST_F(MessageBoxTest, TheOkBoxShowsItsTextsAndAnswersOnceWithNull) {
    MakeBoxes();
    cGameWindow* other = new cGameWindow("other", nullptr, true);
    ShowMessageBoxOk(u"Titel \u00e4", u"Nachricht", Handler<&kOk>());
    // The question is asked in UTF-16 and the property holds UTF-8, so the single unit U+00E4
    // comes back as the two bytes C3 A4.
    EXPECT_EQ(Text(okBox, "window_profile_small/text_title"), "Titel \xc3\xa4");
    EXPECT_EQ(Text(okBox, "window_profile_small/text_window"), "Nachricht");
    EXPECT_TRUE(manager->IsTopModal(okBox));
    // The boxes were attached in the order Ok, Yes/No, Edit, so the Ok box can be last only
    // because asking moved it.
    EXPECT_EQ(manager->GetCamera()->GetChildren().back(), okBox) << "moved over its siblings";
    (void)other;

    // A second question while the first is up is dropped: first texts and handler stay.
    ShowMessageBoxOk(u"second", u"second", Handler<&kYes>());
    EXPECT_EQ(Text(okBox, "window_profile_small/text_title"), "Titel \xc3\xa4");
    Frame();
    Click(okBox, "window_profile_small/ok");
    EXPECT_EQ(g_heard, Strings{"ok"});
    EXPECT_EQ(okBox->GetState(), cGameWindow::kDisappearing);
    // The box gives up its modal place as soon as it is answered, not when it has finished
    // disappearing, so input is free for other windows during the way out.
    EXPECT_FALSE(manager->IsTopModal(okBox));
    // Answered: another click or Enter while it goes away reaches nobody.
    Click(okBox, "window_profile_small/ok");
    Press(platform::kKeyReturn);
    EXPECT_EQ(g_heard, Strings{"ok"});
}

// All cases run on the same three boxes, so their order matters: the plain Yes/No question after
// the two careful ones checks that Enter means yes again and that the careful setting does not
// stick.
TEST_F(MessageBoxTest, KeysAnswerTheFirstEventOrCancelTheName) {
    MakeBoxes();
    struct sCase {
        const char* what;
        int box; // 0 ok, 1 yes/no, 2 edit, 3 yes/no asked carefully
        const char* initialName;
        uint8_t key;
        Strings heard;
    } cases[] = {
        {"Enter in the Ok box", 0, "", platform::kKeyReturn, {"ok"}},
        {"keypad Enter in the Ok box", 0, "", platform::kKeyNumpadEnter, {"ok"}},
        {"Enter in the Yes/No box says yes", 1, "", platform::kKeyReturn, {"yes"}},
        {"Escape in the Yes/No box says no", 1, "", platform::kKeyEscape, {"no"}},
        {"Enter in a careful question says no", 3, "", platform::kKeyReturn, {"no"}},
        {"Escape in a careful question says no", 3, "", platform::kKeyEscape, {"no"}},
        {"Enter in the Yes/No box after it says yes again", 1, "", platform::kKeyReturn, {"yes"}},
        {"Escape in the Ok box does nothing", 0, "", platform::kKeyEscape, {}},
        {"Enter with a name accepts", 2, "Ann", platform::kKeyReturn, {"accept"}},
        {"Enter with only blanks does nothing", 2, "  \t ", platform::kKeyReturn, {}},
        {"Escape cancels", 2, "Ann", platform::kKeyEscape, {"cancel"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case compares the whole list, so the answers of the previous case have to go first.
        g_heard.clear();
        cDialogBox* box = nullptr;
        if (c.box == 0) {
            ShowMessageBoxOk(u"t", u"m", Handler<&kOk>());
            box = okBox;
        } else if (c.box == 1) {
            ShowMessageBoxYesNo(u"t", u"m", Handler<&kYes>(), Handler<&kNo>());
            box = yesNoBox;
        } else if (c.box == 3) {
            ShowMessageBoxYesNoCarefully(u"t", u"m", "give_up", "keep", Handler<&kYes>(), Handler<&kNo>());
            box = yesNoBox;
        } else {
            ShowEditBox(u"t", u"m", c.initialName, Handler<&kAccept>(), Handler<&kCancel>(),
                        Handler<&kEdit>());
            box = editBox;
        }
        Frame();
        Press(c.key);
        EXPECT_EQ(g_heard, c.heard);
        // The box counts as answered exactly when a handler was expected to run; a key that does
        // nothing must leave the question open.
        EXPECT_EQ(box->IsAnswered(), !c.heard.empty());
        // After a key that does nothing the box is still up, and a box that is up drops the next
        // question. Hiding it and running two frames gives the next case a box that accepts its
        // texts and handlers.
        box->Hide();
        Frame();
        Frame();
    }
}

TEST_F(MessageBoxTest, ButtonsOfTheYesNoBoxAndEmptyHandlers) {
    MakeBoxes();
    ShowMessageBoxYesNo(u"t", u"m", Handler<&kYes>(), Handler<&kNo>());
    Click(yesNoBox, "window_profile_small/no");
    EXPECT_EQ(g_heard, Strings{"no"});
    Frame();
    Frame();
    // No handlers: the answer only hides the box.
    ShowMessageBoxYesNo(u"t", u"m", tObjectHandler(), tObjectHandler());
    // An empty delegate must be skipped, not called. The list keeps the single "no" of the first
    // question while the box still goes away.
    Click(yesNoBox, "window_profile_small/yes");
    EXPECT_EQ(g_heard, Strings{"no"});
    EXPECT_EQ(yesNoBox->GetState(), cGameWindow::kDisappearing);
}

// A question whose yes gives something up names its buttons; only a click on its yes button says yes. The
// next question has its Yes and No again.
TEST_F(MessageBoxTest, ACarefulQuestionNamesItsButtons) {
    // The usual Yes/No layout has no labels inside its buttons, so this one adds them. The lambda
    // below uses the found labels without a null check and depends on them.
    MakeBoxes(kOkScene,
              "<object name=\"window_profile_small\"><object name=\"text_title\"/><object name=\"text_window\"/>"
              "<object name=\"yes\"><text name=\"label\" text_id=\"button_yes\"/></object>"
              "<object name=\"no\"><text name=\"label\" text_id=\"button_no\"/></object></object>");
    const auto labels = [this] {
        return Strings{yesNoBox->node->FindChildByPath("window_profile_small/yes/label")->properties.GetProperty(
                           "text_id"),
                       yesNoBox->node->FindChildByPath("window_profile_small/no/label")->properties.GetProperty(
                           "text_id")};
    };
    EXPECT_EQ(labels(), (Strings{"button_yes", "button_no"}));
    ShowMessageBoxYesNoCarefully(u"t", u"m", "give_up", "keep", Handler<&kYes>(), Handler<&kNo>());
    EXPECT_EQ(labels(), (Strings{"give_up", "keep"}));
    Frame();
    // The key cases show Enter and Escape both answering a careful question with no, which leaves
    // this click as the way to yes.
    Click(yesNoBox, "window_profile_small/yes");
    EXPECT_EQ(g_heard, Strings{"yes"});
    Frame();
    Frame();
    // The ids must come back from the careful texts "give_up" and "keep" to those of the layout,
    // or an ordinary question would show the wrong buttons.
    ShowMessageBoxYesNo(u"t", u"m", Handler<&kYes>(), Handler<&kNo>());
    EXPECT_EQ(labels(), (Strings{"button_yes", "button_no"}));
}

TEST_F(MessageBoxTest, TheEditBoxTracksWhetherThereIsAName) {
    MakeBoxes();
    ShowEditBox(u"Name", u"Your name?", "  Ann  ", Handler<&kAccept>(), Handler<&kCancel>(),
                Handler<&kEdit>());
    // The field keeps the blanks as given, while GetText() strips them at both ends: "  Ann  " in
    // the field is the name "Ann".
    EXPECT_EQ(Text(editBox, "window_profile_small_q/edit_box"), "  Ann  ");
    EXPECT_TRUE(editBox->hasText);
    EXPECT_TRUE(OkEnabled());
    EXPECT_TRUE(g_heard.empty()) << "setting the initial text is not the player's edit";
    std::string name;
    editBox->GetText(name);
    EXPECT_EQ(name, "Ann");

    // Blanks and tabs alone count as no name, so ok is switched off. The edit handler still hears
    // the change, since it reports each edit and not only valid ones.
    Type(" \t ");
    EXPECT_FALSE(editBox->hasText);
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(g_heard, Strings{"edit"});
    // The name starts with a two-byte UTF-8 character. Stripping must remove the blank at the end
    // without touching those bytes.
    Type("\xc3\x89lise ");
    EXPECT_TRUE(OkEnabled());
    editBox->GetText(name);
    EXPECT_EQ(name, "\xc3\x89lise");
    Click(editBox, "window_profile_small_q/ok");
    EXPECT_EQ(g_heard, (Strings{"edit", "edit", "accept"}));
    Frame();
    Frame();

    // The next question starts from its own initial text, not from the last name.
    g_heard.clear();
    ShowEditBox(u"Name", u"Your name?", "", Handler<&kAccept>(), Handler<&kCancel>(), tObjectHandler());
    EXPECT_FALSE(editBox->hasText);
    EXPECT_FALSE(OkEnabled());
    Frame();
    // Enter must respect the same rule as the disabled ok button, otherwise the keyboard could
    // accept an empty name.
    Press(platform::kKeyReturn);
    EXPECT_TRUE(g_heard.empty());
    Click(editBox, "window_profile_small_q/cancel");
    EXPECT_EQ(g_heard, Strings{"cancel"});
}

// The main menu's chain: the name question is cancelled, "really quit?" is answered no, and the name is
// asked again while the edit box is still disappearing.
Strings* g_chain = nullptr;
// Declared ahead because the two handlers refer to each other: cancelling the name leads to
// NoName, and answering no there leads back to AskName. The chain is kept in a global pointer
// since plain functions cannot capture the test's list.
void AskName(cGameObject*);
void NoName(cGameObject*) {
    g_chain->push_back("no name");
    ShowMessageBoxYesNo(u"exit", u"quit?", tObjectHandler(), StaticDelegate(&AskName));
}
void AskName(cGameObject* sender) {
    g_chain->push_back(sender ? "ask!" : "ask");
    ShowEditBox(u"enter", u"your name", "", tObjectHandler(), StaticDelegate(&NoName), tObjectHandler());
}
// Asks on the very box whose answer is being handled. Its own handler is empty, so the chain ends
// after the second question.
void OkAgain(cGameObject*) {
    g_chain->push_back("ok again");
    ShowMessageBoxOk(u"again", u"second question", tObjectHandler());
}

TEST_F(MessageBoxTest, AFollowUpQuestionFromAHandlerIsNeverLost) {
    MakeBoxes();
    // The one-second clips hold an answered box in kDisappearing for several frames. Without them
    // the box could be hidden already, and the follow-up question would not meet it on its way
    // out.
    GiveClips(editBox, {{"disappear", 1.0f, false}});
    GiveClips(okBox, {{"disappear", 1.0f, false}});
    Strings chain;
    g_chain = &chain;
    AskName(nullptr);
    Frame();
    // Escape cancels the name, and NoName puts up the Yes/No box from inside that answer, so one
    // press leaves the edit box going and the Yes/No box on top.
    Press(platform::kKeyEscape);
    ASSERT_EQ(editBox->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(manager->IsTopModal(yesNoBox));
    Frame();
    Click(yesNoBox, "window_profile_small/no");
    EXPECT_EQ(chain, (Strings{"ask", "no name", "ask"}));
    EXPECT_EQ(editBox->GetState(), cGameWindow::kAppearing) << "asked again while still disappearing";
    EXPECT_TRUE(manager->IsTopModal(editBox));
    // Asking again has to clear the answered mark of the last question, or the Escape below would
    // be ignored and the player would be stuck in the box.
    EXPECT_FALSE(editBox->IsAnswered());
    // The box asked again answers again.
    Frame();
    Press(platform::kKeyEscape);
    EXPECT_EQ(chain, (Strings{"ask", "no name", "ask", "no name"}));

    // A handler that asks again on its own box.
    ShowMessageBoxOk(u"first", u"first question", StaticDelegate(&OkAgain));
    Frame();
    Click(okBox, "window_profile_small/ok");
    // The handler runs inside the click, so the box must already be on its way out when it is
    // called. Hiding after the handler would put away the second question that the handler has
    // just asked.
    EXPECT_EQ(okBox->GetState(), cGameWindow::kAppearing);
    EXPECT_EQ(Text(okBox, "window_profile_small/text_window"), "second question");
    EXPECT_TRUE(manager->IsTopModal(okBox));
    // The list is local to this test, so the global must not keep pointing at it.
    g_chain = nullptr;
}

TEST_F(MessageBoxTest, EnterAndAClickInOneFrameAnswerOnce) {
    MakeBoxes();
    ShowMessageBoxYesNo(u"t", u"m", Handler<&kYes>(), Handler<&kNo>());
    Frame();
    // The yes button takes the click in the same walk that sees Enter.
    cGameObject* yes = yesNoBox->node->FindChildByPath("window_profile_small/yes");
    struct cClicker : cGameObject {
        using cGameObject::cGameObject;
        // Returning false lets the walk go on after the click, so that one walk can carry both the
        // click and the Enter key to the box.
        bool HandleInput() override {
            FireEvent("on_click");
            return false;
        }
    };
    cGameObject* clicker = new cClicker("clicker", yes->GetParent());
    // The cast makes the object's type match the class of the member function, which belongs to
    // cDialogBox.
    clicker->SetEventHandler("on_click",
                             MemberDelegate(static_cast<cDialogBox*>(yesNoBox), &cDialogBox::OnSecond));
    Press(platform::kKeyReturn);
    EXPECT_EQ(g_heard, Strings{"yes"});
    Frame();
    // The clicker is still in the tree and would fire again if the walk reached it; the answered
    // box must not call a handler a second time.
    manager->ProcessInput();
    EXPECT_EQ(g_heard, Strings{"yes"});
}

TEST_F(MessageBoxTest, DamagedLayoutsStillAsk) {
    testing::internal::CaptureStderr();
    // Three kinds of damage at once: the Ok and edit boxes have no scene, and the Yes/No layout
    // lacks its texts and its no button.
    MakeBoxes(nullptr, "<object name=\"window_profile_small\"><object name=\"yes\"/></object>", nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No scene description for object Message Box ( Ok )"), std::string::npos) << log;
    EXPECT_NE(log.find("No scene description for object Edit Box"), std::string::npos) << log;

    // Without its message object the Yes/No box still waits for the player.
    testing::internal::CaptureStderr();
    ShowMessageBoxYesNo(u"Delete?", u"Delete the profile?", Handler<&kYes>(), Handler<&kNo>());
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("has no text object window_profile_small/text_window"), std::string::npos) << log;
    // A question that cannot show its text must not answer itself, least of all with yes to a
    // deletion; it stays busy until the player acts.
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(yesNoBox->IsBusy());
    Frame();
    Click(yesNoBox, "window_profile_small/yes");
    EXPECT_EQ(g_heard, Strings{"yes"});

    // Without a scene: no children, shown and answered by the keys.
    ShowMessageBoxOk(u"t", u"m", Handler<&kOk>());
    EXPECT_TRUE(okBox->GetChildren().empty());
    Frame();
    Press(platform::kKeyReturn);
    EXPECT_EQ(g_heard, (Strings{"yes", "ok"}));
    // With no field in the tree the initial text "name" has nowhere to go, so hasText stays false,
    // Enter is refused, and Escape remains as the way out.
    ShowEditBox(u"t", u"m", "name", Handler<&kAccept>(), Handler<&kCancel>(), tObjectHandler());
    EXPECT_FALSE(editBox->hasText) << "no field, no name";
    Frame();
    Press(platform::kKeyReturn);
    Press(platform::kKeyEscape);
    EXPECT_EQ(g_heard, (Strings{"yes", "ok", "cancel"}));
}

TEST_F(MessageBoxTest, ABoxOverAModalWindowTakesTheInputUntilItIsAnswered) {
    MakeBoxes();
    cModalWindow* menu = new cModalWindow("menu", nullptr, true);
    auto* probe = new cInputProbe("probe", menu);
    menu->Show();
    Frame();
    Frame();
    ShowMessageBoxOk(u"t", u"m", Handler<&kOk>());
    Frame();
    manager->ProcessInput();
    // The probe sits inside the modal menu, so its count shows whether the menu's part of the tree
    // was walked. It stays 0 while the box is on top and becomes 1 in the first walk after the
    // answer.
    EXPECT_EQ(probe->inputs, 0);
    Click(okBox, "window_profile_small/ok");
    EXPECT_TRUE(manager->IsTopModal(menu));
    manager->ProcessInput();
    EXPECT_EQ(probe->inputs, 1);

    // Closing withdraws the questions that are up; a withdrawn box takes no answer.
    ShowMessageBoxOk(u"t", u"m", Handler<&kOk>());
    ShowEditBox(u"t", u"m", "x", Handler<&kAccept>(), Handler<&kCancel>(), tObjectHandler());
    CloseMessageBoxes();
    EXPECT_EQ(okBox->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(editBox->GetState(), cGameWindow::kDisappearing);
    // This box was never asked, and closing must leave it hidden rather than start its
    // disappearing.
    EXPECT_EQ(yesNoBox->GetState(), cGameWindow::kHidden);
    Click(okBox, "window_profile_small/ok");
    EXPECT_EQ(g_heard, Strings{"ok"});
    EXPECT_TRUE(manager->IsTopModal(menu));
}

} // namespace
