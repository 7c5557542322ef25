// The profile index "profiles.data": any bytes load (a damaged index is set aside and the players are found
// from their files, here one profile file of the same bytes), the list is saved, and the saved index loads
// again to the same names and the same current profile. The player of that file, "A", is listed while the file
// is there, whole or not, and no listed name holds a control character unless a file of its own is there. The
// bytes as a profile file's name give a player's name back only when that name maps to the very same file
// name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "game/game_state.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/singleton.h"

namespace {

fuzz::cScratchFolder* g_folder = nullptr;

// The game's data version of its profiles.
const uint32_t kVersion = 8;

cProfileManager* Start() {
    cConfig::Create()->SetValue("engine_directory", g_folder->Path());
    cProfileManager* manager = cProfileManager::Create();
    manager->Init(&CreateGameState, nullptr, kVersion);
    return manager;
}

std::u16string CurrentName() {
    cProfile* current = GetCurrentProfile();
    return current ? current->GetName() : std::u16string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static fuzz::cScratchFolder folder;
    g_folder = &folder;
    setenv("ZT_PLATFORM", "headless", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folder->Empty();
    const std::string fileName(reinterpret_cast<const char*>(data), size);
    std::u16string fromFile;
    if (cProfileManager::NameFromFileName(fileName, fromFile))
        fuzz::Check(cProfileManager::GetProfileFileName(fromFile) == fileName,
                    "a name read from a file name maps back to it");
    fuzz::Check(fuzz::WriteFile(*g_folder / cProfileManager::kIndexName, data, size),
                "the index can be written");
    fuzz::Check(fuzz::WriteFile(*g_folder / "65.profile", data, size), "the profile file can be written");
    std::vector<std::u16string> names;
    std::u16string current;
    bool saved = false;
    {
        cProfileManager* manager = Start();
        manager->GetNames(names);
        current = CurrentName();
        // Only a file of another data version that does not read whole is moved aside.
        fuzz::Check(!platform::PathExists(*g_folder / "65.profile") ||
                        std::find(names.begin(), names.end(), u"A") != names.end(),
                    "the player whose file is there is listed");
        for (const std::u16string& name : names) {
            const bool control = std::any_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x20; });
            std::u16string owner;
            const std::string fileName = cProfileManager::GetProfileFileName(name);
            const bool ownFile = platform::PathExists(manager->GetProfilePath(name)) &&
                                 !(cProfileManager::NameFromFileName(fileName, owner) && owner != name);
            fuzz::Check(!control || ownFile, "a name nobody typed is listed only with a file of its own");
        }
        saved = manager->SaveIndex();
        SingletoneBase::DestroyAll();
    }
    if (saved) {
        cProfileManager* manager = Start();
        std::vector<std::u16string> again;
        manager->GetNames(again);
        fuzz::Check(again == names, "the saved index lists the same profiles");
        fuzz::Check(CurrentName() == current, "the saved index names the same current profile");
    }
    SingletoneBase::DestroyAll();
    return 0;
}
