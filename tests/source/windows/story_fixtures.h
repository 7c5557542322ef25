#pragma once
// What the story window tests share: a "strings" document holding the test's dialogs, characters that
// slide in and out over a second and speak through their child "text", scripts that open the windows and
// count their on-close calls, and frames run as the game runs them (the input pass, then the update).

#include <lua.h>

#include <memory>
#include <string>

#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/windows/dialog_manager.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/scripted_input.h"

namespace story_fixtures {

inline std::string Step(const std::string& name, const std::string& text) {
    return "<step name=\"" + name + "\" text=\"" + text + "\"/>";
}
inline std::string Dialog(const std::string& name, const std::string& steps) {
    return "<dialog name=\"" + name + "\">" + steps + "</dialog>";
}
// The localized document as the bundled one has it: the top group, its "texts" group holding the texts'
// chapters and the chapter "dialogs" with the dialog list.
inline std::string Strings(const std::string& dialogs) {
    return "<group name=\"strings\"><group name=\"texts\"><group name=\"default\"/>"
           "<group name=\"dialogs\"><list>" +
           dialogs + "</list></group></group></group>";
}
inline std::string Character(const std::string& name) {
    return "<object name=\"" + name +
           "\" motion=\"clips\"><add_motion name=\"show\" last=\"10\" length=\"1\"/>"
           "<add_motion name=\"hide\" last=\"10\" length=\"1\"/><object name=\"text\"/></object>";
}

// Opens windows and counts the calls of its on-close functions "closed" and "read".
const char* const kOpener = "function closed() closed_count = (closed_count or 0) + 1 end\n"
                            "function read() read_count = (read_count or 0) + 1 end\n";

class cStoryTest : public window_fixtures::cWindowTest {
protected:
    void SetUp() override {
        cWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
    }

    // The manager over a "strings" document holding these dialogs.
    cDialogManager* MakeManager(const std::string& dialogs) {
        content.AddXml("strings", Strings(dialogs));
        return cDialogManager::Create();
    }
    // A new script that has run the opener and then the chunk.
    static cScriptInterface* Script(const std::string& chunk = std::string()) {
        cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
        const std::string text = kOpener + chunk;
        EXPECT_TRUE(script->RunChunk(text.data(), text.size(), "story")) << chunk;
        return script;
    }
    static void Run(cScriptInterface* script, const std::string& chunk) {
        EXPECT_TRUE(script->RunChunk(chunk.data(), chunk.size(), "story")) << chunk;
    }
    // A numeric global of the script, 0 when unset.
    static int Global(cScriptInterface* script, const char* name) {
        lua_State* state = script->GetState();
        lua_getfield(state, LUA_GLOBALSINDEX, name);
        const int value = static_cast<int>(lua_tonumber(state, -1));
        lua_pop(state, 1);
        return value;
    }

    // A frame as the game runs it: the input pass, then the update.
    void Tick(float dt = 0.25f) {
        input->Step();
        manager->ProcessInput();
        manager->Update(dt);
    }
    void Ticks(int count, float dt = 0.25f) {
        for (int i = 0; i < count; ++i)
            Tick(dt);
    }
    // A left click taken by one frame's input pass, then released.
    void Click(float dt = 0.01f) {
        input->Button(0, true);
        manager->ProcessInput();
        manager->Update(dt);
        input->Button(0, false);
    }
    static std::string Text(cGameObject* window, const std::string& path) {
        cGameObject* child = window->node->FindChildByPath(path);
        return child ? child->properties.GetProperty("text") : "<missing>";
    }

    // Disappeared: closed or hidden, and no longer drawn.
    static bool Gone(const cGameWindow* window) {
        return (window->GetState() == cGameWindow::kClosed || window->GetState() == cGameWindow::kHidden) &&
               !window->properties.visible;
    }

    std::unique_ptr<test::cScriptedInput> input;
};

} // namespace story_fixtures
