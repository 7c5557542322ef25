// Handles of scene objects for scripts: one per live object, stable while it lives, never the handle of
// another object, and finding nothing once the object is gone.
#include "source/scene/object_handles.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "source/scene/game_object.h"

namespace {

TEST(ObjectHandles, NameLiveObjectsOnly) {
    EXPECT_EQ(GetObjectHandle(nullptr), 0);
    for (int32_t made : {0, -1, 1 << 30})
        EXPECT_EQ(FindObjectByHandle(made), nullptr) << made;

    std::unique_ptr<cGameObject> parent(new cGameObject("parent", nullptr));
    cGameObject* child = new cGameObject("child", parent.get());
    const int32_t parentHandle = GetObjectHandle(parent.get());
    const int32_t childHandle = GetObjectHandle(child);
    EXPECT_GT(parentHandle, 0);
    EXPECT_GT(childHandle, 0);
    EXPECT_NE(parentHandle, childHandle);
    EXPECT_EQ(GetObjectHandle(parent.get()), parentHandle);
    EXPECT_EQ(FindObjectByHandle(parentHandle), parent.get());
    EXPECT_EQ(FindObjectByHandle(childHandle), child);

    // The subtree goes with its parent, and so do the handles; later objects get new numbers.
    parent.reset();
    EXPECT_EQ(FindObjectByHandle(parentHandle), nullptr);
    EXPECT_EQ(FindObjectByHandle(childHandle), nullptr);
    std::set<int32_t> seen{parentHandle, childHandle};
    for (int i = 0; i < 100; ++i) {
        cGameObject later("later", nullptr);
        const int32_t handle = GetObjectHandle(&later);
        EXPECT_TRUE(seen.insert(handle).second) << handle;
        EXPECT_EQ(FindObjectByHandle(handle), &later);
    }
}

} // namespace
