#include "source/directx/graphics_object.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The list outlives every device object (they may go in any order at exit), so it is never freed.
// The loading thread enters objects it creates while the main thread draws and resets: the lock is
// recursive because an object may enter or leave the list from inside its own notification, and a reset
// holds it across both walks.
struct sDeviceObjectList {
    std::recursive_mutex mutex;
    std::vector<cDirectXGraphicsObject*> objects;
};

sDeviceObjectList& List() {
    static sDeviceObjectList* list = new sDeviceObjectList();
    return *list;
}

template <void (cDirectXGraphicsObject::*Notify)()> void NotifyAll() {
    sDeviceObjectList& list = List();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    // Over a copy: an object that leaves the list during its call (or takes another with it) must
    // neither end the walk early nor make it skip the next one; one that left is not called.
    std::vector<cDirectXGraphicsObject*> objects = list.objects;
    for (cDirectXGraphicsObject* object : objects) {
        if (std::find(list.objects.begin(), list.objects.end(), object) != list.objects.end())
            (object->*Notify)();
    }
}

} // namespace

cDeviceObjectsLock::cDeviceObjectsLock() {
    LockDeviceObjects();
}

cDeviceObjectsLock::~cDeviceObjectsLock() {
    UnlockDeviceObjects();
}

void LockDeviceObjects() {
    List().mutex.lock();
}

void UnlockDeviceObjects() {
    List().mutex.unlock();
}

cDirectXGraphicsObject::~cDirectXGraphicsObject() {
    RemoveDeviceObject(this);
}

bool AddDeviceObject(cDirectXGraphicsObject* object) {
    sDeviceObjectList& list = List();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    if (!object || std::find(list.objects.begin(), list.objects.end(), object) != list.objects.end())
        return false;
    list.objects.push_back(object);
    return true;
}

void RemoveDeviceObject(cDirectXGraphicsObject* object) {
    sDeviceObjectList& list = List();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    if (list.objects.empty())
        return;
    list.objects.erase(std::remove(list.objects.begin(), list.objects.end(), object), list.objects.end());
}

bool IsDeviceObjectListed(const cDirectXGraphicsObject* object) {
    sDeviceObjectList& list = List();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    return std::find(list.objects.begin(), list.objects.end(), object) != list.objects.end();
}

size_t GetDeviceObjectCount() {
    sDeviceObjectList& list = List();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    return list.objects.size();
}

void NotifyDeviceObjectsLost() {
    NotifyAll<&cDirectXGraphicsObject::OnDeviceLost>();
}

void NotifyDeviceObjectsReset() {
    NotifyAll<&cDirectXGraphicsObject::OnDeviceReset>();
}
