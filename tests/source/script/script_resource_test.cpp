/*
 * Checks the reference-counted script resource against script files written to a temporary folder.
 * A test writes its files, opens one by name through the resource manager and then reads the
 * globals of the resulting Lua state or the captured log. The fixture's one resource reference
 * keeps the opened script alive, so opening another name gives up the former script. The game
 * function "loaded" adds to a global counter, which tells how often a script's text ran.
 */
#include "source/script/script_resource.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "source/resource/resource_manager.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "tests/support/temp_folder.h"

namespace {

int g_loads = 0;

void CountLoad(cScriptCallback&) {
    ++g_loads;
}

class ScriptResourceTest : public testing::Test {
protected:
    // "loaded" has to be registered before a script is opened, because a state knows only the
    // functions that were there when it was made.
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        g_loads = 0;
        cResourceManager::Create();
        cScriptServer::Create()->RegisterFunction("loaded", MakeStaticScriptDelegate(&CountLoad));
    }
    void TearDown() override {
        // The reference is a member and would otherwise be released only after TearDown, when the
        // manager and the server are already destroyed.
        script.Reset();
        SingletoneBase::DestroyAll();
    }

    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(cTempFolder::WriteFile(folder / name, text));
    }
    // Mounts the folder and takes the named script.
    cScriptInterface* Open(const std::string& name) {
        cResourceManager::Instance()->GetGroup(folder.Path());
        script.SetByName(name);
        return script ? script->GetInterface() : nullptr;
    }
    // Reads the global straight from the stack and pops it again, so the state's stack stays
    // balanced. Tables and functions have no text form in lua_tostring and come back as "?".
    static std::string Global(cScriptInterface* state, const char* name) {
        lua_State* L = state->GetState();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1)       ? "nil"
                           : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                           : lua_tostring(L, -1)  ? lua_tostring(L, -1)
                                                  : "?";
        lua_pop(L, 1);
        return text;
    }
    // An ASSERT inside the action leaves only the lambda, so the captured log is still collected
    // and the test goes on after it.
    template <class F> static std::string Logged(F action) {
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }

    cTempFolder folder;
    cResourceRef<cScriptResource> script;
};

TEST_F(ScriptResourceTest, RunsAtFirstReferenceAndForgetsAtLastRelease) {
    Write("main.lua", "loaded()\ncount = (count or 0) + 1\nfunction get() return count end");
    cScriptInterface* state = Open("main");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(Global(state, "count"), "1");
    EXPECT_EQ(cScriptServer::Instance()->GetInterfaceByState(state->GetState()), state);
    {
        // A second reference by the same name shares the loaded script: if its text ran again,
        // "count" would be 2.
        cResourceRef<cScriptResource> second("main");
        EXPECT_EQ(second->GetInterface(), state); // no second run
    }
    script.Reset();
    // The registry keeps its entry after the last release; only the interface is gone. at() would
    // throw if the entry had been dropped too.
    EXPECT_EQ(cResourceManager::GetRegistry<cScriptResource>().at("main")->GetInterface(), nullptr);
    state = Open("main");
    ASSERT_NE(state, nullptr);
    // The text ran a second time, yet "count" is 1 and not 2, so nothing of the first state was
    // carried over.
    EXPECT_EQ(g_loads, 2);
    EXPECT_EQ(Global(state, "count"), "1"); // a fresh state
}

TEST_F(ScriptResourceTest, BrokenTextStillLoadsWithOneLogLine) {
    Write("broken.lua", "early = 1\nthis is not lua");
    Write("failing.lua", "early = 1\nerror('stop')\nlate = 1");
    std::string log = Logged([&] { ASSERT_NE(Open("broken"), nullptr); });
    EXPECT_NE(log.find("Error: [string \"?\"]:2:"), std::string::npos) << log;
    EXPECT_EQ(Global(script->GetInterface(), "early"), "nil");
    log = Logged([&] { ASSERT_NE(Open("failing"), nullptr); });
    EXPECT_NE(log.find("stop"), std::string::npos) << log;
    EXPECT_EQ(Global(script->GetInterface(), "early"), "1");
    EXPECT_EQ(Global(script->GetInterface(), "late"), "nil");
}

TEST_F(ScriptResourceTest, PrecompiledFilesAreRefused) {
    // The lengths are given because the header holds zero bytes, at which a plain C string would
    // end. The leading escape byte is what marks a Lua chunk as precompiled.
    Write("compiled.lua", std::string("\x1bLua\x51\0\1\4\x08\x04\x08\0", 12) + std::string(40, '\0'));
    // "using" gives no value for a refused script, and a missing value compares equal to nil.
    Write("user.lua", "ok = using('compiled') == nil");
    std::string log = Logged([&] { ASSERT_NE(Open("compiled"), nullptr); });
    EXPECT_NE(log.find("Precompiled script compiled refused"), std::string::npos) << log;
    log = Logged([&] { ASSERT_NE(Open("user"), nullptr); });
    EXPECT_NE(log.find("Precompiled script compiled refused"), std::string::npos) << log;
    EXPECT_EQ(Global(script->GetInterface(), "ok"), "true");
}

TEST_F(ScriptResourceTest, UsingRunsAnotherScriptInTheCallingState) {
    Write("library.lua", "shared = 'from library'\nlibrary_runs = (library_runs or 0) + 1\nreturn 1, 2");
    // select('#', ...) counts values, which tells a call that returned nothing (0) from one that
    // returned a nil (1). pcall turns the error raised for a table argument into false.
    Write("main.lua", "a, b = using('library')\n"
                      "n_missing = select('#', using('no_such_script'))\n"
                      "n_none = select('#', using())\n"
                      "ok_table = pcall(using, {})\n");
    std::string log;
    cScriptInterface* state = nullptr;
    log = Logged([&] { state = Open("main"); });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(log, ""); // a missing script is no error
    EXPECT_EQ(Global(state, "shared"), "from library");
    EXPECT_EQ(Global(state, "a"), "1");
    EXPECT_EQ(Global(state, "b"), "2");
    EXPECT_EQ(Global(state, "n_missing"), "0");
    EXPECT_EQ(Global(state, "n_none"), "0");
    EXPECT_EQ(Global(state, "ok_table"), "false");
    // The library's own state was never made.
    EXPECT_EQ(cResourceManager::GetRegistry<cScriptResource>().at("library")->GetInterface(), nullptr);
}

TEST_F(ScriptResourceTest, UsingBrokenScriptsLogs) {
    Write("syntax.lua", "this is not lua");
    // Level 0 keeps Lua from putting the chunk name and line before the message, so the text can
    // be compared exactly.
    Write("runtime.lua", "partly = true\nerror('library failed', 0)");
    Write("main.lua", "n_syntax = select('#', using('syntax'))\n"
                      "message = using('runtime')\n"
                      "after = true");
    cScriptInterface* state = nullptr;
    std::string log = Logged([&] { state = Open("main"); });
    ASSERT_NE(state, nullptr);
    EXPECT_NE(log.find("Error: Compile error: [string \"syntax\"]:1:"), std::string::npos) << log;
    // A run-time error inside "using" is what the call returns: a warning, not an error.
    EXPECT_NE(log.find("Warning: library failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error: library failed"), std::string::npos) << log;
    EXPECT_EQ(Global(state, "n_syntax"), "0");
    EXPECT_EQ(Global(state, "message"), "library failed");
    EXPECT_EQ(Global(state, "partly"), "true");
    // The failure stayed inside "using": the calling script ran on to its last line.
    EXPECT_EQ(Global(state, "after"), "true");
}

TEST_F(ScriptResourceTest, UsingItselfOrACycleEnds) {
    // The inner call is refused while the script is still running, so "runs" stays 1 and the line
    // after the call is still reached.
    Write("self.lua", "runs = (runs or 0) + 1\nusing('self')\nfinished = true");
    // ping runs pong, and pong's call for ping is refused because ping has not ended. Each counter
    // therefore stops at 1.
    Write("ping.lua", "pings = (pings or 0) + 1\nusing('pong')");
    Write("pong.lua", "pongs = (pongs or 0) + 1\nusing('ping')");
    cScriptInterface* state = nullptr;
    std::string log = Logged([&] { state = Open("self"); });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Global(state, "runs"), "1");
    EXPECT_EQ(Global(state, "finished"), "true");
    EXPECT_NE(log.find("Script self is already running"), std::string::npos) << log;

    log = Logged([&] { state = Open("ping"); });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Global(state, "pings"), "1");
    EXPECT_EQ(Global(state, "pongs"), "1");
    EXPECT_NE(log.find("Script ping is already running"), std::string::npos) << log;
}

} // namespace
