#pragma once
// What the clickable-object and slider tests share: the headless scene seen through an orthographic
// 1024 x 768 scene camera (one world unit a pixel, y up), the scripted mouse, a flat quad model for
// boxes and atlas offsets, scenes declared in the test and a log of the events objects fire.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/directx/graphics.h"
#include "source/directx/model_instance.h"
#include "source/resource/resource_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/model_visual.h"
#include "source/scene/scene_resource.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/scripted_input.h"

namespace widget_fixtures {

// "object:event" for every event fired at it, in order.
class cEventLog {
public:
    void Watch(cGameObject* object, const std::vector<std::string>& eventNames) {
        for (const std::string& event : eventNames) {
            tObjectHandler handler;
            if (event == "on_click")
                handler = MemberDelegate(this, &cEventLog::OnClick);
            else if (event == "on_mouse_down")
                handler = MemberDelegate(this, &cEventLog::OnDown);
            else if (event == "on_mouse_up")
                handler = MemberDelegate(this, &cEventLog::OnUp);
            else if (event == "on_change")
                handler = MemberDelegate(this, &cEventLog::OnChange);
            ASSERT_FALSE(handler.IsNull()) << event;
            object->SetEventHandler(event, handler);
        }
    }
    // What was logged since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }

    std::vector<std::string> entries;

private:
    void Note(cGameObject* sender, const char* event) {
        entries.push_back((sender ? sender->name : std::string("null")) + ":" + event);
    }
    void OnClick(cGameObject* sender) { Note(sender, "click"); }
    void OnDown(cGameObject* sender) { Note(sender, "down"); }
    void OnUp(cGameObject* sender) { Note(sender, "up"); }
    void OnChange(cGameObject* sender) { Note(sender, "change"); }
};

// The texture offset the object's model shows (its first material's).
inline std::vector<float> AtlasCell(cGameObject* object) {
    cModelInstance* instance = object->visual ? object->visual->GetModelInstance() : nullptr;
    if (!instance || instance->GetMaterials().empty())
        return {-1.0f, -1.0f};
    const cMaterialController& material = instance->GetMaterials().front();
    return {material.GetOffsetU(), material.GetOffsetV()};
}

class cWidgetTest : public window_fixtures::cWindowTest {
protected:
    void SetUp() override {
        cWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // A quad of 2 x 2 units, 2 deep, so the pick ray crosses it wherever it is scaled.
        sTestModel quad = TestQuadModel();
        for (int i = 0; i < 3; ++i) {
            quad.boxMin[i] = -1;
            quad.boxMax[i] = 1;
        }
        resources.AddModel("quad", quad);
        manager->GetCamera()->camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        resources.Clear();
        input.reset();
        cWindowTest::TearDown();
    }

    // Builds the objects (description XML) below a new object on the root and brings the tree up to date.
    cGameObject* Build(const std::string& objects) {
        content.DeclareScene("widgets" + std::to_string(++m_scenes), objects);
        cResourceRef<cSceneResource> scene("widgets" + std::to_string(m_scenes));
        cGameObject* holder = new cGameObject("holder", manager->GetRoot());
        EXPECT_TRUE(holder->CreateChildren(scene ? scene->GetRoot() : nullptr));
        manager->Update(0.0f);
        return holder;
    }

    // The mouse to the world point (x, y) of the screen, then one input walk.
    void MoveTo(float x, float y) {
        const sViewport& v = cGraphics::s_viewport;
        input->Cursor(static_cast<int>(v.x + x / 1024.0f * v.width + 0.5f),
                      static_cast<int>(v.y + (1.0f - y / 768.0f) * v.height + 0.5f));
        Walk();
    }
    void Press() {
        input->Button(0, true);
        Walk();
    }
    void Release() {
        input->Button(0, false);
        Walk();
    }
    // A frame in which nothing changes.
    void Frame() {
        input->Step();
        Walk();
    }
    // One input walk over this frame's input.
    void Walk() {
        manager->Update(0.0f);
        manager->ProcessInput();
    }

    model_fixtures::cTestResources resources;
    std::unique_ptr<test::cScriptedInput> input;
    cEventLog events;

private:
    int m_scenes = 0;
};

} // namespace widget_fixtures
