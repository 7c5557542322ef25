// labels: threads
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "source/thread.h"
#include "tests/support/wait.h"

namespace {

// Blocks in a wait on every tick until woken.
class cWaitingThread : public cThread {
public:
    ~cWaitingThread() override { Stop(); }
    bool Tick() override {
        ++ticks;
        event.Wait(cEvent::kInfinite);
        return true;
    }
    void Wake() override {
        ++wakes;
        event.Set();
    }
    void OnExit() override { ++exits; }

    cEvent event;
    std::atomic<int> ticks{0};
    std::atomic<int> wakes{0};
    std::atomic<int> exits{0};
};

bool WaitUntil(const std::atomic<int>& value, int at_least) {
    return test::WaitUntil([&] { return value.load() >= at_least; });
}

TEST(Thread, StopAllReleasesAThreadBlockedInAWait) {
    cWaitingThread thread;
    thread.Start();
    ASSERT_TRUE(WaitUntil(thread.ticks, 1));
    cThread::StopAll();
    EXPECT_EQ(thread.wakes.load(), 1);
    EXPECT_EQ(thread.exits.load(), 1);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, NeverStartedThreadRunsItsExitPathWhenStopped) {
    cWaitingThread thread;
    cThread::StopAll();
    EXPECT_EQ(thread.ticks.load(), 0);
    EXPECT_EQ(thread.exits.load(), 1);
}

TEST(Thread, StoppingTwiceStopsOnce) {
    cWaitingThread thread;
    thread.Start();
    ASSERT_TRUE(WaitUntil(thread.ticks, 1));
    thread.Stop();
    thread.Stop();
    EXPECT_EQ(thread.wakes.load(), 1);
    EXPECT_EQ(thread.exits.load(), 1);
}

// Deletes itself from its own Tick: the destructor must neither wait for itself nor let the procedure touch
// the freed object.
class cSelfDeletingThread : public cThread {
public:
    explicit cSelfDeletingThread(std::atomic<int>* done) : done(done) {}
    bool Tick() override {
        std::atomic<int>* flag = done;
        delete this;
        flag->store(1);
        return true;
    }
    std::atomic<int>* done;
};

TEST(Thread, DestroyedFromItsOwnTick) {
    std::atomic<int> done{0};
    auto* thread = new cSelfDeletingThread(&done);
    thread->Start();
    ASSERT_TRUE(WaitUntil(done, 1));
    platform::SleepMs(20); // let the detached procedure return
    cThread::StopAll();    // the deleted thread is no longer listed
}

// Asks itself to stop: the loop ends after this tick without waiting for itself.
class cSelfStoppingThread : public cThread {
public:
    ~cSelfStoppingThread() override { Stop(); }
    bool Tick() override {
        ++ticks;
        Stop();
        return true;
    }
    void OnExit() override { ++exits; }
    std::atomic<int> ticks{0};
    std::atomic<int> exits{0};
};

TEST(Thread, StopCalledOnTheThreadItself) {
    cSelfStoppingThread thread;
    thread.Start();
    ASSERT_TRUE(WaitUntil(thread.exits, 1));
    EXPECT_EQ(thread.ticks.load(), 1);
    thread.Stop(); // joins the finished thread
    EXPECT_FALSE(thread.IsRunning());
}

class cCountingThread : public cThread {
public:
    ~cCountingThread() override { Stop(); }
    bool Tick() override {
        {
            cCriticalSectionLock lock(section);
            ++shared;
        }
        return ++ticks < 1000;
    }
    cCriticalSection section;
    int shared = 0;
    std::atomic<int> ticks{0};
};

TEST(Thread, TickReturningFalseEndsTheLoop) {
    cCountingThread thread;
    thread.Start();
    for (int i = 0; i < 100; ++i) {
        cCriticalSectionLock lock(thread.section);
        ++thread.shared;
    }
    ASSERT_TRUE(WaitUntil(thread.ticks, 1000));
    thread.Stop();
    EXPECT_EQ(thread.ticks.load(), 1000);
    EXPECT_EQ(thread.shared, 1100);
}

TEST(Event, AutoResetAndTimeout) {
    cEvent event;
    EXPECT_FALSE(event.Wait(1));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)); // reset by the successful wait
}

} // namespace
