#pragma once
// One Lua 5.1 state of one script, with the queue of arguments for the next call into it.
// A state opens only the base library (with coroutines), math, string and table; content scripts are
// source text only, so precompiled chunks are refused everywhere and dofile and loadfile do not exist.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
class cMemoryStream;

// One queued argument of the next call.
class cScriptArg {
public:
    explicit cScriptArg(lua_State* state) : m_state(state) {}
    virtual ~cScriptArg() = default;
    virtual void Push() = 0;

protected:
    lua_State* m_state;
};

class cIntArg : public cScriptArg {
public:
    cIntArg(lua_State* state, int32_t value) : cScriptArg(state), m_value(value) {}
    void Push() override;

private:
    int32_t m_value;
};

class cFloatArg : public cScriptArg {
public:
    cFloatArg(lua_State* state, float value) : cScriptArg(state), m_value(value) {}
    void Push() override;

private:
    float m_value;
};

class cStringArg : public cScriptArg {
public:
    cStringArg(lua_State* state, const std::string& value) : cScriptArg(state), m_value(value) {}
    void Push() override;

private:
    std::string m_value;
};

using lua_CFunction = int (*)(lua_State*);

class cScriptInterface {
public:
    // Made by cScriptServer::CreateInterface, which also defines the registered functions in it.
    cScriptInterface();
    ~cScriptInterface();
    cScriptInterface(const cScriptInterface&) = delete;
    cScriptInterface& operator=(const cScriptInterface&) = delete;

    // The interface a state (or a coroutine of it) belongs to; null for a state not made here.
    static cScriptInterface* FromState(lua_State* state);

    // Defines the global as a C closure whose first upvalue is the name as a Lua string.
    bool RegisterFunction(const std::string& name, lua_CFunction function);

    void AddIntArg(int32_t value);
    void AddFloatArg(float value);
    void AddStringArg(const std::string& value);

    // Calls the global Lua function of that name with the queued arguments, which are used up either
    // way. A global that is not a function is no error: the arguments are dropped and nothing is
    // logged. Errors are logged. From the game the stack is emptied first and the results stay on it;
    // a call made while this state is already running Lua (a game function calling back) leaves the
    // running caller's stack exactly as it was and keeps only its last result for PopBoolResult.
    // Returns whether a function ran without error.
    bool Call(const std::string& name);
    // The last result of the last call as a boolean (nil and false are false), popped; false when
    // there is none or the call failed.
    bool PopBoolResult(bool& result);
    int GetTop();

    // Compiles and runs script text; compile and run-time errors are logged. The name, when given, is
    // the chunk name in messages and guards against the script "using" itself.
    bool RunChunk(cMemoryStream& text, const std::string& name = std::string());
    bool RunChunk(const char* text, size_t size, const std::string& name = std::string());

    lua_State* GetState() const { return m_state; }

    // The protected part of Call: the global lookup, the arguments and the call itself.
    static int CallProtected(lua_State* state);

    // The "using" helpers: the names whose text is running in this state now (outermost first).
    bool IsRunning(const std::string& name) const;
    void PushRunning(const std::string& name) { m_running.push_back(name); }
    void PopRunning() { m_running.pop_back(); }

private:
    struct sCall;
    // Where the last call's result is: none, kept aside (nested calls), or on the stack.
    enum eResult { kResultNone, kResultFalse, kResultTrue, kResultOnStack };

    std::vector<cScriptArg*> m_arguments;
    lua_State* m_state = nullptr;
    // Calls and chunks of this state now running (a game function may call back into it).
    int m_depth = 0;
    eResult m_result = kResultNone;
    std::vector<std::string> m_running;
};

// Text of the value at the index for a log line: strings and numbers as Lua writes them, anything
// else described by its type (error({}) raises a table, not a message).
std::string DescribeScriptValue(lua_State* state, int index);

// Lua's precompiled chunks begin with its signature byte; content scripts must be source text.
bool IsPrecompiledScript(const char* text, size_t size);
