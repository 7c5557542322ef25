#pragma once
// The registry of Lua-callable engine and game functions, and the live script states.
// A state defines the functions registered before it was made; it looks them up by name at call time,
// so a replaced function keeps working there and an erased one does nothing.

#include <list>
#include <map>
#include <string>

#include "source/delegate.h"
#include "source/shared_ptr.h"
#include "source/singleton.h"
#include "source/thread.h"

struct lua_State;
class cScriptInterface;

// What a Lua-callable function gets: its arguments by position and a way to return values.
// A missing or mistyped argument reads as 0, false or "" and nothing is reported.
class cScriptCallback {
public:
    cScriptCallback(lua_State* state, const std::string& name) : m_state(state), m_name(name) {}

    int GetArgCount();
    // A number, or a string that reads as one, truncated toward zero and held to the int range;
    // anything else 0.
    int GetInt(int index, int& out);
    float GetFloat(int index, float& out);
    // nil, false and a missing argument are false; 0 and "" are true.
    bool GetBool(int index, bool& out);
    // A string as it is, a number as Lua writes it, anything else "".
    const std::string& GetString(int index, std::string& out);

    // Each pushes one result; a value that no longer fits on the Lua stack is dropped with a log line.
    void ReturnInt(int value);
    void ReturnBool(bool value);
    void ReturnString(const std::string& value);

    lua_State* GetState() const { return m_state; }
    const std::string& GetName() const { return m_name; }
    int GetResultCount() const { return m_resultCount; }

private:
    bool HasArg(int index);
    bool MakeRoom();

    lua_State* m_state;
    std::string m_name;
    int32_t m_resultCount = 0;
};

using cScriptFunction = cSharedPtr<cDelegate<cScriptCallback&>>;

// A plain function taking the callback, ready to register.
template <class R> cScriptFunction MakeStaticScriptDelegate(R (*function)(cScriptCallback&)) {
    return cScriptFunction(new cStaticDelegate<cScriptCallback&, R>(function));
}

class cScriptServer : public Singletone<cScriptServer> {
public:
    cScriptServer();
    ~cScriptServer() override;

    // An empty holder erases the name; otherwise the name's function is set or replaced. States made
    // earlier are not told.
    void RegisterFunction(const std::string& name, const cScriptFunction& function);
    bool HasFunction(const std::string& name);
    // Invokes the named function outside the server lock; an unknown name does nothing.
    void InvokeFunction(const std::string& name, cScriptCallback& callback);

    // A new state with every function registered so far.
    cScriptInterface* CreateInterface();
    // Takes the interface out of the live list (while the server exists) and deletes it.
    static void ReleaseInterface(cScriptInterface* scriptInterface);
    // The live interface whose state (or a coroutine of it) this is, or null.
    cScriptInterface* GetInterfaceByState(lua_State* state);

    // The C function behind every registered global.
    static int Dispatch(lua_State* state);

private:
    std::map<std::string, cScriptFunction> m_functions;
    std::list<cScriptInterface*> m_interfaces;
    cCriticalSection m_lock;
};
