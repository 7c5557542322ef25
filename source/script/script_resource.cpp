#include "source/script/script_resource.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "source/log.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "sources/win32/memory_stream.h"

void RegisterScriptResourceType() {
    RegisterResourceType<cScriptResource>("script", {"lua"});
}

cScriptResource::~cScriptResource() {
    Unload();
}

bool cScriptResource::Load() {
    Unload();
    cMemoryStream text;
    if (!ReadData(text))
        return false;
    // Kept before the text runs, so functions that the main chunk calls find the state already.
    m_interface = cScriptServer::Instance()->CreateInterface();
    m_ran = m_interface->RunChunk(text, GetNameString());
    return true;
}

bool cScriptResource::Unload() {
    m_ran = false;
    if (m_interface) {
        cScriptInterface* scriptInterface = m_interface;
        m_interface = nullptr;
        cScriptServer::ReleaseInterface(scriptInterface);
    }
    return true;
}

bool cScriptResource::ReadData(cMemoryStream& output) {
    return GetFile().ReadAll(output);
}

int ScriptUsing(lua_State* state) {
    // May raise for an argument that is no string: nothing of ours is alive yet.
    size_t size = 0;
    const char* argument = luaL_optlstring(state, 1, nullptr, &size);
    if (!argument)
        return 0;
    const std::string name(argument, size);
    cScriptInterface* self = cScriptInterface::FromState(state);
    if (!self)
        return 0;

    // The registry and the file are shared with the loading thread.
    cMemoryStream text;
    bool found = false, read = false;
    if (!cResourceManager::IsShutDown()) {
        cResourceManager* manager = cResourceManager::Instance();
        cCriticalSectionLock lock(manager->GetLock());
        auto& registry = cResourceManager::GetRegistry<cScriptResource>();
        auto entry = registry.find(name);
        if (entry != registry.end()) {
            found = true;
            read = entry->second->ReadData(text);
        }
    }
    if (!found)
        return 0;
    if (!read) {
        ZT_LOG(2, "Could not read the script %s for using", name.c_str());
        return 0;
    }
    if (self->IsRunning(name)) {
        ZT_LOG(2, "Script %s is already running: using it again would never end", name.c_str());
        return 0;
    }
    if (IsPrecompiledScript(text.GetBuffer(), text.GetSize())) {
        ZT_LOG(2, "Precompiled script %s refused: scripts are source text only\n", name.c_str());
        return 0;
    }
    if (!lua_checkstack(state, 1))
        return 0;
    const int base = lua_gettop(state);
    if (luaL_loadbuffer(state, text.GetBuffer() ? text.GetBuffer() : "", text.GetSize(), name.c_str()) != 0) {
        ZT_LOG(2, "Compile error: %s\n", DescribeScriptValue(state, -1).c_str());
        lua_settop(state, base);
        return 0;
    }
    self->PushRunning(name);
    int status = lua_pcall(state, 0, LUA_MULTRET, 0);
    self->PopRunning();
    // The message is the one value returned: the calling script decides what it means.
    if (status != 0)
        ZT_LOG(1, "%s\n", DescribeScriptValue(state, -1).c_str());
    return lua_gettop(state) - base;
}
