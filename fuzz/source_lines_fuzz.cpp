// libFuzzer entry for the source-line lookup of the dump reader: any bytes standing as a module file must
// give a line or nothing, cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "platform/crash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char path[64] = "";
    if (!path[0])
        std::snprintf(path, sizeof path, "/tmp/zt_source_lines_fuzz_%d", int(getpid()));
    int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return 0;
    bool written = write(descriptor, data, size) == ssize_t(size);
    close(descriptor);
    if (!written)
        return 0;
    platform::CrashModule module{};
    module.base = 0x400000;
    module.end = module.base + 0x100000;
    std::snprintf(module.path, sizeof module.path, "%s", path);
    char file[256];
    uint32_t line = 0;
    uint64_t displacement = 0;
    // A few addresses: the start of the file, somewhere inside, and one taken from the bytes.
    uint64_t chosen = 0;
    std::memcpy(&chosen, data, size < sizeof chosen ? size : sizeof chosen);
    for (uint64_t offset : {uint64_t(0), uint64_t(0x1000), chosen % 0x100000})
        platform::FindSourceLine(module, module.base + offset, file, sizeof file, &line, &displacement);
    unlink(path);
    return 0;
}
