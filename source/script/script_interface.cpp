#include "source/script/script_interface.h"

#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "source/log.h"
#include "source/script/script_resource.h"
#include "source/string_utils.h"
#include "sources/win32/memory_stream.h"

namespace {

// Registry keys: their addresses are the keys.
char g_interfaceKey;
char g_callKey;

// Replaces the loaders that would take precompiled chunks. Run once in every new state; the locals
// keep the originals out of the script's reach.
const char kLoaderGuard[] =
    "local rawload, rawloadstring, type, byte = load, loadstring, type, string.byte\n"
    "local refused = 'precompiled chunks are not accepted'\n"
    "loadstring = function(text, name)\n"
    "  if type(text) == 'string' and byte(text, 1) == 27 then return nil, refused end\n"
    "  return rawloadstring(text, name)\n"
    "end\n"
    "load = function(reader, name)\n"
    "  local first = true\n"
    "  return rawload(function()\n"
    "    local piece = reader()\n"
    "    if first and type(piece) == 'string' and piece ~= '' then\n"
    "      first = false\n"
    "      if byte(piece, 1) == 27 then error(refused, 0) end\n"
    "    end\n"
    "    return piece\n"
    "  end, name)\n"
    "end\n";

// Sets up a new state; runs protected, so a failure is an error status, not a panic.
int InitState(lua_State* state) {
    void* self = lua_touserdata(state, 1);
    const struct {
        const char* name;
        lua_CFunction open;
    } libraries[] = {{"", luaopen_base}, // also opens "coroutine"
                     {LUA_MATHLIBNAME, luaopen_math},
                     {LUA_STRLIBNAME, luaopen_string},
                     {LUA_TABLIBNAME, luaopen_table}};
    for (const auto& library : libraries) {
        lua_pushcfunction(state, library.open);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    // Content scripts must not read files of their own.
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    if (luaL_loadbuffer(state, kLoaderGuard, sizeof kLoaderGuard - 1, "=loader guard") != 0)
        lua_error(state);
    lua_call(state, 0, 0);

    // Kept in the registry, which every coroutine of the state shares.
    lua_pushlightuserdata(state, &g_interfaceKey);
    lua_pushlightuserdata(state, self);
    lua_rawset(state, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(state, &g_callKey);
    lua_pushcfunction(state, &cScriptInterface::CallProtected);
    lua_rawset(state, LUA_REGISTRYINDEX);

    lua_pushcfunction(state, &ScriptUsing);
    lua_setglobal(state, "using");
    return 0;
}

struct sRegistration {
    const std::string* name;
    lua_CFunction function;
};

int RegisterProtected(lua_State* state) {
    const sRegistration* registration = static_cast<const sRegistration*>(lua_touserdata(state, 1));
    const std::string& name = *registration->name;
    lua_pushlstring(state, name.data(), name.size());
    lua_pushlstring(state, name.data(), name.size());
    lua_pushcclosure(state, registration->function, 1);
    lua_settable(state, LUA_GLOBALSINDEX);
    return 0;
}

} // namespace

bool IsPrecompiledScript(const char* text, size_t size) {
    return text && size > 0 && text[0] == LUA_SIGNATURE[0];
}

std::string DescribeScriptValue(lua_State* state, int index) {
    int type = lua_type(state, index);
    if (type == LUA_TSTRING) {
        size_t size = 0;
        const char* text = lua_tolstring(state, index, &size);
        return std::string(text, size);
    }
    if (type == LUA_TNUMBER) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(state, index)));
        return buffer;
    }
    if (type == LUA_TNONE)
        return "(no error object)";
    return std::string("(error object is a ") + lua_typename(state, type) + " value)";
}

void cIntArg::Push() {
    lua_pushinteger(m_state, m_value);
}

void cFloatArg::Push() {
    lua_pushnumber(m_state, static_cast<double>(m_value));
}

void cStringArg::Push() {
    lua_pushlstring(m_state, m_value.data(), m_value.size());
}

cScriptInterface::cScriptInterface() {
    lua_State* state = luaL_newstate();
    if (!state) {
        ZT_LOG(2, "Could not create a script state");
        return;
    }
    if (lua_cpcall(state, &InitState, this) != 0) {
        ZT_LOG(2, "Could not set up a script state: %s", DescribeScriptValue(state, -1).c_str());
        lua_close(state);
        return;
    }
    m_state = state;
}

cScriptInterface::~cScriptInterface() {
    DeleteAllPointers(m_arguments);
    if (m_state)
        lua_close(m_state);
    m_state = nullptr;
}

cScriptInterface* cScriptInterface::FromState(lua_State* state) {
    if (!state || !lua_checkstack(state, 1))
        return nullptr;
    lua_pushlightuserdata(state, &g_interfaceKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    void* self = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return static_cast<cScriptInterface*>(self);
}

bool cScriptInterface::RegisterFunction(const std::string& name, lua_CFunction function) {
    if (!m_state || !function)
        return false;
    sRegistration registration{&name, function};
    if (lua_cpcall(m_state, &RegisterProtected, &registration) != 0) {
        ZT_LOG(2, "Could not define the script function %s: %s", name.c_str(),
               DescribeScriptValue(m_state, -1).c_str());
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

void cScriptInterface::AddIntArg(int32_t value) {
    m_arguments.push_back(new cIntArg(m_state, value));
}

void cScriptInterface::AddFloatArg(float value) {
    m_arguments.push_back(new cFloatArg(m_state, value));
}

void cScriptInterface::AddStringArg(const std::string& value) {
    m_arguments.push_back(new cStringArg(m_state, value));
}

struct cScriptInterface::sCall {
    const std::string* name;
    const std::vector<cScriptArg*>* arguments;
    bool found;
};

// Runs under lua_pcall: the global lookup may meet a metamethod that raises, and pushing the arguments
// may run out of stack or memory.
int cScriptInterface::CallProtected(lua_State* state) {
    sCall* call = static_cast<sCall*>(lua_touserdata(state, 1));
    lua_pushlstring(state, call->name->data(), call->name->size());
    lua_gettable(state, LUA_GLOBALSINDEX);
    if (!lua_isfunction(state, -1))
        return 0;
    call->found = true;
    size_t count = call->arguments->size();
    if (count > LUAI_MAXCSTACK)
        return luaL_error(state, "too many arguments (%d) for %s", static_cast<int>(count),
                          call->name->c_str());
    luaL_checkstack(state, static_cast<int>(count), "too many arguments");
    for (cScriptArg* argument : *call->arguments)
        argument->Push();
    lua_call(state, static_cast<int>(count), LUA_MULTRET);
    return lua_gettop(state) - 1;
}

bool cScriptInterface::Call(const std::string& name) {
    // Taken now: a game function that queues and calls back during this call starts its own queue.
    std::vector<cScriptArg*> arguments;
    arguments.swap(m_arguments);
    m_result = kResultNone;
    bool ran = false;
    if (m_state) {
        lua_State* state = m_state;
        const bool nested = m_depth > 0;
        // Only a call from the game may empty the stack: a nested one would wipe the running caller's
        // arguments and results.
        const int base = nested ? lua_gettop(state) : 0;
        lua_settop(state, base);
        if (!lua_checkstack(state, 2)) {
            ZT_LOG(2, "Script stack full, %s not called", name.c_str());
        } else {
            sCall call{&name, &arguments, false};
            lua_pushlightuserdata(state, &g_callKey);
            lua_rawget(state, LUA_REGISTRYINDEX);
            lua_pushlightuserdata(state, &call);
            ++m_depth;
            int status = lua_pcall(state, 1, LUA_MULTRET, 0);
            --m_depth;
            if (status != 0) {
                ZT_LOG(2, "%s\n", DescribeScriptValue(state, -1).c_str());
                lua_settop(state, base);
            } else if (nested) {
                // Only the last result survives, outside the stack.
                if (lua_gettop(state) > base)
                    m_result = lua_toboolean(state, -1) ? kResultTrue : kResultFalse;
                lua_settop(state, base);
            } else {
                m_result = kResultOnStack;
            }
            ran = status == 0 && call.found;
        }
    }
    DeleteAllPointers(arguments);
    return ran;
}

bool cScriptInterface::PopBoolResult(bool& result) {
    result = false;
    switch (m_result) {
    case kResultTrue:
        result = true;
        m_result = kResultNone;
        break;
    case kResultFalse:
        m_result = kResultNone;
        break;
    case kResultOnStack:
        if (m_state && m_depth == 0 && lua_gettop(m_state) > 0) {
            result = lua_toboolean(m_state, -1) != 0;
            lua_pop(m_state, 1);
        }
        break;
    case kResultNone:
        break;
    }
    return result;
}

int cScriptInterface::GetTop() {
    return m_state ? lua_gettop(m_state) : 0;
}

bool cScriptInterface::RunChunk(cMemoryStream& text, const std::string& name) {
    return RunChunk(text.GetBuffer(), text.GetSize(), name);
}

bool cScriptInterface::RunChunk(const char* text, size_t size, const std::string& name) {
    if (!m_state)
        return false;
    if (!text)
        size = 0;
    if (IsPrecompiledScript(text, size)) {
        ZT_LOG(2, "Precompiled script %s refused: scripts are source text only\n",
               name.empty() ? "?" : name.c_str());
        return false;
    }
    m_result = kResultNone;
    lua_State* state = m_state;
    const int base = lua_gettop(state);
    if (!lua_checkstack(state, 1)) {
        ZT_LOG(2, "Script stack full, chunk not run");
        return false;
    }
    if (luaL_loadbuffer(state, text ? text : "", size, nullptr) != 0) {
        ZT_LOG(2, "%s\n", DescribeScriptValue(state, -1).c_str());
        lua_settop(state, base);
        return false;
    }
    ++m_depth;
    if (!name.empty())
        PushRunning(name);
    int status = lua_pcall(state, 0, 0, 0);
    if (!name.empty())
        PopRunning();
    --m_depth;
    if (status != 0)
        ZT_LOG(2, "%s\n", DescribeScriptValue(state, -1).c_str());
    lua_settop(state, base);
    return status == 0;
}

bool cScriptInterface::IsRunning(const std::string& name) const {
    for (const std::string& running : m_running) {
        if (running == name)
            return true;
    }
    return false;
}
