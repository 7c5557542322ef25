// Async-signal-safe pieces of crash reporting: fixed-buffer text, raw file writes, the module list from
// /proc, symbol lookup in the module files and the dump writer. Only system calls, no allocation, no locks.

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash.h"
#include "platform/crash_dump_format.h"
#include "platform/posix/crash_internal.h"

namespace platform {

namespace {

// Straight system calls: the library wrappers may be intercepted (sanitizers check the buffers, and the
// stack bytes of a dump lie in poisoned red zones).
int RawOpen(const char* path, int flags, int mode = 0) {
    // Opening is retried when a signal interrupts it. AT_FDCWD makes relative paths start at the
    // working directory, as with plain open.
    long result;
    do {
        result = syscall(SYS_openat, AT_FDCWD, path, flags, mode);
    } while (result < 0 && errno == EINTR);
    return int(result);
}

ssize_t RawRead(int descriptor, void* target, size_t length) {
    // Interrupts and short counts are passed on; the loops that call these wrappers deal with
    // them.
    return ssize_t(syscall(SYS_read, descriptor, target, length));
}

ssize_t RawPread(int descriptor, void* target, size_t length, uint64_t offset) {
    return ssize_t(syscall(SYS_pread64, descriptor, target, length, offset));
}

ssize_t RawWrite(int descriptor, const void* data, size_t length) {
    return ssize_t(syscall(SYS_write, descriptor, data, length));
}

void RawClose(int descriptor) {
    syscall(SYS_close, descriptor);
}

} // namespace

// --- SafeText -------------------------------------------------------------------------------------------

SafeText::SafeText(char* buffer, size_t room) : m_buffer(buffer), m_room(room) {
    // With no room at all the buffer is not touched, so it may then even be null.
    if (m_room > 0)
        m_buffer[0] = '\0';
}

void SafeText::Clear() {
    m_length = 0;
    if (m_room > 0)
        m_buffer[0] = '\0';
}

SafeText& SafeText::Append(const char* text, size_t length) {
    if (m_room == 0 || !text)
        return *this;
    // One byte stays reserved for the terminator, and text that does not fit is cut without
    // notice. With room for 8 and 5 characters held, 8 - 1 - 5 = 2 more fit, so appending "xyz"
    // adds "xy".
    size_t room = m_room - 1 - m_length;
    if (length > room)
        length = room;
    memcpy(m_buffer + m_length, text, length);
    m_length += length;
    m_buffer[m_length] = '\0';
    return *this;
}

SafeText& SafeText::Append(const char* text) {
    return text ? Append(text, strlen(text)) : *this;
}

SafeText& SafeText::Char(char c) {
    return Append(&c, 1);
}

SafeText& SafeText::Hex(uint64_t value, unsigned digits) {
    // Digits come out lowest first and are then emitted backwards; 16 are enough for 64 bits. The
    // digits argument is a minimum width: Hex(0x2F, 4) collects F and 2, puts two zeros in front
    // and gives "002F", while a longer value is written in full.
    char reversed[16];
    unsigned count = 0;
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value != 0);
    for (unsigned i = count; i < digits && i < 16; ++i)
        Char('0');
    while (count > 0)
        Char(reversed[--count]);
    return *this;
}

SafeText& SafeText::Dec(int64_t value, unsigned digits) {
    // Negated as unsigned, because the lowest int64_t has no positive counterpart in the signed
    // type.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    if (value < 0)
        Char('-');
    // The largest 64-bit magnitude has 20 decimal digits. The sign goes out before the padding and
    // is not counted in the width, so Dec(-7, 2) gives "-07".
    char reversed[20];
    unsigned count = 0;
    do {
        reversed[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (unsigned i = count; i < digits && i < 20; ++i)
        Char('0');
    while (count > 0)
        Char(reversed[--count]);
    return *this;
}

// --- Raw files ------------------------------------------------------------------------------------------

int OpenCrashFile(const char* path, bool append) {
    // O_CLOEXEC keeps the descriptor from leaking into a program started while the file is open.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    return RawOpen(path, flags, 0644);
}

void WriteCrashFile(int descriptor, const char* text, size_t length) {
    // Accepts the negative descriptor of a failed open, so callers can write without checking it
    // first.
    if (descriptor < 0)
        return;
    // A write may take only part of the text, so the loop goes on with the rest. Errors other than
    // an interruption end it silently; the caller gets no result.
    while (length > 0) {
        ssize_t written = RawWrite(descriptor, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void CloseCrashFile(int descriptor) {
    if (descriptor >= 0)
        RawClose(descriptor);
}

void WriteDebugOutput(const char* text) {
    WriteCrashFile(STDERR_FILENO, text, strlen(text));
}

// --- Time -----------------------------------------------------------------------------------------------

CrashTime CrashTimeOf(int64_t unixTime, int32_t utcOffsetSeconds) {
    // A damaged dump may hold any numbers: the time is held to the years 0 to 9999, which also keeps the
    // sum from overflowing.
    const int64_t kFirst = -62167219200; // 0000-01-01 00:00:00
    const int64_t kLast = 253402300799;  // 9999-12-31 23:59:59
    // The time is clamped before the offset is added, so the sum cannot overflow, and again
    // afterwards, because the offset may carry it past either end.
    int64_t local = (unixTime < kFirst ? kFirst : unixTime > kLast ? kLast : unixTime) + utcOffsetSeconds;
    local = local < kFirst ? kFirst : local > kLast ? kLast : local;
    int64_t days = local / 86400;
    int64_t seconds = local % 86400;
    // Division rounds towards zero, so times before 1970 need a correction: for local = -1, day 0
    // and second -1 become day -1 and second 86399, which is 1969-12-31 23:59:59.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    // The shift makes day 0 fall on 0000-03-01, so a leap day is the last day of its year. An era
    // is 400 years, or 146097 days. The adjustment rounds down for negative days, which occur in
    // January and February of year 0: 0000-01-01 is day -60 and belongs to era -1.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year in the era.
    // For 1970-01-01 the shifted day is 719468: era 4, day of era 135080, then (135080 - 92 + 3 -
    // 0) / 365 = 369, and the day of the year is 306.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March in a pattern of 153 days for five months. Day 306 gives (1530
    // + 2) / 153 = 10, so the day is 306 - 306 + 1 = 1 and the month 10 - 9 = January.
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CrashTime time;
    time.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the March-based year before, hence the extra 1: 369 + 4 * 400
    // + 1 = 1970.
    time.year = int(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    time.hour = int(seconds / 3600);
    time.minute = int(seconds / 60 % 60);
    time.second = int(seconds % 60);
    return time;
}

// --- Mappings and modules -------------------------------------------------------------------------------

namespace crash_internal {

namespace {

bool ParseHex(const char*& cursor, const char* end, uint64_t* value) {
    // Reads as far as the digits go and leaves the cursor on the first other character, which the
    // caller checks. The result is false if there was no digit at all.
    uint64_t result = 0;
    const char* start = cursor;
    while (cursor < end) {
        char c = *cursor;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        result = result << 4 | uint64_t(digit);
        ++cursor;
    }
    *value = result;
    return cursor != start;
}

void SkipField(const char*& cursor, const char* end) {
    // Skips the rest of the field and the spaces after it, stopping at end, so a line that breaks
    // off early leaves an empty remainder.
    while (cursor < end && *cursor != ' ')
        ++cursor;
    while (cursor < end && *cursor == ' ')
        ++cursor;
}

// Collects the result across lines; ReadMappings copies the counts to its caller at the end.
struct MapsState {
    Mapping* mappings;
    size_t mappingRoom;
    size_t mappingCount;
    CrashModule* modules;
    size_t moduleRoom;
    size_t moduleCount;
    bool moduleOverflow;
};

// One line: "start-end perms offset dev inode   path".
void ParseMapsLine(MapsState& state, const char* line, const char* end) {
    // A line that does not parse is dropped before anything is stored, so the table holds complete
    // entries only.
    uint64_t start, stop, offset;
    const char* cursor = line;
    if (!ParseHex(cursor, end, &start) || cursor >= end || *cursor != '-')
        return;
    ++cursor;
    if (!ParseHex(cursor, end, &stop) || cursor >= end || *cursor != ' ')
        return;
    ++cursor;
    // The four permission characters are read by position: in "r-xp" index 0 says readable and
    // index 2 executable.
    if (end - cursor < 4)
        return;
    bool readable = cursor[0] == 'r';
    bool executable = cursor[2] == 'x';
    SkipField(cursor, end);
    if (!ParseHex(cursor, end, &offset))
        return;
    SkipField(cursor, end); // offset
    SkipField(cursor, end); // device
    SkipField(cursor, end); // inode, then the padding before the path
    const char* path = cursor;
    size_t pathLength = size_t(end - cursor);

    // Once the table is full, the lines left over are ignored entirely, including their effect on
    // the module list.
    if (state.mappingCount >= state.mappingRoom)
        return;
    Mapping& mapping = state.mappings[state.mappingCount++];
    mapping.start = start;
    mapping.end = stop;
    mapping.offset = offset;
    mapping.readable = readable;
    mapping.executable = executable;
    mapping.module = -1;
    // Anonymous memory has no path, and special areas such as [stack] do not begin with a slash;
    // both keep module -1.
    if (pathLength == 0 || path[0] != '/')
        return;
    // Cut before the comparison, so the further mappings of a file with an overlong path still
    // match the shortened name stored for the first.
    if (pathLength >= sizeof(CrashModule::path))
        pathLength = sizeof(CrashModule::path) - 1;
    for (size_t i = 0; i < state.moduleCount; ++i) {
        CrashModule& module = state.modules[i];
        // The terminator test makes this full equality; strncmp alone would also accept a stored
        // path that merely begins with this one.
        if (strncmp(module.path, path, pathLength) == 0 && module.path[pathLength] == '\0') {
            if (offset == 0 && start < module.base)
                module.base = start;
            // A file is usually mapped in several pieces, so its module grows to span them.
            if (stop > module.end)
                module.end = stop;
            mapping.module = int16_t(i);
            return;
        }
    }
    if (state.moduleCount >= state.moduleRoom) {
        // The mapping stays in the table without a module, so lookups by address still work for
        // it.
        state.moduleOverflow = true;
        return;
    }
    CrashModule& module = state.modules[state.moduleCount];
    // The base is where file offset 0 would be mapped: a first piece at 0x401000 with offset
    // 0x1000 gives 0x400000. If the offset exceeds the address, the subtraction would wrap, so the
    // start is used.
    module.base = start >= offset ? start - offset : start;
    module.end = stop;
    memcpy(module.path, path, pathLength);
    module.path[pathLength] = '\0';
    mapping.module = int16_t(state.moduleCount++);
}

} // namespace

bool ReadMappings(int processId, Mapping* mappings, size_t mappingRoom, size_t* mappingCount,
                  CrashModule* modules, size_t moduleRoom, size_t* moduleCount, bool* moduleOverflow) {
    char path[64];
    SafeText pathText(path, sizeof path);
    if (processId == 0)
        pathText.Append("/proc/self/maps");
    else
        pathText.Append("/proc/").Dec(processId).Append("/maps");
    int descriptor = RawOpen(path, O_RDONLY | O_CLOEXEC);
    MapsState state{mappings, mappingRoom, 0, modules, moduleRoom, 0, false};
    *mappingCount = 0;
    *moduleCount = 0;
    *moduleOverflow = false;
    if (descriptor < 0)
        return false;
    // The file is parsed in pieces on a small buffer: complete lines are handled at once, and an
    // unfinished one moves to the front for the next read to complete.
    char buffer[4096];
    size_t held = 0;
    bool skipping = false; // inside a line longer than the buffer: drop it
    for (;;) {
        // The room left is never zero, because a full buffer without a line end is emptied below;
        // a read of zero bytes would look like the end of the file.
        ssize_t got = RawRead(descriptor, buffer + held, sizeof buffer - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        held += size_t(got);
        size_t lineStart = 0;
        for (size_t i = 0; i < held; ++i) {
            if (buffer[i] != '\n')
                continue;
            // When skipping, this line end closes the overlong line, whose tail must not be parsed
            // as a line of its own.
            if (!skipping)
                ParseMapsLine(state, buffer + lineStart, buffer + i);
            skipping = false;
            lineStart = i + 1;
        }
        if (lineStart == 0 && held == sizeof buffer) {
            skipping = true;
            held = 0;
        } else {
            // The ranges may overlap, which memmove allows and memcpy does not.
            memmove(buffer, buffer + lineStart, held - lineStart);
            held -= lineStart;
        }
    }
    RawClose(descriptor);
    *mappingCount = state.mappingCount;
    *moduleCount = state.moduleCount;
    *moduleOverflow = state.moduleOverflow;
    return true;
}

} // namespace crash_internal

bool ReadLoadedModules(int processId, CrashModule* modules, size_t room, size_t* count) {
    // Static because of its size, so two calls must not overlap.
    static crash_internal::Mapping mappings[4096];
    size_t mappingCount = 0;
    bool overflow = false;
    if (!crash_internal::ReadMappings(processId, mappings, sizeof mappings / sizeof mappings[0],
                                      &mappingCount, modules, room, count, &overflow))
        return false;
    // A list cut for lack of room also gives false, though the modules that did fit and their
    // count are filled in.
    return !overflow;
}

const CrashModule* FindModule(const CrashModule* modules, size_t count, uint64_t address) {
    for (size_t i = 0; i < count; ++i) {
        if (address >= modules[i].base && address < modules[i].end)
            return &modules[i];
    }
    return nullptr;
}

const char* ModuleBaseName(const char* path) {
    // Returns a pointer into the given path, so it lives only as long as the path does.
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// --- Symbols --------------------------------------------------------------------------------------------

namespace {

bool ReadAt(int descriptor, uint64_t offset, void* target, size_t length) {
    char* out = static_cast<char*>(target);
    // All or nothing: reaching the end of the file before length bytes is a failure, though the
    // start of the target may already be overwritten.
    while (length > 0) {
        ssize_t got = RawPread(descriptor, out, length, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += uint64_t(got);
        length -= size_t(got);
    }
    return true;
}

bool InFile(uint64_t offset, uint64_t length, uint64_t fileSize) {
    // Written as a subtraction because offset + length could wrap for damaged values; the first
    // comparison makes sure that the subtraction itself cannot.
    return offset <= fileSize && length <= fileSize - offset;
}

// Searches one symbol table section for the function holding the address.
bool SearchSymbolTable(int descriptor, uint64_t fileSize, const Elf64_Ehdr& header, const Elf64_Shdr& table,
                       uint64_t address, char* name, size_t room, uint64_t* displacement) {
    // The entry size must match the structure read below, and sh_link, the index of the section
    // holding the names, must exist before it is used to compute an offset.
    if (table.sh_entsize != sizeof(Elf64_Sym) || !InFile(table.sh_offset, table.sh_size, fileSize) ||
        table.sh_link >= header.e_shnum)
        return false;
    Elf64_Shdr strings;
    if (!ReadAt(descriptor, header.e_shoff + uint64_t(table.sh_link) * header.e_shentsize, &strings,
                sizeof strings) ||
        !InFile(strings.sh_offset, strings.sh_size, fileSize))
        return false;

    // Static to keep 6 KiB (256 entries of 24 bytes) off the alternate stack on which the handler
    // runs.
    static Elf64_Sym chunk[256];
    uint64_t total = table.sh_size / sizeof(Elf64_Sym);
    bool found = false;
    Elf64_Sym best{};
    // Reads the table in blocks of 256; 600 symbols come as 256, 256 and 88.
    for (uint64_t first = 0; first < total; first += 256) {
        uint64_t count = total - first < 256 ? total - first : 256;
        if (!ReadAt(descriptor, table.sh_offset + first * sizeof(Elf64_Sym), chunk,
                    count * sizeof(Elf64_Sym)))
            return false;
        for (uint64_t i = 0; i < count; ++i) {
            const Elf64_Sym& symbol = chunk[i];
            unsigned type = ELF64_ST_TYPE(symbol.st_info);
            // Undefined symbols are imports whose code is in another module, so their addresses
            // mean nothing here.
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF)
                continue;
            // A symbol without a size matches its exact start address only.
            uint64_t size = symbol.st_size ? symbol.st_size : 1;
            // The first test must come first, as it keeps the subtraction in the second from
            // wrapping.
            if (address < symbol.st_value || address - symbol.st_value >= size)
                continue;
            // Among aliases keep the global name (local helpers of the same address are less telling).
            if (!found ||
                (ELF64_ST_BIND(best.st_info) == STB_LOCAL && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL)) {
                best = symbol;
                found = true;
            }
        }
    }
    // Also makes sure that the two subtractions below, from sh_size and from room, cannot wrap.
    if (!found || best.st_name >= strings.sh_size || room == 0)
        return false;
    uint64_t available = strings.sh_size - best.st_name;
    // The length of the name is not known in advance, so as much is read as fits or as the section
    // still holds; the name's own terminator ends it earlier.
    size_t length = room - 1 < available ? room - 1 : size_t(available);
    if (!ReadAt(descriptor, strings.sh_offset + best.st_name, name, length))
        return false;
    // Ends a name that was longer than the buffer.
    name[length] = '\0';
    if (name[0] == '\0')
        return false;
    *displacement = address - best.st_value;
    return true;
}

} // namespace

bool FindSymbol(const CrashModule& module, uint64_t address, char* name, size_t room,
                uint64_t* displacement) {
    if (address < module.base || address >= module.end)
        return false;
    // Only a regular file, opened without waiting: a dump read later may name a FIFO or a device, whose
    // opening or reading could block or act.
    struct stat status;
    if (syscall(SYS_newfstatat, AT_FDCWD, module.path, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return false;
    int descriptor = RawOpen(module.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return false;
    bool found = false;
    Elf64_Ehdr header;
    // The type is checked again on the open descriptor, as the path may lead to something else by
    // now. The headers are then held against the file size before any table is read.
    if (syscall(SYS_fstat, descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        ReadAt(descriptor, 0, &header, sizeof header) &&
        memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_phentsize == sizeof(Elf64_Phdr) && header.e_shentsize == sizeof(Elf64_Shdr) &&
        InFile(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), uint64_t(status.st_size)) &&
        InFile(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr), uint64_t(status.st_size))) {
        uint64_t fileSize = uint64_t(status.st_size);
        // The module's base is where file offset 0 is mapped; the first loadable segment says which
        // virtual address that is in the file's own numbering.
        uint64_t baseAddress = 0;
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            if (!ReadAt(descriptor, header.e_phoff + uint64_t(i) * sizeof segment, &segment, sizeof segment))
                break;
            if (segment.p_type == PT_LOAD) {
                // Zero for a typical shared library, 0x400000 for a program linked to that
                // address. Address 0x401234 in such a program at base 0x400000 gives 0x1234 +
                // 0x400000 = 0x401234, the number its symbols use.
                baseAddress = segment.p_vaddr - segment.p_offset;
                break;
            }
        }
        uint64_t fileAddress = address - module.base + baseAddress;
        // A file has one table of each kind; only the first is searched, so that a damaged file listing
        // one large table many times cannot make the search read it over and over.
        for (unsigned pass = 0; pass < 2 && !found; ++pass) {
            // The full table comes first because it also lists local functions; the dynamic one is
            // the fallback for a file stripped of it.
            uint32_t wanted = pass == 0 ? SHT_SYMTAB : SHT_DYNSYM;
            for (unsigned i = 0; i < header.e_shnum; ++i) {
                Elf64_Shdr section;
                if (!ReadAt(descriptor, header.e_shoff + uint64_t(i) * sizeof section, &section,
                            sizeof section))
                    break;
                if (section.sh_type == wanted) {
                    found = SearchSymbolTable(descriptor, fileSize, header, section, fileAddress, name, room,
                                              displacement);
                    break;
                }
            }
        }
    }
    RawClose(descriptor);
    return found;
}

// --- Dump -----------------------------------------------------------------------------------------------

namespace {

// Writes values as they lie in memory, which the little-endian assertion further down fixes as the
// file's byte order. Write errors are not reported.
class DumpWriter {
public:
    explicit DumpWriter(int descriptor) : m_descriptor(descriptor) {}
    void Bytes(const void* data, size_t length) {
        WriteCrashFile(m_descriptor, static_cast<const char*>(data), length);
    }
    void U16(uint16_t value) { Bytes(&value, sizeof value); }
    void U32(uint32_t value) { Bytes(&value, sizeof value); }
    void U64(uint64_t value) { Bytes(&value, sizeof value); }
    void Text(const char* text) {
        // A 16-bit length and the bytes without a terminator: "abc" takes 5 bytes. Null is written
        // as length 0, and longer text is cut at 65535.
        size_t length = text ? strlen(text) : 0;
        if (length > 0xFFFF)
            length = 0xFFFF;
        U16(uint16_t(length));
        Bytes(text, length);
    }
    void Record(uint32_t tag, uint64_t length) {
        // The length counts the payload after this header, and it goes out before the payload, so
        // callers must work it out in advance and then write exactly that much.
        U32(tag);
        U32(uint32_t(length));
    }

private:
    int m_descriptor;
};

size_t TextSize(const char* text) {
    // Must follow the same rules as DumpWriter::Text, or the record lengths computed from it no
    // longer match the bytes written.
    size_t length = text ? strlen(text) : 0;
    return 2 + (length > 0xFFFF ? 0xFFFF : length);
}

} // namespace

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the dump is written in host order");

bool WriteCrashDump(const char* path, const CrashContext& context) {
    int descriptor = OpenCrashFile(path, false);
    // This is the only failure reported; true means that the file could be opened, not that every
    // write succeeded.
    if (descriptor < 0)
        return false;
    DumpWriter out(descriptor);
    out.Bytes(crash_dump::kMagic, 4);
    out.U32(crash_dump::kVersion);

    const char* program = context.programPath ? context.programPath : "";
    // The numbers stand for the eight fixed fields in the order written below, 40 bytes together;
    // a field added there must be added here too.
    out.Record(crash_dump::kInfo, 4 + 4 + 8 + 4 + 4 + 8 + 4 + 4 + TextSize(context.name) +
                                      TextSize(context.detail) + TextSize(program));
    out.U32(uint32_t(context.signal));
    out.U32(uint32_t(context.code));
    out.U64(context.faultAddress);
    out.U32(context.processId);
    out.U32(context.threadId);
    out.U64(uint64_t(context.unixTime));
    out.U32(uint32_t(context.utcOffsetSeconds));
    out.U32(uint32_t(context.kind));
    out.Text(context.name);
    out.Text(context.detail);
    out.Text(program);

    // Each register writes 8 + 8 + 4 = 20 bytes below, and kRegisterEntrySize has to agree with
    // that.
    out.Record(crash_dump::kRegs, 4 + context.registerCount * crash_dump::kRegisterEntrySize);
    out.U32(uint32_t(context.registerCount));
    for (size_t i = 0; i < context.registerCount; ++i) {
        out.Bytes(context.registers[i].name, 8);
        out.U64(context.registers[i].value);
        out.U32(context.registers[i].digits);
    }

    // Paths vary in length, so the size is summed first: 4 bytes for the count, then two addresses
    // and the text for each module.
    uint64_t modulesSize = 4;
    for (size_t i = 0; i < context.moduleCount; ++i)
        modulesSize += 8 + 8 + TextSize(context.modules[i].path);
    out.Record(crash_dump::kModules, modulesSize);
    out.U32(uint32_t(context.moduleCount));
    for (size_t i = 0; i < context.moduleCount; ++i) {
        out.U64(context.modules[i].base);
        out.U64(context.modules[i].end);
        out.Text(context.modules[i].path);
    }

    out.Record(crash_dump::kFrames, 4 + context.frameCount * 8);
    out.U32(uint32_t(context.frameCount));
    for (size_t i = 0; i < context.frameCount; ++i)
        out.U64(context.frames[i]);

    // The stack from just below the stack pointer (the red zone) upwards, as far as it is mapped.
    uint64_t low = context.stackPointer >= 256 ? context.stackPointer - 256 : 0;
    // Below the mapping there is nothing to read, which matters after an overflow, when the
    // pointer may sit in the guard page.
    if (low < context.stackLow)
        low = context.stackLow;
    uint64_t high = context.stackHigh;
    // When the stack is too large for the dump, the part nearest the stack pointer is kept, which
    // holds the innermost frames.
    if (high > low && high - low > crash_dump::kMaxStackBytes)
        high = low + crash_dump::kMaxStackBytes;
    // An unknown stack still gets a record, with address 0 and no bytes, so its payload is just
    // the 8 byte address.
    if (high <= low || context.stackLow == context.stackHigh)
        high = low = 0;
    out.Record(crash_dump::kStack, 8 + (high - low));
    out.U64(low);
    if (high > low)
        out.Bytes(reinterpret_cast<const void*>(low), size_t(high - low));

    // Written last, so a dump that lacks this empty record was cut short.
    out.Record(crash_dump::kEnd, 0);
    CloseCrashFile(descriptor);
    return true;
}

} // namespace platform
