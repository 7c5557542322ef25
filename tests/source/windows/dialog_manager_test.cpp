// The story dialog manager: command texts split into word and argument, dialog scripts read from
// "strings" (one dialog from two elements of a name, trimmed step names, wide texts), no dialogs without
// the document or its group, the script functions opening windows below the camera, the busy flag kept
// while any story window is up, and CloseAll deleting them all and clearing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "source/scene/camera_object.h"
#include "source/windows/cards_game.h"
#include "source/windows/dialog_window.h"
#include "source/windows/document_window.h"
#include "source/windows/ispy_game.h"
#include "tests/source/windows/story_fixtures.h"

namespace {

using namespace story_fixtures;

// A text is a command only if it starts with "@". The word runs to the next "@" and everything
// after that is the argument, further "@" included: "@music@theme@two" gives "music" and
// "theme@two". Without the leading "@" the whole text is the argument. The argument is converted
// from UTF-8 to UTF-16, as the last case shows.
TEST(DialogCommandTest, TheTextSplitsIntoCommandWordAndArgument) {
    struct sCase {
        const char* text;
        const char* command;
        std::u16string argument;
    };
    const sCase cases[] = {
        {"@animation@door_open", "animation", u"door_open"},
        {"@wait", "wait", u""},
        {"@wait@", "wait", u""},
        {"@music@theme@two", "music", u"theme@two"},
        {"@@orphan", "", u"orphan"},
        {"no command", "", u"no command"},
        {"", "", u""},
        {"@sound@gr\xc3\xbc\xc3\x9f", "sound", u"gr\u00fc\u00df"},
    };
    for (const sCase& c : cases) {
        // Both outputs start with old content, so a case that expects an empty string also proves
        // that the function overwrites them and does not just leave them alone.
        std::string command = "stale";
        std::u16string argument = u"stale";
        SplitDialogCommand(c.text, command, argument);
        EXPECT_EQ(command, c.command) << c.text;
        EXPECT_TRUE(argument == c.argument) << c.text;
    }
}

// The bundled "strings" is read as the game reads it: its welcome dialog is there with its commands.
TEST(DialogScriptsTest, TheBundledStringsHoldTheirDialogs) {
    // getenv returns null when the variable is not set, and building a std::string from null is
    // undefined, so the test stops here first.
    const char* source = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest";
    std::ifstream file(std::string(source) + "/content/localization/strings.xml", std::ios::binary);
    ASSERT_TRUE(file.good());
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before the document can be read.
    stream.Seek(0, kStreamBegin);
    cXmlDocument document;
    ASSERT_TRUE(document.Load(stream));
    tDialogMap dialogs;
    ASSERT_TRUE(ReadDialogScripts(document.GetRoot(), dialogs));
    ASSERT_FALSE(dialogs.empty());
    for (const auto& dialog : dialogs) {
        EXPECT_FALSE(dialog.second.empty()) << dialog.first;
        for (const sDialogStep& step : dialog.second) {
            // A command step whose text lacks the leading "@" ends up with an empty command word
            // and its whole text as argument. This loop finds such a slip in the bundled texts.
            if (step.name == "command") {
                EXPECT_NE(step.command, "") << dialog.first << " has a command without its word";
            }
        }
    }
}

class DialogManagerTest : public cStoryTest {};

TEST_F(DialogManagerTest, DialogsAreReadFromStringsAndTwoOfOneNameAreOne) {
    // The tag names of the steps differ ("line", "say"), yet each becomes a step, so the name
    // attribute is what counts. The two "intro" elements are joined in document order although
    // "other" stands between them: 2 + 2 = 4 steps.
    cDialogManager* dialogs = MakeManager(
        Dialog("intro", Step("anna", "Hello") + Step(" command ", "@wait")) +
        Dialog("other", "<line name=\"ben\"/>") +
        Dialog("intro", "<say name=\"ben\" text=\"Gr\xc3\xbc\xc3\x9f dich\"/>" + Step("command", "plain")));
    ASSERT_EQ(dialogs->GetDialogs().size(), 2u);
    const tDialogSteps* intro = dialogs->FindDialog("intro");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->size(), 4u);
    EXPECT_EQ((*intro)[0].name, "anna");
    EXPECT_TRUE((*intro)[0].argument == u"Hello");
    EXPECT_EQ((*intro)[0].command, "");
    EXPECT_EQ((*intro)[1].name, "command") << "the name is trimmed";
    EXPECT_EQ((*intro)[1].command, "wait");
    EXPECT_EQ((*intro)[2].name, "ben");
    EXPECT_TRUE((*intro)[2].argument == u"Gr\u00fc\u00df dich");
    // A step named "command" whose text has no "@" is kept, with an empty command word and "plain"
    // as its argument.
    EXPECT_EQ((*intro)[3].command, "");
    EXPECT_TRUE((*intro)[3].argument == u"plain");
    const tDialogSteps* other = dialogs->FindDialog("other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->size(), 1u);
    EXPECT_TRUE((*other)[0].argument.empty()) << "a missing text is an empty line";
    EXPECT_EQ(dialogs->FindDialog("nothing"), nullptr);
}

TEST(DialogScriptsTest, OnlyTheFirstDialogsGroupInTheFirstGroupCounts) {
    struct sCase {
        const char* document;
        bool found;
        std::vector<std::string> names;
    };
    // The search takes the first group below the root, then the first group named "dialogs" inside
    // it. An element with another tag does not count even if its name fits (second case), and a
    // later top group is not tried when the first has no dialogs (third case).
    const sCase cases[] = {
        {"<s><group><group name=\"dialogs\"><l><d name=\"a\"/></l></group>"
         "<group name=\"dialogs\"><l><d name=\"b\"/></l></group></group></s>",
         true,
         {"a"}},
        {"<s><text/><group><item name=\"dialogs\"><l><d name=\"x\"/></l></item>"
         "<group name=\"dialogs\"><l><d name=\"c\"/></l></group></group></s>",
         true,
         {"c"}},
        {"<s><group><group name=\"texts\"/></group><group><group name=\"dialogs\"><l><d name=\"x\"/></l>"
         "</group></group></s>",
         false,
         {}},
        {"<s><group><group name=\"dialogs\"/></group></s>", true, {}},
        {"<s/>", false, {}},
    };
    for (const sCase& c : cases) {
        cXmlDocument document;
        cMemoryStream stream;
        stream.Write(c.document, static_cast<uint32_t>(std::strlen(c.document)));
        stream.Seek(0, kStreamBegin);
        ASSERT_TRUE(document.Load(stream)) << c.document;
        tDialogMap dialogs;
        // The result says whether the group was found, not whether it holds any dialogs: an empty
        // "dialogs" group gives true and an empty map.
        EXPECT_EQ(ReadDialogScripts(document.GetRoot(), dialogs), c.found) << c.document;
        std::vector<std::string> names;
        for (const auto& entry : dialogs)
            names.push_back(entry.first);
        EXPECT_EQ(names, c.names) << c.document;
    }
}

TEST_F(DialogManagerTest, WithoutStringsOrItsDialogsGroupNothingOpens) {
    struct sCase {
        const char* strings; // null: no such resource
        const char* log;
    };
    const sCase cases[] = {
        {nullptr, "No \"strings\" document"},
        {"<strings><group><group name=\"texts\"/></group></strings>", "has no \"dialogs\" group"},
    };
    for (const sCase& c : cases) {
        content.Clear();
        content = test::cSceneContent();
        if (c.strings)
            content.AddXml("strings", c.strings);
        // The scene for "intro" is there, so it can only be the missing dialog that keeps the
        // window from opening.
        content.DeclareScene("intro", "<object name=\"anna\"/>");
        // The capture surrounds Create because the document is read, and its absence logged, while
        // the manager is being made.
        testing::internal::CaptureStderr();
        cDialogManager* dialogs = cDialogManager::Create();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_TRUE(dialogs->GetDialogs().empty());
        cScriptInterface* script = Script("show_dialog('intro', 'closed')");
        EXPECT_TRUE(dialogs->GetOpenWindows().empty());
        EXPECT_FALSE(dialogs->IsBusy());
        // The direct call, past the script function, must refuse the unknown dialog as well and
        // return null.
        EXPECT_EQ(dialogs->CreateDialogWindow("intro", script, "closed", nullptr), nullptr);
        cScriptServer::ReleaseInterface(script);
        // Deleted at the end of each case, so the next one creates its manager afresh and reads
        // its own document.
        delete dialogs;
    }
}

TEST_F(DialogManagerTest, ScriptFunctionsOpenTheWindowsBelowTheCamera) {
    content.DeclareScene("intro", Character("anna"));
    content.DeclareScene("letter", "<object name=\"back\"><object name=\"ok\"/></object>");
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello")));
    cScriptInterface* script = Script();
    testing::internal::CaptureStderr();
    // Five calls, four windows. No scene is declared for 'garden' or 'cards', and their windows
    // open all the same; only the dialog that "strings" does not know is turned away.
    Run(script, "show_dialog('intro', 'closed') show_document('letter', 'read')\n"
                "show_ispy('garden', 'closed') show_game('cards', 'closed') show_dialog('nobody', 'closed')");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No dialog nobody"), std::string::npos) << log;

    const std::vector<cGameWindow*>& open = dialogs->GetOpenWindows();
    // The list keeps the order of the calls, which the casts by index below depend on. The last
    // window opened, the card game, is the top modal one.
    ASSERT_EQ(open.size(), 4u) << "an unknown dialog opens nothing";
    auto* dialog = dynamic_cast<cDialogWindow*>(open[0]);
    auto* document = dynamic_cast<cDocumentWindow*>(open[1]);
    ASSERT_TRUE(dialog && document);
    auto* ispy = dynamic_cast<cIspyGame*>(open[2]);
    auto* cards = dynamic_cast<cCardsGame*>(open[3]);
    ASSERT_TRUE(ispy && cards);
    EXPECT_EQ(ispy->scriptId, script->GetId());
    EXPECT_EQ(cards->callbackName, "closed");
    for (cGameWindow* window : open) {
        EXPECT_EQ(window->GetParent(), manager->GetCamera()) << window->name;
        EXPECT_EQ(window->GetState(), cGameWindow::kAppearing) << window->name;
    }
    EXPECT_EQ(dialog->name, "intro");
    EXPECT_EQ(dialog->steps.size(), 1u);
    EXPECT_NE(dialog->node->FindChild("anna"), nullptr);
    EXPECT_EQ(dialog->scriptId, script->GetId());
    EXPECT_EQ(document->page, document->node->FindChild("back"));
    EXPECT_TRUE(manager->IsTopModal(cards));
    EXPECT_TRUE(dialogs->IsBusy());
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogManagerTest, TheBusyFlagStaysSetWhileAnyStoryWindowIsUp) {
    content.DeclareScene("intro", Character("anna"));
    content.DeclareScene("letter", "<object name=\"back\"><object name=\"ok\"/></object>");
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello")));
    cScriptInterface* script = Script("show_dialog('intro', 'closed') show_document('letter', 'read')");
    ASSERT_EQ(dialogs->GetOpenWindows().size(), 2u);
    // The pointers are copied out because the list changes once a window is deleted, and an index
    // would then mean another window.
    cGameWindow* dialog = dialogs->GetOpenWindows()[0];
    cGameWindow* document = dialogs->GetOpenWindows()[1];

    document->Hide();
    EXPECT_TRUE(dialogs->IsBusy()) << "the dialog is still up";
    document->Show();
    dialog->Hide();
    EXPECT_TRUE(dialogs->IsBusy()) << "the document is up again";
    // A window deleted by the tree while shown leaves the list and gives the flag back.
    delete document;
    // The dialog is hidden but still in the list, so the flag follows the windows that are shown
    // and not the length of the list.
    EXPECT_FALSE(dialogs->IsBusy());
    ASSERT_EQ(dialogs->GetOpenWindows().size(), 1u);
    EXPECT_EQ(dialogs->GetOpenWindows()[0], dialog);
    dialog->Show();
    EXPECT_TRUE(dialogs->IsBusy());
    dialog->Hide();
    EXPECT_FALSE(dialogs->IsBusy());
    // The dialog was hidden twice, which makes two calls. The document was hidden once; deleting
    // it while shown made no call, so its count stays at 1.
    EXPECT_EQ(Global(script, "closed_count"), 2);
    EXPECT_EQ(Global(script, "read_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogManagerTest, CloseAllDeletesEveryWindowAndClearsTheBusyFlag) {
    content.DeclareScene("intro", Character("anna"));
    content.DeclareScene("letter", "<object name=\"back\"/>");
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello")));
    cScriptInterface* script =
        Script("show_dialog('intro', 'closed') show_document('letter', 'read') show_dialog('intro', '')");
    ASSERT_EQ(dialogs->GetOpenWindows().size(), 3u);
    // One window is hidden first, so that CloseAll has to delete hidden windows along with shown
    // ones. Two others share the name "intro", and one of those has an empty callback name.
    dialogs->GetOpenWindows()[1]->Hide();
    ASSERT_TRUE(dialogs->IsBusy());

    dialogs->CloseAll();
    EXPECT_FALSE(dialogs->IsBusy());
    EXPECT_TRUE(dialogs->GetOpenWindows().empty());
    // The list and the flag are clear as soon as CloseAll returns; the tree and the modal list are
    // checked only after a frame has run.
    Tick();
    EXPECT_EQ(manager->GetCamera()->node->FindChild("intro"), nullptr);
    EXPECT_EQ(manager->GetCamera()->node->FindChild("letter"), nullptr);
    EXPECT_TRUE(manager->modalList.empty());
    EXPECT_EQ(Global(script, "closed_count"), 0) << "closing them all is not the player closing them";
    EXPECT_FALSE(dialogs->IsBusy());

    // The manager goes on working afterwards.
    Run(script, "show_dialog('intro', 'closed')");
    EXPECT_EQ(dialogs->GetOpenWindows().size(), 1u);
    EXPECT_TRUE(dialogs->IsBusy());
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogManagerTest, AGoneManagerTakesItsScriptFunctionsAlong) {
    content.DeclareScene("intro", Character("anna"));
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello")));
    cScriptInterface* script = Script("show_dialog('intro', 'closed')");
    cGameWindow* window = dialogs->GetOpenWindows().at(0);
    delete dialogs;
    // Neither the script nor the window reaches the deleted manager.
    const std::string chunk = "show_dialog('intro', 'closed')";
    // Run directly on the interface with the result ignored, as show_dialog went with the manager
    // and the chunk has nothing to call.
    script->RunChunk(chunk.data(), chunk.size(), "story");
    // Hiding must still call the script's function although the manager is gone, which gives the
    // one call counted below. Deleting the window afterwards adds none.
    window->Hide();
    delete window;
    EXPECT_EQ(Global(script, "closed_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

} // namespace
