#pragma once
// What the game-object and level-script tests share: the headless scene with the engine's real services as
// the start-up makes them (script server, quest manager, level-script functions, profiles in a folder of
// the test, texts, sound), content written by the test into a folder mounted as a resource group, scenes
// declared in memory, Lua states to call the game's functions from, and a player profile.

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/level_script.h"
#include "game/quest_manager.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/resource/resource_manager.h"
#include "source/script/script_interface.h"
#include "source/script/script_resource.h"
#include "source/script/script_server.h"
#include "source/text_manager.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/temp_folder.h"

namespace game_fixtures {

// The senders of the events a test bound to `Raised`, by name, in order.
inline std::vector<std::string> g_raised;
inline void Raised(cGameObject* sender) {
    g_raised.push_back(sender ? sender->name : "(none)");
}

// One text of the text tables in the text manager's form, under "default\default\name".
inline std::string TextTable(const std::vector<std::pair<std::string, std::string>>& phrases) {
    std::string xml = "<group><item name=\"texts\"><group><group>";
    for (const auto& phrase : phrases)
        xml += "<phrase name=\"" + phrase.first + "\" text=\"" + phrase.second + "\"/>";
    return xml + "</group></group></item></group>";
}

// Runs the text in the Lua state.
inline bool RunLua(cScriptInterface* state, const std::string& text) {
    return state->RunChunk(text.data(), text.size());
}
// The value of a Lua expression as tostring writes it; "<error>" when it fails.
inline std::string EvalLua(cScriptInterface* state, const std::string& expression) {
    if (!RunLua(state, "__value = tostring(" + expression + ")"))
        return "<error>";
    lua_State* L = state->GetState();
    lua_getglobal(L, "__value");
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}
// What the action wrote to the standard error (the log).
template <class F> std::string CaptureLog(F action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

class cGameTest : public window_fixtures::cWindowTest {
protected:
    void SetUp() override {
        cWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(profiles.Path().empty());
        ASSERT_FALSE(data.Path().empty());
        cConfig::Instance()->SetValue("engine_directory", profiles.Path());
        cScriptServer::Create();
        cQuestManager::Create();
        cLevelScript::Create();
        cProfileManager::Create()->Init(&CreateGameState, nullptr, 8);
        cTextManager::Create();
        RegisterScriptResourceType();
    }
    void TearDown() override {
        for (cScriptInterface* made : states)
            cScriptServer::ReleaseInterface(made);
        states.clear();
        cWindowTest::TearDown();
    }

    // A file of the content folder; Mount makes them resources.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(cTempFolder::WriteFile(data / name, text)) << name;
    }
    void Mount() { cResourceManager::Instance()->GetGroup(data.Path()); }

    // A new profile of that name, current.
    cGameState* Player(const std::u16string& name = u"anna") {
        cProfileManager* manager = cProfileManager::Instance();
        EXPECT_TRUE(manager->CreateProfile(name));
        EXPECT_TRUE(manager->SelectProfile(name));
        return cGameState::GetCurrent();
    }

    // A Lua state with every function registered so far.
    cScriptInterface* Lua() {
        cScriptInterface* made = cScriptServer::Instance()->CreateInterface();
        states.push_back(made);
        return made;
    }
    static bool Run(cScriptInterface* state, const std::string& text) { return RunLua(state, text); }
    static std::string Eval(cScriptInterface* state, const std::string& expression) {
        return EvalLua(state, expression);
    }
    template <class F> static std::string Logged(F action) { return CaptureLog(action); }

    cTempFolder profiles;
    cTempFolder data;
    std::vector<cScriptInterface*> states;
};

} // namespace game_fixtures
