#include "source/script/script_interface.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "source/log.h"
#include "source/script/script_resource.h"
#include "sources/win32/memory_stream.h"

namespace {

// Registry keys: their addresses are the keys.
char g_interfaceKey;
char g_callKey;
char g_bindingKey;
char g_missingKey;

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

// The __call of nil. A call of a global that holds no function is a game function this state was not given
// (the screens register theirs as they are made) or a misspelt name: it does nothing, once reported, where an
// error would end the whole event and leave the level half set up. Any other call of nil stays the error Lua
// makes of it.
int CallMissing(lua_State* state) {
    lua_Debug call;
    std::memset(&call, 0, sizeof call);
    const bool named = lua_getstack(state, 0, &call) && lua_getinfo(state, "n", &call) && call.name &&
                       call.namewhat && *call.namewhat;
    if (!named)
        return luaL_error(state, "attempt to call a nil value");
    if (std::strcmp(call.namewhat, "global") != 0)
        return luaL_error(state, "attempt to call %s '%s' (a nil value)", call.namewhat, call.name);
    cScriptInterface::ReportMissingFunction(state, call.name);
    return 0;
}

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

    // The names of the missing functions reported so far, and the metatable of nil that reports them.
    lua_pushlightuserdata(state, &g_missingKey);
    lua_newtable(state);
    lua_rawset(state, LUA_REGISTRYINDEX);
    lua_pushnil(state);
    lua_newtable(state);
    lua_pushcfunction(state, &CallMissing);
    lua_setfield(state, -2, "__call");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
    return 0;
}

// The third upvalue of a function defined with a binding: a userdata that hands the binding back when
// the state collects it.
struct sScriptFunctionBinding {
    void* binding;
    void (*release)(void*);
};

int CollectBinding(lua_State* state) {
    sScriptFunctionBinding* binding = static_cast<sScriptFunctionBinding*>(lua_touserdata(state, 1));
    if (binding && binding->release) {
        binding->release(binding->binding);
        binding->release = nullptr;
    }
    return 0;
}

struct sRegistration {
    const std::string* name;
    lua_CFunction function;
    sScriptFunctionBinding binding;
    // Set once the state owns the binding (its userdata will be collected).
    bool owned;
};

int RegisterProtected(lua_State* state) {
    sRegistration* registration = static_cast<sRegistration*>(lua_touserdata(state, 1));
    const std::string& name = *registration->name;
    lua_pushlstring(state, name.data(), name.size());
    lua_pushlstring(state, name.data(), name.size());
    int upvalues = 1;
    if (registration->binding.release) {
        // The metatable first: once the userdata has it, the state owns the binding.
        lua_pushlightuserdata(state, &g_bindingKey);
        lua_rawget(state, LUA_REGISTRYINDEX);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushcfunction(state, &CollectBinding);
            lua_setfield(state, -2, "__gc");
            lua_pushlightuserdata(state, &g_bindingKey);
            lua_pushvalue(state, -2);
            lua_rawset(state, LUA_REGISTRYINDEX);
        }
        lua_pushlightuserdata(state, registration->binding.binding);
        lua_insert(state, -2);
        sScriptFunctionBinding* binding =
            static_cast<sScriptFunctionBinding*>(lua_newuserdata(state, sizeof(sScriptFunctionBinding)));
        *binding = registration->binding;
        lua_insert(state, -2);
        lua_setmetatable(state, -2);
        registration->owned = true;
        upvalues = 3;
    }
    lua_pushcclosure(state, registration->function, upvalues);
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

void cScriptArg::Push(lua_State* state, const std::string& text) const {
    switch (m_type) {
    case kInt:
        lua_pushinteger(state, m_bits);
        break;
    case kFloat: {
        float value = 0.0f;
        std::memcpy(&value, &m_bits, sizeof value);
        lua_pushnumber(state, static_cast<double>(value));
        break;
    }
    case kString:
        lua_pushlstring(state, text.data() + m_offset, m_size);
        break;
    }
}

void cScriptArgQueue::AddString(const std::string& value) {
    m_arguments.push_back(cScriptArg::String(m_text.size(), value.size()));
    m_text += value;
}

bool cScriptArgQueue::HasString(size_t first, size_t end) const {
    for (size_t i = first; i < end; ++i) {
        if (m_arguments[i].GetType() == cScriptArg::kString)
            return true;
    }
    return false;
}

void cScriptArgQueue::Push(lua_State* state, size_t first, size_t end) const {
    for (size_t i = first; i < end; ++i)
        m_arguments[i].Push(state, m_text);
}

void cScriptArgQueue::RemoveRange(size_t first, size_t end) {
    end = std::min(end, m_arguments.size());
    if (first >= end)
        return;
    // Strings are appended in queue order, so the range's bytes are one piece of the text.
    auto textFrom = [&](size_t index) {
        for (; index < m_arguments.size(); ++index) {
            if (m_arguments[index].GetType() == cScriptArg::kString)
                return m_arguments[index].GetTextOffset();
        }
        return m_text.size();
    };
    const size_t textFirst = textFrom(first);
    const size_t textSize = textFrom(end) - textFirst;
    for (size_t i = end; i < m_arguments.size(); ++i) {
        if (m_arguments[i].GetType() == cScriptArg::kString)
            m_arguments[i].MoveText(textSize);
    }
    m_text.erase(textFirst, textSize);
    m_arguments.erase(m_arguments.begin() + static_cast<ptrdiff_t>(first),
                      m_arguments.begin() + static_cast<ptrdiff_t>(end));
}

namespace {

std::atomic<uint64_t> g_nextInterfaceId{1};

} // namespace

cScriptInterface::cScriptInterface() : m_id(g_nextInterfaceId.fetch_add(1, std::memory_order_relaxed)) {
    // Kept within its room: the names are added under Lua's protection, where nothing may throw.
    m_names.reserve(kNames);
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
    return RegisterFunction(name, function, nullptr, nullptr);
}

bool cScriptInterface::RegisterFunction(const std::string& name, lua_CFunction function, void* binding,
                                        void (*release)(void*)) {
    sRegistration registration{&name, function, {binding, release}, false};
    bool defined = false;
    if (m_state && function) {
        defined = lua_cpcall(m_state, &RegisterProtected, &registration) == 0;
        if (!defined) {
            ZT_LOG(2, "Could not define the script function %s: %s", name.c_str(),
                   DescribeScriptValue(m_state, -1).c_str());
            lua_pop(m_state, 1);
        }
    }
    if (!defined && release && !registration.owned)
        release(binding);
    return defined;
}

void* cScriptInterface::GetFunctionBinding(lua_State* state) {
    return lua_touserdata(state, lua_upvalueindex(2));
}

void cScriptInterface::AddIntArg(int32_t value) {
    m_arguments.AddInt(value);
}

void cScriptInterface::AddFloatArg(float value) {
    m_arguments.AddFloat(value);
}

void cScriptInterface::AddStringArg(const std::string& value) {
    m_arguments.AddString(value);
}

struct cScriptInterface::sCall {
    cScriptInterface* self;
    const std::string* name;
    size_t first;
    size_t end;
    bool found;
};

bool cScriptInterface::PushKeptName(const std::string& name) {
    for (const sName& kept : m_names) {
        if (kept.name == name) {
            lua_rawgeti(m_state, LUA_REGISTRYINDEX, kept.reference);
            return true;
        }
    }
    return false;
}

void cScriptInterface::KeepName(const std::string& name) {
    for (const sName& kept : m_names) {
        if (kept.name == name)
            return;
    }
    lua_pushvalue(m_state, -1);
    int reference = luaL_ref(m_state, LUA_REGISTRYINDEX);
    if (m_names.size() < kNames) {
        m_names.push_back(sName{name, reference});
        return;
    }
    // Full: the oldest makes way.
    sName& oldest = m_names[m_nextName];
    m_nextName = (m_nextName + 1) % kNames;
    luaL_unref(m_state, LUA_REGISTRYINDEX, oldest.reference);
    oldest.name = name;
    oldest.reference = reference;
}

// Runs under lua_pcall: making the name's string allocates (and may run a script's __gc that raises),
// the global lookup may meet a metamethod that raises, and pushing the arguments may run out of stack
// or memory.
int cScriptInterface::CallProtected(lua_State* state) {
    sCall* call = static_cast<sCall*>(lua_touserdata(state, 1));
    lua_pushlstring(state, call->name->data(), call->name->size());
    call->self->KeepName(*call->name);
    lua_gettable(state, LUA_GLOBALSINDEX);
    if (!lua_isfunction(state, -1))
        return 0;
    call->found = true;
    size_t count = call->end - call->first;
    if (count > LUAI_MAXCSTACK)
        return luaL_error(state, "too many arguments (%d) for %s", static_cast<int>(count),
                          call->name->c_str());
    luaL_checkstack(state, static_cast<int>(count), "too many arguments");
    call->self->m_arguments.Push(state, call->first, call->end);
    lua_call(state, static_cast<int>(count), LUA_MULTRET);
    return lua_gettop(state) - 1;
}

int cScriptInterface::CallDirect(const std::string& name, size_t first, size_t end, bool& found) {
    // Nothing here may raise outside protection: the name comes from the kept strings, the lookup is
    // raw, and only numbers are pushed before lua_pcall. Room for the function, its arguments and the
    // result checks is asked for once.
    lua_State* state = m_state;
    const size_t count = end - first;
    if (count > LUAI_MAXCSTACK || m_arguments.HasString(first, end) ||
        !lua_checkstack(state, static_cast<int>(count) + 2) || !PushKeptName(name))
        return kNotDirect;
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_isfunction(state, -1)) {
        m_arguments.Push(state, first, end);
        found = true;
        return lua_pcall(state, static_cast<int>(count), LUA_MULTRET, 0);
    }
    // Missing: a metamethod of the globals could still supply it.
    bool metatable = lua_isnil(state, -1) && lua_getmetatable(state, LUA_GLOBALSINDEX);
    lua_pop(state, metatable ? 2 : 1);
    return metatable ? kNotDirect : 0;
}

bool cScriptInterface::Call(const std::string& name) {
    // The arguments queued so far are this call's; a game function that queues and calls back during
    // it uses those queued after them.
    const size_t first = m_firstArgument;
    const size_t end = m_arguments.GetCount();
    m_firstArgument = end;
    m_result = kResultNone;
    bool ran = false;
    if (m_state) {
        lua_State* state = m_state;
        const bool nested = m_depth > 0;
        // Only a call from the game may empty the stack: a nested one would wipe the running caller's
        // arguments and results.
        const int base = nested ? lua_gettop(state) : 0;
        lua_settop(state, base);
        sCall call{this, &name, first, end, false};
        ++m_depth;
        int status = CallDirect(name, first, end, call.found);
        bool called = true;
        if (status == kNotDirect) {
            called = lua_checkstack(state, 2) != 0;
            if (called) {
                lua_pushlightuserdata(state, &g_callKey);
                lua_rawget(state, LUA_REGISTRYINDEX);
                lua_pushlightuserdata(state, &call);
                status = lua_pcall(state, 1, LUA_MULTRET, 0);
            }
        }
        --m_depth;
        if (!called) {
            ZT_LOG(2, "Script stack full, %s not called", name.c_str());
        } else if (status != 0) {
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
        ran = called && status == 0 && call.found;
    }
    m_arguments.Remove(first, end);
    m_firstArgument = first;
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
    if (!name.empty()) {
        PushRunning(name);
        // The first named chunk names the state in its messages.
        if (m_name.empty())
            m_name = name;
    }
    int status = lua_pcall(state, 0, 0, 0);
    if (!name.empty())
        PopRunning();
    --m_depth;
    if (status != 0)
        ZT_LOG(2, "%s\n", DescribeScriptValue(state, -1).c_str());
    lua_settop(state, base);
    return status == 0;
}

void cScriptInterface::ReportMissingFunction(lua_State* state, const char* name) {
    if (!name || !lua_checkstack(state, 3))
        return;
    // The Lua work first: it may raise (out of memory), and nothing of ours may be alive then.
    lua_pushlightuserdata(state, &g_missingKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    const bool reported = !lua_isnil(state, -1);
    lua_pop(state, 1);
    if (!reported) {
        lua_pushstring(state, name);
        lua_pushboolean(state, 1);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    if (reported)
        return;
    lua_Debug caller;
    std::memset(&caller, 0, sizeof caller);
    const bool placed = lua_getstack(state, 1, &caller) && lua_getinfo(state, "Sl", &caller);
    const cScriptInterface* self = FromState(state);
    const std::string script = self && !self->m_name.empty() ? self->m_name : "?";
    if (placed && caller.currentline > 0)
        ZT_LOG(1, "Script %s calls %s (%s:%d), a function the game does not offer it: such calls do nothing",
               script.c_str(), name, caller.short_src, caller.currentline);
    else
        ZT_LOG(1, "Script %s calls %s, a function the game does not offer it: such calls do nothing",
               script.c_str(), name);
}

bool cScriptInterface::IsRunning(const std::string& name) const {
    for (const std::string& running : m_running) {
        if (running == name)
            return true;
    }
    return false;
}
