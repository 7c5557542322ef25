#pragma once
// Scripts know a scene object by a handle: a positive 32-bit number that names the object while it lives
// and no other object afterwards. A number coming back from a script is looked up among the live objects,
// so a stale or made-up one finds nothing instead of being turned into a pointer.

#include <cstdint>

class cGameObject;

// The object's handle, given on first request; 0 for null.
int32_t GetObjectHandle(cGameObject* object);
// The live object with that handle, or null.
cGameObject* FindObjectByHandle(int32_t handle);
// Forgets the object's handle; its destructor calls it.
void ReleaseObjectHandle(cGameObject* object);

// An object kept past the call that found it: held by handle, it yields the object while it lives and null
// once it is deleted, even when a new object takes the old one's memory. T must be complete where the
// object is read.
template <class T> class cObjectRef {
public:
    cObjectRef() = default;
    cObjectRef(T* object) : m_handle(GetObjectHandle(object)) {}
    cObjectRef& operator=(T* object) {
        m_handle = GetObjectHandle(object);
        return *this;
    }
    T* Get() const { return m_handle ? dynamic_cast<T*>(FindObjectByHandle(m_handle)) : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    int32_t m_handle = 0;
};
