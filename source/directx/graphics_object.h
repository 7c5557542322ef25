#pragma once
// The base of every object that holds GPU resources, and the process-wide list of the objects whose
// resources a device reset must release and make again.

#include <cstddef>

class cDirectXGraphicsObject {
public:
    cDirectXGraphicsObject() = default;
    cDirectXGraphicsObject(const cDirectXGraphicsObject&) = delete;
    cDirectXGraphicsObject& operator=(const cDirectXGraphicsObject&) = delete;
    // Leaves the device-object list (every entry holding it).
    virtual ~cDirectXGraphicsObject();
    // Releases what does not survive a device reset.
    virtual void OnDeviceLost() {}
    // Makes it again after the reset.
    virtual void OnDeviceReset() {}
};

// Holds the device-object list for its scope. A device reset holds it from the first loss notification to
// the end of the reset, so an object made or changed on another thread (the loading thread) waits for a
// reset rather than meeting one half done, and a reset waits for it. Recursive on one thread. The
// notifications run while it is held: they must take no other lock than the leaf stage lock of cGraphics.
class cDeviceObjectsLock {
public:
    cDeviceObjectsLock();
    ~cDeviceObjectsLock();
    cDeviceObjectsLock(const cDeviceObjectsLock&) = delete;
    cDeviceObjectsLock& operator=(const cDeviceObjectsLock&) = delete;
};
// The same hold across calls (taken and given back by one thread, in pairs).
void LockDeviceObjects();
void UnlockDeviceObjects();

// Appends unless already listed; true when added.
bool AddDeviceObject(cDirectXGraphicsObject* object);
void RemoveDeviceObject(cDirectXGraphicsObject* object);
bool IsDeviceObjectListed(const cDirectXGraphicsObject* object);
size_t GetDeviceObjectCount();
// Calls OnDeviceLost or OnDeviceReset on every listed object in list order.
void NotifyDeviceObjectsLost();
void NotifyDeviceObjectsReset();
