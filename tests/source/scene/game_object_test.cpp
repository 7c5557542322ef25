// The scene node: lookups, re-parenting, the input, update, tree-state and draw-collection walks, deferred
// deletion, events, properties and the animation facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "source/directx/camera.h"
#include "source/scene/game_object.h"
#include "source/scene/game_object_manager.h"
#include "tests/support/math_expect.h"
#include "tests/support/recording_visual.h"

namespace {

std::vector<std::string>* g_log = nullptr;

// Records its input and update steps; hooks let a test act from inside a walk.
class cProbe : public cGameObject {
public:
    cProbe(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {}
    void PreInput() override { Log("pre:"); }
    bool HandleInput() override {
        Log("input:");
        if (onInput)
            onInput(this);
        return blocks;
    }
    void Update(float dt) override {
        Log("update:");
        if (onUpdate)
            onUpdate(this);
        cGameObject::Update(dt);
    }
    void OnEnableChanged() override { Log("enable:"); }
    void Log(const char* what) {
        if (g_log)
            g_log->push_back(what + name);
    }

    bool blocks = false;
    std::function<void(cProbe*)> onInput;
    std::function<void(cProbe*)> onUpdate;
};

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }

    cProbe* Probe(const std::string& name, cGameObject* parent) { return new cProbe(name, parent); }
    std::vector<std::string> Names(const std::vector<cGameObject*>& objects) {
        std::vector<std::string> names;
        for (cGameObject* o : objects)
            names.push_back(o ? o->name : "<null>");
        return names;
    }

    std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

TEST_F(GameObjectTest, ConstructionLinksAsLastChildAndBindsProperties) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", &root);
    EXPECT_EQ(Names(root.GetChildren()), (Strings{"a", "b"}));
    EXPECT_EQ(b->GetParent(), &root);
    EXPECT_EQ(b->transform.parent, &root.transform);
    EXPECT_EQ(a->GetTypeName(), "object");
    EXPECT_TRUE(a->events.count("on_delete"));
    EXPECT_TRUE(a->properties.visibleInTree && a->properties.enabledInTree);

    a->properties.SetProperty("sort", "42");
    EXPECT_EQ(a->sortKey, 42);
    a->sortKey = -3;
    EXPECT_EQ(a->properties.GetProperty("sort"), "-3");
    a->properties.SetProperty("light_rec", "1");
    EXPECT_TRUE(a->lightReceiver);
    EXPECT_EQ(a->properties.GetProperty("light_rec"), "true");
    a->properties.SetProperty("anything", "free text");
    EXPECT_EQ(a->properties.GetProperty("anything"), "free text");
    EXPECT_EQ(a->properties.GetProperty("missing"), "");
}

TEST_F(GameObjectTest, Lookups) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* a2 = new cGameObject("a", &root);
    cGameObject* empty = new cGameObject("", &root);
    cGameObject* b = new cGameObject("b", a);
    cGameObject* c = new cGameObject("c", b);
    cGameObject* x = new cGameObject("x", empty);
    new cGameObject("b", a2);

    EXPECT_EQ(root.node->FindChild("a"), a) << "the earlier of two same names";
    EXPECT_EQ(root.node->FindChild("A"), nullptr) << "case-sensitive";
    EXPECT_EQ(root.node->FindChild("a\0"), a);

    const struct {
        const char* path;
        cGameObject* expected;
    } paths[] = {
        {"a", a},
        {"a/", a},
        {"a/b", b},
        {"a/b/c", c},
        {"a/b/c/", c},
        {"/x", x},
        {"a/missing", nullptr},
        {"missing/b", nullptr},
        {"a/b/c/d", nullptr},
        {"", empty},
        {"a//", nullptr},
    };
    for (const auto& p : paths)
        EXPECT_EQ(root.node->FindChildByPath(p.path), p.expected) << p.path;

    b->properties.SetProperty("id", "7");
    new cGameObject("other", a);
    EXPECT_EQ(a->node->FindChildByProperty("id", "7"), b);
    EXPECT_EQ(a->node->FindChildByProperty("id", "8"), nullptr);
    EXPECT_EQ(a->node->FindChildByProperty("unset", ""), b) << "an unset property reads as empty";
}

TEST_F(GameObjectTest, NumberedAndNamedChildren) {
    cGameObject root("root", nullptr);
    for (const char* name : {"item1", "item2", "item4", "item0"})
        new cGameObject(name, &root);
    std::vector<cGameObject*> out;
    root.node->FindNumberedChildren(out, "item", 1);
    EXPECT_EQ(Names(out), (Strings{"item1", "item2"}));
    out.clear();
    root.node->FindNumberedChildren(out, "item", 3);
    EXPECT_TRUE(out.empty());
    out.clear();
    root.node->FindChildrenByNames(out, {"item4", "nope", "item1"});
    EXPECT_EQ(Names(out), (Strings{"item4", "<null>", "item1"}));
}

TEST_F(GameObjectTest, SetParentKeepsLocalOrWorld) {
    cGameObject root("root", nullptr);
    cGameObject* left = new cGameObject("left", &root);
    cGameObject* right = new cGameObject("right", &root);
    cGameObject* mover = new cGameObject("mover", left);
    new cGameObject("sibling", left);
    left->transform.SetLocal(cMatrix().Translation(cVector3d(10, 0, 0)));
    right->transform.SetLocal(cMatrix().Translation(cVector3d(0, 20, 0)));
    mover->transform.SetLocal(cMatrix().Translation(cVector3d(1, 0, 0)));
    cGameObject::UpdateTransformsFrom(&root);
    EXPECT_VEC3_NEAR(mover->transform.world.GetTranslation(), 11, 0, 0, 1e-5f);

    // Same parent: nothing changes, not even the order.
    left->node->listUnchanged = 1;
    mover->node->SetParent(left, false);
    EXPECT_EQ(Names(left->GetChildren()), (Strings{"mover", "sibling"}));
    EXPECT_EQ(left->node->listUnchanged, 1);

    mover->node->SetParent(right, true);
    EXPECT_EQ(Names(left->GetChildren()), (Strings{"sibling"}));
    EXPECT_EQ(Names(right->GetChildren()), (Strings{"mover"}));
    EXPECT_EQ(left->node->listUnchanged, 0);
    EXPECT_EQ(mover->transform.parent, &right->transform);
    cGameObject::UpdateTransformsFrom(&root);
    EXPECT_VEC3_NEAR(mover->transform.world.GetTranslation(), 11, 0, 0, 1e-4f) << "stays where it was";
    EXPECT_VEC3_NEAR(mover->transform.local.GetTranslation(), 11, -20, 0, 1e-4f);

    mover->node->SetParent(left, false);
    cGameObject::UpdateTransformsFrom(&root);
    EXPECT_VEC3_NEAR(mover->transform.world.GetTranslation(), 21, -20, 0, 1e-4f)
        << "local kept, world follows";

    mover->node->SetParent(nullptr, false);
    EXPECT_EQ(mover->transform.parent, nullptr);
    EXPECT_EQ(Names(left->GetChildren()), (Strings{"sibling"}));
    delete mover;
}

TEST_F(GameObjectTest, ManySiblingsAttachAndDetachKeepingTheirOrder) {
    // Forty thousand siblings (once a search of the whole list for each attach and each detach: seconds).
    const int kSiblings = 40000;
    cGameObject root("root", nullptr);
    cGameObject other("other", nullptr);
    std::vector<cGameObject*> made;
    for (int i = 0; i < kSiblings; ++i)
        made.push_back(new cGameObject("n" + std::to_string(i), &root));
    ASSERT_EQ(root.GetChildren(), made);
    // The newest leaves and comes back, a middle one moves away, the first one goes.
    made.back()->node->SetParent(nullptr, false);
    made.back()->node->SetParent(&root, false);
    made[kSiblings / 2]->node->SetParent(&other, false);
    delete made[0];
    std::vector<cGameObject*> expected(made.begin() + 1, made.end());
    expected.erase(expected.begin() + (kSiblings / 2 - 1));
    EXPECT_EQ(root.GetChildren(), expected);
    EXPECT_EQ(Names(other.GetChildren()), (Strings{"n" + std::to_string(kSiblings / 2)}));
    EXPECT_EQ(made[kSiblings / 2]->node->parent, &other);
    // The root's destructor takes the rest down, last first.
}

TEST_F(GameObjectTest, MoveChildAndMoveInSiblings) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    new cGameObject("b", &root);
    cGameObject* c = new cGameObject("c", &root);
    c->MoveInSiblings(true);
    EXPECT_EQ(Names(root.GetChildren()), (Strings{"c", "a", "b"}));
    a->MoveInSiblings(false);
    EXPECT_EQ(Names(root.GetChildren()), (Strings{"c", "b", "a"}));
    cGameObject stranger("stranger", nullptr);
    root.node->listUnchanged = 1;
    root.node->MoveChild(&stranger, true);
    EXPECT_EQ(root.node->listUnchanged, 1) << "a non-child changes nothing";
    stranger.MoveInSiblings(true); // no parent: nothing
}

TEST_F(GameObjectTest, UpdateWalksVisibleSubtreesParentsFirst) {
    cProbe root("root", nullptr);
    cProbe* a = Probe("a", &root);
    Probe("a1", a);
    Probe("a2", a);
    cProbe* hidden = Probe("hidden", &root);
    Probe("under_hidden", hidden);
    cProbe* disabled = Probe("disabled", &root);
    Probe("b", &root);
    hidden->properties.visible = false;
    disabled->properties.SetEnabled(false);
    log.clear();
    root.Update(0.1f);
    EXPECT_EQ(log,
              (Strings{"update:root", "update:a", "update:a1", "update:a2", "update:disabled", "update:b"}));
}

TEST_F(GameObjectTest, WalksStopWhenAHandlerChangesTheList) {
    enum class eAct { Reparent, Move, DestroyNow, DeleteLater };
    const struct {
        eAct act;
        bool stops;
    } cases[] = {
        {eAct::Reparent, true}, {eAct::Move, true}, {eAct::DestroyNow, true}, {eAct::DeleteLater, false}};
    for (const auto& c : cases) {
        for (bool input : {false, true}) {
            cProbe root("root", nullptr);
            cProbe* first = Probe("first", &root);
            cProbe* second = Probe("second", &root);
            Probe("third", &root);
            cGameObject elsewhere("elsewhere", nullptr);
            auto act = [&](cProbe*) {
                switch (c.act) {
                case eAct::Reparent:
                    second->node->SetParent(&elsewhere, false);
                    break;
                case eAct::Move:
                    second->MoveInSiblings(false);
                    break;
                case eAct::DestroyNow:
                    delete second;
                    break;
                case eAct::DeleteLater:
                    second->DeleteLater();
                    break;
                }
            };
            (input ? first->onInput : first->onUpdate) = act;
            log.clear();
            if (input)
                root.ProcessInput(false);
            else
                root.Update(0.0f);
            const std::string prefix = input ? "input:" : "update:";
            bool thirdVisited = false;
            for (const std::string& line : log)
                thirdVisited |= line == prefix + "third";
            EXPECT_EQ(thirdVisited, !c.stops)
                << "case " << static_cast<int>(c.act) << (input ? " input" : " update");
        }
    }
}

// A big update walk leaves each object it steps a note of where it went a few steps on. An object stepped and
// then deleted by a later handler of the same walk must not be written to by the steps after it, and notes
// left in other objects that name one deleted between walks lead nowhere (the sanitizer build catches either);
// the walks go on over what is left.
TEST_F(GameObjectTest, ObjectsGoneAfterTheUpdateWalkSteppedThemAreNotTouchedByLaterSteps) {
    for (bool duringTheWalk : {true, false}) {
        cProbe root("root", nullptr);
        std::vector<cProbe*> children;
        for (int i = 0; i < 12; ++i)
            children.push_back(Probe("c" + std::to_string(i), &root));
        cProbe* grandchild = Probe("grandchild", children[5]);
        // Notes are left only by walks too big for the caches: plain objects make this one big.
        for (int i = 0; i < 5000; ++i)
            new cGameObject("filler", &root);
        root.Update(0.0f);
        root.Update(0.0f);
        // In another list than the one walked, so that the walk goes on after the deletion.
        if (duringTheWalk) {
            children[7]->onUpdate = [&](cProbe*) {
                delete grandchild;
                grandchild = nullptr;
            };
            root.Update(0.0f);
            children[7]->onUpdate = nullptr;
        } else {
            delete grandchild;
            grandchild = nullptr;
        }
        log.clear();
        root.Update(0.0f);
        Strings walk{"update:root"};
        for (int i = 0; i < 12; ++i)
            walk.push_back("update:c" + std::to_string(i));
        EXPECT_EQ(log, walk) << (duringTheWalk ? "deleted during the walk" : "deleted between walks");
    }
}

// A list's flag bytes sit in its node up to a point and move to an allocation of their own past it: a long list
// that grows, shrinks, reorders and hides must still be walked as its children's own flags say.
TEST_F(GameObjectTest, ALongListIsWalkedAsItsChildrensOwnFlagsSay) {
    cProbe root("root", nullptr);
    cGameObject elsewhere("elsewhere", nullptr);
    std::vector<cProbe*> made;
    for (int i = 0; i < 40; ++i) {
        made.push_back(Probe("c" + std::to_string(i), &root));
        if (i % 3 == 0)
            made.back()->properties.visible = false;
    }
    made[39]->MoveInSiblings(true);
    made[5]->MoveInSiblings(true);
    made[1]->MoveInSiblings(false);
    made[20]->node->SetParent(&elsewhere, false);
    made[7]->node->SetParent(&elsewhere, false);
    made[7]->node->SetParent(&root, false);
    delete made[2];
    made[10]->DeleteLater();
    made[12]->properties.visible = false;
    made[9]->properties.visible = true;
    root.Update(0.0f);
    log.clear();
    root.Update(0.0f);
    Strings expected{"update:root"};
    for (cGameObject* child : root.GetChildren())
        if (child->properties.visible)
            expected.push_back("update:" + child->name);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(root.GetChildren().size(), 37u);
    EXPECT_EQ(root.GetChildren().front()->name, "c5");
}

TEST_F(GameObjectTest, DeleteLaterIsCarriedOutByTheParentsNextUpdate) {
    cProbe root("root", nullptr);
    cProbe* parent = Probe("parent", &root);
    cProbe* doomed = Probe("doomed", parent);
    Probe("after", parent);
    bool deleted = false;
    struct sFlag {
        bool* flag;
        void Set(cGameObject*) { *flag = true; }
    } flag{&deleted};
    doomed->SetEventHandler("on_delete", MemberDelegate(&flag, &sFlag::Set));

    doomed->DeleteLater();
    EXPECT_FALSE(deleted);
    parent->properties.visible = false;
    root.Update(0.0f);
    EXPECT_FALSE(deleted) << "a hidden parent keeps its flagged children";
    EXPECT_EQ(parent->GetChildren().size(), 2u);

    parent->properties.visible = true;
    log.clear();
    root.Update(0.0f);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Names(parent->GetChildren()), (Strings{"after"}));
    EXPECT_EQ(log, (Strings{"update:root", "update:parent", "update:after"})) << "the walk goes on";
}

TEST_F(GameObjectTest, OnDeleteRunsBeforeTheChildrenGo) {
    cGameObject* parent = new cGameObject("parent", nullptr);
    new cGameObject("c1", parent);
    new cGameObject("c2", parent);
    struct sWatch {
        std::vector<size_t> childCounts;
        std::vector<std::string> order;
        void OnParent(cGameObject* o) {
            childCounts.push_back(o->GetChildren().size());
            order.push_back(o->name);
        }
        void OnChild(cGameObject* o) { order.push_back(o->name); }
    } watch;
    parent->SetEventHandler("on_delete", MemberDelegate(&watch, &sWatch::OnParent));
    for (cGameObject* child : parent->GetChildren())
        child->SetEventHandler("on_delete", MemberDelegate(&watch, &sWatch::OnChild));
    delete parent;
    EXPECT_EQ(watch.childCounts, (std::vector<size_t>{2}));
    EXPECT_EQ(watch.order, (Strings{"parent", "c2", "c1"})) << "children go last first";
}

TEST_F(GameObjectTest, EventsHaveOneHandlerEach) {
    cGameObject object("object", nullptr);
    struct sCount {
        int a = 0, b = 0;
        void A(cGameObject*) { ++a; }
        void B(cGameObject*) { ++b; }
    } count;
    object.FireEvent("on_click"); // no entry: nothing
    object.SetEventHandler("on_click", MemberDelegate(&count, &sCount::A));
    object.FireEvent("on_click");
    object.SetEventHandler("on_click", MemberDelegate(&count, &sCount::B));
    object.FireEvent("on_click");
    object.SetEventHandler("on_click", tObjectHandler());
    object.FireEvent("on_click");
    EXPECT_EQ(count.a, 1);
    EXPECT_EQ(count.b, 1);
}

TEST_F(GameObjectTest, InputWalk) {
    cProbe root("root", nullptr);
    cProbe* window = Probe("window", &root);
    cProbe* button = Probe("button", window);
    Probe("hidden", window)->properties.visible = false;
    Probe("disabled", window)->properties.SetEnabled(false);
    Probe("last", &root);
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log, (Strings{"pre:root", "input:root", "pre:window", "input:window", "pre:button",
                            "input:button", "pre:last", "input:last"}));

    // A shielding object: its subtree gets only the pre-input step.
    window->blocks = true;
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log, (Strings{"pre:root", "input:root", "pre:window", "input:window", "pre:button", "pre:last",
                            "input:last"}));
    window->blocks = false;

    // A consumed click ends the walk before the next child anywhere up the tree.
    button->onInput = [](cProbe*) {
        cGameObjectManager::inputConsumed = true;
    };
    log.clear();
    root.ProcessInput(false);
    cGameObjectManager::inputConsumed = false;
    EXPECT_EQ(
        log, (Strings{"pre:root", "input:root", "pre:window", "input:window", "pre:button", "input:button"}));
    button->onInput = nullptr;

    // Just shown inside a hidden tree: no input until its next update.
    window->properties.visible = false;
    root.UpdateTreeState(false, false);
    window->SetVisible(true);
    EXPECT_TRUE(window->justShown);
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log, (Strings{"pre:root", "input:root", "pre:last", "input:last"}));
    root.Update(0.0f);
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log.size(), 8u);
}

TEST_F(GameObjectTest, VisibilityFlagsAndJustShown) {
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    cGameObject* child = new cGameObject("child", parent);

    // Effective flags follow the parent chain after the tree-state pass.
    parent->properties.visible = false;
    parent->properties.SetEnabled(false);
    root.UpdateTreeState(false, false);
    EXPECT_FALSE(child->properties.visibleInTree);
    EXPECT_FALSE(child->properties.enabledInTree);
    EXPECT_TRUE(child->properties.visible);

    // Showing inside a hidden tree raises justShown; showing an already effective object does not.
    child->properties.visible = false;
    EXPECT_TRUE(child->properties.SetVisible(true));
    EXPECT_TRUE(child->justShown);
    EXPECT_FALSE(child->properties.SetVisible(true)) << "already visible";
    EXPECT_FALSE(child->justShown);

    // The "visible" property sets the flag only.
    child->properties.SetProperty("visible", "false");
    EXPECT_FALSE(child->properties.visible);
    child->properties.SetProperty("visible", "true");
    EXPECT_TRUE(child->properties.visible);
    EXPECT_FALSE(child->justShown);
    EXPECT_EQ(child->properties.GetProperty("visible"), "true");

    parent->properties.visible = true;
    parent->properties.SetEnabled(true);
    root.UpdateTreeState(false, false);
    child->SetVisible(false);
    child->SetVisible(true);
    EXPECT_FALSE(child->justShown) << "the tree was visible";
}

TEST_F(GameObjectTest, SetEnabledAlwaysTellsTheObject) {
    cProbe object("object", nullptr);
    log.clear();
    object.properties.SetEnabled(true);
    object.properties.SetEnabled(false);
    EXPECT_EQ(log, (Strings{"enable:object", "enable:object"}));
    EXPECT_FALSE(object.properties.enabled);
}

class DrawCollectionTest : public GameObjectTest {
protected:
    Strings Collect(cGameObject& root) {
        root.UpdateTreeState(false, false);
        tDrawList list;
        cCamera* camera = nullptr;
        root.CollectDrawItems(list, camera);
        Strings names;
        for (const sDrawItem& item : list)
            names.push_back(item.object->name);
        return names;
    }
    sVisualLog visuals;
};

TEST_F(DrawCollectionTest, CollectsDrawnObjectsInTreeOrder) {
    cGameObject root("root", nullptr);
    cGameObject* group = new cGameObject("group", &root); // no visual: walked, not collected
    MakeDrawn("g1", group, &visuals);
    MakeDrawn("g2", group, &visuals);
    MakeDrawn("hidden", &root, &visuals)->properties.visible = false;
    cGameObject* self = new cGameObject("self_drawn", &root);
    self->drawWithoutVisual = 1;
    EXPECT_EQ(Collect(root), (Strings{"g1", "g2", "self_drawn"}));
}

TEST_F(DrawCollectionTest, WorldAlphaAtOrBelowThresholdHidesTheSubtree) {
    const struct {
        float alpha;
        bool collected;
    } cases[] = {{1.0f, true},  {0.0002f, true}, {0.0001f, false},
                 {0.0f, false}, {-1.0f, false},  {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const auto& c : cases) {
        cGameObject root("root", nullptr);
        cGameObject* faded = MakeDrawn("faded", &root, &visuals);
        MakeDrawn("opaque_child", faded, &visuals)->transform.SetColour(sColor(1, 1, 1, 1));
        faded->transform.SetColour(sColor(1, 1, 1, c.alpha));
        const Strings expected = c.collected ? Strings{"faded", "opaque_child"} : Strings{};
        EXPECT_EQ(Collect(root), expected) << "alpha " << c.alpha;
    }
}

TEST_F(DrawCollectionTest, JustShownIsNotCollectedUntilItsNextUpdate) {
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    cGameObject* child = MakeDrawn("child", parent, &visuals);
    parent->properties.visible = false;
    child->properties.visible = false;
    root.UpdateTreeState(false, false);
    child->SetVisible(true);
    parent->properties.visible = true;
    EXPECT_EQ(Collect(root), Strings{});
    visuals.draws.clear();
    root.DrawTree();
    EXPECT_TRUE(visuals.draws.empty());
    root.Update(0.0f);
    EXPECT_EQ(Collect(root), (Strings{"child"}));
    root.DrawTree();
    EXPECT_EQ(visuals.draws, (Strings{"child"}));
}

// A type whose update says it has nothing to do is passed by; it is updated again while it has something to
// do after all: work of its own, a part, a just shown flag to clear (and until then it is not drawn). One
// that waits for deletion still goes.
TEST_F(DrawCollectionTest, AnIdleObjectIsUpdatedOnlyWhileItHasSomethingToDo) {
    struct sCounting : cGameObject {
        using cGameObject::cGameObject;
        void Update(float dt) override {
            cGameObject::Update(dt);
            ++updates;
        }
        int updates = 0;
    };
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    auto* idle = new sCounting("idle", parent);
    idle->drawWithoutVisual = 1;
    idle->SetUpdateIdle(true);
    auto* doomed = new sCounting("doomed", parent);
    doomed->SetUpdateIdle(true);
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 0);

    parent->properties.visible = false;
    idle->properties.visible = false;
    root.UpdateTreeState(false, false);
    idle->SetVisible(true);
    parent->properties.visible = true;
    EXPECT_EQ(Collect(root), Strings{}) << "just shown";
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 1);
    EXPECT_EQ(Collect(root), (Strings{"idle"}));
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 1);

    idle->SetUpdateIdle(false);
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 2);
    idle->SetUpdateIdle(true);
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 2);

    new cGameObject("part", idle);
    root.Update(0.0f);
    EXPECT_EQ(idle->updates, 3) << "a part to step";

    // Moved to another parent, it is passed by there too.
    auto* moved = new sCounting("moved", &root);
    moved->SetUpdateIdle(true);
    moved->node->SetParent(parent, false);
    root.Update(0.0f);
    EXPECT_EQ(moved->updates, 0);

    doomed->DeleteLater();
    root.Update(0.0f);
    EXPECT_EQ(Names(parent->GetChildren()), (Strings{"idle", "moved"}));
}

// Holders whose parts have nothing to step are passed by, level upon level; whatever gives a part something
// to do again (its visual waking, a child shown, a child waiting for deletion) reaches it at the next frame,
// through every holder above it, and a part that sleeps again is passed by again.
TEST_F(DrawCollectionTest, StillHoldersArePassedByUntilAPartBelowHasSomethingToDo) {
    struct sSleepyVisual : cRecordingVisual {
        using cRecordingVisual::cRecordingVisual;
        bool Sleeps() const override { return asleep; }
        void Wake(bool on) {
            asleep = !on;
            NoteSleep();
        }
        bool asleep = true;
    };
    cGameObject root("root", nullptr);
    cGameObject* outer = cGameObject::CreateHolder("outer", &root);
    cGameObject* inner = cGameObject::CreateHolder("inner", outer);
    cGameObject* lamp = cGameObject::CreateHolder("lamp", inner);
    auto* light = new sSleepyVisual(lamp, &visuals);
    lamp->SetVisual(light);
    cProbe* probe = Probe("probe", inner);
    probe->properties.visible = false;
    auto frame = [&] {
        visuals.updates.clear();
        log.clear();
        root.Update(0.1f);
        Strings stepped = visuals.updates;
        stepped.insert(stepped.end(), log.begin(), log.end());
        return stepped;
    };
    EXPECT_EQ(frame(), Strings{});

    light->Wake(true);
    EXPECT_EQ(frame(), Strings{"lamp"});
    EXPECT_EQ(frame(), Strings{"lamp"});
    light->Wake(false);
    EXPECT_EQ(frame(), Strings{});

    probe->SetVisible(true);
    EXPECT_EQ(frame(), Strings{"update:probe"});
    light->Wake(true);
    EXPECT_EQ(frame(), (Strings{"lamp", "update:probe"}));
    probe->SetVisible(false);
    light->Wake(false);
    EXPECT_EQ(frame(), Strings{});

    // A visual that sleeps from the start, and one that does not, as they are installed.
    auto* awake = new sSleepyVisual(lamp, &visuals);
    awake->asleep = false;
    lamp->SetVisual(awake);
    EXPECT_EQ(frame(), Strings{"lamp"});
    lamp->SetVisual(new sSleepyVisual(lamp, &visuals));
    EXPECT_EQ(frame(), Strings{});

    // Hidden, and still deleted at the next frame.
    probe->DeleteLater();
    frame();
    EXPECT_EQ(Names(inner->GetChildren()), Strings{"lamp"});

    // A holder moved under a still one brings its busy part along; the one it left is still again.
    cGameObject* busy = cGameObject::CreateHolder("busy", &root);
    Probe("worker", busy);
    EXPECT_EQ(frame(), Strings{"update:worker"});
    busy->node->SetParent(inner, false);
    EXPECT_EQ(frame(), Strings{"update:worker"});
    busy->node->SetParent(&root, false);
    delete busy;
    EXPECT_EQ(frame(), Strings{});
}

TEST_F(DrawCollectionTest, ChildrenWhoseUpdateReadsFarMembersFirstAreUpdatedAsAnyOtherThroughEveryChange) {
    // The parent's walk keeps the line such a child's update reads first in the child's flag byte: each
    // change of the list or of a flag must leave the walk's choices (shown, idle, waiting for deletion) as
    // they were for children without one.
    struct sLogged : cGameObject {
        sLogged(const std::string& name, cGameObject* parent, Strings* log, size_t far)
            : cGameObject(name, parent), log(log) {
            if (far)
                SetUpdateLine(padding + far);
        }
        void Update(float dt) override {
            cGameObject::Update(dt);
            log->push_back(name);
        }
        Strings* log;
        char padding[2200] = {};
    };
    Strings log;
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    cGameObject* other = new cGameObject("other", &root);
    // Near the start (no line), on a line of its own, on the last line the byte holds and beyond it.
    const size_t offsets[] = {0, 400, 1900, 2150};
    std::vector<sLogged*> children;
    for (int i = 0; i < 10; ++i)
        children.push_back(new sLogged("c" + std::to_string(i), parent, &log, offsets[i % 4]));
    auto frame = [&] {
        log.clear();
        root.Update(0.0f);
        return log;
    };
    EXPECT_EQ(frame(), (Strings{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"}));

    children[1]->properties.visible = false;
    children[2]->SetUpdateIdle(true);
    EXPECT_EQ(frame(), (Strings{"c0", "c3", "c4", "c5", "c6", "c7", "c8", "c9"}));

    parent->node->MoveChild(children[6], true);
    children[1]->SetVisible(true);
    EXPECT_EQ(frame(), (Strings{"c6", "c0", "c1", "c3", "c4", "c5", "c7", "c8", "c9"}));

    children[5]->node->SetParent(other, false);
    children[9]->DeleteLater();
    EXPECT_EQ(frame(), (Strings{"c6", "c0", "c1", "c3", "c4", "c7", "c8", "c5"}));
    children[2]->SetUpdateIdle(false);
    children[5]->properties.visible = false;
    EXPECT_EQ(frame(), (Strings{"c6", "c0", "c1", "c2", "c3", "c4", "c7", "c8"}));
    EXPECT_EQ(Names(parent->GetChildren()), (Strings{"c6", "c0", "c1", "c2", "c3", "c4", "c7", "c8"}));
}

TEST_F(DrawCollectionTest, UpdateReachesVisualsOfVisibleObjects) {
    cGameObject root("root", nullptr);
    MakeDrawn("a", &root, &visuals);
    MakeDrawn("b", &root, &visuals)->properties.visible = false;
    root.Update(0.5f);
    EXPECT_EQ(visuals.updates, (Strings{"a"}));
}

TEST_F(GameObjectTest, SortKeysVisitorsAndModels) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* hidden = new cGameObject("hidden", a);
    new cGameObject("deep", hidden);
    root.SetSortRecursive(5);
    EXPECT_EQ(root.node->FindChildByPath("a/hidden/deep")->sortKey, 5);

    struct sVisitor : cObjectVisitor {
        int GetKind() const override { return 1; }
        void Visit(cGameObject*) override {}
    } visitor;
    struct sAccepting : cGameObject {
        using cGameObject::cGameObject;
        void Accept(cObjectVisitor* v) override {
            if (v->GetKind() == 1)
                g_log->push_back(name);
        }
    };
    sAccepting top("top", nullptr);
    new sAccepting("one", &top);
    sAccepting* off = new sAccepting("off", &top);
    new sAccepting("under_off", off);
    off->properties.visible = false;
    log.clear();
    top.Broadcast(&visitor, false);
    EXPECT_EQ(log, (Strings{"top"}));
    log.clear();
    top.Broadcast(&visitor, true);
    EXPECT_EQ(log, (Strings{"top", "one"}));

    sVisualLog visuals;
    cGameObject* drawn = MakeDrawn("drawn", &root, &visuals);
    drawn->SetModel("house");
    a->SetModel("ignored"); // no visual: nothing
    EXPECT_EQ(visuals.calls, (Strings{"drawn:model(house)"}));
    drawn->CompleteDeferredSetup();
}

TEST_F(GameObjectTest, AnimationFacade) {
    sVisualLog visuals;
    cGameObject root("root", nullptr);
    cGameObject* a = MakeDrawn("a", &root, &visuals);
    cGameObject* plain = new cGameObject("plain", &root);
    cGameObject* b = MakeDrawn("b", plain, &visuals);
    cGameObject* off = MakeDrawn("off", &root, &visuals);
    off->properties.visible = false;
    auto* va = static_cast<cRecordingVisual*>(a->visual);
    auto* vb = static_cast<cRecordingVisual*>(b->visual);
    auto* voff = static_cast<cRecordingVisual*>(off->visual);

    root.animations->PlayAnimation("appear");
    EXPECT_EQ(visuals.calls, (Strings{"a:play(appear)", "b:play(appear)", "off:play(appear)"}))
        << "every descendant, whatever its flags";
    EXPECT_EQ(root.animations->GetAnimationName(), "") << "no visual";
    EXPECT_EQ(a->animations->GetAnimationName(), "appear");

    va->playing = false;
    vb->playing = false;
    EXPECT_FALSE(root.animations->IsAnimationPlaying("appear")) << "the hidden one does not count";
    EXPECT_FALSE(root.animations->IsAnyAnimationPlaying());
    EXPECT_TRUE(off->animations->IsAnyAnimationPlaying());
    vb->playing = true;
    EXPECT_TRUE(root.animations->IsAnimationPlaying("appear"));
    EXPECT_FALSE(root.animations->IsAnimationPlaying("other"));

    va->length = 2.0f;
    vb->length = 1.5f;
    voff->length = 9.0f;
    vb->time = 0.75f;
    EXPECT_EQ(root.animations->GetMaxAnimationLength(), 9.0f) << "length ignores visibility";
    EXPECT_EQ(root.animations->GetAnimationLength("appear"), 9.0f);
    EXPECT_EQ(root.animations->GetAnimationLength("nothing"), 0.0f);
    EXPECT_EQ(root.animations->GetMaxAnimationTime(), 0.75f);

    visuals.calls.clear();
    vb->current = "other";
    root.animations->StopAnimation("appear");
    root.animations->SetNamedAnimationPosition("other", 0.5f);
    root.animations->ResumeAnimation("other");
    EXPECT_EQ(visuals.calls, (Strings{"a:stop()", "off:stop()", "b:position(0.500000)", "b:resume()"}));
    visuals.calls.clear();
    root.animations->SetAnimationLooped("working", true);
    root.animations->SetAnimationSpeed("working", 2.0f);
    root.animations->StopAnimations();
    EXPECT_EQ(visuals.calls.size(), 9u);
}

// The tree-state pass as a walk over every object: what the pass must leave nothing to do for.
void WalkWholeTree(cGameObject* object, bool forceWorld, bool forceColour) {
    object->transform.UpdateWorld(forceWorld);
    object->transform.UpdateColor(forceColour);
    const cGameObject* parent = object->GetParent();
    object->properties.visibleInTree = (!parent || parent->properties.visibleInTree) && object->properties.visible;
    object->properties.enabledInTree = (!parent || parent->properties.enabledInTree) && object->properties.enabled;
    for (cGameObject* child : object->GetChildren())
        WalkWholeTree(child, forceWorld, forceColour);
}

// The tree-state pass walks only down to what changed. Whatever was changed, and however (setters, the
// "visible" property, plain assignments of the flags, re-parenting, changes deep inside hidden subtrees), a
// walk over the whole tree after the pass must find nothing left to recompute.
TEST_F(GameObjectTest, TheTreeStatePassLeavesNothingForAWalkOverTheWholeTree) {
    cGameObject root("root", nullptr);
    std::vector<cGameObject*> all;
    for (int i = 0; i < 60; ++i) {
        cGameObject* parent = all.empty() || i % 7 == 0 ? &root : all[static_cast<size_t>(i * 13 % all.size())];
        all.push_back(new cGameObject("o" + std::to_string(i), parent));
    }
    uint32_t seed = 7;
    auto roll = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    struct sState {
        cMatrix world;
        sColor colour;
        bool visible, enabled;
    };
    auto snapshot = [&] {
        std::vector<sState> out;
        for (cGameObject* o : all)
            out.push_back({o->transform.world, o->transform.worldColour, o->properties.visibleInTree,
                           o->properties.enabledInTree});
        return out;
    };
    root.UpdateTreeState(false, false);
    for (int round = 0; round < 200; ++round) {
        for (int change = 0; change < 3; ++change) {
            cGameObject* o = all[roll(static_cast<uint32_t>(all.size()))];
            switch (roll(6)) {
            case 0: {
                cMatrix m;
                m.Translation(cVector3d(static_cast<float>(roll(100)) * 0.37f, 1.5f, -2.0f));
                o->transform.SetLocal(m);
                break;
            }
            case 1:
                o->transform.SetColour(sColor(0.5f, static_cast<float>(roll(10)) * 0.1f, 1.0f, 0.9f));
                break;
            case 2:
                o->properties.visible = roll(2) == 0;
                break;
            case 3:
                o->properties.SetProperty("visible", roll(2) ? "true" : "false");
                o->properties.SetEnabled(roll(3) != 0);
                break;
            case 4:
                o->SetVisible(roll(2) == 0);
                break;
            default: {
                // A new parent that does not lie below the object.
                cGameObject* to = all[roll(static_cast<uint32_t>(all.size()))];
                bool below = false;
                for (cGameObject* at = to; at; at = at->GetParent())
                    below = below || at == o;
                if (!below)
                    o->node->SetParent(to, roll(2) == 0);
                break;
            }
            }
        }
        root.UpdateTreeState(false, false);
        const std::vector<sState> passed = snapshot();
        WalkWholeTree(&root, false, false);
        const std::vector<sState> forced = snapshot();
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(std::memcmp(&passed[i].world, &forced[i].world, sizeof(cMatrix)), 0)
                << "round " << round << ", " << all[i]->name;
            EXPECT_EQ(std::memcmp(&passed[i].colour, &forced[i].colour, sizeof(sColor)), 0)
                << "round " << round << ", " << all[i]->name;
            EXPECT_EQ(passed[i].visible, forced[i].visible) << "round " << round << ", " << all[i]->name;
            EXPECT_EQ(passed[i].enabled, forced[i].enabled) << "round " << round << ", " << all[i]->name;
        }
        if (HasFailure())
            return;
    }
}

// The input walk as it would go over every object, remembering nothing: what the walk that passes quiet
// subtrees by must do exactly.
void WalkInputWhole(cGameObject* object, bool blocked, Strings& out) {
    if (object->justShown)
        return;
    if (auto* probe = dynamic_cast<cProbe*>(object)) {
        out.push_back("pre:" + probe->name);
        if (!blocked) {
            out.push_back("input:" + probe->name);
            blocked = probe->blocks;
        }
    }
    for (cGameObject* child : object->GetChildren())
        if (child->properties.visible && child->properties.enabled)
            WalkInputWhole(child, blocked, out);
}

// Subtrees of plain objects, which take no input, are passed by once a walk has found them quiet, and each
// object keeps the list of its children that were not. Whatever changes between the walks (objects shown,
// hidden, enabled, disabled, made, deleted, moved, re-parented, a probe's shield raised), the walk must step
// the same objects in the same order as a walk over the whole tree.
TEST_F(GameObjectTest, TheInputWalkStepsWhatAWalkOverTheWholeTreeSteps) {
    cGameObject root("root", nullptr);
    std::vector<cGameObject*> all;
    uint32_t seed = 11;
    auto roll = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto add = [&](cGameObject* parent) {
        const std::string name = "o" + std::to_string(all.size());
        all.push_back(roll(4) == 0 ? static_cast<cGameObject*>(Probe(name, parent)) : new cGameObject(name, parent));
    };
    for (int i = 0; i < 60; ++i)
        add(all.empty() || i % 6 == 0 ? &root : all[roll(static_cast<uint32_t>(all.size()))]);
    auto below = [](cGameObject* object, cGameObject* top) {
        for (cGameObject* at = object; at; at = at->GetParent())
            if (at == top)
                return true;
        return false;
    };
    for (int round = 0; round < 300; ++round) {
        for (int change = 0; change < 2; ++change) {
            cGameObject* o = all[roll(static_cast<uint32_t>(all.size()))];
            switch (roll(9)) {
            case 0:
                o->SetVisible(roll(2) == 0);
                break;
            case 1:
                o->properties.visible = roll(2) == 0;
                break;
            case 2:
                o->properties.SetEnabled(roll(3) != 0);
                break;
            case 3:
                add(o);
                break;
            case 4:
                o->MoveInSiblings(roll(2) == 0);
                break;
            case 5: {
                cGameObject* to = all[roll(static_cast<uint32_t>(all.size()))];
                if (!below(to, o))
                    o->node->SetParent(to, false);
                break;
            }
            case 6:
                if (auto* probe = dynamic_cast<cProbe*>(o))
                    probe->blocks = !probe->blocks;
                break;
            case 7: {
                // Deleted with its subtree, at once or by its parent's next update.
                std::vector<cGameObject*> kept;
                for (cGameObject* other : all)
                    if (!below(other, o))
                        kept.push_back(other);
                if (kept.size() < 20)
                    break;
                if (roll(2) == 0) {
                    delete o;
                } else {
                    o->DeleteLater();
                    root.Update(0.0f);
                }
                all = kept;
                break;
            }
            default:
                root.Update(0.0f);
                break;
            }
        }
        root.UpdateTreeState(false, false);
        Strings expected;
        WalkInputWhole(&root, false, expected);
        for (int walk = 0; walk < 2; ++walk) {
            log.clear();
            root.ProcessInput(false);
            ASSERT_EQ(log, expected) << "round " << round << ", walk " << walk;
        }
    }
}

// A handler that shows, enables or attaches something during the walk: what comes after it in the tree is
// walked as it stands then, also where the walk had found those children quiet before.
TEST_F(GameObjectTest, TheInputWalkSeesWhatAHandlerChangesAfterIt) {
    cProbe root("root", nullptr);
    cProbe* first = Probe("first", &root);
    cGameObject* quiet = new cGameObject("quiet", &root);
    cProbe* disabled = Probe("disabled", &root);
    disabled->properties.SetEnabled(false);
    for (int i = 0; i < 2; ++i)
        root.ProcessInput(false);
    first->onInput = [&](cProbe*) {
        disabled->properties.SetEnabled(true);
        Probe("late", quiet);
    };
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log, (Strings{"pre:root", "input:root", "pre:first", "input:first", "enable:disabled", "pre:late",
                            "input:late", "pre:disabled", "input:disabled"}));
    first->onInput = nullptr;
    log.clear();
    root.ProcessInput(false);
    EXPECT_EQ(log, (Strings{"pre:root", "input:root", "pre:first", "input:first", "pre:late", "input:late",
                            "pre:disabled", "input:disabled"}));
}

// The input lists are kept across the changes a running level makes every frame: walkers come at the end,
// arrive and are hidden, are deleted by the next update; now and then a probe is attached deep below a quiet
// walker, one hidden while listed is shown again, and a handler disables or enables what comes after it. Hiding leaves the
// lists as they are and an attachment joins its parent's list; every walk must still step what a walk over
// the whole tree steps.
TEST_F(GameObjectTest, TheInputListsFollowWalkersComingHiddenAndGoneAsTheWholeWalk) {
    cProbe root("root", nullptr);
    cGameObject* level = new cGameObject("level", &root);
    std::vector<cProbe*> shops;
    for (int i = 0; i < 4; ++i)
        shops.push_back(Probe("shop" + std::to_string(i), level));
    std::vector<cGameObject*> walkers;
    int made = 0;
    auto walker = [&] {
        cGameObject* w = new cGameObject("walker" + std::to_string(made++), level);
        new cGameObject("figure", w);
        walkers.push_back(w);
        return w;
    };
    for (int i = 0; i < 12; ++i)
        walker();
    for (int frame = 0; frame < 60; ++frame) {
        // The oldest walker arrives and is hidden; the one hidden the frame before goes.
        if (walkers.size() > 1) {
            walkers[1]->SetVisible(false);
            walkers[0]->DeleteLater();
            walkers.erase(walkers.begin());
        }
        root.Update(0.0f);
        walker();
        if (frame % 7 == 3) {
            // Below a quiet walker's quiet figure: the walker and its figure are not quiet any more.
            Probe("waving" + std::to_string(frame), walkers[walkers.size() / 2]->GetChildren()[0]);
        }
        if (frame % 5 == 1)
            shops[2]->SetVisible(!shops[2]->properties.visible);
        shops[0]->onInput = [&shops, frame](cProbe*) { shops[3]->properties.SetEnabled(frame % 4 != 2); };
        root.UpdateTreeState(false, false);
        log.clear();
        root.ProcessInput(false);
        // The handler runs before the shop it enables or disables is reached: the whole walk over the tree as
        // the walk left it steps the same objects.
        Strings walked;
        for (const std::string& line : log)
            if (line.rfind("enable:", 0) != 0)
                walked.push_back(line);
        Strings expected;
        WalkInputWhole(&root, false, expected);
        ASSERT_EQ(walked, expected) << "frame " << frame;
    }
}

} // namespace

namespace {

// The update and draw walks as they were before the walks read the parent's copy of the flags: each child's
// own flags, read from the child.
void UpdateWhole(cGameObject* object, Strings& out) {
    out.push_back("update:" + object->name);
    for (cGameObject* child : object->GetChildren())
        if (!child->deletePending && child->properties.visible)
            UpdateWhole(child, out);
}

void CollectWhole(cGameObject* object, Strings& out) {
    if (object->visual)
        out.push_back(object->name);
    for (cGameObject* child : object->GetChildren())
        if (child->properties.visible && !child->justShown)
            CollectWhole(child, out);
}


// A probe that keeps a list of the live ones: the walk deletes objects, and their children go with them.
class cTracked : public cProbe {
public:
    cTracked(const std::string& name, cGameObject* parent, std::vector<cGameObject*>* live)
        : cProbe(name, parent), live(live) {
        live->push_back(this);
    }
    ~cTracked() override { live->erase(std::remove(live->begin(), live->end(), this), live->end()); }

    std::vector<cGameObject*>* live;
};

// A tree of tracked objects under a root, changed at random the ways its structure can change: shown and
// hidden three ways, moved among its siblings, deleted later, given a child, taken out of the tree for a while
// and put back at the end of another list. The test makes the objects (`make` gets the parent and a number).
class cRandomTree {
public:
    using tMake = std::function<cGameObject*(cGameObject* parent, int number)>;
    cRandomTree(uint32_t seed, tMake make) : m_seed(seed), m_make(std::move(make)) {}
    ~cRandomTree() {
        for (cGameObject* object : m_detached)
            delete object;
    }

    size_t Next(size_t n) {
        m_seed = m_seed * 1103515245u + 12345u;
        return static_cast<size_t>((m_seed >> 16) % n);
    }
    void Make(cGameObject* parent) { m_make(parent, m_made++); }
    // Objects made one by one, each under the root one time in `rootOdds`, else under one made before.
    void Grow(int objects, size_t rootOdds) {
        for (int i = 0; i < objects; ++i)
            Make(live.empty() || Next(rootOdds) == 0 ? static_cast<cGameObject*>(&root) : Pick());
    }
    cGameObject* Pick() { return live[Next(live.size())]; }
    // Changes the object the way `choice` names (0 to 7); false for another choice, which is the test's own.
    bool Change(cGameObject* object, size_t choice) {
        switch (choice) {
        case 0: object->SetVisible(!object->properties.visible); return true;
        case 1: object->properties.SetProperty("visible", object->properties.visible ? "0" : "1"); return true;
        case 2: object->properties.visible = !object->properties.visible; return true;
        case 3: object->MoveInSiblings(Next(2) == 0); return true;
        case 4: object->DeleteLater(); return true;
        case 5: Make(object); return true;
        case 6:
            // Out of the tree for a while, as it is, pending deletion or not.
            if (Within(object, &root)) {
                object->node->SetParent(nullptr, false);
                m_detached.push_back(object);
            }
            return true;
        case 7:
            // Back at the end of another list.
            if (!m_detached.empty() && !Within(object, m_detached.back())) {
                m_detached.back()->node->SetParent(object, false);
                m_detached.pop_back();
            }
            return true;
        default: return false;
        }
    }

    // Before the root: the root's children leave it as they go.
    std::vector<cGameObject*> live;
    cProbe root{"root", nullptr};

private:
    static bool Within(cGameObject* object, const cGameObject* top) {
        for (cGameObject* at = object; at; at = at->GetParent())
            if (at == top)
                return true;
        return false;
    }

    uint32_t m_seed;
    tMake m_make;
    int m_made = 0;
    std::vector<cGameObject*> m_detached;
};

TEST_F(DrawCollectionTest, UpdatedAndDrawnAreWhatEachChildsOwnFlagsSayWhateverChangedThem) {
    cRandomTree tree(7, [&](cGameObject* parent, int number) -> cGameObject* {
        auto* object = new cTracked("o" + std::to_string(number), parent, &tree.live);
        object->SetVisual(new cRecordingVisual(object, &visuals));
        return object;
    });
    cProbe& root = tree.root;
    tree.Grow(40, 4);
    for (int round = 0; round < 300; ++round) {
        for (int change = 0; change < 4 && !tree.live.empty(); ++change) {
            cGameObject* object = tree.Pick();
            // Otherwise shown inside a hidden tree: neither updated nor drawn differently from the whole
            // walk's view.
            if (!tree.Change(object, tree.Next(9)) && object->GetParent() &&
                !object->GetParent()->properties.visible)
                object->SetVisible(true);
        }
        root.UpdateTreeState(false, false);
        Strings drawn;
        CollectWhole(&root, drawn);
        ASSERT_EQ(Collect(root), drawn) << "round " << round;
        Strings updated;
        UpdateWhole(&root, updated);
        log.clear();
        root.Update(0.0f);
        ASSERT_EQ(log, updated) << "round " << round;
    }
}

} // namespace

namespace {

// The own collectors walked by the last collection, in order.
Strings* g_ownWalks = nullptr;

// Collects its own way, as a camera or a scene light does: an item of its own before the base collection's,
// and a note of its walk (as a scene light marks itself used), every time it is walked. Its subtree's items
// must never be taken from what was kept.
class cOwnCollector : public cTracked {
public:
    using cTracked::cTracked;
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override {
        if (g_ownWalks)
            g_ownWalks->push_back(name);
        list.push_back(sDrawItem{this, camera});
        CollectSubtree(list, camera);
    }
};

// The draw collection as a walk over the whole tree, reading every object: what the kept items must equal.
void CollectEveryObject(cGameObject* object, Strings& out, Strings* ownWalks = nullptr) {
    if (dynamic_cast<cOwnCollector*>(object)) {
        out.push_back(object->name);
        if (ownWalks)
            ownWalks->push_back(object->name);
    }
    if (object->transform.worldColour.a <= 0.0001f)
        return;
    if (object->visual || object->drawWithoutVisual)
        out.push_back(object->name);
    for (cGameObject* child : object->GetChildren())
        if (child->properties.visible && !child->justShown)
            CollectEveryObject(child, out, ownWalks);
}

class KeptDrawItemsTest : public GameObjectTest {
protected:
    sVisualLog visuals;
};

TEST_F(KeptDrawItemsTest, EachChangeTheCollectionReadsIsSeenBelowKeptItems) {
    // root > level > building > {part, roof}, level > walker: the building's and the level's items are kept
    // after the first collection; each change is made in the building, and the next collection must see it.
    struct sCase {
        const char* what;
        std::function<void(cGameObject* building, cGameObject* part, cGameObject* level)> change;
    };
    const sCase cases[] = {
        {"visual taken", [](cGameObject*, cGameObject* part, cGameObject*) { part->SetVisual(nullptr); }},
        {"hidden", [](cGameObject*, cGameObject* part, cGameObject*) { part->SetVisible(false); }},
        {"faded", [](cGameObject*, cGameObject* part, cGameObject*) {
             part->transform.SetColour(sColor(1, 1, 1, 0));
         }},
        {"moved in its siblings", [](cGameObject*, cGameObject* part, cGameObject*) { part->MoveInSiblings(false); }},
        {"detached", [](cGameObject*, cGameObject* part, cGameObject*) { part->node->SetParent(nullptr, false); }},
        {"deleted", [](cGameObject* building, cGameObject* part, cGameObject*) {
             part->DeleteLater();
             building->Update(0.0f);
         }},
        {"a child made", [this](cGameObject*, cGameObject* part, cGameObject*) {
             MakeDrawn("new", part, &visuals);
         }},
        {"the building faded out", [](cGameObject* building, cGameObject*, cGameObject*) {
             building->transform.SetColour(sColor(1, 1, 1, 0));
         }},
        {"moved to another level", [](cGameObject* building, cGameObject*, cGameObject* level) {
             building->node->SetParent(level->GetParent(), false);
         }},
    };
    for (const sCase& c : cases) {
        cGameObject root("root", nullptr);
        cGameObject* level = new cGameObject("level", &root);
        cGameObject* building = MakeDrawn("building", level, &visuals);
        cGameObject* part = MakeDrawn("part", building, &visuals);
        MakeDrawn("roof", building, &visuals);
        MakeDrawn("walker", level, &visuals);
        cCamera camera;
        auto collect = [&] {
            root.UpdateTreeState(false, false);
            tDrawList list;
            cCamera* carried = &camera;
            root.CollectDrawItems(list, carried);
            Strings names;
            for (const sDrawItem& item : list)
                names.push_back(item.object->name);
            return names;
        };
        collect();
        ASSERT_TRUE(building->node->drawItemsValid) << c.what;
        // Moved, which the collection does not read: what was kept stays.
        building->transform.SetLocal(cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1));
        collect();
        EXPECT_TRUE(building->node->drawItemsValid) << c.what;
        c.change(building, part, level);
        root.UpdateTreeState(false, false);
        Strings expected;
        CollectEveryObject(&root, expected);
        EXPECT_EQ(collect(), expected) << c.what;
        if (c.what == std::string("detached"))
            delete part;
    }
}

TEST_F(KeptDrawItemsTest, CollectedAreWhatAWalkOverTheWholeTreeCollectsWhateverChanged) {
    cRandomTree tree(11, [&](cGameObject* parent, int number) -> cGameObject* {
        cGameObject* object = tree.Next(12) == 0
                                  ? new cOwnCollector("c" + std::to_string(number), parent, &tree.live)
                                  : new cTracked("o" + std::to_string(number), parent, &tree.live);
        if (tree.Next(4) != 0)
            object->SetVisual(new cRecordingVisual(object, &visuals));
        return object;
    });
    cProbe& root = tree.root;
    tree.Grow(60, 5);
    cCamera cameras[2];
    for (int round = 0; round < 500; ++round) {
        for (int change = 0; change < 3 && !tree.live.empty(); ++change) {
            cGameObject* object = tree.Pick();
            const size_t choice = tree.Next(14);
            if (tree.Change(object, choice))
                continue;
            switch (choice) {
            case 8: {
                // Faded out to the threshold or below, or back; the tree-state pass works the world alpha out.
                const float alphas[] = {0.0f, 0.0001f, 0.5f, 1.0f};
                object->transform.SetColour(sColor(1, 1, 1, alphas[tree.Next(4)]));
                break;
            }
            case 9:
                // Its visual taken away or given.
                object->SetVisual(object->visual ? nullptr : new cRecordingVisual(object, &visuals));
                break;
            case 10:
                // The mark an update clears, cleared by a window's own code.
                object->SetJustShown(false);
                break;
            case 11:
                // Shown inside a hidden tree that is then shown: marked just shown until its next update.
                if (cGameObject* parent = object->GetParent()) {
                    parent->properties.visible = false;
                    object->properties.visible = false;
                    root.UpdateTreeState(false, false);
                    object->SetVisible(true);
                    parent->properties.visible = true;
                }
                break;
            default:
                // Moved, which the collection does not read: what was kept stays.
                object->transform.SetLocal(
                    cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(tree.Next(9)), 0, 0, 1));
                break;
            }
        }
        // Updates (which clear the marks and carry out deletions) in some rounds only, so that marks stay.
        if (tree.Next(3) == 0)
            root.Update(0.0f);
        root.UpdateTreeState(false, false);
        Strings expected, expectedOwnWalks;
        CollectEveryObject(&root, expected, &expectedOwnWalks);
        // Three walks: the later ones from what the first kept, the last sometimes under another camera.
        for (int walk = 0; walk < 3; ++walk) {
            cCamera* const camera = walk == 2 && tree.Next(2) == 0 ? &cameras[1] : &cameras[0];
            tDrawList list;
            cCamera* carried = camera;
            Strings ownWalks;
            g_ownWalks = &ownWalks;
            root.CollectDrawItems(list, carried);
            g_ownWalks = nullptr;
            ASSERT_EQ(ownWalks, expectedOwnWalks) << "round " << round << " walk " << walk;
            Strings collected;
            for (const sDrawItem& item : list) {
                collected.push_back(item.object->name);
                ASSERT_EQ(item.camera, camera) << "round " << round << " walk " << walk;
            }
            ASSERT_EQ(collected, expected) << "round " << round << " walk " << walk;
        }
    }
}

} // namespace
