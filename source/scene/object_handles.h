#pragma once
// Scripts know a scene object by a handle: a positive 32-bit number that names the object while it lives
// and no other object afterwards. A number coming back from a script is looked up among the live objects,
// so a stale or made-up one finds nothing instead of being turned into a pointer.

#include <cstdint>

#include "source/delegate.h"

class cGameObject;

// The object's handle, given on first request; 0 for null.
int32_t GetObjectHandle(cGameObject* object);
// The live object with that handle, or null.
cGameObject* FindObjectByHandle(int32_t handle);
// Forgets the object's handle; its destructor calls it.
void ReleaseObjectHandle(cGameObject* object);
// Counts the changes of which object a handle names (a handle given, a handle let go, so an object deleted):
// while it stays the same, a lookup made before finds the same object, which still lives.
uint64_t GetObjectHandleChanges();
// Counts a change without one: an object whose handle outlives its own type's destructor (the handle goes
// with the base's) calls it as that destructor ends, so that lookups kept as that type look again.
void NoteObjectHandleChange();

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
    // Whether it names that object, told without a lookup: for a check made every frame. Never for null,
    // nor for an object that has let its handle go.
    template <class U> bool Is(const U* object) const {
        return object && m_handle != 0 && object->scriptHandle == m_handle;
    }

private:
    int32_t m_handle = 0;
};

// A delegate bound to a scene object through its handle, for a connection that may outlive its target (an
// event of another window, a callback kept by the panel): it calls the object while it lives and does
// nothing once the object is deleted or has let its handle go, so no one has to take it back by hand. The
// event table that holds it releases it when the other end goes. C must be complete where it is bound.
template <class C, class T, class R = void> class cObjectDelegate : public cDelegate<T> {
public:
    using Method = R (C::*)(T);
    cObjectDelegate(Method method, C* object) : m_method(method), m_target(object) {}
    // The target while it lives, else null: a newer object at the dead one's address is never taken for it.
    const void* GetObject() const override { return m_target.Get(); }
    sMethodId GetMethod() const override { return sMethodId::Of(m_method); }
    void Invoke(T arg) override {
        if (C* object = m_target.Get())
            (object->*m_method)(static_cast<T>(arg));
    }

private:
    Method m_method;
    cObjectRef<C> m_target;
};

template <class C, class T, class R> cDelegateHolder<T> ObjectDelegate(C* object, R (C::*method)(T)) {
    return cDelegateHolder<T>(new cObjectDelegate<C, T, R>(method, object));
}
