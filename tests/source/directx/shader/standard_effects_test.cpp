// The effects shipped in content/ parse, and have the techniques and parameters their users look for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "source/directx/shader/effect_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Parses the shipped effect files as text, without a device, and checks that names looked up at
// run time are present. Each table row gives a file and the techniques and parameters it must
// contain; the test reads the file from the source tree, parses it and looks up each name. An
// empty technique list means that no technique name is required.
struct sStandardEffect {
    const char* name;
    std::vector<const char*> techniques;
    std::vector<const char*> parameters;
};

TEST(StandardEffects, ParseWithTheirTechniquesAndParameters) {
    const char* source = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<sStandardEffect> effects = {
        {"default",
         {"RenderNoLight", "RenderLight1", "RenderLight2", "RenderLight3", "RenderLight4"},
         {"g_mWorld", "g_mWorldViewProj", "g_cColor", "g_Texture0", "g_TextureOffset0", "g_vLightPos",
          "g_vLightColor"}},
        {"default_color_attr", {}, {"g_mWorldViewProj", "g_cColor", "g_Texture0", "g_TextureOffset0"}},
        {"pe_default", {}, {"g_cColor", "g_Texture0"}},
        {"pe_motionblur", {}, {"g_Texture0", "g_velocity"}},
    };
    for (const sStandardEffect& effect : effects) {
        SCOPED_TRACE(effect.name);
        std::string text =
            cTempFolder::ReadFile(std::string(source) + "/content/data/shaders/" + effect.name + ".fx");
        // Stops here on a file that is missing or empty, before the parser can report something
        // less clear.
        ASSERT_FALSE(text.empty());
        cEffectFile file;
        std::string error;
        ASSERT_TRUE(file.Parse(text.data(), text.size(), error)) << error;
        // Lookups return an index, so 0 is a valid hit and a negative result means not found.
        for (const char* technique : effect.techniques)
            EXPECT_GE(file.FindTechnique(technique), 0) << technique;
        for (const char* parameter : effect.parameters)
            EXPECT_GE(file.FindParameter(parameter), 0) << parameter;
    }
}

} // namespace
