#pragma once
// Process-wide managers: created on first use (or explicitly at start-up), destroyed together at exit in
// creation order by SingletoneBase::DestroyAll.

#include <atomic>
#include <vector>

class SingletoneBase {
public:
    // Appends the new object to the singleton list.
    SingletoneBase();
    // Takes the object out of the list, so a singleton may also be deleted on its own.
    virtual ~SingletoneBase();

    // Destroys every listed singleton, first created first; one created meanwhile is destroyed in the
    // same pass. Runs when the run function returns, before the process-wide lists go.
    static void DestroyAll();
    // The listed singletons, first created first (the order DestroyAll takes).
    static std::vector<SingletoneBase*> GetCreationOrder();

protected:
    // Creation from worker threads (the loading thread may be the first user) is serialised by this lock;
    // it is recursive because constructors create the singletons they need.
    static void LockCreation();
    static void UnlockCreation();
};

template <class T> class Singletone : public SingletoneBase {
public:
    static T* Instance() {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        LockCreation();
        instance = s_instance.load(std::memory_order_acquire);
        if (!instance)
            instance = Create();
        UnlockCreation();
        return instance;
    }

    static T* Create() {
        LockCreation();
        T* instance = new T();
        s_instance.store(instance, std::memory_order_release);
        s_alive.store(true, std::memory_order_release);
        UnlockCreation();
        return instance;
    }

    static bool IsAlive() { return s_alive.load(std::memory_order_acquire); }

    // The instance without creating it; null before creation and after destruction.
    static T* Peek() { return s_instance.load(std::memory_order_acquire); }

protected:
    Singletone() = default;
    // The pointer is cleared too, so a getter used after destruction creates anew instead of returning
    // freed memory.
    ~Singletone() override {
        s_alive.store(false, std::memory_order_release);
        s_instance.store(nullptr, std::memory_order_release);
    }

private:
    static inline std::atomic<T*> s_instance{nullptr};
    static inline std::atomic<bool> s_alive{false};
};
