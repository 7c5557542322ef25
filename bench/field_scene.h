#pragma once
// What the level benchmarks share: the headless application with its recording device and the scene's object
// manager, a level field's model of a given extent registered as the resource "field" (or of any name), and a
// running level with its cell grid over that field.

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/game_level.h"
#include "game/level_script.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/script/script_server.h"
#include "sources/win32/application.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/model_writer.h"

// A flat model of that extent, registered as a model resource of that name.
inline void RegisterFieldModel(const std::string& name, float halfWidth, float halfHeight) {
    sTestModel field = TestQuadModel();
    field.boxMin[0] = -halfWidth, field.boxMin[1] = -halfHeight;
    field.boxMax[0] = halfWidth, field.boxMax[1] = halfHeight;
    const std::string bytes = WriteTestModel(field);
    auto* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(0, kStreamBegin);
    cResourceManager::Instance()
        ->CreateResource("model", name, cResourceFile(cSharedPtr<cStream>(stream), ""))
        ->Register();
}

// False when the window or the device cannot be made.
inline bool StartFieldScene(float halfWidth, float halfHeight) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::headless::ResetGpu();
    sStartupInfo info;
    if (!cWin32Application::Create()->CreateAppWindow(info, "zt", "bench"))
        return false;
    cGraphics* graphics = cGraphics::Create();
    if (!graphics->CreateDevice(graphics->GetRequestedMode()))
        return false;
    cGameObjectManager::Create();
    RegisterResourceType<cModelResource>("model", {"model"});
    RegisterFieldModel("field", halfWidth, halfHeight);
    return true;
}

// A level of that name with its script services, its grid of width x height cells laid over the field; null,
// with a line on stderr, when the grid does not set up. After StartFieldScene.
inline cGameLevel* MakeFieldLevel(const char* name, int32_t width, int32_t height) {
    cScriptServer::Create();
    cLevelScript::Create();
    auto* level = new cGameLevel(name, sLevelDesc());
    auto* object = new cGeometryObject("field", level);
    object->properties.SetProperty("width", std::to_string(width));
    object->properties.SetProperty("height", std::to_string(height));
    object->SetModel("field");
    level->grid.Load(level, object);
    if (level->grid.cells.size() != size_t(width) * size_t(height)) {
        std::fprintf(stderr, "the grid did not set up\n");
        return nullptr;
    }
    return level;
}
