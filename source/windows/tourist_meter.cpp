/*
 * Draws a row of guests with a single figure object, moving its world matrix between draw calls
 * instead of keeping one object per guest. The constructor creates and measures the figure,
 * OnCreate takes the meter's own box, and Draw needs both boxes to space the row. The bound
 * property "tourists" writes straight into count, so a new number shows at the next Draw.
 */
#include "source/windows/tourist_meter.h"

#include <algorithm>

#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_factory.h"
#include "source/scene/object_visual.h"
#include "source/scene/scene_resource.h"

cTouristMeter::cTouristMeter(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    properties.BindInt("tourists", &count);
    cResourceRef<cSceneResource> scene("no_tourist");
    if (scene && scene->GetRoot())
        for (const sObjectDesc& child : scene->GetRoot()->children)
            if (child.name == "tourist" && !figure) {
                figure = cGameObjectManager::Instance()->factory.Create(child.typeIndex, child.name, this);
                if (figure)
                    figure->CreateChildren(&child);
            }
    if (!figure) {
        ZT_LOG(1, "Tourist meter %s: the scene \"no_tourist\" has no figure \"tourist\"; it shows no guests",
               name.c_str());
        return;
    }
    figure->SetVisible(false);
    // Setup is completed before the bounds are read, so figureBox measures the finished figure.
    figure->CompleteDeferredSetup();
    figureBox = figure->transform.GetWorldBounds();
}

void cTouristMeter::OnCreate() {
    cGeometryObject::OnCreate();
    meterBox = transform.localBounds;
}

void cTouristMeter::Update(float dt) {
    cGeometryObject::Update(dt);
    if (figure)
        figure->Update(dt);
}

void cTouristMeter::Draw() {
    cGeometryObject::Draw();
    if (!figure || !figure->visual || count <= 0 || meterBox.IsEmpty() || figureBox.IsEmpty())
        return;
    cBoundingBox box = meterBox;
    box.Transform(transform.world);
    const float w = figureBox.max.x - figureBox.min.x;
    // Written as a negation so that a NaN width also stops here, before the division below.
    if (!(w > 0.0f))
        return;
    const float n = static_cast<float>(count);
    // In a box 100 wide with figures 20 wide, 4 guests clamp s to 1: they stand 20 apart at 80,
    // 60, 40 and 20 from the left edge. With 10 guests s is 0.5, so they stand 10 apart from 100
    // down to 10.
    const float s = std::clamp((box.max.x - box.min.x) / (w * n), 0.0f, 1.0f);
    const float step = w * s;
    float x = s == 1.0f ? box.min.x + w * n : box.max.x;
    const float y = (box.min.y + box.max.y) / 2.0f;
    const float z = box.min.z;

    cGraphics* graphics = cGraphics::Instance();
    const bool depth = graphics->IsDepthOn();
    graphics->SetDepthEnabled(false);
    // Only the translation row is overwritten in the loop, so rotation and scale stay the figure's
    // own; the whole matrix is put back afterwards.
    const cMatrix kept = figure->transform.world;
    for (int32_t i = 0; i < count; ++i) {
        figure->transform.world.m[3][0] = x;
        figure->transform.world.m[3][1] = y;
        figure->transform.world.m[3][2] = z;
        figure->visual->Draw();
        x -= step;
    }
    figure->transform.world = kept;
    graphics->SetDepthEnabled(depth);
}
