#pragma once
// What the menu tests share: the game's services with profiles in a folder of the test, the message boxes
// built from small layouts, the texts the menus look up, and the player's moves (clicks, typing a name,
// answering a box).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/profile_manager.h"
#include "source/resource/xml_resource.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/message_box.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/profile_names.h"
#include "tests/support/scripted_input.h"

namespace menu_fixtures {

// The options and profile menus' "back" button.
inline const char* const kBack = "back";
// The main and options menus' "help" button.
inline const char* const kHelp = "help";

using Strings = std::vector<std::string>;

inline const char* const kOkScene = "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                                    "<object name=\"text_window\"/><object name=\"ok\"/></object>";
inline const char* const kYesNoScene =
    "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
    "<object name=\"text_window\"/><object name=\"yes\"/><object name=\"no\"/></object>";
inline const char* const kEditScene =
    "<object name=\"window_profile_small_q\"><object name=\"text_title\"/>"
    "<object name=\"text_window\"/><object name=\"edit_box\"/><object name=\"ok\"/>"
    "<object name=\"cancel\"/></object>";

// Which box is up, and what it says.
struct sAsked {
    std::string box; // "ok", "yes/no", "edit" or "" when none is up
    std::string title;
    std::string message;
    std::string text; // the edit field's text
};

// What the windows' events told, in order: "<event> from <sender>", and while a window is watched, whether
// it was still up (", window up") or already going (", window going") when the event came.
inline Strings g_events;
inline cGameWindow* g_watched = nullptr;

template <const char* const* Name> void Heard(cGameObject* sender) {
    std::string heard = std::string(*Name) + " from " + (sender ? sender->name : "nobody");
    if (g_watched)
        heard += g_watched->IsUp() ? ", window up" : ", window going";
    g_events.push_back(heard);
}

class cMenuTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        g_events.clear();
        g_watched = nullptr;
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
        content.AddXml("menu_texts",
                       game_fixtures::TextTable({{"enter_title", "New player"},
                                                 {"enter_your_name", "Your name?"},
                                                 {"exit_title", "Leave"},
                                                 {"quit_game", "Quit?"},
                                                 {"name_conflict_title", "Taken"},
                                                 {"name_conflict_text", "Name taken"},
                                                 {"delete_profile_title", "Delete"},
                                                 {"delete_profile_text_0", "Delete "},
                                                 {"delete_profile_text_1", " for good?"},
                                                 {"warning_title", "Sure?"},
                                                 {"warning_message", "All is lost"},
                                                 {"profile_welcome_0", "Hello,"},
                                                 {"profile_welcome_1", "!"}}));
        cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("menu_texts"));
        content.DeclareScene("mb_ok", kOkScene);
        content.DeclareScene("mb_yn", kYesNoScene);
        content.DeclareScene("edit_box", kEditScene);
        CreateMessageBoxes();
        Frame();
        ASSERT_TRUE(GetMessageBoxOk() && GetMessageBoxYesNo() && GetEditBoxDialog());
    }
    void TearDown() override {
        g_watched = nullptr;
        input.reset();
        cGameTest::TearDown();
    }

    // The box that is up (appearing or working); the edit box first.
    static sAsked Asked() {
        sAsked asked;
        cDialogBox* box = nullptr;
        const char* panel = "window_profile_small";
        if (GetEditBoxDialog()->IsBusy()) {
            asked.box = "edit";
            box = GetEditBoxDialog();
            panel = "window_profile_small_q";
            asked.text = ChildText(box, std::string(panel) + "/edit_box");
        } else if (GetMessageBoxYesNo()->IsBusy()) {
            asked.box = "yes/no";
            box = GetMessageBoxYesNo();
        } else if (GetMessageBoxOk()->IsBusy()) {
            asked.box = "ok";
            box = GetMessageBoxOk();
        }
        if (box) {
            asked.title = ChildText(box, std::string(panel) + "/text_title");
            asked.message = ChildText(box, std::string(panel) + "/text_window");
        }
        return asked;
    }
    static std::string ChildText(cGameObject* window, const std::string& path) {
        cGameObject* child = window->node->FindChildByPath(path);
        return child ? child->properties.GetProperty("text") : "<missing " + path + ">";
    }
    // A click on the child as its button reports it: "on_click" with the child as sender.
    static void Click(cGameObject* window, const std::string& path) {
        cGameObject* child = window->node->FindChildByPath(path);
        ASSERT_NE(child, nullptr) << path;
        child->FireEvent("on_click");
    }
    // Types the name into the edit box as its field reports it, then presses its ok.
    void AnswerName(const std::string& name) {
        cEditBoxDialog* box = GetEditBoxDialog();
        ASSERT_TRUE(box->IsBusy()) << "no name question is up";
        cGameObject* field = box->node->FindChildByPath("window_profile_small_q/edit_box");
        field->properties.SetProperty("text", name);
        field->FireEvent("on_change");
        Click(box, "window_profile_small_q/ok");
    }
    static void CancelName() { Click(GetEditBoxDialog(), "window_profile_small_q/cancel"); }
    static void Yes() { Click(GetMessageBoxYesNo(), "window_profile_small/yes"); }
    static void No() { Click(GetMessageBoxYesNo(), "window_profile_small/no"); }
    static void Ok() { Click(GetMessageBoxOk(), "window_profile_small/ok"); }

    static std::string CurrentName() { return test::CurrentProfileName(); }
    static Strings Names() { return test::ProfileNames(); }
    static bool Quitting() { return cWin32Application::Instance()->IsQuitting(); }

    std::unique_ptr<test::cScriptedInput> input;
};

} // namespace menu_fixtures
