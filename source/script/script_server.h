#pragma once
// The registry of Lua-callable engine and game functions, and the live script states.
// A state defines the functions registered before it was made. Each of its globals is bound to the
// server's entry of that name, which lives on after an erase: a replaced function keeps working there,
// an erased one does nothing, and one registered again under the name works again. A call of a function
// the state lacks, erased or never defined there, is logged the first time in each state for each name.

#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>

extern "C" {
#include <lua.h>
}

#include "source/delegate.h"
#include "source/shared_ptr.h"
#include "source/singleton.h"
#include "source/thread.h"

class cScriptInterface;

// What a Lua-callable function gets: its arguments by position and a way to return values.
// A missing or mistyped argument reads as 0, false or "" and nothing is reported.
class cScriptCallback {
public:
    cScriptCallback(lua_State* state, const std::string& name)
        : m_state(state), m_ownName(new std::string(name)), m_name(m_ownName.get()) {}
    cScriptCallback(const cScriptCallback&) = delete;
    cScriptCallback& operator=(const cScriptCallback&) = delete;

    // The readers and ReturnInt and ReturnBool are inline: every game function's call goes through them.
    int GetArgCount() { return lua_gettop(m_state); }
    // A number, or a string that reads as one, truncated toward zero and held to the int range;
    // anything else 0.
    int GetInt(int index, int& out) {
        out = 0;
        if (!HasArg(index))
            return out;
        // Converted here rather than by lua_tointeger: a script's 1e20 or nan must not reach an
        // out-of-range conversion.
        // Inside the open range below, truncation lands in the int range; nan fails both comparisons.
        double value = lua_tonumber(m_state, index);
        if (value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
            value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
            out = static_cast<int>(value);
        else if (value > 0.0)
            out = std::numeric_limits<int>::max();
        else if (value < 0.0)
            out = std::numeric_limits<int>::min();
        return out;
    }
    float GetFloat(int index, float& out) {
        out = 0.0f;
        if (!HasArg(index))
            return out;
        double value = lua_tonumber(m_state, index);
        const double largest = std::numeric_limits<float>::max();
        if (value > largest)
            out = std::numeric_limits<float>::infinity();
        else if (value < -largest)
            out = -std::numeric_limits<float>::infinity();
        else
            out = static_cast<float>(value);
        return out;
    }
    // nil, false and a missing argument are false; 0 and "" are true.
    bool GetBool(int index, bool& out) {
        out = HasArg(index) && lua_toboolean(m_state, index) != 0;
        return out;
    }
    // A string as it is, a number as Lua writes it, anything else "".
    const std::string& GetString(int index, std::string& out);

    // Each pushes one result; a value that no longer fits on the Lua stack is dropped with a log line.
    void ReturnInt(int value) {
        if (!MakeRoom())
            return;
        lua_pushinteger(m_state, value);
        ++m_resultCount;
    }
    void ReturnBool(bool value) {
        if (!MakeRoom())
            return;
        lua_pushboolean(m_state, value ? 1 : 0);
        ++m_resultCount;
    }
    void ReturnString(const std::string& value);

    // The state itself, for calls back into it (and anything else that may change its stack).
    lua_State* GetState() const {
        m_stateLent = true;
        return m_state;
    }
    const std::string& GetName() const { return *m_name; }
    int GetResultCount() const { return m_resultCount; }

private:
    friend class cScriptServer;
    // The dispatcher's, made on entry to a C function: the name is the entry's own, which outlives the
    // call, so it is not copied.
    cScriptCallback(lua_State* state, const std::string* name);

    bool HasArg(int index) {
        // One comparison for 1..m_reach (an index below 1 wraps to above it).
        if (static_cast<uint32_t>(index) - 1u < static_cast<uint32_t>(m_reach))
            return true;
        return index >= 1 && index <= lua_gettop(m_state);
    }
    bool MakeRoom() {
        if (m_room > 0) {
            --m_room;
            return true;
        }
        return AskForRoom();
    }
    bool AskForRoom();

    lua_State* m_state;
    std::unique_ptr<std::string> m_ownName;
    const std::string* m_name;
    int32_t m_resultCount = 0;
    // What Lua guarantees a C function on entry: indexes up to m_reach may be read without asking for
    // the top (above it they read as none), and m_room more values may be pushed without asking for
    // room. Both 0 for a callback made elsewhere.
    int32_t m_reach = 0;
    int32_t m_room = 0;
    // Whether the state was handed out: only then can the stack hold fewer values than were returned.
    mutable bool m_stateLent = false;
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
    // The live interface with that id (cScriptInterface::GetId), or null once it has been released.
    cScriptInterface* GetInterfaceById(uint64_t id);

    // The C function behind a registered global: it finds the function through the closure's binding.
    static int Dispatch(lua_State* state);

private:
    struct sEntry;
    class cDirectSlots;

    // A closure without an entry, or one whose server has gone: the name is looked up in the server
    // of today.
    static int DispatchByName(lua_State* state);
    // The call of the entry's function, or of what its name means today when it has none.
    static int DispatchEntry(lua_State* state, sEntry* entry);
    // The C function of a closure bound to direct slot I: the entry is read from the slot, without asking
    // the state for the binding.
    template <size_t I> static int DispatchDirect(lua_State* state);
    static int Run(lua_State* state, sEntry* entry, cDelegate<cScriptCallback&>* function);

    // Entries stay after an erase (empty) so that the states bound to them find the name again when it
    // is registered anew; they are shared with those states' closures.
    std::map<std::string, sEntry*> m_functions;
    std::list<cScriptInterface*> m_interfaces;
    cCriticalSection m_lock;
};
