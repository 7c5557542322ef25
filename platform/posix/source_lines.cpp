// Source lines of code addresses, from the line tables of a module's debug information (read with libdw).
// Used by the dump reader after the crash, never on the crash path itself.

#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/crash.h"

namespace platform {

namespace {

// Where file offset 0 lies in the file's own address numbering: the first loadable segment tells.
uint64_t FileBaseAddress(Elf* elf) {
    size_t count = 0;
    if (!elf || elf_getphdrnum(elf, &count) != 0)
        return 0;
    for (size_t i = 0; i < count; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(i), &segment) && segment.p_type == PT_LOAD)
            return segment.p_vaddr - segment.p_offset;
    }
    return 0;
}

// The compile unit whose code holds the address: through the address ranges table when the file has one,
// else by asking every unit.
Dwarf_Die* FindUnit(Dwarf* dwarf, Dwarf_Addr address, Dwarf_Die* unit) {
    if (dwarf_addrdie(dwarf, address, unit))
        return unit;
    Dwarf_Off offset = 0, next = 0;
    size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        if (dwarf_offdie(dwarf, offset + headerSize, unit) && dwarf_haspc(unit, address) == 1)
            return unit;
        offset = next;
    }
    return nullptr;
}

} // namespace

bool FindSourceLine(const CrashModule& module, uint64_t address, char* file, size_t room, uint32_t* line,
                    uint64_t* displacement) {
    if (address < module.base || address >= module.end || !file || room == 0)
        return false;
    // The path comes from a dump: only a regular file is read, and opening never waits (a named pipe
    // would block an ordinary open forever).
    int descriptor = open(module.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    bool found = false;
    if (Dwarf* dwarf = dwarf_begin(descriptor, DWARF_C_READ)) {
        const Dwarf_Addr fileAddress = address - module.base + FileBaseAddress(dwarf_getelf(dwarf));
        Dwarf_Die unitStorage;
        Dwarf_Die* unit = FindUnit(dwarf, fileAddress, &unitStorage);
        Dwarf_Line* row = unit ? dwarf_getsrc_die(unit, fileAddress) : nullptr;
        const char* name = row ? dwarf_linesrc(row, nullptr, nullptr) : nullptr;
        int number = 0;
        Dwarf_Addr rowAddress = 0;
        if (name && *name && dwarf_lineno(row, &number) == 0 && number > 0 &&
            dwarf_lineaddr(row, &rowAddress) == 0 && rowAddress <= fileAddress) {
            size_t length = std::strlen(name);
            if (length >= room)
                length = room - 1; // cut to fit, as every text of the report
            std::memcpy(file, name, length);
            file[length] = '\0';
            *line = static_cast<uint32_t>(number);
            *displacement = fileAddress - rowAddress;
            found = true;
        }
        dwarf_end(dwarf);
    }
    close(descriptor);
    return found;
}

} // namespace platform
