// The settings file: any bytes load or are refused (and kept aside); what loads is saved, and the next start
// reads the same values, from the saved file, or, when the written form would be larger than a start reads,
// from the file left as it was.
//
// The bytes are the file, but for runs, so that a small input reaches the size bound: the byte 0xFF, a count
// n, a length l and l bytes stand for those l bytes n x 1024 times (the file ends at twice the bound).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "source/config.h"
#include "source/singleton.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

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

// The file the bytes stand for (see the top).
std::string Expand(const uint8_t* data, size_t size) {
    const size_t largest = size_t(cConfig::kLargestFile) * 2;
    std::string file;
    for (size_t i = 0; i < size && file.size() < largest;) {
        if (data[i] != 0xFF || i + 2 >= size) {
            file += static_cast<char>(data[i++]);
            continue;
        }
        const size_t count = size_t(data[i + 1]) * 1024, length = std::min<size_t>(data[i + 2], size - i - 3);
        const std::string unit(reinterpret_cast<const char*>(data + i + 3), length);
        for (size_t k = 0; k < count && !unit.empty() && file.size() < largest; ++k)
            file += unit;
        i += 3 + length;
    }
    return file.substr(0, largest);
}

// The size of the file Save would write for these settings, written here on its own.
size_t WrittenSize(const std::vector<std::pair<std::string, std::string>>& settings) {
    cXmlDocument document("config");
    cXmlNode* inner = document.GetRoot().AddChild("config");
    for (const auto& setting : settings) {
        cXmlNode* item = inner->AddChild("item");
        item->AddAttribute("id")->value = setting.first;
        item->AddAttribute("value")->value = setting.second;
    }
    cMemoryStream bytes;
    fuzz::Check(document.Save(bytes), "the settings can be written as XML");
    return bytes.GetSize();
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
    const std::string original = Expand(data, size);
    fuzz::Check(fuzz::WriteFile(folder + "/zt.xml", reinterpret_cast<const uint8_t*>(original.data()),
                                original.size()),
                "the settings file can be written");

    // In the order Save writes them.
    std::vector<std::pair<std::string, std::string>> read;
    bool damaged = false, saved = false;
    {
        sBound bound;
        cConfig* config = Start(bound);
        damaged = !config->GetLoadReport().empty();
        for (const std::string& key : config->GetSavedKeys())
            read.emplace_back(key, config->GetValue(key));
        saved = config->Save();
        SingletoneBase::DestroyAll();
    }
    const std::string kept = fuzz::ReadFile(folder + "/zt.xml");
    if (!saved) {
        // Refused only for bytes the next start would not read (or over a damaged file that stayed where it
        // was), and then the file is left as it was.
        fuzz::Check(damaged || WrittenSize(read) > cConfig::kLargestFile, "the settings can be saved");
        fuzz::Check(damaged || kept == original, "a refused save leaves the file as it was");
    } else {
        fuzz::Check(kept.size() <= cConfig::kLargestFile, "a saved file is one the next start reads");
    }
    // A file that could not be read is kept beside the new one.
    fuzz::Check(!damaged || Kept(folder, original), "a damaged settings file is kept");

    sBound bound;
    cConfig* config = Start(bound);
    fuzz::Check(config->GetLoadReport().empty() || (damaged && !saved), "the next start reads the file");
    if (saved || !damaged)
        for (const auto& setting : read)
            fuzz::Check(config->GetValue(setting.first) == setting.second, "a setting reads back the same");
    SingletoneBase::DestroyAll();
    return 0;
}
