// The device-object list: entry once, leaving on destruction, notification walks in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/directx/graphics_object.h"

namespace {

struct sObject : cDirectXGraphicsObject {
    sObject(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void OnDeviceLost() override {
        log.push_back(std::string("lost ") + name);
        if (leaveOnLoss)
            RemoveDeviceObject(this);
        if (other)
            RemoveDeviceObject(other);
    }
    void OnDeviceReset() override { log.push_back(std::string("reset ") + name); }
    std::vector<std::string>& log;
    const char* name;
    bool leaveOnLoss = false;
    cDirectXGraphicsObject* other = nullptr;
};

TEST(DeviceObjectList, WalksInOrderAndSurvivesObjectsLeavingDuringTheWalk) {
    size_t before = GetDeviceObjectCount();
    std::vector<std::string> log;
    sObject a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    EXPECT_TRUE(AddDeviceObject(&a));
    EXPECT_TRUE(AddDeviceObject(&b));
    EXPECT_FALSE(AddDeviceObject(&a));
    EXPECT_TRUE(AddDeviceObject(&c));
    EXPECT_TRUE(AddDeviceObject(&d));
    EXPECT_FALSE(IsDeviceObjectListed(nullptr));
    a.leaveOnLoss = true; // b must still be called
    b.other = &c;         // c left before its turn: not called
    NotifyDeviceObjectsLost();
    NotifyDeviceObjectsReset();
    const std::vector<std::string> expected = {"lost a", "lost b", "lost d", "reset b", "reset d"};
    EXPECT_EQ(log, expected);
    {
        sObject e(log, "e");
        AddDeviceObject(&e);
        EXPECT_EQ(GetDeviceObjectCount(), before + 3);
    }
    EXPECT_EQ(GetDeviceObjectCount(), before + 2); // a destroyed object leaves the list
}

} // namespace
