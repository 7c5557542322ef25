#pragma once
// Reference-counted holder in which callbacks, property values, pack methods and open files travel.
// The count is atomic because holders cross the main, loading and sound threads.

#include <atomic>
#include <cstdint>
#include <utility>

template <class T> class cSharedPtr {
public:
    cSharedPtr() = default;
    explicit cSharedPtr(T* object) { Take(object); }
    cSharedPtr(const cSharedPtr& other) : m_object(other.m_object), m_count(other.m_count) { AddRef(); }
    cSharedPtr(cSharedPtr&& other) noexcept : m_object(other.m_object), m_count(other.m_count) {
        other.m_object = nullptr;
        other.m_count = nullptr;
    }
    // Holders of a derived type convert to holders of its base and share the count.
    template <class U>
    cSharedPtr(const cSharedPtr<U>& other) : m_object(other.m_object), m_count(other.m_count) {
        AddRef();
    }
    ~cSharedPtr() { Release(); }

    // Takes the new reference before dropping the old one: self-assignment and a holder kept alive only
    // by the object being released both stay valid.
    cSharedPtr& operator=(const cSharedPtr& other) {
        cSharedPtr copy(other);
        Swap(copy);
        return *this;
    }
    cSharedPtr& operator=(cSharedPtr&& other) noexcept {
        cSharedPtr moved(std::move(other));
        Swap(moved);
        return *this;
    }

    void Release() {
        T* object = m_object;
        std::atomic<int32_t>* count = m_count;
        m_object = nullptr;
        m_count = nullptr;
        if (count && count->fetch_sub(1, std::memory_order_acq_rel) - 1 < 1) {
            delete object;
            delete count;
        }
    }
    void Reset(T* object) {
        Release();
        Take(object);
    }
    bool IsNull() const { return m_object == nullptr; }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    int32_t UseCount() const { return m_count ? m_count->load(std::memory_order_acquire) : 0; }

    void Swap(cSharedPtr& other) noexcept {
        std::swap(m_object, other.m_object);
        std::swap(m_count, other.m_count);
    }

private:
    template <class U> friend class cSharedPtr;

    void Take(T* object) {
        m_object = object;
        m_count = object ? new std::atomic<int32_t>(1) : nullptr;
    }
    void AddRef() {
        if (m_count)
            m_count->fetch_add(1, std::memory_order_relaxed);
    }

    T* m_object = nullptr;
    std::atomic<int32_t>* m_count = nullptr;
};
