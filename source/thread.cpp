#include "source/thread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex& ListMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<cThread*>& ThreadList() {
    static std::vector<cThread*>* list = new std::vector<cThread*>;
    return *list;
}

} // namespace

cThread::cThread() : m_state(std::make_shared<sState>()) {
    m_state->owner = this;
    // The procedure keeps its own reference to the state, handed over through a heap holder.
    auto* holder = new std::shared_ptr<sState>(m_state);
    if (!m_state->native.Create(&cThread::Procedure, holder))
        delete holder;
    std::lock_guard<std::mutex> lock(ListMutex());
    auto& list = ThreadList();
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

cThread::~cThread() {
    {
        std::lock_guard<std::mutex> lock(ListMutex());
        auto& list = ThreadList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (m_state->native.IsCurrent()) {
        // Destroyed from its own Tick: the procedure sees the flag and leaves without touching the object.
        m_state->destroyed = true;
        m_state->native.Detach();
        return;
    }
    m_state->stop = true;
    m_state->native.Open();
    m_state->native.Join();
}

void cThread::Start() {
    m_state->native.Open();
}

void cThread::Stop() {
    if (!m_state->stop.exchange(true)) {
        Wake();
        // Opening the gate also ends a thread that was never started: it sees the stop flag at once.
        m_state->native.Open();
    }
    m_state->native.Join();
}

void cThread::StopAll() {
    std::vector<cThread*> threads;
    {
        std::lock_guard<std::mutex> lock(ListMutex());
        threads.swap(ThreadList());
    }
    for (cThread* thread : threads)
        thread->Stop();
}

void cThread::Procedure(void* argument) {
    auto* holder = static_cast<std::shared_ptr<sState>*>(argument);
    std::shared_ptr<sState> state = *holder;
    delete holder;
    cThread* self = state->owner;
    state->running = true;
    while (!state->stop.load()) {
        bool more = self->Tick();
        if (state->destroyed.load())
            return;
        if (!more)
            break;
    }
    self->OnExit();
    state->running = false;
}
