// The settings file: any bytes load or are refused (and kept aside), what loads is saved, and the saved
// file loads again to the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "source/config.h"
#include "source/singleton.h"

namespace {

fuzz::cScratchFolder* g_folder = nullptr;

// The variables the graphics device and the sound manager bind.
struct sBound {
    int x = 0, y = 0, width = 1024, height = 768, bpp = 32;
    bool window = false;
    float music = 1.0f, sound = 1.0f;
};

cConfig* Start(sBound& bound) {
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    config->Load();
    PropertySet& settings = config->GetSettings();
    const char* intKeys[] = {"video.x", "video.y", "video.width", "video.height", "video.bpp"};
    int* ints[] = {&bound.x, &bound.y, &bound.width, &bound.height, &bound.bpp};
    for (int i = 0; i < 5; ++i) {
        settings.BindInt(intKeys[i], ints[i]);
        config->Persist(intKeys[i]);
    }
    settings.BindBool("video.window", &bound.window);
    config->Persist("video.window");
    settings.BindFloat("music_volume", &bound.music);
    config->Persist("music_volume");
    settings.BindFloat("sound_volume", &bound.sound);
    config->Persist("sound_volume");
    return config;
}

// Whether some file of the folder holds exactly these bytes.
bool Kept(const std::string& folder, const std::string& bytes) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (fuzz::ReadFile(entry.path().string()) == bytes)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static fuzz::cScratchFolder folder;
    g_folder = &folder;
    setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    setenv("ZT_PLATFORM", "headless", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folder->Empty();
    std::string folder = *g_folder / "Kestrow/zt";
    std::filesystem::create_directories(folder);
    fuzz::Check(fuzz::WriteFile(folder + "/zt.xml", data, size), "the settings file can be written");
    const std::string original(reinterpret_cast<const char*>(data), size);

    std::map<std::string, std::string> saved;
    bool damaged = false;
    {
        sBound bound;
        cConfig* config = Start(bound);
        damaged = !config->GetLoadReport().empty();
        fuzz::Check(config->Save(), "the settings can be saved");
        for (const std::string& key : config->GetSavedKeys())
            saved[key] = config->GetValue(key);
        SingletoneBase::DestroyAll();
    }
    // A file that could not be read is kept beside the new one.
    fuzz::Check(!damaged || Kept(folder, original), "a damaged settings file is kept");

    sBound bound;
    cConfig* config = Start(bound);
    for (const auto& entry : saved)
        fuzz::Check(config->GetValue(entry.first) == entry.second, "a saved setting reads back the same");
    SingletoneBase::DestroyAll();
    return 0;
}
