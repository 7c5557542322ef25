#pragma once
// What the quest and mini-game tests share: the headless scene seen through the 1024 x 768 scene camera with
// the scripted mouse and a flat quad model (widget fixtures), the script server, the quest manager and the
// story dialog manager as the start-up makes them, a current player, quest scripts written as files of a
// content folder, and Lua states to call the game's functions from.

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/quest_manager.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/resource/resource_manager.h"
#include "source/script/script_interface.h"
#include "source/script/script_resource.h"
#include "source/script/script_server.h"
#include "source/text_manager.h"
#include "source/windows/dialog_manager.h"
#include "tests/game/game_fixtures.h"
#include "tests/source/scene/widget_fixtures.h"
#include "tests/support/temp_folder.h"

namespace quest_fixtures {

class cQuestTest : public widget_fixtures::cWidgetTest {
protected:
    void SetUp() override {
        cWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(profiles.Path().empty());
        ASSERT_FALSE(data.Path().empty());
        cConfig::Instance()->SetValue("engine_directory", profiles.Path());
        cScriptServer::Create();
        quests = cQuestManager::Create();
        dialogs = cDialogManager::Create();
        cProfileManager::Create()->Init(&CreateGameState, nullptr, 8);
        cTextManager::Create();
        RegisterScriptResourceType();
        cProfileManager* players = cProfileManager::Instance();
        ASSERT_TRUE(players->CreateProfile(u"anna"));
        ASSERT_TRUE(players->SelectProfile(u"anna"));
        state = cGameState::GetCurrent();
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override {
        for (cScriptInterface* made : states)
            cScriptServer::ReleaseInterface(made);
        states.clear();
        cWidgetTest::TearDown();
    }

    // A script file of the content folder; Mount makes the files resources.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(cTempFolder::WriteFile(data / name, text)) << name;
    }
    void Mount() { cResourceManager::Instance()->GetGroup(data.Path()); }

    // A Lua state with every function registered so far.
    cScriptInterface* Lua() {
        cScriptInterface* made = cScriptServer::Instance()->CreateInterface();
        states.push_back(made);
        return made;
    }
    static bool Run(cScriptInterface* state, const std::string& text) { return game_fixtures::RunLua(state, text); }
    static std::string Eval(cScriptInterface* state, const std::string& expression) {
        return game_fixtures::EvalLua(state, expression);
    }
    // The expression in the running script of that quest; "<not running>" without one.
    std::string InQuest(const std::string& quest, const std::string& expression) {
        cScriptResource* script = quests->FindRunningScript(quest);
        if (!script || !script->GetInterface())
            return "<not running>";
        return Eval(script->GetInterface(), expression);
    }
    template <class F> static std::string Logged(F action) { return game_fixtures::CaptureLog(action); }
    // A frame of dt as the game runs it: input, the walk, the update.
    void Step(float dt) {
        input->Step();
        manager->ProcessInput();
        manager->Update(dt);
    }
    void Steps(int count, float dt) {
        for (int i = 0; i < count; ++i)
            Step(dt);
    }

    cTempFolder profiles;
    cTempFolder data;
    std::vector<cScriptInterface*> states;
    cQuestManager* quests = nullptr;
    cDialogManager* dialogs = nullptr;
    cGameState* state = nullptr;
};

} // namespace quest_fixtures
