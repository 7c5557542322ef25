// The ELF symbol lookup that names the functions of a crash's stack trace: any file must give a name or
// none, without fault. The file is the input; the address looked up is its last four bytes, past the
// module's base.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/crash.h"

namespace {

fuzz::cScratchFolder* g_folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static fuzz::cScratchFolder folder;
    g_folder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CrashModule module{};
    module.base = 0x400000;
    module.end = module.base + 0x100000000ull;
    std::string path = *g_folder / "module";
    fuzz::Check(path.size() < sizeof module.path, "the scratch path fits a module record");
    std::memcpy(module.path, path.c_str(), path.size() + 1);
    fuzz::Check(fuzz::WriteFile(path, data, size), "the module file can be written");

    uint32_t offset = 0;
    if (size >= 4)
        std::memcpy(&offset, data + size - 4, 4);
    char name[256];
    uint64_t displacement = 0;
    if (platform::FindSymbol(module, module.base + offset, name, sizeof name, &displacement))
        fuzz::Check(std::memchr(name, '\0', sizeof name) != nullptr && name[0] != '\0', "a found name is text");
    return 0;
}
