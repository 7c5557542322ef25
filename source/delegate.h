#pragma once
// One-argument callables bound to an object and a member function, or to a plain function.
// Equality compares the target and the function. On 64-bit neither fits 32 bits, so both identities are
// kept whole (the object's address and the member-function pointer's bytes): unbinding never removes
// the wrong handler.

#include <cstdint>
#include <cstring>

#include "source/shared_ptr.h"

// The identity of a bound function: the bytes of a function or member-function pointer.
struct sMethodId {
    unsigned char bytes[2 * sizeof(void*)] = {};

    bool operator==(const sMethodId& other) const {
        return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
    }
    bool operator!=(const sMethodId& other) const { return !(*this == other); }

    template <class P> static sMethodId Of(P pointer) {
        static_assert(sizeof(P) <= sizeof(sMethodId::bytes), "method pointer too large");
        sMethodId id;
        std::memcpy(id.bytes, &pointer, sizeof(P));
        return id;
    }
};

template <class T> class cDelegate {
public:
    virtual const void* GetObject() const = 0;
    virtual sMethodId GetMethod() const = 0;
    virtual ~cDelegate() = default;
    virtual void Invoke(T arg) = 0;

    bool operator==(const cDelegate& other) const {
        return GetObject() == other.GetObject() && GetMethod() == other.GetMethod();
    }
    bool operator!=(const cDelegate& other) const { return !(*this == other); }
};

template <class T> using cDelegateHolder = cSharedPtr<cDelegate<T>>;

// Two holders are equal when both are empty, or when both hold equal delegates.
template <class T>
bool DelegateHoldersEqual(const cSharedPtr<cDelegate<T>>& a, const cSharedPtr<cDelegate<T>>& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return *a == *b;
}

// R is the bound function's result; callers ignore it.
template <class C, class T, class R = void> class cMemberDelegate : public cDelegate<T> {
public:
    using Method = R (C::*)(T);
    cMemberDelegate(Method method, C* object) : m_method(method), m_object(object) {}
    const void* GetObject() const override { return m_object; }
    sMethodId GetMethod() const override { return sMethodId::Of(m_method); }
    void Invoke(T arg) override { (m_object->*m_method)(static_cast<T>(arg)); }

private:
    Method m_method;
    C* m_object;
};

template <class T, class R = void> class cStaticDelegate : public cDelegate<T> {
public:
    using Function = R (*)(T);
    explicit cStaticDelegate(Function function) : m_function(function) {}
    const void* GetObject() const override { return reinterpret_cast<const void*>(m_function); }
    sMethodId GetMethod() const override { return sMethodId(); }
    void Invoke(T arg) override { m_function(static_cast<T>(arg)); }

private:
    Function m_function;
};

// The makers allocate a new delegate, to be wrapped at once in a cSharedPtr<cDelegate<T>>.
template <class C, class T, class R> cDelegate<T>* MakeMemberDelegate(C* object, R (C::*method)(T)) {
    return new cMemberDelegate<C, T, R>(method, object);
}
template <class C, class T, class R> cDelegate<T>* MakeSimpleMemberDelegate(C* object, R (C::*method)(T)) {
    return new cMemberDelegate<C, T, R>(method, object);
}
template <class T, class R> cDelegate<T>* MakeStaticDelegate(R (*function)(T)) {
    return new cStaticDelegate<T, R>(function);
}

// The same, already in a holder.
template <class C, class T, class R> cDelegateHolder<T> MemberDelegate(C* object, R (C::*method)(T)) {
    return cDelegateHolder<T>(MakeMemberDelegate(object, method));
}
template <class T, class R> cDelegateHolder<T> StaticDelegate(R (*function)(T)) {
    return cDelegateHolder<T>(MakeStaticDelegate(function));
}
