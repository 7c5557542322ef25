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

// Appends unless already listed; true when added.
bool AddDeviceObject(cDirectXGraphicsObject* object);
void RemoveDeviceObject(cDirectXGraphicsObject* object);
bool IsDeviceObjectListed(const cDirectXGraphicsObject* object);
size_t GetDeviceObjectCount();
// Calls OnDeviceLost or OnDeviceReset on every listed object in list order.
void NotifyDeviceObjectsLost();
void NotifyDeviceObjectsReset();
