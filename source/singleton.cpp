#include "source/singleton.h"

#include <list>
#include <mutex>

namespace {

std::recursive_mutex& CreationMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Built on first use and never freed by a static destructor, so it outlives every singleton whatever the
// order of exit-time destruction.
std::list<SingletoneBase*>& List() {
    static std::list<SingletoneBase*>* list = new std::list<SingletoneBase*>;
    return *list;
}

} // namespace

SingletoneBase::SingletoneBase() {
    std::lock_guard<std::recursive_mutex> lock(CreationMutex());
    List().push_back(this);
}

SingletoneBase::~SingletoneBase() {
    // DestroyAll unlinks an entry before deleting it; a singleton deleted directly leaves here, or the
    // pass at exit would delete it a second time.
    std::lock_guard<std::recursive_mutex> lock(CreationMutex());
    List().remove(this);
}

void SingletoneBase::LockCreation() {
    CreationMutex().lock();
}
void SingletoneBase::UnlockCreation() {
    CreationMutex().unlock();
}

std::vector<SingletoneBase*> SingletoneBase::GetCreationOrder() {
    std::lock_guard<std::recursive_mutex> lock(CreationMutex());
    return std::vector<SingletoneBase*>(List().begin(), List().end());
}

void SingletoneBase::DestroyAll() {
    for (;;) {
        SingletoneBase* first = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(CreationMutex());
            if (List().empty())
                break;
            first = List().front();
            List().pop_front();
        }
        delete first;
    }
}
