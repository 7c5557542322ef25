// labels: threads
#include "source/script/script_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "source/script/script_interface.h"

namespace {

// What the probe function saw of its arguments.
struct sSeen {
    int count = -1;
    int intValue = -1;
    float floatValue = -1.0f;
    bool boolValue = false;
    std::string stringValue = "unset";
    // These start at values a missing argument must not give, so a getter that leaves its output
    // untouched fails the checks for 0, false and the empty string.
    int missingInt = -1;
    bool missingBool = true;
    std::string missingString = "unset";
};
// The registered functions are plain functions without an object, so what they record goes into
// globals. SetUp resets both for each test.
sSeen g_seen;
int g_calls = 0;

// Reads argument 1 as every type and then the index just past the last argument. With no arguments
// both indexes are 1 and both reads are of a missing argument.
void Probe(cScriptCallback& callback) {
    g_seen.count = callback.GetArgCount();
    callback.GetInt(1, g_seen.intValue);
    callback.GetFloat(1, g_seen.floatValue);
    callback.GetBool(1, g_seen.boolValue);
    callback.GetString(1, g_seen.stringValue);
    callback.GetInt(g_seen.count + 1, g_seen.missingInt);
    callback.GetBool(g_seen.count + 1, g_seen.missingBool);
    callback.GetString(g_seen.count + 1, g_seen.missingString);
}

void Count(cScriptCallback&) {
    ++g_calls;
}

// Adds 2 where Count adds 1, so the total shows which of the two ran.
void CountTwice(cScriptCallback&) {
    g_calls += 2;
}

// Results reach the script in the order they are pushed: "a, b = two()" sets a to 4 and b to 5.
void ReturnTwoInts(cScriptCallback& callback) {
    callback.ReturnInt(4);
    callback.ReturnInt(5);
}

// Returns two values, then empties the stack itself: Lua must get no values, not what lies below.
void ReturnAndEmpty(cScriptCallback& callback) {
    callback.ReturnInt(4);
    callback.ReturnInt(5);
    lua_settop(callback.GetState(), 0);
}

// A hundred results are more than the 20 free stack slots Lua guarantees a C function on entry.
void ReturnMany(cScriptCallback& callback) {
    for (int i = 1; i <= 100; ++i)
        callback.ReturnInt(i);
}

class ScriptServerTest : public testing::Test {
protected:
    void SetUp() override {
        g_seen = sSeen();
        g_calls = 0;
        m_server = cScriptServer::Create();
    }
    // Releases whatever NewState handed out. A test that releases those states itself must also
    // clear m_made, or they would be released twice.
    void TearDown() override {
        for (cScriptInterface* made : m_made)
            cScriptServer::ReleaseInterface(made);
        SingletoneBase::DestroyAll();
    }

    // The fixture keeps ownership: callers use the pointer but do not release it.
    cScriptInterface* NewState() {
        cScriptInterface* made = m_server->CreateInterface();
        m_made.push_back(made);
        return made;
    }
    // No chunk name is passed, which is why messages from these chunks name the script as "?". The
    // length goes along, so the text may contain zero bytes.
    static bool Run(cScriptInterface* state, const std::string& text) {
        return state->RunChunk(text.data(), text.size());
    }
    // The global as text (via tostring), read through a call.
    static std::string Global(cScriptInterface* state, const std::string& expression) {
        // The expression is compiled as part of an assignment, so any Lua expression will do, such
        // as "a .. b" or "type(log)". It really runs in the state and overwrites the global
        // __probe. If the chunk fails, __probe keeps what an earlier call left there.
        Run(state, "__probe = tostring(" + expression + ")");
        lua_State* L = state->GetState();
        lua_getglobal(L, "__probe");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    // Runs the action with the log captured and returns the log.
    template <class F> static std::string Logged(F action) {
        // Captures what the action writes to stderr. Captures cannot be nested, so an action must
        // not call Logged itself.
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }
    // Error lines in the captured log.
    static int Lines(const std::string& log) {
        // The marker includes the end of the log line's prefix, so warnings and the word "Error"
        // inside a message are not counted.
        int lines = 0;
        for (size_t at = log.find("): Error: "); at != std::string::npos; at = log.find("): Error: ", at + 1))
            ++lines;
        return lines;
    }

    // Belongs to the singleton registry: DestroyAll deletes it, after which the pointer must be
    // set again before use.
    cScriptServer* m_server = nullptr;
    std::vector<cScriptInterface*> m_made;
};

TEST_F(ScriptServerTest, StateSeesOnlyFunctionsRegisteredBeforeIt) {
    m_server->RegisterFunction("first", MakeStaticScriptDelegate(&Count));
    cScriptInterface* early = NewState();
    m_server->RegisterFunction("second", MakeStaticScriptDelegate(&Count));
    cScriptInterface* late = NewState();

    EXPECT_EQ(Global(early, "first"), Global(early, "first")); // defined
    EXPECT_NE(Global(early, "type(first)"), "nil");
    EXPECT_EQ(Global(early, "type(second)"), "nil");
    EXPECT_EQ(Global(late, "type(second)"), "function");
    EXPECT_EQ(Global(late, "type(log)"), "function");

    // A replaced function works in the older state too: the lookup is by name at call time.
    m_server->RegisterFunction("first", MakeStaticScriptDelegate(&CountTwice));
    EXPECT_TRUE(Run(early, "first()"));
    // The replacement adds 2. A state that had kept the function it was made with would have given
    // 1.
    EXPECT_EQ(g_calls, 2);
}

TEST_F(ScriptServerTest, FunctionErasedAfterTheStateWasMadeDoesNothing) {
    m_server->RegisterFunction("gone", MakeStaticScriptDelegate(&ReturnTwoInts));
    // The state is made while "gone" exists, so it holds a global of that name even after the
    // server erases the function.
    cScriptInterface* state = NewState();
    // Erase and let other registrations reshape the map: the state's closure keeps its own name.
    m_server->RegisterFunction("gone", cScriptFunction());
    for (int i = 0; i < 50; ++i)
        m_server->RegisterFunction("filler" + std::to_string(i), MakeStaticScriptDelegate(&Count));
    EXPECT_FALSE(m_server->HasFunction("gone"));

    // The global can still be called, but gives no values at all: select('#', ...) would count a
    // single nil as 1.
    EXPECT_TRUE(Run(state, "n = select('#', gone())"));
    EXPECT_EQ(Global(state, "n"), "0");
    // Registered again, the old state sees it again.
    m_server->RegisterFunction("gone", MakeStaticScriptDelegate(&ReturnTwoInts));
    EXPECT_TRUE(Run(state, "a, b = gone()"));
    EXPECT_EQ(Global(state, "a .. b"), "45");
}

// Each row runs probe() with one argument and compares what every getter made of it; the index
// after it must always read as missing.
TEST_F(ScriptServerTest, ArgumentsOfWrongTypesReadAsZeroFalseOrEmpty) {
    m_server->RegisterFunction("probe", MakeStaticScriptDelegate(&Probe));
    cScriptInterface* state = NewState();
    struct sCase {
        const char* argument;
        int intValue;
        float floatValue;
        bool boolValue;
        const char* stringValue;
    };
    // Numbers in strings convert as Lua does it, including spaces and hexadecimal: ' 0x10 ' is 16.
    // Fractions are cut towards zero, so -2.75 reads as -2, and values beyond the int range stop
    // at its ends. As in Lua only nil and false are false, so 0 and '' read as true. 1e300 is too
    // large for a float and becomes infinity.
    const sCase cases[] = {
        {"nil", 0, 0.0f, false, ""},
        {"false", 0, 0.0f, false, ""},
        {"true", 0, 0.0f, true, ""},
        {"{}", 0, 0.0f, true, ""},
        {"print", 0, 0.0f, true, ""},
        {"coroutine.create(function() end)", 0, 0.0f, true, ""},
        {"''", 0, 0.0f, true, ""},
        {"'abc'", 0, 0.0f, true, "abc"},
        {"'12'", 12, 12.0f, true, "12"},
        {"' 0x10 '", 16, 16.0f, true, " 0x10 "},
        {"0", 0, 0.0f, true, "0"},
        {"2.75", 2, 2.75f, true, "2.75"},
        {"-2.75", -2, -2.75f, true, "-2.75"},
        {"1e20", INT_MAX, 1e20f, true, "1e+20"},
        {"-1e20", INT_MIN, -1e20f, true, "-1e+20"},
        {"1e300", INT_MAX, HUGE_VALF, true, "1e+300"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.argument);
        // Without the reset a probe that was not called would pass on the values of the previous
        // row.
        g_seen = sSeen();
        ASSERT_TRUE(Run(state, std::string("probe(") + c.argument + ")"));
        EXPECT_EQ(g_seen.count, 1);
        EXPECT_EQ(g_seen.intValue, c.intValue);
        EXPECT_EQ(g_seen.floatValue, c.floatValue);
        EXPECT_EQ(g_seen.boolValue, c.boolValue);
        EXPECT_EQ(g_seen.stringValue, c.stringValue);
        EXPECT_EQ(g_seen.missingInt, 0);
        EXPECT_FALSE(g_seen.missingBool);
        EXPECT_EQ(g_seen.missingString, "");
    }
    // Not a number at all: nan reads as 0.
    ASSERT_TRUE(Run(state, "probe(0/0)"));
    EXPECT_EQ(g_seen.intValue, 0);
    // No arguments at all, and indexes that can never be arguments.
    ASSERT_TRUE(Run(state, "probe()"));
    EXPECT_EQ(g_seen.count, 0);
    EXPECT_EQ(g_seen.intValue, 0);
    EXPECT_EQ(g_seen.stringValue, "");
    // Built by hand outside any call, so it has no arguments. To the Lua API itself -1 means the
    // top of the stack; here it has to read as a missing argument.
    cScriptCallback outside(state->GetState(), "none");
    int value = 7;
    std::string text = "x";
    EXPECT_EQ(outside.GetInt(-1, value), 0);
    EXPECT_EQ(outside.GetString(1000000, text), "");
}

TEST_F(ScriptServerTest, CallPassesQueuedArgumentsAndKeepsResults) {
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "function join(a, b, c) return tostring(a) .. '|' .. tostring(b) .. '|' .. c, "
                           "select('#', a, b, c) end\n"
                           "function pair() return true, false end\n"
                           "function none() end"));
    state->AddIntArg(-3);
    state->AddFloatArg(0.5f);
    // The explicit length keeps the zero byte in the middle, and the check below reads the result
    // with its length for the same reason.
    state->AddStringArg(std::string("z\0z", 3));
    EXPECT_TRUE(state->Call("join"));
    // Results stay on the state's stack in the order they were returned, from index 1, until they
    // are popped or another call is made.
    ASSERT_EQ(state->GetTop(), 2);
    lua_State* L = state->GetState();
    EXPECT_EQ(std::string(lua_tostring(L, 1), lua_strlen(L, 1)), std::string("-3|0.5|z\0z", 10));
    EXPECT_EQ(lua_tointeger(L, 2), 3);

    // (true, false): the last one first.
    bool result = true;
    // The two results of "join" were never popped. The third read below still finds an empty
    // stack, so a new call from outside drops the results of the one before.
    EXPECT_TRUE(state->Call("pair"));
    EXPECT_FALSE(state->PopBoolResult(result));
    EXPECT_TRUE(state->PopBoolResult(result));
    EXPECT_FALSE(state->PopBoolResult(result)); // empty stack

    EXPECT_TRUE(state->Call("none"));
    EXPECT_FALSE(state->PopBoolResult(result));
    EXPECT_FALSE(result);
}

TEST_F(ScriptServerTest, MissingGlobalDoesNothingAndDiscardsTheArguments) {
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "number = 5\nfunction count(...) return select('#', ...) end"));
    // An absent global, a global that is no function and an empty name all take the same path:
    // Call returns false and logs nothing.
    for (const char* name : {"missing", "number", ""}) {
        SCOPED_TRACE(name);
        state->AddIntArg(1);
        state->AddStringArg("two");
        std::string log = Logged([&] { EXPECT_FALSE(state->Call(name)); });
        EXPECT_EQ(log, "");
        // The next call receives only its own argument.
        state->AddIntArg(9);
        ASSERT_TRUE(state->Call("count"));
        // "count" returns how many arguments it got. Had the two queued for the failed call
        // survived, this would be 3.
        EXPECT_EQ(lua_tointeger(state->GetState(), -1), 1);
    }
}

// Occurrences of the text in the log.
int Occurrences(const std::string& log, const std::string& text) {
    // The search resumes one character after each hit, so overlapping matches count as well and
    // the loop is sure to move on.
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST_F(ScriptServerTest, ACallOfAFunctionTheStateLacksIsLoggedOncePerNameAndTheScriptGoesOn) {
    m_server->RegisterFunction("count", MakeStaticScriptDelegate(&Count));
    m_server->RegisterFunction("gone", MakeStaticScriptDelegate(&Count));
    // The position of this line matters: "gone" is erased after the state was made and "late" is
    // registered after it, so the state can call neither, for two different reasons.
    cScriptInterface* state = NewState();
    m_server->RegisterFunction("gone", cScriptFunction());
    m_server->RegisterFunction("late", MakeStaticScriptDelegate(&Count));
    const std::string text = "function event()\n"
                             "  count()\n"
                             "  add_parm('money', 5)\n" // misspelt
                             "  late()\n"               // registered after the state was made
                             "  gone()\n"               // erased since
                             "  results = select('#', add_parm()) .. ' ' .. (add_parm() or 'nil')\n"
                             "  count()\n"
                             "end";
    // The name given here is the one the warning prints as "Script island". The position in
    // brackets still shows "?" as the chunk name.
    ASSERT_TRUE(state->RunChunk(text.data(), text.size(), "island"));
    std::string log = Logged([&] { EXPECT_TRUE(state->Call("event")); });
    // The first and the last call of count() both ran, so the three kinds of missing function
    // between them did not stop the event.
    EXPECT_EQ(g_calls, 2) << "the event runs to its end";
    EXPECT_EQ(Global(state, "results"), "0 nil") << "a missing function gives no results";
    EXPECT_EQ(Lines(log), 0) << log;
    EXPECT_NE(log.find("Warning: Script island calls add_parm ([string \"?\"]:3), a function the game does not "
                       "offer it: such calls do nothing\n"),
              std::string::npos)
        << log;
    // The event calls add_parm three times, but only the first is reported.
    EXPECT_EQ(Occurrences(log, " add_parm "), 1) << "once per name: " << log;
    EXPECT_EQ(Occurrences(log, " late "), 1) << log;
    EXPECT_EQ(Occurrences(log, " gone "), 1) << log;
    log = Logged([&] { EXPECT_TRUE(state->Call("event")); });
    EXPECT_EQ(log, "") << "each name is told once";
    EXPECT_EQ(g_calls, 4);
    // Reading the global is untouched: the game's own lookups and a script's checks still find nothing.
    EXPECT_EQ(Global(state, "type(add_parm)"), "nil");
    // A call from the game by that name still fails, since the tolerance applies to calls made by
    // the script and does not define the global.
    EXPECT_FALSE(state->Call("add_parm"));

    // Another script tells its own missing names.
    cScriptInterface* other = NewState();
    // The names already told are kept per state, so a second state reports add_parm again, and
    // once for its two calls.
    log = Logged([&] { EXPECT_TRUE(Run(other, "add_parm(1) add_parm(2)")); });
    EXPECT_EQ(Occurrences(log, " add_parm "), 1) << log;

    // Calling a nil that is no global name stays the error Lua makes of it.
    const struct {
        // An empty message means the text must log nothing at all: pcall catches the error of
        // calling nil and hands it back as false.
        const char* text;
        const char* message;
    } errors[] = {{"local t = {} t.nothing()", "attempt to call field 'nothing' (a nil value)"},
                  {"local t = {} t:nothing()", "attempt to call method 'nothing' (a nil value)"},
                  {"local f f()", "attempt to call local 'f' (a nil value)"},
                  {"ok = pcall(nil)", ""}};
    for (const auto& error : errors) {
        SCOPED_TRACE(error.text);
        log = Logged([&] { Run(other, error.text); });
        if (*error.message) {
            EXPECT_EQ(Lines(log), 1) << log;
            EXPECT_NE(log.find(std::string("[string \"?\"]:1: ") + error.message), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
    // pcall(nil) has to report a failure here; if the nil had been called as a missing function,
    // "ok" would be true.
    EXPECT_EQ(Global(other, "ok"), "false");
    EXPECT_EQ(Global(other, "getmetatable('').__call"), "nil") << "only nil is callable";
}

TEST_F(ScriptServerTest, FailedCallLogsOnceAndReadsAsFalse) {
    cScriptInterface* state = NewState();
    // Three kinds of error value: a string with the position put before it, a table, and nothing
    // at all, which arrives as nil.
    ASSERT_TRUE(Run(state, "function boom(x) error('bad ' .. x) end\n"
                           "function table_error() error({}) end\n"
                           "function nil_error() error() end"));
    state->AddStringArg("luck");
    bool result = true;
    std::string log = Logged([&] {
        EXPECT_FALSE(state->Call("boom"));
        // A failed call leaves no result to pop, so the answer is false and the true set above is
        // overwritten. Asking for it adds no second log line.
        EXPECT_FALSE(state->PopBoolResult(result));
    });
    EXPECT_FALSE(result);
    EXPECT_NE(log.find("Error: [string \"?\"]:1: bad luck\n"), std::string::npos) << log;
    EXPECT_EQ(Lines(log), 1) << log;

    // Errors that are no strings are described, never printed through a null pointer.
    log = Logged([&] { state->Call("table_error"); });
    EXPECT_NE(log.find("(error object is a table value)"), std::string::npos) << log;
    log = Logged([&] { state->Call("nil_error"); });
    EXPECT_NE(log.find("(error object is a nil value)"), std::string::npos) << log;
}

TEST_F(ScriptServerTest, ChunkErrorsLogOneLineAndKeepWhatRanBefore) {
    cScriptInterface* state = NewState();
    std::string log = Logged([&] { EXPECT_FALSE(Run(state, "compiled = 1\nthis is not lua")); });
    EXPECT_EQ(Lines(log), 1) << log;
    EXPECT_NE(log.find("Error: [string \"?\"]:2:"), std::string::npos) << log;
    EXPECT_EQ(Global(state, "compiled"), "nil"); // nothing of it ran

    log = Logged([&] { EXPECT_FALSE(Run(state, "before = 1\nlocal t = nil\nt.x = 1\nafter = 1")); });
    EXPECT_EQ(Lines(log), 1) << log;
    EXPECT_NE(log.find("attempt to index"), std::string::npos) << log;
    EXPECT_EQ(Global(state, "before"), "1");
    EXPECT_EQ(Global(state, "after"), "nil");
    // The error value was taken off the stack as well. If it stayed, each failing chunk would
    // leave one more value behind.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(ScriptServerTest, OnlyTheSafeLibrariesAndNoPrecompiledChunks) {
    cScriptInterface* state = NewState();
    for (const char* name : {"io", "os", "package", "debug", "require", "dofile", "loadfile"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Global(state, std::string("type(") + name + ")"), "nil");
    }
    for (const char* name : {"coroutine.wrap", "math.floor", "string.format", "table.insert", "pcall"})
        EXPECT_EQ(Global(state, std::string("type(") + name + ")"), "function") << name;

    // A real precompiled chunk, made in a plain state.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, "return string.dump(function() ran = true end)"), 0);
    // Bytecode contains zero bytes, so it is copied with its length.
    std::string bytecode(lua_tostring(plain, -1), lua_strlen(plain, -1));
    lua_close(plain);
    ASSERT_EQ(bytecode[0], '\x1b');

    std::string log = Logged([&] { EXPECT_FALSE(state->RunChunk(bytecode.data(), bytecode.size())); });
    EXPECT_NE(log.find("Precompiled script ? refused"), std::string::npos) << log;
    // Nor through the loaders a script can reach.
    ASSERT_TRUE(Run(state,
                    "f1, e1 = loadstring(string.dump(function() end))\n"
                    "local dumped = string.dump(function() end)\n"
                    "local given = false\n"
                    "f2, e2 = load(function() if given then return nil end given = true return dumped end)\n"
                    "f3 = loadstring('return 3')\n"
                    "local parts = {'return ', '4'}\n"
                    "f4 = load(function() return table.remove(parts, 1) end)"));
    // The dumped function is refused both as one string and when a reader function hands it to
    // load. Text still passes both ways: for f4 the reader gives "return ", then "4", then nil
    // from the emptied table, which ends the chunk.
    EXPECT_EQ(Global(state, "f1"), "nil");
    EXPECT_EQ(Global(state, "e1"), "precompiled chunks are not accepted");
    EXPECT_EQ(Global(state, "f2"), "nil");
    EXPECT_EQ(Global(state, "e2"), "precompiled chunks are not accepted");
    EXPECT_EQ(Global(state, "f3()"), "3");
    EXPECT_EQ(Global(state, "f4()"), "4");
    // The dumped function would have set "ran", so nil shows that it was not executed.
    EXPECT_EQ(Global(state, "ran"), "nil");
}

TEST_F(ScriptServerTest, GlobalLookupThatRaisesIsLoggedNotFatal) {
    cScriptInterface* state = NewState();
    // Every read of an undefined global now raises an error. The lookup in Call therefore has to
    // run protected: an error outside a protected call makes Lua abort the process.
    ASSERT_TRUE(Run(state, "setmetatable(_G, {__index = function(_, k) error('no global ' .. k) end})"));
    state->AddIntArg(1);
    std::string log = Logged([&] { EXPECT_FALSE(state->Call("handler")); });
    EXPECT_NE(log.find("no global handler"), std::string::npos) << log;
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(ScriptServerTest, LogJoinsItsArgumentsAsText) {
    cScriptInterface* state = NewState();
    std::string log = Logged([&] { Run(state, "log(1, 'a', nil)\nlog('%s%n')\nlog()"); });
    // Arguments are joined without a separator, nil adds nothing, and each call ends its line.
    // '%s%n' comes out unchanged, so script text is not used as a format string, and log() without
    // arguments writes an empty line.
    EXPECT_EQ(log, "1a\n%s%n\n\n");
}

TEST_F(ScriptServerTest, ResultsOfAGameFunction) {
    m_server->RegisterFunction("two", MakeStaticScriptDelegate(&ReturnTwoInts));
    m_server->RegisterFunction("many", MakeStaticScriptDelegate(&ReturnMany));
    m_server->RegisterFunction("emptied", MakeStaticScriptDelegate(&ReturnAndEmpty));
    cScriptInterface* state = NewState();
    // select(100, many()) gives the values from the hundredth on, so "last" being 100 shows that
    // the order was kept up to the end.
    EXPECT_TRUE(Run(state, "a, b = two()\nn = select('#', many())\nlast = select(100, many())\n"
                           "gone = select('#', emptied(1, 2, 3))"));
    EXPECT_EQ(Global(state, "gone"), "0");
    EXPECT_EQ(Global(state, "a .. ',' .. b"), "4,5");
    EXPECT_EQ(Global(state, "n"), "100");
    EXPECT_EQ(Global(state, "last"), "100");
    // Many queued arguments fit as well.
    ASSERT_TRUE(Run(state, "function count(...) return select('#', ...) end"));
    // Far more than the 20 free stack slots Lua guarantees, so the call has to make room before it
    // pushes them.
    for (int i = 0; i < 500; ++i)
        state->AddIntArg(i);
    ASSERT_TRUE(state->Call("count"));
    EXPECT_EQ(lua_tointeger(state->GetState(), -1), 500);
}

// A game function that calls back into the state that called it.
struct sCallBack {
    // Must be set before a script can reach either function, since both use it to find the state
    // they were called from.
    cScriptServer* server = nullptr;
    bool innerResult = false;
    bool innerNoResult = true;
    bool foundFromCoroutine = false;
    std::string ownArgument;

    // Makes two nested calls while its own call is unfinished: "inner" gets 41 and returns a
    // value, "none" returns nothing. A result is pushed before them and one after, so the test can
    // see whether the nested calls disturbed this call's part of the stack.
    void Run(cScriptCallback& callback) {
        cScriptInterface* state = server->GetInterfaceByState(callback.GetState());
        if (!state)
            return;
        callback.ReturnString("before");
        state->AddIntArg(41);
        state->Call("inner");
        state->PopBoolResult(innerResult);
        state->Call("none");
        // Set to true just before the read, so a false afterwards can only have been written by
        // PopBoolResult.
        innerNoResult = true;
        state->PopBoolResult(innerNoResult);
        // Its own arguments and the result pushed before are still there.
        callback.GetString(1, ownArgument);
        callback.ReturnString("after");
    }
    // GetState gives the thread of the coroutine here, not the main state the interface was made
    // with. The lookup still has to lead to the same interface.
    void FromCoroutine(cScriptCallback& callback) {
        cScriptInterface* state = server->GetInterfaceByState(callback.GetState());
        foundFromCoroutine = state != nullptr;
        if (state) {
            state->AddIntArg(1);
            state->Call("inner");
        }
        callback.ReturnInt(7);
    }
};

TEST_F(ScriptServerTest, GameFunctionCallingBackKeepsTheCallersStack) {
    // The delegates refer to this local object, so no script may call them after the test body has
    // ended.
    sCallBack callBack;
    callBack.server = m_server;
    m_server->RegisterFunction("callback", MemberDelegate(&callBack, &sCallBack::Run));
    m_server->RegisterFunction("fromco", MemberDelegate(&callBack, &sCallBack::FromCoroutine));
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "function inner(x) seen = x; return x == 41 end\n"
                           "function none(...) nonecount = select('#', ...) end\n"
                           "function outer(a, b)\n"
                           "  local local1 = 'kept'\n"
                           "  local r1, r2 = callback(a)\n"
                           "  return a, b, local1, r1, r2\n"
                           "end"));
    state->AddStringArg("A");
    state->AddStringArg("B");
    ASSERT_TRUE(state->Call("outer"));
    lua_State* L = state->GetState();
    // The five values are a, b, the local and the two results of callback(). A nested call that
    // cleared the whole stack would have lost the first three.
    ASSERT_EQ(state->GetTop(), 5);
    EXPECT_STREQ(lua_tostring(L, 1), "A");
    EXPECT_STREQ(lua_tostring(L, 2), "B");
    EXPECT_STREQ(lua_tostring(L, 3), "kept");
    EXPECT_STREQ(lua_tostring(L, 4), "before");
    EXPECT_STREQ(lua_tostring(L, 5), "after");
    // inner(41) returns "x == 41", so true proves that the argument went in and the result came
    // out.
    EXPECT_TRUE(callBack.innerResult);
    EXPECT_FALSE(callBack.innerNoResult); // no result: not the caller's argument read as true
    EXPECT_EQ(callBack.ownArgument, "A");
    EXPECT_EQ(Global(state, "seen"), "41");
    EXPECT_EQ(Global(state, "nonecount"), "0"); // the outer call's arguments were not passed again

    // From inside a coroutine the state is found through the registry shared by its threads.
    EXPECT_TRUE(Run(state, "seen = nil\n"
                           "co = coroutine.wrap(function() local r = fromco() coroutine.yield(r) end)\n"
                           "got = co()"));
    EXPECT_TRUE(callBack.foundFromCoroutine);
    EXPECT_EQ(Global(state, "got"), "7");
    EXPECT_EQ(Global(state, "seen"), "1");
}

// inner calls callback, whose Run calls inner again without an end. Each round nests further C
// calls, so a limit has to stop it before the process runs out of stack.
TEST_F(ScriptServerTest, EndlessCallBackEndsInAnError) {
    sCallBack callBack;
    callBack.server = m_server;
    m_server->RegisterFunction("callback", MemberDelegate(&callBack, &sCallBack::Run));
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "function inner() return callback() end"));
    std::string log = Logged([&] { state->Call("inner"); });
    // Every level may add to the log, so a failure prints only its beginning.
    EXPECT_NE(log.find("stack overflow"), std::string::npos) << log.substr(0, 300);
}

TEST_F(ScriptServerTest, StatesOutliveTheServerQuietly) {
    m_server->RegisterFunction("count", MakeStaticScriptDelegate(&Count));
    // Made directly and not through NewState, because it has to live past DestroyAll; it is
    // released by hand at the end.
    cScriptInterface* state = m_server->CreateInterface();
    ASSERT_TRUE(Run(state, "function f() count() return 1 end"));
    SingletoneBase::DestroyAll();
    // Without a server, count() finds nothing to run and does nothing, but the script around it
    // still completes, so the call succeeds.
    EXPECT_TRUE(state->Call("f"));
    EXPECT_EQ(g_calls, 0);
    // A later server's function of the same name is found by the name, not by whatever the later server
    // registered first.
    m_server = cScriptServer::Create();
    // The fillers do not touch g_calls. If the old state picked a function by its place in the new
    // server, the count below would stay 0.
    for (int i = 0; i < 20; ++i)
        m_server->RegisterFunction("filler" + std::to_string(i), MakeStaticScriptDelegate(&ReturnMany));
    m_server->RegisterFunction("count", MakeStaticScriptDelegate(&CountTwice));
    EXPECT_TRUE(state->Call("f"));
    EXPECT_EQ(g_calls, 2);
    cScriptServer::ReleaseInterface(state);
}

// Each function answers with its own number.
struct sNumbered {
    int number = 0;
    void Run(cScriptCallback& callback) { callback.ReturnInt(number); }
};

// More functions than a state's calls can reach directly (the rest go through their closure's binding), made
// again by a second server after the first went: every name calls its own function.
TEST_F(ScriptServerTest, EveryOneOfManyFunctionsCallsItsOwn) {
    const int kFunctions = 1200;
    // Sized once and never grown, because the delegates hold the addresses of its elements and a
    // reallocation would leave them pointing at freed memory.
    std::vector<sNumbered> numbered(kFunctions);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kFunctions; ++i) {
            // The numbers differ between the rounds: f7 answers 7 in the first and 14 in the
            // second. A binding left over from the first server would give the wrong number.
            numbered[size_t(i)].number = i * (round + 1);
            m_server->RegisterFunction("f" + std::to_string(i),
                                       MemberDelegate(&numbered[size_t(i)], &sNumbered::Run));
        }
        cScriptInterface* state = NewState();
        // The loop calls each function by its name and stops at the first wrong answer, so a
        // failure shows the index of that function. -1 means all were right.
        ASSERT_TRUE(Run(state, "wrong = -1 for i = 0, " + std::to_string(kFunctions - 1) +
                                   " do if _G['f' .. i]() ~= i * " + std::to_string(round + 1) +
                                   " then wrong = i break end end"));
        EXPECT_EQ(Global(state, "wrong"), "-1");
        for (cScriptInterface* made : m_made)
            cScriptServer::ReleaseInterface(made);
        // The states were just released, and TearDown would release them a second time if they
        // stayed listed.
        m_made.clear();
        SingletoneBase::DestroyAll();
        // The old pointer is no longer valid after DestroyAll. The next round needs a new server.
        m_server = cScriptServer::Create();
    }
}

// A game function that replaces or erases itself while it runs, as a screen that rebuilds its handlers
// from inside one of them would.
struct sSelfReplacing {
    cScriptServer* server = nullptr;
    int calls = 0;
    // The first call puts CountTwice in its own place and the second erases the name, in both
    // cases while the delegate being replaced is still running.
    void Run(cScriptCallback& callback) {
        ++calls;
        server->RegisterFunction("self", calls % 2 ? MakeStaticScriptDelegate(&CountTwice) : cScriptFunction());
        // Still uses the object after its delegate was removed from the server, so the running
        // call needs a function that stays valid until it returns.
        callback.ReturnInt(calls);
    }
};

TEST_F(ScriptServerTest, FunctionReplacedWhileItRunsFinishesItsCall) {
    sSelfReplacing replacing;
    replacing.server = m_server;
    m_server->RegisterFunction("self", MemberDelegate(&replacing, &sSelfReplacing::Run));
    cScriptInterface* state = NewState();
    EXPECT_TRUE(Run(state, "first = self()"));
    EXPECT_EQ(Global(state, "first"), "1");
    EXPECT_TRUE(Run(state, "self()"));
    // The second call of self() no longer reaches the object: it ran CountTwice, which adds 2 and
    // leaves "calls" at 1.
    EXPECT_EQ(g_calls, 2); // the replacement ran
    // Brought back (an equal function), it runs again and this time erases the name.
    m_server->RegisterFunction("self", MemberDelegate(&replacing, &sSelfReplacing::Run));
    // The first self() is the object's second call, so it returns 2 and erases the name. The
    // self() on the next line then does nothing and gives no values.
    EXPECT_TRUE(Run(state, "second = self()\nn = select('#', self())"));
    EXPECT_EQ(Global(state, "second"), "2");
    EXPECT_EQ(Global(state, "n"), "0");
    EXPECT_FALSE(m_server->HasFunction("self"));
}

// Arguments beyond the first twenty and results beyond the stack Lua guarantees a function on entry.
void SumAndEcho(cScriptCallback& callback) {
    // Returns the sum, then every argument again, then the text of a missing argument. For (4, 5)
    // that is 9, 4, 5 and an empty string.
    int count = callback.GetArgCount();
    int sum = 0, value = 0;
    // Runs five indexes past the last argument; these must add 0 even when the stack holds other
    // values there.
    for (int i = 1; i <= count + 5; ++i)
        sum += callback.GetInt(i, value);
    std::string missing = "unset";
    callback.GetString(count + 1, missing);
    callback.ReturnInt(sum);
    // Reads arguments while results are being pushed, so the growing list of results must not be
    // taken for arguments or move them.
    for (int i = 1; i <= count; ++i)
        callback.ReturnInt(callback.GetInt(i, value));
    callback.ReturnString(missing);
}

TEST_F(ScriptServerTest, ManyArgumentsAndResults) {
    m_server->RegisterFunction("sum", MakeStaticScriptDelegate(&SumAndEcho));
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "local t = {} for i = 1, 60 do t[i] = i end\n"
                           "r = {sum(unpack(t))}\n"
                           "few = {sum(4, 5)}"));
    // 60 arguments give 1 + 60 + 1 = 62 results, and the sum of 1 to 60 is 60 * 61 / 2 = 1830.
    EXPECT_EQ(Global(state, "#r"), "62");
    EXPECT_EQ(Global(state, "r[1]"), "1830");
    EXPECT_EQ(Global(state, "r[61]"), "60");
    EXPECT_EQ(Global(state, "r[62]"), "");
    EXPECT_EQ(Global(state, "few[1] .. ',' .. few[2] .. ',' .. few[3]"), "9,4,5");
}

TEST_F(ScriptServerTest, CallsByManyNamesAndThroughTheGlobalsMetatable) {
    cScriptInterface* state = NewState();
    std::string text = "function count(...) return select('#', ...) end\n";
    for (int i = 0; i < 40; ++i)
        text += "function f" + std::to_string(i) + "(a, b) return a + b + " + std::to_string(i) + " end\n";
    // "lazy" is handed out by __index and never stored in _G, so it has to be found through the
    // metatable on both calls. For any other unknown name __index returns nil, and Call reports
    // false.
    text += "setmetatable(_G, {__index = function(_, k) if k == 'lazy' then return count end end})";
    ASSERT_TRUE(Run(state, text));
    // Every name twice: once to learn it, once from what was learnt, more names than are kept.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(i);
            state->AddIntArg(1);
            state->AddFloatArg(0.5f);
            ASSERT_TRUE(state->Call("f" + std::to_string(i)));
            // Function number i returns 1 + 0.5 + i, so a name mixed up with another one gives a
            // different number.
            EXPECT_EQ(lua_tonumber(state->GetState(), -1), 1.5 + i);
        }
    }
    for (int round = 0; round < 2; ++round) {
        state->AddIntArg(1);
        state->AddIntArg(2);
        ASSERT_TRUE(state->Call("lazy"));
        EXPECT_EQ(lua_tointeger(state->GetState(), -1), 2);
        EXPECT_FALSE(state->Call("missing"));
    }
}

// Queues strings from inside a call: one call back into the state, and one left for the next call.
struct sQueueInside {
    cScriptServer* server = nullptr;
    // Queues and calls while the outer call is still running. The last string is queued but not
    // called, so it waits in the queue after this function returns.
    void Run(cScriptCallback& callback) {
        cScriptInterface* state = server->GetInterfaceByState(callback.GetState());
        state->AddStringArg("inner one");
        state->AddIntArg(7);
        state->Call("record");
        state->AddStringArg("left for later");
    }
};

TEST_F(ScriptServerTest, ArgumentsQueuedDuringACallStayApart) {
    // The outer function records its own arguments before and after inside(), so the first and
    // third entries must be equal. The second must hold only what was queued inside, "inner one"
    // and 7.
    sQueueInside inside;
    inside.server = m_server;
    m_server->RegisterFunction("inside", MemberDelegate(&inside, &sQueueInside::Run));
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "seen = {}\n"
                           "function record(...) seen[#seen + 1] = table.concat({...}, '|') end\n"
                           "function outer(...) record(...) inside() record(...) end"));
    state->AddStringArg("outer one");
    state->AddStringArg("outer two");
    ASSERT_TRUE(state->Call("outer"));
    EXPECT_EQ(Global(state, "table.concat(seen, ';')"),
              "outer one|outer two;inner one|7;outer one|outer two");
    // What was queued and never called goes with the next call.
    state->AddIntArg(3);
    // The leftover string was queued before the 3, so it comes first in "left for later|3".
    ASSERT_TRUE(state->Call("record"));
    EXPECT_EQ(Global(state, "seen[4]"), "left for later|3");
}

TEST_F(ScriptServerTest, InterfaceByState) {
    cScriptInterface* a = NewState();
    cScriptInterface* b = NewState();
    EXPECT_EQ(m_server->GetInterfaceByState(a->GetState()), a);
    EXPECT_EQ(m_server->GetInterfaceByState(b->GetState()), b);
    lua_State* plain = luaL_newstate();
    // A Lua state the server did not make is a valid state without an interface, and has to give
    // null.
    EXPECT_EQ(m_server->GetInterfaceByState(plain), nullptr);
    lua_close(plain);
    EXPECT_EQ(m_server->GetInterfaceByState(nullptr), nullptr);
}

// A window that calls back when it closes keeps the id: a released script's address may be handed to
// the next script, its id never is.
TEST_F(ScriptServerTest, InterfaceByIdFindsOnlyTheLiveScript) {
    // Made directly, because the test releases it itself and TearDown would otherwise release it
    // again.
    cScriptInterface* first = m_server->CreateInterface();
    const uint64_t firstId = first->GetId();
    // Ids are never 0, which leaves 0 free to mean no script; the lookup of 0 below gives null.
    EXPECT_NE(firstId, 0u);
    EXPECT_EQ(m_server->GetInterfaceById(firstId), first);
    cScriptServer::ReleaseInterface(first);
    EXPECT_EQ(m_server->GetInterfaceById(firstId), nullptr);

    // Made until one lands where the first one was, so the pointer alone would pass for it.
    std::vector<cScriptInterface*> later;
    cScriptInterface* reused = nullptr;
    // The states stay alive while the loop runs, so each try gets a different address. Whether the
    // first address comes back is up to the allocator, so the loop gives up after 64 tries and the
    // checks on the ids hold either way.
    for (int i = 0; i < 64 && !reused; ++i) {
        later.push_back(NewState());
        if (later.back() == first)
            reused = later.back();
    }
    for (cScriptInterface* made : later) {
        EXPECT_NE(made->GetId(), firstId);
        EXPECT_EQ(m_server->GetInterfaceById(made->GetId()), made);
    }
    // The old id must find nothing even if a new script now has the address of the first one.
    EXPECT_EQ(m_server->GetInterfaceById(firstId), nullptr);
    EXPECT_EQ(m_server->GetInterfaceById(0), nullptr);
}

// The loading thread registers functions while the main thread runs scripts.
TEST_F(ScriptServerTest, RegistrationWhileScriptsRun) {
    // One thread keeps replacing and erasing "count" while this one calls it and makes new states.
    // What is tested is that both can use the server's functions at the same time.
    m_server->RegisterFunction("count", MakeStaticScriptDelegate(&Count));
    cScriptInterface* state = NewState();
    ASSERT_TRUE(Run(state, "function f() for i = 1, 20 do count() end end"));
    std::atomic<bool> stop{false};
    std::thread registrar([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Even rounds erase "count" and odd ones bring it back, so a running script meets it
            // in both conditions.
            m_server->RegisterFunction("count", i % 2 ? MakeStaticScriptDelegate(&Count) : cScriptFunction());
            m_server->RegisterFunction("other" + std::to_string(i % 7), MakeStaticScriptDelegate(&Count));
        }
    });
    for (int i = 0; i < 200; ++i) {
        state->Call("f");
        // Making a state reads the set of registered functions, so this too overlaps with the
        // changes of the other thread. The 200 states are released in TearDown.
        NewState();
    }
    stop = true;
    // The thread uses m_server and the local "stop", so it must have ended before the test body
    // returns and TearDown destroys the server.
    registrar.join();
    // Only an upper limit can be checked, since calls made while "count" is erased do nothing: 200
    // events with 20 calls each give at most 4000. g_calls needs no lock because scripts run on
    // this thread only.
    EXPECT_LE(g_calls, 200 * 20);
}

} // namespace
