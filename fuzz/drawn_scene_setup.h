#pragma once
// What the fuzz targets that build objects and draw them share: the recording device with shaders, the
// scene manager with the built-in and the game's object types, and resources for the objects to find by
// name: the models "quad", "nan_box" and "wide_box" (a box of no number, one wider than an int), the
// particle system "smoke" and the emitter "fire" (seeds of those readers' corpora, under
// $ZT_SOURCE_DIR/fuzz or ./fuzz), and the letter font as fonts 0 to 3. RunFrames drives the scene as the
// main loop does.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/headless_graphics_setup.h"
#include "game/game_object_types.h"
#include "source/directx/graphics_text.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_lights.h"
#include "tests/support/test_font.h"

namespace fuzz {

inline void AddResource(const char* type, const std::string& name, const std::string& corpusFile) {
    // The tests name the source tree; a run by hand may be started from it or name it the same way.
    const char* source = std::getenv("ZT_SOURCE_DIR");
    const std::string folder = std::string(source ? source : ".") + "/fuzz/";
    const std::string bytes = ReadFile(folder + "corpus/" + corpusFile);
    Check(!bytes.empty(), "a seed resource is there");
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cResource* resource =
        cResourceManager::Instance()->CreateResource(type, name, cResourceFile(cSharedPtr<cStream>(stream), ""));
    resource->Register();
}

// The scene root's own children (the manager's scene camera): what an input builds comes after them.
inline size_t& SceneRootChildren() {
    static size_t count = 0;
    return count;
}

// Kept for the whole run: the text renderer holds it until the process ends. A font slot is let go by
// entering this one in its place.
inline cFontResource* LetterFont() {
    static test::cTestFont* font = new test::cTestFont("letters_font", test::LetterFontDescription("letters"),
                                                       "letters", 256, 256, std::vector<uint32_t>(256 * 256, 0xFFFFFFFF));
    return font->Get();
}

inline cGameObjectManager* EnsureDrawnScene() {
    static cGameObjectManager* manager = [] {
        EnsureHeadlessGraphics();
        cGameObjectManager* made = cGameObjectManager::Instance();
        RegisterGameObjectTypes(made->factory);
        AddResource("model", "quad", "model/textured_quad");
        AddResource("model", "nan_box", "model/nan_box");
        AddResource("model", "wide_box", "model/wide_box");
        AddResource("particle", "smoke", "particle_system/smoke.psys");
        AddResource("emitter", "fire", "emitter/fire.emitter");
        for (int32_t id = 0; id < 4; ++id)
            cGraphicsText::Instance()->SetFont(id, LetterFont());
        SceneRootChildren() = made->GetRoot()->GetChildren().size();
        return made;
    }();
    return manager;
}

// Frames of input, update and drawing, with steps from none to several seconds.
inline void RunFrames(cGameObjectManager* manager) {
    for (float dt : {0.0f, 0.05f, 0.5f, 3.0f}) {
        manager->ProcessInput();
        manager->Update(dt);
        manager->Render();
    }
}

// Takes down everything an input built under the scene root and checks the device.
inline void ClearDrawnScene(cGameObjectManager* manager) {
    cGameObject* root = manager->GetRoot();
    for (int pass = 0; pass < 2; ++pass) {
        while (root->GetChildren().size() > SceneRootChildren())
            delete root->GetChildren().back();
        manager->Update(0.0f); // what was posted to attach arrives, and goes in the second pass
    }
    ResetSceneLights();
    EndHeadlessFrame();
}

} // namespace fuzz
