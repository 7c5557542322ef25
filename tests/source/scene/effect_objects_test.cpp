// The small built-in object types on the recording device: the flash's timers, the particle-system and
// emitter objects' properties, the clip rectangle's camera swap, the scene lights' slots and the water's
// frame and cell maths with its bump matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/directx/shader/shader_effect.h"
#include "source/random.h"
#include "source/resource/resource_manager.h"
#include "source/scene/clip_rect_object.h"
#include "source/scene/flash_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/scene/object_factory.h"
#include "source/scene/particle_objects.h"
#include "source/scene/scene_light_object.h"
#include "source/scene/scene_lights.h"
#include "source/scene/water2d_object.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/source/particles/particle_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/temp_folder.h"

using namespace model_fixtures;
namespace hl = platform::headless;

namespace {

// A flat model whose box spans x and y from lo to hi.
sTestModel Flat(float lo, float hi) {
    sTestModel m = TestQuadModel();
    m.vertices = TestVertices({{lo, lo, 0, 0, 1}, {lo, hi, 0, 0, 0}, {hi, hi, 0, 1, 0}, {hi, lo, 0, 1, 1}});
    for (int i = 0; i < 2; ++i) {
        m.boxMin[i] = lo;
        m.boxMax[i] = hi;
    }
    m.boxMin[2] = m.boxMax[2] = 0;
    return m;
}

class EffectObjectsTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        resources.AddModel("panel", Flat(100, 300));
        resources.AddModel("small", Flat(0, 10));
    }
    void StartScene(bool shaders) {
        if (shaders) {
            graphics->InitShaders(0x200, 0x200);
            ASSERT_TRUE(cGraphics::s_shadersAvailable);
            resources.AddEffect("default", TestEffect({""}));
            resources.AddEffect("water", TestEffect({""}, "g_BumpMatrix matrix\n"));
            resources.AddEffect("plain", TestEffect({""}));
        }
        manager = cGameObjectManager::Create();
        // The scene camera shows the 1024 x 768 screen in pixels once its first update has run.
        manager->Update(0.0f);
        manager->GetCamera()->camera.SetOrtho(0, 0, 1024, 768, -10, 10);
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }
    // One frame of the scene on the recording device.
    void Frame() {
        manager->Update(0.02f);
        hl::ClearGpuRecords();
        graphics->BeginFrame();
        manager->Render();
        graphics->EndFrame();
    }

    cGameObjectManager* manager = nullptr;
    cTestResources resources;
};

// ---- the factory ----

TEST_F(EffectObjectsTest, TheSevenTypesAreRegisteredInTheBuiltInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    // The built-in order, as far as this scene knows the types (others land between them).
    const std::vector<std::string> order = {"object",  "geometry", "camera",   "text",      "flash",
                                            "render_target", "psystem", "editbox", "emitter", "clip_rect",
                                            "sound_control", "clear_z", "scene_light", "water2d"};
    const std::vector<std::string> own = {"flash", "psystem", "emitter", "clip_rect", "sound_control",
                                          "scene_light", "water2d"};
    int previous = -1;
    for (const std::string& type : order) {
        SCOPED_TRACE(type);
        const int index = cObjectFactory::GetObjectTypeIndex(type);
        ASSERT_GT(index, previous);
        previous = index;
        if (std::find(own.begin(), own.end(), type) == own.end())
            continue;
        cGameObject* object = manager->factory.Create(index, "made", manager->GetRoot());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetTypeName(), type);
        delete object;
    }
    EXPECT_EQ(GetSceneLightCount(), 0u) << "the light left the list with its object";
}

// ---- flash ----

// Updates in steps of dt until the flash's visibility changes; the time that took.
float TimeUntilChange(cFlashObject* flash, float dt) {
    const bool was = flash->shown;
    float elapsed = 0.0f;
    for (int i = 0; i < 10000 && flash->shown == was; ++i) {
        flash->Update(dt);
        elapsed += dt;
    }
    return elapsed;
}

TEST_F(EffectObjectsTest, FlashWaitsBetweenItsRandomBoundsAndShowsForItsVisibleTime) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    struct sCase {
        const char* min;
        const char* max;
        float shortest, longest;
    } cases[] = {
        {"3", "3", 3.0f, 3.0f},
        {"4", "2", 4.0f, 4.0f}, // a reversed range waits the minimum
        {"5", "10", 5.0f, 10.0f},
    };
    RandomSeedWith(7);
    const float dt = 0.125f;
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max);
        cFlashObject* flash = new cFlashObject("flash", manager->GetRoot());
        flash->properties.SetProperty("random_min", c.min);
        flash->properties.SetProperty("random_max", c.max);
        flash->properties.SetProperty("visible_time", "0.5");
        // The timer starts at 0: the first update hides the flash and starts the first wait.
        EXPECT_TRUE(flash->shown);
        flash->Update(dt);
        EXPECT_FALSE(flash->shown);
        EXPECT_EQ(flash->transform.colour.a, 0.0f);
        for (int cycle = 0; cycle < 3; ++cycle) {
            // The timer must fall strictly below 0: the wait lasts longer than its length by up to a step.
            const float hidden = TimeUntilChange(flash, dt);
            EXPECT_TRUE(flash->shown);
            EXPECT_EQ(flash->transform.colour, sColor(1, 1, 1, 1));
            EXPECT_GT(hidden, c.shortest);
            EXPECT_LE(hidden, c.longest + dt);
            const float shown = TimeUntilChange(flash, dt);
            EXPECT_FALSE(flash->shown);
            EXPECT_GT(shown, 0.5f);
            EXPECT_LE(shown, 0.5f + dt);
        }
        delete flash;
    }
}

TEST_F(EffectObjectsTest, ManualFlashShowsOnlyWhenAskedAndAHiddenFlashIsNotCollected) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cFlashObject* flash = new cFlashObject("flash", manager->GetRoot());
    flash->SetModel("small");
    flash->properties.SetProperty("manual", "true");
    flash->properties.SetProperty("random_min", "1");
    flash->properties.SetProperty("random_max", "1");
    auto collected = [&] {
        manager->Update(0.0f);
        tDrawList list;
        cCamera* camera = nullptr;
        flash->CollectDrawItems(list, camera);
        return !list.empty();
    };
    flash->Update(0.1f);
    EXPECT_FALSE(flash->shown);
    EXPECT_FALSE(collected());
    // Expiries of a manual flash keep it hidden.
    for (int i = 0; i < 40; ++i) {
        flash->Update(0.1f);
        ASSERT_FALSE(flash->shown) << i;
    }
    // Any value of "show_model" starts a flash at once, for the visible time.
    flash->properties.SetProperty("show_model", "false");
    EXPECT_TRUE(flash->shown);
    EXPECT_FLOAT_EQ(flash->timer, 0.3f);
    EXPECT_TRUE(collected());
    EXPECT_FLOAT_EQ(TimeUntilChange(flash, 0.1f), 0.4f);
    EXPECT_FALSE(collected());
}

// ---- particle system and emitter ----

class ParticleObjectsTest : public EffectObjectsTest {
protected:
    void SetUp() override {
        EffectObjectsTest::SetUp();
        if (HasFatalFailure())
            return;
        using namespace particle_fixtures;
        cMemoryStream stream;
        WriteParticleSystemData(stream, PlainSystem());
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "smoke.psys", std::string(stream.GetBuffer(), stream.GetSize())));
        cByteBuilder b;
        b.U32(1);
        Emitter(b, {sTrackSpec{kPropScale, kKindCurve, 0, {{1.5f, 10.0f}}}}, {});
        b.Str("spark").Str("fire").Byte(1);
        ASSERT_TRUE(cTempFolder::WriteFile(folder / "fire.emitter", b.Bytes()));
        cResourceManager::Instance()->GetGroup(folder.Path());
    }

    cTempFolder folder;
};

TEST_F(ParticleObjectsTest, PSystemTakesItsResourceAndOnlyTheExactModeParent) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cPSystemObject* system = new cPSystemObject("smoke", manager->GetRoot());
    EXPECT_EQ(system->sortKey, 100);
    EXPECT_EQ(system->visual, system->systemVisual);
    system->properties.SetProperty("particles", "smoke");
    ASSERT_NE(system->visual->GetParticleSystem(), nullptr);
    system->properties.SetProperty("particles", "nowhere");
    EXPECT_EQ(system->visual->GetParticleSystem(), nullptr);

    struct sCase {
        const char* mode;
        bool parent;
    } cases[] = {{"parent", true}, {"Parent", false}, {"PARENT", false}, {"parent ", false}, {"", false}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.mode);
        system->properties.SetProperty("mode", "parent");
        system->properties.SetProperty("mode", c.mode);
        EXPECT_EQ(system->systemVisual->GetUseParentSource(), c.parent);
    }
}

struct sKindVisitor : cObjectVisitor {
    explicit sKindVisitor(int kind) : kind(kind) {}
    int GetKind() const override { return kind; }
    void Visit(cGameObject* object) override { visited.push_back(object); }
    int kind;
    std::vector<cGameObject*> visited;
};

TEST_F(ParticleObjectsTest, EmitterTakesItsResourceShaderAndTheAncestorItSimulatesOver) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cGameObject* top = new cGameObject("top", manager->GetRoot());
    cGameObject* middle = new cGameObject("middle", top);
    cEmitterObject* emitter = new cEmitterObject("fire", middle);
    emitter->properties.SetProperty("shader", "glow");
    emitter->properties.SetProperty("emitter", "fire");
    ASSERT_NE(emitter->visual->GetEmitterSet(), nullptr);
    EXPECT_EQ(emitter->emitterVisual->GetShader(), "glow");

    for (int kind : {1, 2, 3}) {
        sKindVisitor visitor(kind);
        manager->GetRoot()->Broadcast(&visitor, true);
        EXPECT_EQ(visitor.visited, kind == 3 ? std::vector<cGameObject*>{emitter} : std::vector<cGameObject*>{})
            << kind;
    }

    struct sCase {
        const char* text;
        bool over;
        int levels;
        const char* log; // "" for none
    } cases[] = {
        {"", false, 0, ""},
        {"2", true, 2, ""},
        {"0", true, 0, ""},
        {"-3", false, 0, "cannot simulate over -3 levels"},
        // Beyond the tree's depth: the topmost ancestor, told once; a huge count is clamped, not overflowed.
        {"99999999999", true, INT_MAX, "has only 3"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        cEmitterObject* probe = new cEmitterObject("probe", middle);
        probe->properties.SetProperty("emitter", "fire");
        probe->properties.SetProperty("sim_over_parent", c.text);
        testing::internal::CaptureStderr();
        probe->OnCreate();
        for (int i = 0; i < 3; ++i)
            probe->Update(0.1f);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(probe->emitterVisual->IsOverParent(), c.over);
        EXPECT_EQ(probe->emitterVisual->GetParentLevels(), c.levels);
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        delete probe;
    }
}

// ---- clip rectangle ----

TEST_F(EffectObjectsTest, ClipRectDrawsItsSubtreeThroughItsOwnClippedCameraAndGivesTheCameraBack) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cCamera* scene = &manager->GetCamera()->camera;
    cClipRectObject* clip = new cClipRectObject("list", manager->GetRoot());
    // Its camera object is its first child, named like it, with a copy of the scene camera taken now.
    ASSERT_FALSE(clip->GetChildren().empty());
    EXPECT_EQ(clip->GetChildren()[0], clip->clipCamera);
    EXPECT_EQ(clip->clipCamera->name, "list");
    EXPECT_EQ(clip->clipCamera->GetTypeName(), "camera");
    EXPECT_EQ(clip->clipCamera->camera.GetProjection(), scene->GetProjection());
    EXPECT_EQ(clip->clipCamera->camera.GetView(), scene->GetView());
    const cMatrix copied = clip->clipCamera->camera.GetProjection();
    manager->GetCamera()->camera.SetOrtho(0, 0, 512, 384, -10, 10);
    EXPECT_EQ(clip->clipCamera->camera.GetProjection(), copied) << "later changes of the scene camera stay out";
    manager->GetCamera()->camera.SetOrtho(0, 0, 1024, 768, -10, 10);

    clip->SetModel("panel");
    clip->transform.SetLocal(cMatrix().Translation(cVector3d(20, 30, 0)));
    cGameObject* row = cGeometryObject::Create("row", clip);
    row->SetModel("small");
    row->transform.SetLocal(cMatrix().Translation(cVector3d(150, 1000, 0)));
    cGameObject* after = cGeometryObject::Create("after", manager->GetRoot());
    after->SetModel("small");
    after->transform.SetLocal(cMatrix().Translation(cVector3d(700, 10, 0)));
    manager->Update(0.0f);

    // The walk's camera comes back as it was; what the rectangle holds carries its camera, with its
    // world box (x, y) as the clip rectangle and z from 0 to 1.
    tDrawList list;
    cCamera* carried = scene;
    clip->CollectDrawItems(list, carried);
    EXPECT_EQ(carried, scene);
    ASSERT_EQ(list.size(), 2u);
    for (const sDrawItem& item : list)
        EXPECT_EQ(item.camera, &clip->clipCamera->camera) << item.object->name;
    const cCamera& own = clip->clipCamera->camera;
    EXPECT_TRUE(own.IsClipEnabled());
    EXPECT_TRUE(Vec3Near(own.GetClipRect().min, 120, 130, 0, 1e-4f));
    EXPECT_TRUE(Vec3Near(own.GetClipRect().max, 320, 330, 1, 1e-4f));

    // On the device: the rectangle and its row drawn with the four clip planes, the later object without.
    Frame();
    int clipped = 0, unclipped = 0;
    for (const hl::sGpuRecord& record : hl::GetGpuRecords()) {
        if (record.call != hl::eGpuCall::DrawIndexed)
            continue;
        const float x = record.state.world.m[12];
        const uint32_t planes = record.state.render[platform::kRsClipPlaneEnable];
        if (x == 700.0f) {
            EXPECT_EQ(planes, 0u);
            ++unclipped;
        } else {
            EXPECT_TRUE(x == 20.0f || x == 170.0f) << x;
            EXPECT_EQ(planes, 0x0Fu) << x;
            ++clipped;
        }
    }
    EXPECT_EQ(clipped, 2);
    EXPECT_EQ(unclipped, 1);

    // Without a box (no model) there is nothing to see through: neither it nor its subtree is collected.
    clip->SetModel("nowhere");
    clip->transform.localBounds.Reset();
    clip->transform.boundsDirty = 1;
    list.clear();
    clip->CollectDrawItems(list, carried);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(carried, scene);
}

// ---- scene lights ----

TEST_F(EffectObjectsTest, SceneLightHoldsASlotOnlyInFramesItsObjectIsCollected) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cSceneLightObject* lamp = new cSceneLightObject("lamp", manager->GetRoot());
    ASSERT_EQ(GetSceneLightCount(), 1u);
    const platform::sGpuLight& record = lamp->light->GetRecord();
    EXPECT_EQ(record.type, platform::kLightPoint);
    EXPECT_EQ(record.position[0], 512.0f);
    EXPECT_EQ(record.position[1], 384.0f);
    EXPECT_EQ(record.position[2], -600.0f);
    EXPECT_EQ(record.direction[2], 1.0f);
    EXPECT_EQ(record.range, 1000.0f);
    EXPECT_EQ(record.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(record.ambient.r, 0.1f);

    struct sCase {
        const char* text;
        float r, g, b, a;
        bool logged;
    } cases[] = {
        {"0.5 0.25 1", 0.5f, 0.25f, 1, 1, false},
        {"  1\t0 0.75 9", 1, 0, 0.75f, 1, false},
        {"0.2 0.3", 1, 0, 0.75f, 1, true}, // too few: unchanged
        {"red", 1, 0, 0.75f, 1, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        lamp->properties.SetProperty("diffuse", c.text);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("is not three numbers") != std::string::npos, c.logged) << log;
        EXPECT_FLOAT_EQ(record.diffuse.r, c.r);
        EXPECT_FLOAT_EQ(record.diffuse.g, c.g);
        EXPECT_FLOAT_EQ(record.diffuse.b, c.b);
        EXPECT_FLOAT_EQ(record.diffuse.a, c.a);
    }

    // Collected: placed by its world matrix and enabled; even a transparent one lights.
    cMatrix placed;
    placed.SetTranslation(cVector3d(10, 20, 30));
    lamp->transform.SetLocal(placed);
    lamp->transform.SetColour(sColor(1, 1, 1, 0));
    Frame();
    EXPECT_TRUE(IsSceneLightUsed(lamp->light));
    const int slot = lamp->light->GetSlot();
    ASSERT_GE(slot, 0);
    const platform::sGpuState& state = cGraphics::s_device->GetState();
    EXPECT_TRUE(state.lightEnabled[slot]);
    EXPECT_EQ(state.lights[slot].position[0], 10.0f);
    EXPECT_EQ(state.lights[slot].position[2], 30.0f);

    // Hidden, it is not collected and loses its slot in that frame; shown again, it lights again.
    lamp->SetVisible(false);
    Frame();
    EXPECT_FALSE(IsSceneLightUsed(lamp->light));
    EXPECT_EQ(lamp->light->GetSlot(), -1);
    EXPECT_FALSE(state.lightEnabled[slot]);
    lamp->SetVisible(true);
    Frame();
    Frame();
    EXPECT_GE(lamp->light->GetSlot(), 0);

    // Five lights: four hold slots, the fifth stays dark; deleting one gives its slot to the fifth.
    std::vector<cSceneLightObject*> more;
    for (int i = 0; i < 4; ++i)
        more.push_back(new cSceneLightObject("more" + std::to_string(i), manager->GetRoot()));
    EXPECT_EQ(GetSceneLightCount(), 5u);
    Frame();
    Frame();
    EXPECT_EQ(cLight::s_enabledCount, 4u);
    EXPECT_EQ(more.back()->light->GetSlot(), -1);
    delete lamp;
    EXPECT_EQ(GetSceneLightCount(), 4u);
    EXPECT_EQ(cLight::s_enabledCount, 3u);
    Frame();
    EXPECT_GE(more.back()->light->GetSlot(), 0);
    EXPECT_EQ(cLight::s_enabledCount, 4u);
    for (cSceneLightObject* light : more)
        delete light;
    EXPECT_EQ(GetSceneLightCount(), 0u);
    EXPECT_EQ(cLight::s_enabledCount, 0u);
}

// ---- water ----

TEST(Water2dMaths, FrameAndCellOfTheCycle) {
    struct sCase {
        int frames, perLine;
        float time, speed;
        int frame, row, column;
    } cases[] = {
        {60, 8, 1.0f, 2.0f, 30, 3, 6},
        {60, 8, 0.0f, 2.0f, 0, 0, 0},
        {60, 8, 1.999f, 2.0f, 59, 7, 3},
        {16, 4, 0.75f, 1.0f, 12, 3, 0},
        {60, 1, 0.5f, 2.0f, 15, 15, 0},
        // A speed of 0, below 0 or no number shows the first frame instead of 0 / 0.
        {60, 8, 0.0f, 0.0f, 0, 0, 0},
        {60, 8, 0.5f, -1.0f, 0, 0, 0},
        {60, 8, 0.5f, NAN, 0, 0, 0},
        {INT_MAX, 8, INFINITY, 2.0f, 0, 0, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.time) + " of " + std::to_string(c.speed));
        const int frame = cWater2dObject::FrameAt(c.frames, c.time, c.speed);
        EXPECT_EQ(frame, c.frame);
        cMatrix m;
        ASSERT_TRUE(cWater2dObject::CellMatrix(frame, c.perLine, m));
        cMatrix expected;
        expected.m[0][0] = expected.m[1][1] = 1.0f / static_cast<float>(c.perLine);
        expected.m[2][0] = static_cast<float>(c.column) / static_cast<float>(c.perLine);
        expected.m[2][1] = static_cast<float>(c.row) / static_cast<float>(c.perLine);
        ExpectMatrixNear(m, expected, 1e-6f);
    }
    // No grid to cut: the matrix stays as it was.
    for (int perLine : {0, -8}) {
        cMatrix m;
        m.m[3][3] = 7.0f;
        EXPECT_FALSE(cWater2dObject::CellMatrix(12, perLine, m)) << perLine;
        EXPECT_EQ(m.m[3][3], 7.0f);
    }
}

TEST_F(EffectObjectsTest, WaterHandsTheBumpMatrixOfItsFrameToItsEffect) {
    ASSERT_NO_FATAL_FAILURE(StartScene(true));
    cWater2dObject* water = new cWater2dObject("sea", manager->GetRoot());
    water->SetModel("panel");
    water->properties.SetProperty("shader", "water");
    cShaderEffect* effect = water->modelVisual->GetModelInstance()->GetEffect();
    ASSERT_NE(effect, nullptr);
    const EffectHandle bump = effect->GetParameter("g_BumpMatrix").handle;
    ASSERT_NE(bump, 0u);

    // 1.0 s into a 2 s cycle of 60 frames, 8 to a line: frame 30, row 3, column 6.
    for (int i = 0; i < 4; ++i)
        water->Update(0.25f);
    EXPECT_FLOAT_EQ(water->cycleTime, 1.0f);
    const std::vector<float>* values = effect->GetValues(bump);
    ASSERT_NE(values, nullptr);
    ASSERT_GE(values->size(), 16u);
    EXPECT_FLOAT_EQ((*values)[0], 0.125f);
    EXPECT_FLOAT_EQ((*values)[5], 0.125f);
    EXPECT_FLOAT_EQ((*values)[8], 0.75f);
    EXPECT_FLOAT_EQ((*values)[9], 0.375f);
    // The cycle's end drops the overshoot: back to frame 0.
    water->Update(1.5f);
    EXPECT_EQ(water->cycleTime, 0.0f);
    EXPECT_FLOAT_EQ((*values)[8], 0.0f);
    EXPECT_FLOAT_EQ((*values)[9], 0.0f);

    // A speed of 0 shows frame 0; no frames per line leaves the water standing (told once).
    water->properties.SetProperty("speed", "0");
    water->Update(0.25f);
    EXPECT_FLOAT_EQ((*values)[8], 0.0f);
    water->properties.SetProperty("speed", "2");
    water->properties.SetProperty("frames_per_line", "0");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        water->Update(0.5f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("make no grid"), std::string::npos) << log;
    EXPECT_EQ(log.find("make no grid"), log.rfind("make no grid"));
    EXPECT_FLOAT_EQ((*values)[8], 0.0f);

    // Another effect on the model: its own parameter is looked up; one without it leaves the water still.
    water->properties.SetProperty("frames_per_line", "8");
    water->properties.SetProperty("shader", "plain");
    water->Update(0.5f);
    EXPECT_EQ(water->effect, water->modelVisual->GetModelInstance()->GetEffect());
    EXPECT_FALSE(water->bumpParameter.IsValid());
}

} // namespace
