#include "source/script/script_server.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "source/log.h"
#include "source/script/script_interface.h"
#include "source/script/script_resource.h"

namespace {

// "log": every argument as text, joined without separators, as one plain line written as it is.
void LogFromScript(cScriptCallback& callback) {
    std::string line, argument;
    int count = callback.GetArgCount();
    for (int i = 1; i <= count; ++i)
        line += callback.GetString(i, argument);
    ZT_LOG(0, "%s", line.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// cScriptCallback

bool cScriptCallback::HasArg(int index) {
    return index >= 1 && index <= lua_gettop(m_state);
}

int cScriptCallback::GetArgCount() {
    return lua_gettop(m_state);
}

int cScriptCallback::GetInt(int index, int& out) {
    out = 0;
    if (!HasArg(index))
        return out;
    // Converted here rather than by lua_tointeger: a script's 1e20 or nan must not reach an
    // out-of-range conversion.
    double value = lua_tonumber(m_state, index);
    if (std::isnan(value))
        out = 0;
    else if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        out = std::numeric_limits<int>::max();
    else if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        out = std::numeric_limits<int>::min();
    else
        out = static_cast<int>(value);
    return out;
}

float cScriptCallback::GetFloat(int index, float& out) {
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

bool cScriptCallback::GetBool(int index, bool& out) {
    out = HasArg(index) && lua_toboolean(m_state, index) != 0;
    return out;
}

const std::string& cScriptCallback::GetString(int index, std::string& out) {
    out.clear();
    if (!HasArg(index))
        return out;
    int type = lua_type(m_state, index);
    if (type == LUA_TSTRING) {
        size_t size = 0;
        const char* text = lua_tolstring(m_state, index, &size);
        out.assign(text, size);
    } else if (type == LUA_TNUMBER) {
        // Written as Lua writes numbers, without converting the argument in place (which allocates and
        // could raise outside protection).
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT,
                      static_cast<double>(lua_tonumber(m_state, index)));
        out = buffer;
    }
    return out;
}

bool cScriptCallback::MakeRoom() {
    if (lua_checkstack(m_state, 1))
        return true;
    ZT_LOG(2, "Too many results from the script function %s", m_name.c_str());
    return false;
}

void cScriptCallback::ReturnInt(int value) {
    if (!MakeRoom())
        return;
    lua_pushinteger(m_state, value);
    ++m_resultCount;
}

void cScriptCallback::ReturnBool(bool value) {
    if (!MakeRoom())
        return;
    lua_pushboolean(m_state, value ? 1 : 0);
    ++m_resultCount;
}

void cScriptCallback::ReturnString(const std::string& value) {
    if (!MakeRoom())
        return;
    lua_pushlstring(m_state, value.data(), value.size());
    ++m_resultCount;
}

// ---------------------------------------------------------------------------------------------------
// cScriptServer

cScriptServer::cScriptServer() {
    RegisterScriptResourceType();
    RegisterFunction("log", MakeStaticScriptDelegate(&LogFromScript));
}

cScriptServer::~cScriptServer() {
    // The states belong to their script resources; any still alive now only lose their functions.
    cCriticalSectionLock lock(m_lock);
    m_interfaces.clear();
    m_functions.clear();
}

void cScriptServer::RegisterFunction(const std::string& name, const cScriptFunction& function) {
    cScriptFunction old;
    cCriticalSectionLock lock(m_lock);
    auto found = m_functions.find(name);
    if (function.IsNull()) {
        if (found != m_functions.end()) {
            old = found->second;
            m_functions.erase(found);
        }
        return;
    }
    if (found == m_functions.end()) {
        m_functions.emplace(name, function);
        return;
    }
    old = found->second;
    found->second = function;
}

bool cScriptServer::HasFunction(const std::string& name) {
    cCriticalSectionLock lock(m_lock);
    return m_functions.count(name) != 0;
}

void cScriptServer::InvokeFunction(const std::string& name, cScriptCallback& callback) {
    // A copy taken under the lock keeps the function alive while it runs, and the lock is free again
    // for whatever the function registers or calls.
    cScriptFunction function;
    {
        cCriticalSectionLock lock(m_lock);
        auto found = m_functions.find(name);
        if (found == m_functions.end())
            return;
        function = found->second;
    }
    if (!function.IsNull())
        function->Invoke(callback);
}

cScriptInterface* cScriptServer::CreateInterface() {
    cScriptInterface* scriptInterface = new cScriptInterface();
    std::vector<std::string> names;
    {
        cCriticalSectionLock lock(m_lock);
        m_interfaces.push_back(scriptInterface);
        names.reserve(m_functions.size());
        for (const auto& entry : m_functions)
            names.push_back(entry.first);
    }
    for (const std::string& name : names)
        scriptInterface->RegisterFunction(name, &cScriptServer::Dispatch);
    return scriptInterface;
}

void cScriptServer::ReleaseInterface(cScriptInterface* scriptInterface) {
    if (!scriptInterface)
        return;
    if (cScriptServer* server = Peek()) {
        cCriticalSectionLock lock(server->m_lock);
        server->m_interfaces.remove(scriptInterface);
    }
    delete scriptInterface;
}

cScriptInterface* cScriptServer::GetInterfaceByState(lua_State* state) {
    cScriptInterface* candidate = cScriptInterface::FromState(state);
    if (!candidate)
        return nullptr;
    cCriticalSectionLock lock(m_lock);
    for (cScriptInterface* scriptInterface : m_interfaces) {
        if (scriptInterface == candidate)
            return candidate;
    }
    return nullptr;
}

int cScriptServer::Dispatch(lua_State* state) {
    // The name is the closure's own string: it cannot dangle when the function is erased.
    size_t size = 0;
    const char* name = lua_tolstring(state, lua_upvalueindex(1), &size);
    cScriptServer* server = Peek();
    if (!name || !server)
        return 0;
    cScriptCallback callback(state, std::string(name, size));
    server->InvokeFunction(callback.GetName(), callback);
    int results = callback.GetResultCount();
    int top = lua_gettop(state);
    return results < top ? results : top;
}
