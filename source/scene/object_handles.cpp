#include "source/scene/object_handles.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "source/scene/game_object.h"

namespace {

struct sHandleTable {
    std::mutex lock;
    std::unordered_map<int32_t, cGameObject*> objects;
    int32_t next = 1;
    // Read without the lock: a frame's check of its kept lookups must not take it.
    std::atomic<uint64_t> changes{0};
};

// Never destroyed: objects may still die after static destruction has begun.
sHandleTable& Table() {
    static sHandleTable* table = new sHandleTable();
    return *table;
}

} // namespace

int32_t GetObjectHandle(cGameObject* object) {
    if (!object)
        return 0;
    sHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (object->scriptHandle != 0)
        return object->scriptHandle;
    // Numbers are not reused while the counter lasts; after it wraps, live ones are skipped.
    int32_t handle = table.next;
    while (table.objects.count(handle) != 0)
        handle = handle == std::numeric_limits<int32_t>::max() ? 1 : handle + 1;
    table.next = handle == std::numeric_limits<int32_t>::max() ? 1 : handle + 1;
    table.objects[handle] = object;
    object->scriptHandle = handle;
    table.changes.fetch_add(1, std::memory_order_release);
    return handle;
}

cGameObject* FindObjectByHandle(int32_t handle) {
    if (handle <= 0)
        return nullptr;
    sHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

void ReleaseObjectHandle(cGameObject* object) {
    if (!object || object->scriptHandle == 0)
        return;
    sHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.objects.find(object->scriptHandle);
    if (found != table.objects.end() && found->second == object)
        table.objects.erase(found);
    object->scriptHandle = 0;
    table.changes.fetch_add(1, std::memory_order_release);
}

uint64_t GetObjectHandleChanges() {
    return Table().changes.load(std::memory_order_acquire);
}

void NoteObjectHandleChange() {
    Table().changes.fetch_add(1, std::memory_order_release);
}
