// Handles of scene objects for scripts: one per live object, stable while it lives, never the handle of
// another object, and finding nothing once the object is gone; the references held by handle; and the
// delegates bound by handle, which call their object while it lives and nothing afterwards.
#include "source/scene/object_handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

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

// A reference by handle yields its object while it lives and null afterwards, also when a new object takes
// the dead one's memory; whether it names an object, told without a lookup, agrees with what it yields.
TEST(ObjectRef, YieldsItsObjectWhileItLivesAndNamesNoOtherAfterwards) {
    cObjectRef<cGameObject> none;
    std::unique_ptr<cGameObject> other(new cGameObject("other", nullptr));
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_FALSE(none.Is(other.get()));
    EXPECT_FALSE(none.Is(static_cast<cGameObject*>(nullptr)));

    auto* kept = new cGameObject("kept", nullptr);
    cObjectRef<cGameObject> ref(kept);
    EXPECT_EQ(ref.Get(), kept);
    EXPECT_TRUE(ref.Is(kept));
    EXPECT_FALSE(ref.Is(other.get()));
    GetObjectHandle(other.get());
    EXPECT_FALSE(ref.Is(other.get())) << "another object with a handle of its own";

    delete kept;
    EXPECT_EQ(ref.Get(), nullptr);
    // Objects made now may sit where the old one was; none is taken for it, with a handle or without.
    for (int i = 0; i < 20; ++i) {
        cGameObject later("later", nullptr);
        EXPECT_FALSE(ref.Is(&later));
        GetObjectHandle(&later);
        EXPECT_FALSE(ref.Is(&later));
        EXPECT_EQ(ref.Get(), nullptr);
    }

    // An object that lets its handle go by hand is no longer named.
    cObjectRef<cGameObject> toOther(other.get());
    ASSERT_TRUE(toOther.Is(other.get()));
    ReleaseObjectHandle(other.get());
    EXPECT_FALSE(toOther.Is(other.get()));
    EXPECT_EQ(toOther.Get(), nullptr);
    toOther = nullptr;
    EXPECT_FALSE(toOther.Is(other.get()));
}

// A lookup kept by a caller stays right while the count of changes stands: every change of what a handle
// names moves it (a handle given, a handle let go by a delete or by hand, a change noted), and a second
// request of a live object's handle, or a lookup, does not.
TEST(ObjectHandles, ChangesCountEveryChangeOfWhatAHandleNames) {
    std::unique_ptr<cGameObject> kept(new cGameObject("kept", nullptr));
    cGameObject* dropped = new cGameObject("dropped", nullptr);
    struct sCase {
        const char* step;
        std::function<void()> run;
        bool counts;
    } cases[] = {
        {"a handle given", [&] { GetObjectHandle(kept.get()); }, true},
        {"the same handle asked again", [&] { GetObjectHandle(kept.get()); }, false},
        {"a lookup", [&] { FindObjectByHandle(kept->scriptHandle); }, false},
        {"another handle given", [&] { GetObjectHandle(dropped); }, true},
        {"an object with a handle deleted", [&] { delete dropped; }, true},
        {"an object without one deleted", [&] { delete new cGameObject("plain", nullptr); }, false},
        {"a change noted", [&] { NoteObjectHandleChange(); }, true},
        {"a handle let go", [&] { ReleaseObjectHandle(kept.get()); }, true},
    };
    for (const sCase& c : cases) {
        const uint64_t before = GetObjectHandleChanges();
        c.run();
        EXPECT_EQ(GetObjectHandleChanges() != before, c.counts) << c.step;
    }
}

// A window that counts the clicks it hears; the count lives outside it, to be read after it is gone.
class cListener : public cGameObject {
public:
    cListener(const std::string& name, int* heard) : cGameObject(name, nullptr), m_heard(heard) {}
    void OnClick(cGameObject*) { ++*m_heard; }

private:
    int* m_heard;
};

TEST(ObjectDelegate, CallsItsObjectWhileItLivesAndNothingOnceItIsGone) {
    int heard = 0;
    cGameObject button("button", nullptr);
    cListener* listener = new cListener("listener", &heard);
    button.SetEventHandler("on_click", ObjectDelegate(listener, &cListener::OnClick));
    button.FireEvent("on_click");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(button.events["on_click"]->GetObject(), listener);
    EXPECT_TRUE(DelegateHoldersEqual(button.events["on_click"], ObjectDelegate(listener, &cListener::OnClick)));

    // The listener deleted while the button stays: the button's click reaches nothing (ASan watches), and the
    // entry names no object, so no later object is taken for the dead one.
    delete listener;
    button.FireEvent("on_click");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(button.events["on_click"]->GetObject(), nullptr);

    // An object that has let its handle go on its way out is not called either.
    cListener leaving("leaving", &heard);
    button.SetEventHandler("on_click", ObjectDelegate(&leaving, &cListener::OnClick));
    ReleaseObjectHandle(&leaving);
    button.FireEvent("on_click");
    EXPECT_EQ(heard, 1);
}

// The button deleted first takes its connection with it; the listener stays whole and callable.
TEST(ObjectDelegate, TheSourceGoingFirstReleasesTheConnection) {
    int heard = 0;
    cListener listener("listener", &heard);
    tObjectHandler kept = ObjectDelegate(&listener, &cListener::OnClick);
    {
        cGameObject button("button", nullptr);
        button.SetEventHandler("on_click", kept);
        button.FireEvent("on_click");
        EXPECT_EQ(kept.UseCount(), 2);
    }
    EXPECT_EQ(kept.UseCount(), 1) << "the button's event table let its connection go";
    EXPECT_EQ(heard, 1);
    kept->Invoke(nullptr);
    EXPECT_EQ(heard, 2);
}

} // namespace
