#include "source/script/script_server.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <utility>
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

cScriptCallback::cScriptCallback(lua_State* state, const std::string* name)
    : m_state(state), m_name(name), m_reach(LUA_MINSTACK), m_room(LUA_MINSTACK) {}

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

bool cScriptCallback::AskForRoom() {
    if (lua_checkstack(m_state, 1))
        return true;
    ZT_LOG(2, "Too many results from the script function %s", GetName().c_str());
    return false;
}

void cScriptCallback::ReturnString(const std::string& value) {
    if (!MakeRoom())
        return;
    lua_pushlstring(m_state, value.data(), value.size());
    ++m_resultCount;
}

// ---------------------------------------------------------------------------------------------------
// cScriptServer

// One registered name. Dispatch reads the function without a lock; everything else is written under the
// server lock.
//
// A function replaced or erased may still be running on another thread, and nothing on the call path
// counts the calls (that alone would cost more than the rest of a call), so the entry keeps every
// function it held until the server goes. Registering a function equal to one it held before brings
// that one back instead: a level that registers its handlers each time it is made adds nothing.
struct cScriptServer::sEntry {
    explicit sEntry(const std::string& entryName);
    ~sEntry();

    void AddRef() { references.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    static void ReleaseBinding(void* entry) { static_cast<sEntry*>(entry)->Release(); }

    // Makes the function current (an empty holder: none). What the entry held before stays alive.
    void Set(const cScriptFunction& wanted) {
        // The same call: keep the one that may be running.
        if (!wanted.IsNull() && !current.IsNull() && DelegateHoldersEqual(current, wanted))
            return;
        cScriptFunction next = wanted;
        if (!next.IsNull()) {
            auto held = std::find_if(retired.begin(), retired.end(), [&](const cScriptFunction& old) {
                return DelegateHoldersEqual(old, wanted);
            });
            if (held != retired.end()) {
                next = *held;
                retired.erase(held);
            }
        }
        if (!current.IsNull())
            retired.push_back(current);
        current = next;
        function.store(current.Get(), std::memory_order_release);
    }

    const std::string name;
    cScriptFunction current;
    std::vector<cScriptFunction> retired;
    std::atomic<cDelegate<cScriptCallback&>*> function{nullptr};
    // Set when the server goes; the closures bound to the entry then look their name up again.
    std::atomic<bool> orphaned{false};
    // The server's reference and one for each closure bound to the entry.
    std::atomic<int32_t> references{1};
    // The C function of the entry's closures: the direct dispatcher of the entry's slot, or Dispatch when
    // every slot was taken.
    lua_CFunction dispatcher = &cScriptServer::Dispatch;
    int32_t slot = -1;
};

// A fixed set of C functions, each reading its entry from its own slot: a call finds its function with one
// load, where the closure's binding costs a call into Lua. An entry holds its slot for its whole life, and
// it outlives every closure bound to it (each holds a reference), so a slot is taken again only when no
// closure can call through it any more.
class cScriptServer::cDirectSlots {
public:
    static constexpr size_t kCount = 512;

    static std::atomic<sEntry*> s_entries[kCount];

    // A free slot for the entry (its dispatcher set), or none: the entry keeps Dispatch.
    static void Take(sEntry* entry) {
        std::lock_guard<std::mutex> lock(s_lock);
        std::vector<size_t>& free = Free();
        if (s_next >= kCount && free.empty())
            return;
        size_t slot = 0;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = s_next++;
        }
        s_entries[slot].store(entry, std::memory_order_release);
        entry->slot = static_cast<int32_t>(slot);
        entry->dispatcher = s_dispatchers[slot];
    }
    static void Give(sEntry* entry) {
        if (entry->slot < 0)
            return;
        std::lock_guard<std::mutex> lock(s_lock);
        s_entries[entry->slot].store(nullptr, std::memory_order_release);
        Free().push_back(static_cast<size_t>(entry->slot));
    }

private:
    template <size_t... I>
    static constexpr std::array<lua_CFunction, kCount> MakeDispatchers(std::index_sequence<I...>);

    static const std::array<lua_CFunction, kCount> s_dispatchers;
    // Constant-initialised and never destroyed: entries may go while the program exits.
    static std::mutex s_lock;
    static size_t s_next;
    // Slots given back, for the next entries. Made on first use and never destroyed, for the same reason.
    static std::vector<size_t>& Free() {
        static std::vector<size_t>* const free = new std::vector<size_t>();
        return *free;
    }
};

template <size_t... I>
constexpr std::array<lua_CFunction, cScriptServer::cDirectSlots::kCount>
cScriptServer::cDirectSlots::MakeDispatchers(std::index_sequence<I...>) {
    return {{&cScriptServer::DispatchDirect<I>...}};
}

const std::array<lua_CFunction, cScriptServer::cDirectSlots::kCount>
    cScriptServer::cDirectSlots::s_dispatchers = MakeDispatchers(std::make_index_sequence<kCount>());
std::atomic<cScriptServer::sEntry*> cScriptServer::cDirectSlots::s_entries[kCount];
std::mutex cScriptServer::cDirectSlots::s_lock;
size_t cScriptServer::cDirectSlots::s_next = 0;

cScriptServer::sEntry::sEntry(const std::string& entryName) : name(entryName) {
    cDirectSlots::Take(this);
}

cScriptServer::sEntry::~sEntry() {
    cDirectSlots::Give(this);
}

cScriptServer::cScriptServer() {
    RegisterScriptResourceType();
    RegisterFunction("log", MakeStaticScriptDelegate(&LogFromScript));
}

cScriptServer::~cScriptServer() {
    // The states belong to their script resources; any still alive now only lose their functions.
    std::vector<cScriptFunction> freed;
    std::vector<sEntry*> entries;
    {
        cCriticalSectionLock lock(m_lock);
        m_interfaces.clear();
        for (auto& named : m_functions) {
            sEntry* entry = named.second;
            entry->orphaned.store(true, std::memory_order_release);
            entry->function.store(nullptr, std::memory_order_release);
            freed.push_back(std::move(entry->current));
            for (cScriptFunction& old : entry->retired)
                freed.push_back(std::move(old));
            entry->retired.clear();
            entries.push_back(entry);
        }
        m_functions.clear();
    }
    for (sEntry* entry : entries)
        entry->Release();
}

void cScriptServer::RegisterFunction(const std::string& name, const cScriptFunction& function) {
    cCriticalSectionLock lock(m_lock);
    auto found = m_functions.find(name);
    if (found == m_functions.end()) {
        if (function.IsNull())
            return;
        found = m_functions.emplace(name, new sEntry(name)).first;
    }
    found->second->Set(function);
}

bool cScriptServer::HasFunction(const std::string& name) {
    cCriticalSectionLock lock(m_lock);
    auto found = m_functions.find(name);
    return found != m_functions.end() && !found->second->current.IsNull();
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
        function = found->second->current;
    }
    if (!function.IsNull())
        function->Invoke(callback);
}

cScriptInterface* cScriptServer::CreateInterface() {
    cScriptInterface* scriptInterface = new cScriptInterface();
    std::vector<sEntry*> entries;
    {
        cCriticalSectionLock lock(m_lock);
        m_interfaces.push_back(scriptInterface);
        entries.reserve(m_functions.size());
        for (const auto& named : m_functions) {
            if (named.second->current.IsNull())
                continue;
            named.second->AddRef();
            entries.push_back(named.second);
        }
    }
    for (sEntry* entry : entries) {
        // The closure owns the reference once defined; else it is handed back here.
        if (!scriptInterface->RegisterFunction(entry->name, entry->dispatcher, entry,
                                               &sEntry::ReleaseBinding))
            entry->Release();
    }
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

cScriptInterface* cScriptServer::GetInterfaceById(uint64_t id) {
    if (id == 0)
        return nullptr;
    cCriticalSectionLock lock(m_lock);
    for (cScriptInterface* scriptInterface : m_interfaces) {
        if (scriptInterface->GetId() == id)
            return scriptInterface;
    }
    return nullptr;
}

// Inlined into the dispatchers: on the call path of every game function, a call less counts.
__attribute__((always_inline)) inline int cScriptServer::Run(lua_State* state, sEntry* entry,
                                                            cDelegate<cScriptCallback&>* function) {
    cScriptCallback callback(state, &entry->name);
    function->Invoke(callback);
    int results = callback.GetResultCount();
    // The results are the values pushed last, unless the function worked on the stack itself.
    if (!callback.m_stateLent)
        return results;
    int top = lua_gettop(state);
    return results < top ? results : top;
}

int cScriptServer::Dispatch(lua_State* state) {
    // (The binding is read here as GetFunctionBinding does, without the call.)
    return DispatchEntry(state, static_cast<sEntry*>(lua_touserdata(state, lua_upvalueindex(2))));
}

template <size_t I> int cScriptServer::DispatchDirect(lua_State* state) {
    return DispatchEntry(state, cDirectSlots::s_entries[I].load(std::memory_order_acquire));
}

int cScriptServer::DispatchEntry(lua_State* state, sEntry* entry) {
    // The entry was resolved when the state was made: no lock and no lookup here.
    cDelegate<cScriptCallback&>* function = entry ? entry->function.load(std::memory_order_acquire) : nullptr;
    if (!function) {
        // Erased, or the server that made the entry has gone.
        if (!entry || entry->orphaned.load(std::memory_order_acquire))
            return DispatchByName(state);
        cScriptInterface::ReportMissingFunction(state, entry->name.c_str());
        return 0;
    }
    return Run(state, entry, function);
}

int cScriptServer::DispatchByName(lua_State* state) {
    // The name is the closure's own string: it cannot dangle when the function is erased.
    size_t size = 0;
    const char* name = lua_tolstring(state, lua_upvalueindex(1), &size);
    cScriptServer* server = Peek();
    if (!name || !server)
        return 0;
    sEntry* entry = nullptr;
    {
        cCriticalSectionLock lock(server->m_lock);
        auto found = server->m_functions.find(std::string(name, size));
        if (found != server->m_functions.end())
            entry = found->second;
    }
    cDelegate<cScriptCallback&>* function = entry ? entry->function.load(std::memory_order_acquire) : nullptr;
    if (function)
        return Run(state, entry, function);
    cScriptInterface::ReportMissingFunction(state, name);
    return 0;
}
