// The scene manager on the recording device: posted attachments, modal input, the factory, and the
// sorted, lit render pass with the draw order recorded from the draws.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/scene/camera_object.h"
#include "source/scene/clear_z_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_lights.h"
#include "sources/win32/application.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/recording_visual.h"

namespace {

namespace hl = platform::headless;
using Strings = std::vector<std::string>;

struct sDrawRecord {
    std::string name;
    cCamera* camera;
    bool lighting;
};

// Records each draw with the camera and lighting in force.
class cStateVisual : public cRecordingVisual {
public:
    cStateVisual(cGameObject* owner, std::vector<sDrawRecord>* records)
        : cRecordingVisual(owner, nullptr), records(records) {}
    void Draw() override {
        cGraphics* graphics = cGraphics::Instance();
        records->push_back(sDrawRecord{owner->name, graphics->m_currentCamera, graphics->IsLighting()});
    }
    std::vector<sDrawRecord>* records;
};

// A stand-in for the scene-light object: flags its light when collected.
class cLightProbe : public cGameObject {
public:
    cLightProbe(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        AddSceneLight(&light);
    }
    ~cLightProbe() override { RemoveSceneLight(&light); }
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override {
        MarkSceneLightUsed(&light);
        CollectSubtree(list, camera);
    }
    cLight light;
};

Strings Names(cGameObject* parent) {
    Strings names;
    for (cGameObject* child : parent->GetChildren())
        names.push_back(child->name);
    return names;
}

class SceneManagerTest : public cHeadlessSceneTest {
protected:
    cGameObject* Drawn(const std::string& name, cGameObject* parent, int sort = 0, float z = 0.0f) {
        cGameObject* object = new cGameObject(name, parent);
        object->SetVisual(new cStateVisual(object, &draws));
        object->sortKey = sort;
        object->transform.SetLocal(cMatrix().Translation(cVector3d(0, 0, z)));
        return object;
    }
    Strings Frame() {
        draws.clear();
        manager->Update(0.0f);
        cGraphics::Instance()->BeginFrame();
        manager->Render();
        cGraphics::Instance()->EndFrame();
        Strings names;
        for (const sDrawRecord& record : draws)
            names.push_back(record.name);
        return names;
    }

    std::vector<sDrawRecord> draws;
};

TEST_F(SceneManagerTest, BuildsRootAndSceneCamera) {
    cGameObject* root = manager->GetRoot();
    EXPECT_EQ(root->name, "root");
    EXPECT_EQ(root->GetParent(), nullptr);
    ASSERT_NE(manager->GetCamera(), nullptr);
    EXPECT_EQ(root->node->FindChild("camera"), manager->GetCamera());
    EXPECT_EQ(manager->GetCamera()->GetTypeName(), "camera");
    EXPECT_GE(manager->drawList.capacity(), cGameObjectManager::kDrawListReserve);
    EXPECT_EQ(cObjectFactory::GetObjectTypeIndex("object"), 0);
    EXPECT_EQ(cObjectFactory::GetObjectTypeName(0), "object");
}

TEST_F(SceneManagerTest, FactoryFirstRegistrationWins) {
    struct sTypes {
        static cGameObject* Game(const std::string& name, cGameObject* parent) {
            cGameObject* o = new cGameObject(name, parent);
            o->properties.SetProperty("made_by", "game");
            return o;
        }
        static cGameObject* Refuse(const std::string&, cGameObject*) { return nullptr; }
    };
    cObjectFactory& factory = manager->factory;
    const size_t builtIns = factory.GetCount();
    factory.Register("object", &sTypes::Game);
    EXPECT_EQ(factory.GetCount(), builtIns) << "a built-in name is not replaced";
    factory.Register("game_type", &sTypes::Game);
    factory.Register("game_type", &sTypes::Refuse);
    factory.Register("refusing", &sTypes::Refuse);
    const int index = cObjectFactory::GetObjectTypeIndex("game_type");
    EXPECT_EQ(index, static_cast<int>(builtIns));
    EXPECT_EQ(cObjectFactory::GetObjectTypeName(index), "game_type");

    cGameObject* plain = factory.Create(0, "plain", manager->GetRoot());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->properties.GetProperty("made_by"), "");
    cGameObject* game = factory.Create(index, "g", manager->GetRoot());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->properties.GetProperty("made_by"), "game");
    EXPECT_EQ(factory.Create(cObjectFactory::GetObjectTypeIndex("refusing"), "r", nullptr), nullptr);

    EXPECT_EQ(cObjectFactory::GetObjectTypeIndex("nobody"), -1);
    for (int bad : {-1, 999})
        EXPECT_EQ(cObjectFactory::GetObjectTypeName(bad), "");
    EXPECT_EQ(factory.Create(-1, "x", nullptr), nullptr);
    EXPECT_EQ(factory.Create(999, "x", nullptr), nullptr);
}

TEST_F(SceneManagerTest, PostedAttachmentsComeFirstInPostingOrder) {
    cGameObject* root = manager->GetRoot();
    cGameObject* left = new cGameObject("left", root);
    cGameObject* right = new cGameObject("right", root);
    left->transform.SetLocal(cMatrix().Translation(cVector3d(100, 0, 0)));

    struct sWatch {
        Strings log;
        cGameObject* postFromDelegate = nullptr;
        cGameObject* target = nullptr;
        void Done(cGameObject* o) {
            log.push_back("done:" + o->name + "@" + o->GetParent()->name);
            if (postFromDelegate) {
                cGameObject* later = postFromDelegate;
                postFromDelegate = nullptr;
                cGameObjectManager::Instance()->PostAttach(later, target, tObjectHandler());
            }
        }
    } watch;
    // Runs first in the tree update: the attachments must already be there.
    struct sUpdateProbe : cGameObject {
        using cGameObject::cGameObject;
        void Update(float dt) override {
            seenChildren = GetParent()->GetChildren().size();
            cGameObject::Update(dt);
        }
        size_t seenChildren = 0;
    };
    sUpdateProbe* probe = new sUpdateProbe("probe", right);

    cGameObject* a = new cGameObject("a", nullptr);
    a->transform.SetLocal(cMatrix().Translation(cVector3d(1, 0, 0)));
    cGameObject* b = new cGameObject("b", nullptr);
    cGameObject* twice = new cGameObject("twice", nullptr);
    cGameObject* late = new cGameObject("late", nullptr);
    watch.postFromDelegate = late;
    watch.target = right;
    const tObjectHandler done = MemberDelegate(&watch, &sWatch::Done);
    manager->PostAttach(a, left, done);
    manager->PostAttach(twice, left, done);
    manager->PostAttach(b, right, tObjectHandler()); // an empty delegate only re-parents
    manager->PostAttach(twice, right, done);
    EXPECT_EQ(a->GetParent(), nullptr) << "nothing happens before the update";

    manager->Update(0.0f);
    EXPECT_EQ(watch.log, (Strings{"done:a@left", "done:twice@left", "done:twice@right"}));
    EXPECT_EQ(probe->seenChildren, 3u) << "attached before the tree update";
    EXPECT_EQ(Names(left), (Strings{"a"}));
    EXPECT_EQ(Names(right), (Strings{"probe", "b", "twice"}));
    EXPECT_VEC3_NEAR(a->transform.world.GetTranslation(), 101, 0, 0, 1e-4f)
        << "local kept, tree state refreshed";
    EXPECT_EQ(late->GetParent(), nullptr) << "posted from a delegate: next frame";
    EXPECT_EQ(manager->postedAttaches.size(), 1u);
    manager->Update(0.0f);
    EXPECT_EQ(late->GetParent(), right);
    EXPECT_TRUE(manager->postedAttaches.empty());
}

TEST_F(SceneManagerTest, ModalListRestrictsInputToTheTopModalSubtree) {
    static Strings log;
    log.clear();
    struct sInput : cGameObject {
        using cGameObject::cGameObject;
        void PreInput() override { log.push_back("pre:" + name); }
        bool HandleInput() override {
            log.push_back("input:" + name);
            return false;
        }
    };
    cGameObject* root = manager->GetRoot();
    sInput* screen = new sInput("screen", root);
    new sInput("screen_button", screen);
    sInput* lower = new sInput("lower_modal", root);
    sInput* box = new sInput("box", root);
    new sInput("box_button", box);
    lower->SetModal(true);
    box->SetModal(true);
    manager->ProcessInput();
    EXPECT_EQ(log, (Strings{"pre:screen", "pre:screen_button", "pre:lower_modal", "pre:box", "input:box",
                            "pre:box_button", "input:box_button"}));

    // Setting modal again moves it to the top; switching it off removes every occurrence.
    lower->SetModal(true);
    EXPECT_EQ(manager->modalList, (std::vector<cGameObject*>{box, lower}));
    lower->SetModal(false);
    box->SetModal(false);
    EXPECT_TRUE(manager->modalList.empty());
    log.clear();
    manager->ProcessInput();
    EXPECT_EQ(log.size(), 10u) << "empty list: nothing blocked";

    manager->SetModal(nullptr, true);
    log.clear();
    manager->ProcessInput();
    EXPECT_EQ(log.size(), 10u) << "a null top entry blocks nothing";
    manager->SetModal(nullptr, false);

    // A deleted modal object leaves the list.
    box->SetModal(true);
    delete box;
    EXPECT_TRUE(manager->modalList.empty());
}

TEST_F(SceneManagerTest, ConsumedInputEndsTheWalkAndIsClearedEachPass) {
    static Strings log;
    log.clear();
    struct sClick : cGameObject {
        using cGameObject::cGameObject;
        bool HandleInput() override {
            log.push_back(name);
            if (name == "button")
                cGameObjectManager::inputConsumed = true;
            return false;
        }
    };
    cGameObject* root = manager->GetRoot();
    sClick* window = new sClick("window", root);
    new sClick("button", window);
    new sClick("next_in_window", window);
    new sClick("next_window", root);
    manager->ProcessInput();
    EXPECT_EQ(log, (Strings{"window", "button"}));
    EXPECT_TRUE(cGameObjectManager::inputConsumed);
    log.clear();
    manager->ProcessInput();
    EXPECT_EQ(log, (Strings{"window", "button"})) << "the flag is cleared before each pass";
    cGameObjectManager::inputConsumed = false;
}

TEST_F(SceneManagerTest, DrawOrderByKeyThenFartherFirstThenTreeOrder) {
    cGameObject* root = manager->GetRoot();
    Drawn("front_ui", root, 10, 0.0f);
    Drawn("near", root, 0, 1.0f);
    Drawn("far", root, 0, 50.0f);
    Drawn("back", root, -5, -100.0f);
    cGameObject* nan = Drawn("nan_depth", root, 0, 0.0f);
    nan->transform.SetLocal(cMatrix().Translation(cVector3d(0, 0, std::nanf(""))));
    // Flat interface items at one depth with one key: tree order, every frame.
    cGameObject* panel = new cGameObject("panel", root);
    for (int i = 0; i < 40; ++i)
        Drawn("flat" + std::to_string(i), panel, 3, 0.0f);
    Strings expected = {"back", "far", "near", "nan_depth"};
    for (int i = 0; i < 40; ++i)
        expected.push_back("flat" + std::to_string(i));
    expected.push_back("front_ui");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Frame(), expected) << "frame " << frame;
}

TEST_F(SceneManagerTest, CameraAppliedWhenItChanges) {
    cGameObject* root = manager->GetRoot();
    cCameraObject* sceneCamera = manager->GetCamera();
    Drawn("ui", sceneCamera, 1);
    cCameraObject* world = new cCameraObject("world_camera", root);
    Drawn("world_item", world, 0);
    Drawn("after_world_camera", root, 2);
    Frame();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].name, "world_item");
    EXPECT_EQ(draws[0].camera, &world->camera);
    EXPECT_EQ(draws[1].name, "ui");
    EXPECT_EQ(draws[1].camera, &sceneCamera->camera);
    EXPECT_EQ(draws[2].name, "after_world_camera");
    EXPECT_EQ(draws[2].camera, &world->camera) << "a camera object keeps its camera for later siblings";

    // A subtree collected without any camera is drawn with whatever camera is current.
    cGameObject detached("detached", nullptr);
    Drawn("no_camera", &detached, 0);
    sceneCamera->camera.Apply();
    draws.clear();
    tDrawList list;
    manager->DrawList(&detached, list, nullptr);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].camera, &sceneCamera->camera);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].camera, nullptr);
}

// Each draw notes its object's name and how many depth clears the device had recorded by then.
Strings g_clearsSeen;
class cClearCounter : public cStateVisual {
public:
    using cStateVisual::cStateVisual;
    void Draw() override {
        int clears = 0;
        for (const hl::sGpuRecord& record : hl::GetGpuRecords())
            clears += record.call == hl::eGpuCall::Clear && record.args[0] == platform::kClearDepth &&
                      record.z == 1.0f;
        g_clearsSeen.push_back(owner->name + ":" + std::to_string(clears));
    }
};

TEST_F(SceneManagerTest, ClearZClearsDepthWhereItsKeyPlacesIt) {
    g_clearsSeen.clear();
    cGameObject* root = manager->GetRoot();
    for (const auto& entry : {std::make_pair("late", 5), std::make_pair("early", -5)}) {
        cGameObject* object = new cGameObject(entry.first, root);
        object->SetVisual(new cClearCounter(object, &draws));
        object->sortKey = entry.second;
    }
    cGameObject* clear =
        manager->factory.Create(cObjectFactory::GetObjectTypeIndex("clear_z"), "clear", root);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetTypeName(), "clear_z");
    EXPECT_FALSE(clear->HitTestVisual(sRay()));
    manager->Update(0.0f);
    cGraphics::Instance()->BeginFrame();
    hl::ClearGpuRecords();
    manager->Render();
    cGraphics::Instance()->EndFrame();
    EXPECT_EQ(g_clearsSeen, (Strings{"early:0", "late:1"}));
}

// Windows are drawn in the order they were shown, whatever their place in the tree, each on a depth buffer
// cleared for it; what no window holds comes first, on the frame's own. A second frame, drawn from what the
// first collected and kept, is the same.
TEST_F(SceneManagerTest, EachWindowIsDrawnInTheOrderItWasShownOnAClearedDepthBuffer) {
    cGameObject* root = manager->GetRoot();
    const auto drawn = [this](const char* name, cGameObject* parent, float z) {
        cGameObject* object = new cGameObject(name, parent);
        object->SetVisual(new cClearCounter(object, &draws));
        object->transform.SetLocal(cMatrix().Translation(cVector3d(0, 0, z)));
        return object;
    };
    // The stamps a window takes when it is shown: "later" was shown after "earlier" and stands before it.
    cGameObject* later = new cGameObject("later", root);
    later->showOrder = 2;
    cGameObject* holder = new cGameObject("holder", later);
    drawn("later_near", holder, 1.0f);
    drawn("later_far", later, 5.0f);
    cGameObject* earlier = new cGameObject("earlier", root);
    earlier->showOrder = 1;
    drawn("earlier_item", earlier, 0.0f);
    drawn("ground", root, 9.0f);
    for (int frame = 0; frame < 2; ++frame) {
        g_clearsSeen.clear();
        manager->Update(0.0f);
        cGraphics::Instance()->BeginFrame();
        hl::ClearGpuRecords();
        manager->Render();
        cGraphics::Instance()->EndFrame();
        EXPECT_EQ(g_clearsSeen, (Strings{"ground:0", "earlier_item:1", "later_far:2", "later_near:2"}))
            << "frame " << frame;
    }
}

TEST_F(SceneManagerTest, LightingFollowsReceiversOnlyWhenTheFrameStartsLit) {
    cGameObject* root = manager->GetRoot();
    cLightProbe* lamp = new cLightProbe("lamp", root);
    Drawn("lit", root, 0)->lightReceiver = true;
    Drawn("unlit", root, 1);
    Drawn("lit_again", root, 2)->lightReceiver = true;
    cGraphics* graphics = cGraphics::Instance();

    graphics->SetLighting(true);
    Frame();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].lighting);
    EXPECT_FALSE(draws[1].lighting);
    EXPECT_TRUE(draws[2].lighting);
    EXPECT_TRUE(graphics->IsLighting()) << "restored after the frame";
    EXPECT_EQ(lamp->light.GetSlot(), 0);

    // Hidden light: not collected and switched off. The first receiver matches the lit frame and is
    // drawn as it stands; once lighting went off, receivers have nothing to be lit by.
    lamp->properties.visible = false;
    Frame();
    EXPECT_EQ(lamp->light.GetSlot(), -1);
    EXPECT_EQ(cLight::s_enabledCount, 0u);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].lighting);
    EXPECT_FALSE(draws[1].lighting);
    EXPECT_FALSE(draws[2].lighting);

    lamp->properties.visible = true;
    graphics->SetLighting(false);
    Frame();
    for (const sDrawRecord& record : draws)
        EXPECT_FALSE(record.lighting) << record.name << ": frame started unlit";
    EXPECT_FALSE(graphics->IsLighting());
}

// Records the lighting and the first stage's second colour argument at each draw, then changes that
// argument as a drawable with its own texture set-up would.
class cStageVisual : public cRecordingVisual {
public:
    static constexpr uint32_t kChanged = 0x55;
    cStageVisual(cGameObject* owner, std::vector<std::pair<bool, uint32_t>>* seen)
        : cRecordingVisual(owner, nullptr), seen(seen) {}
    void Draw() override {
        platform::cGpuDevice* device = cGraphics::s_device;
        seen->emplace_back(cGraphics::Instance()->IsLighting(),
                           device->GetState().stage[0][platform::kTsColorArg2]);
        device->SetStageState(0, platform::kTsColorArg2, kChanged);
    }
    std::vector<std::pair<bool, uint32_t>>* seen;
};

TEST_F(SceneManagerTest, WithoutLightsEveryReceiverAfterAnUnlitItemSwitchesLightingOffAgain) {
    cGameObject* root = manager->GetRoot();
    std::vector<std::pair<bool, uint32_t>> seen;
    const bool receivers[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        cGameObject* object = new cGameObject("item" + std::to_string(i), root);
        object->SetVisual(new cStageVisual(object, &seen));
        object->sortKey = i;
        object->lightReceiver = receivers[i];
    }
    cGraphics* graphics = cGraphics::Instance();
    graphics->SetLighting(true);
    Frame();
    using platform::kArgDiffuse;
    using platform::kArgFactor;
    const std::vector<std::pair<bool, uint32_t>> expected = {
        {true, kArgDiffuse}, // matches the lit frame: nothing switched, drawn as the frame started
        {false, kArgFactor}, // not a receiver: lighting off
        {false, kArgFactor}, // a receiver with no light: switched off again, the stage reset
        {false, kArgFactor}, // and again for every such receiver
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(graphics->IsLighting()) << "restored after the frame";
}

TEST_F(SceneManagerTest, LocalPickRayAndHitTests) {
    cGameObject* root = manager->GetRoot();
    cGameObject* target = new cGameObject("target", root);
    target->transform.SetLocal(cMatrix().Translation(cVector3d(10, 0, 0)));
    sVisualLog visuals;
    cGameObject* child = MakeDrawn("child", target, &visuals);
    cGameObject::UpdateTransformsFrom(root);
    const float origin[3] = {10, 5, -100}, direction[3] = {0, 0, 2};
    for (int i = 0; i < 3; ++i) {
        manager->pickRayOrigin[i] = origin[i];
        manager->pickRayDirection[i] = direction[i];
    }
    const sRay ray = target->GetLocalPickRay();
    EXPECT_VEC3_NEAR(ray.origin, 0, 5, -100, 1e-4f);
    EXPECT_VEC3_NEAR(ray.direction, 0, 0, 2, 1e-4f);

    auto* visual = static_cast<cRecordingVisual*>(child->visual);
    EXPECT_FALSE(target->HitTestTree());
    visual->hit = true;
    EXPECT_TRUE(target->HitTestTree());
    EXPECT_VEC3_NEAR(visual->lastRay.origin, 0, 5, -100, 1e-4f);
    child->properties.SetEnabled(false);
    EXPECT_FALSE(target->HitTestTree()) << "disabled children are not tested";
    EXPECT_FALSE(target->HitTestVisual(ray)) << "no visual";
    EXPECT_TRUE(child->HitTestVisual(ray));
}

TEST_F(SceneManagerTest, DestructionDeletesWaitingAttachmentsAndTheTree) {
    struct sDeleted {
        Strings names;
        void On(cGameObject* o) { names.push_back(o->name); }
    } deleted;
    const tObjectHandler onDelete = MemberDelegate(&deleted, &sDeleted::On);
    cGameObject* waiting = new cGameObject("waiting", nullptr);
    waiting->SetEventHandler("on_delete", onDelete);
    cGameObject* modal = new cGameObject("modal", manager->GetRoot());
    modal->SetEventHandler("on_delete", onDelete);
    modal->SetModal(true);
    manager->PostAttach(waiting, manager->GetRoot(), tObjectHandler());
    SingletoneBase::DestroyAll();
    EXPECT_EQ(deleted.names, (Strings{"waiting", "modal"}));
    EXPECT_FALSE(cGameObjectManager::Exists());
    cGameObject loose("loose", nullptr);
    loose.SetModal(true); // after destruction: nothing
    loose.DeleteLater();
    EXPECT_EQ(loose.deletePending, 1);
}

} // namespace

namespace {

Strings* g_modalLog = nullptr;

// Logs its input steps; plain objects have none and log nothing.
class cModalProbe : public cGameObject {
public:
    using cGameObject::cGameObject;
    void PreInput() override { g_modalLog->push_back("pre:" + name); }
    bool HandleInput() override {
        g_modalLog->push_back("input:" + name);
        return blocks;
    }
    bool blocks = false;
};

// A button: an input step of its own, and no PreInput.
class cClickOnly : public cGameObject {
public:
    using cGameObject::cGameObject;
    bool HandleInput() override {
        g_modalLog->push_back("input:" + name);
        return blocks;
    }
    bool blocks = false;
};

// A PreInput step that, once armed, makes another object the modal one.
class cModalMaker : public cModalProbe {
public:
    using cModalProbe::cModalProbe;
    void PreInput() override {
        cModalProbe::PreInput();
        if (makeModal)
            std::exchange(makeModal, nullptr)->SetModal(true);
    }
    cGameObject* makeModal = nullptr;
};

// The input walk over the whole tree as the manager starts it: blocked from the root while a modal object is
// up, whose own step runs and whose subtree is walked as its step says.
void WalkInputOver(cGameObject* object, bool blocked, const cGameObject* modal, Strings& out) {
    if (object->justShown)
        return;
    auto* probe = dynamic_cast<cModalProbe*>(object);
    auto* button = dynamic_cast<cClickOnly*>(object);
    if (probe)
        out.push_back("pre:" + probe->name);
    if (!blocked || object == modal) {
        if (probe || button)
            out.push_back("input:" + object->name);
        blocked = probe ? probe->blocks : button && button->blocks;
    }
    for (cGameObject* child : object->GetChildren())
        if (child->properties.visible && child->properties.enabled)
            WalkInputOver(child, blocked, modal, out);
}


// A dialog over a level blocks the level, whose quiet subtrees the walk then passes by. Whatever changes
// between the walks (another object made modal or no longer modal, a modal object hidden or shown with its
// window, objects shown, hidden, made, re-parented or moved among their siblings, a step that blocks or no
// longer blocks what lies below it), each walk steps what a walk over the whole tree steps:
// an object that becomes the modal one inside a subtree passed by before is reached.
TEST_F(SceneManagerTest, TheInputWalkUnderAModalObjectStepsWhatAWalkOverTheWholeTreeSteps) {
    Strings log;
    g_modalLog = &log;
    cGameObject* root = manager->GetRoot();
    std::vector<cGameObject*> all;
    uint32_t seed = 5;
    auto roll = [&seed](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>((seed >> 8) % n);
    };
    auto add = [&](cGameObject* parent) {
        const std::string name = "o" + std::to_string(all.size());
        const size_t kind = roll(6);
        all.push_back(kind == 0   ? static_cast<cGameObject*>(new cModalProbe(name, parent))
                      : kind == 1 ? static_cast<cGameObject*>(new cClickOnly(name, parent))
                                  : new cGameObject(name, parent));
    };
    for (int i = 0; i < 60; ++i)
        add(all.empty() || i % 6 == 0 ? root : all[roll(all.size())]);
    auto below = [](cGameObject* object, cGameObject* top) {
        for (cGameObject* at = object; at; at = at->GetParent())
            if (at == top)
                return true;
        return false;
    };
    for (int round = 0; round < 400; ++round) {
        for (int change = 0; change < 2; ++change) {
            cGameObject* o = all[roll(all.size())];
            switch (roll(9)) {
            case 0:
            case 1:
                o->SetModal(roll(3) != 0);
                break;
            case 2:
                o->SetVisible(roll(2) == 0);
                break;
            case 3:
                o->properties.SetEnabled(roll(3) != 0);
                break;
            case 4:
                add(o);
                break;
            case 5: {
                cGameObject* to = all[roll(all.size())];
                if (!below(to, o))
                    o->node->SetParent(to, false);
                break;
            }
            case 6:
                if (auto* probe = dynamic_cast<cModalProbe*>(o))
                    probe->blocks = !probe->blocks;
                if (auto* button = dynamic_cast<cClickOnly*>(o))
                    button->blocks = !button->blocks;
                break;
            case 7:
                o->MoveInSiblings(roll(2) == 0);
                break;
            default:
                manager->Update(0.0f);
                break;
            }
        }
        manager->Update(0.0f);
        // Looked for again, as each input pass does: a window shown or hidden since does not ask for it.
        manager->inputModalKnown = false;
        const cGameObject* modal = manager->GetInputModal();
        Strings expected;
        WalkInputOver(root, modal != nullptr, modal, expected);
        for (int walk = 0; walk < 2; ++walk) {
            log.clear();
            manager->ProcessInput();
            ASSERT_EQ(log, expected) << "round " << round << ", walk " << walk << ", modal "
                                     << (modal ? modal->name : "none");
        }
    }
    for (cGameObject* object : all)
        object->SetModal(false);
    g_modalLog = nullptr;
}

// Under a dialog, the level's walk steps only what has a PreInput step, and in the children's order as it
// is now: after a child moved, after one shown, and after one attached below a part passed by before.
TEST_F(SceneManagerTest, AWalkBlockedByADialogStepsTheLevelsPreInputStepsInTheirOrderAfterChanges) {
    Strings log;
    g_modalLog = &log;
    cGameObject* root = manager->GetRoot();
    auto* level = new cGameObject("level", root);
    new cModalProbe("a", level);
    auto* quiet = new cGameObject("quiet", level);
    new cClickOnly("button", quiet);
    auto* b = new cModalProbe("b", level);
    auto* dialog = new cClickOnly("dialog", root);
    dialog->SetModal(true);
    manager->Update(0.0f);
    auto walk = [&] {
        log.clear();
        manager->inputModalKnown = false;
        manager->ProcessInput();
        return log;
    };
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(walk(), (Strings{"pre:a", "pre:b", "input:dialog"})) << again;
    b->MoveInSiblings(true);
    EXPECT_EQ(walk(), (Strings{"pre:b", "pre:a", "input:dialog"}));
    EXPECT_EQ(walk(), (Strings{"pre:b", "pre:a", "input:dialog"}));
    // A part passed by while blocked (nothing in it has a PreInput step) gains one.
    new cModalProbe("c", quiet);
    manager->Update(0.0f);
    EXPECT_EQ(walk(), (Strings{"pre:b", "pre:a", "pre:c", "input:dialog"}));
    dialog->SetModal(false);
    EXPECT_EQ(walk(), (Strings{"pre:b", "input:b", "pre:a", "input:a", "input:button", "pre:c", "input:c",
                               "input:dialog"}));
    g_modalLog = nullptr;
}

// An object made modal by a PreInput step earlier in the same blocked walk takes its input in that walk,
// though the walk had passed its part by as quiet: after one walk (the lists made), two (the blocked lists
// made) and three (both used).
TEST_F(SceneManagerTest, AnObjectMadeModalEarlierInABlockedWalkTakesItsInputInThatWalk) {
    Strings log;
    g_modalLog = &log;
    cGameObject* root = manager->GetRoot();
    for (int earlier = 1; earlier <= 3; ++earlier) {
        SCOPED_TRACE(earlier);
        auto* level = new cGameObject("level", root);
        auto* maker = new cModalMaker("maker", level);
        auto* quiet = new cGameObject("quiet", level);
        auto* box = new cClickOnly("box", quiet);
        new cModalProbe("after", level);
        auto* dialog = new cClickOnly("dialog", root);
        dialog->SetModal(true);
        manager->Update(0.0f);
        auto walk = [&] {
            log.clear();
            manager->ProcessInput();
            return log;
        };
        for (int i = 0; i < earlier; ++i)
            EXPECT_EQ(walk(), (Strings{"pre:maker", "pre:after", "input:dialog"}));
        maker->makeModal = box;
        EXPECT_EQ(walk(), (Strings{"pre:maker", "input:box", "pre:after"}));
        EXPECT_EQ(walk(), (Strings{"pre:maker", "input:box", "pre:after"})) << "and in the next";
        box->SetModal(false);
        EXPECT_EQ(walk(), (Strings{"pre:maker", "pre:after", "input:dialog"}));
        dialog->SetModal(false);
        delete dialog;
        delete level;
    }
    g_modalLog = nullptr;
}

} // namespace
