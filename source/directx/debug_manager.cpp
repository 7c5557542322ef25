/*
 * Measures and shows the frame rate: Draw counts its own calls, UpdateFps divides that count by
 * the time added up, and the next Draw prints the result.
 */
#include "source/directx/debug_manager.h"

#include "source/color.h"
#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/matrix.h"

cDebugManager::cDebugManager(float width, float height, float zNear, float zFar, const float position[3])
    : m_camera(new cCamera()), m_position{position[0], position[1], position[2]} {
    m_camera->SetOrtho(0.0f, 0.0f, width, height, zNear, zFar);
    cMatrix eye;
    eye.Translation(cVector3d(0.0f, 0.0f, -1000.0f));
    eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
    m_camera->SetTransform(eye);
}

cDebugManager::~cDebugManager() {
    delete m_camera;
}

void cDebugManager::UpdateFps(float dt) {
    m_time += dt;
    // The rate covers the time really gathered, not exactly one second: 61 frames in 1.02 s give
    // about 59.8. Both sums then start again from zero.
    if (m_time >= 1.0f) {
        m_fps = static_cast<float>(m_frameCount) / m_time;
        m_frameCount = 0;
        m_time = 0.0f;
    }
}

void cDebugManager::Draw() {
    ++m_frameCount;
    // Remembered before the camera, which sets a depth state of its own.
    cGraphics* graphics = cGraphics::Instance();
    const bool depth = graphics->IsDepthOn();
    m_camera->Apply();
    cGraphicsText* text = cGraphicsText::Instance();
    text->SelectFont(0);
    cMatrix world;
    world.Translation(cVector3d(m_position[0], m_position[1], m_position[2]));
    // The camera has to be applied before this, because SetWorldTransform multiplies by the
    // view-projection that is current at that moment.
    cGraphics::SetWorldTransform(world);
    graphics->SetDepthEnabled(false);
    text->Print(sColor().FromARGB(0xFFFFFFFF), kTextAlignBottom, "FPS=%3.2f, tri: %i, dip: %i",
                static_cast<double>(m_fps), static_cast<int>(cGraphics::s_triangleCount),
                static_cast<int>(cGraphics::s_drawCallCount));
    graphics->SetDepthEnabled(depth);
}
