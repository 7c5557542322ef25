// labels: threads
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "source/singleton.h"

namespace {

std::vector<std::string> g_destroyed;

struct First : Singletone<First> {
    ~First() override { g_destroyed.push_back("first"); }
};
struct Second : Singletone<Second> {
    ~Second() override { g_destroyed.push_back("second"); }
};
struct Late : Singletone<Late> {
    ~Late() override { g_destroyed.push_back("late"); }
};
// Uses a getter from its destructor: the singleton it creates is destroyed in the same pass.
struct NeedsLate : Singletone<NeedsLate> {
    ~NeedsLate() override {
        g_destroyed.push_back("needs_late");
        Late::Instance();
    }
};

std::atomic<int> g_constructions{0};
struct Contended : Singletone<Contended> {
    Contended() { ++g_constructions; }
};

TEST(Singletone, InstanceCreatesOnceAndDestroyAllKeepsCreationOrder) {
    g_destroyed.clear();
    EXPECT_FALSE(First::IsAlive());
    First* first = First::Instance();
    EXPECT_EQ(First::Instance(), first);
    EXPECT_TRUE(First::IsAlive());
    Second::Instance();
    NeedsLate::Instance();

    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"first", "second", "needs_late", "late"}));
    EXPECT_FALSE(First::IsAlive());
    EXPECT_FALSE(Late::IsAlive());
    // The pointer is cleared with the object: nothing can reach freed memory through it.
    EXPECT_EQ(First::Peek(), nullptr);
}

TEST(Singletone, OneDeletedOnItsOwnLeavesTheList) {
    g_destroyed.clear();
    First::Instance();
    Second* second = Second::Instance();
    delete second;
    EXPECT_FALSE(Second::IsAlive());

    // The pass at exit must not reach the deleted one again.
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"second", "first"}));
}

TEST(Singletone, ConcurrentFirstUseCreatesOne) {
    g_constructions = 0;
    std::vector<std::thread> threads;
    std::vector<Contended*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Contended::Instance(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(g_constructions.load(), 1);
    for (Contended* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    SingletoneBase::DestroyAll();
}

} // namespace
