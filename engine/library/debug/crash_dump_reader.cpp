/*
 * Turns the bytes of a crash dump into an `sCrashDump`, and that into a text report.
 * `ReadCrashDumpFile` loads a whole file and passes it to `ReadCrashDump`, which checks signature
 * and version, then walks tagged records up to the end record and gives each payload to
 * `ParseRecord`. Reads go through `cDumpCursor`, whose failure sticks, so a parser can read
 * several fields and test once at the end. The caller's dump is filled only after the whole walk
 * succeeds and is left empty otherwise. `FormatCrashDump` needs only the filled struct, but it
 * looks up function names and source lines at the time it runs, through the modules the dump
 * lists.
 */
#include "engine/library/debug/crash_dump_reader.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

#include "platform/crash.h"
#include "platform/crash_dump_format.h"
#include "platform/files.h"
#include "source/log.h"

namespace {

namespace format = platform::crash_dump;

// Bounds-checked little-endian reads over one span; the first failure sticks.
class cDumpCursor {
public:
    // The span is borrowed, not copied, and must outlive the cursor.
    cDumpCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    // Zero after a failure, so sizes taken from it shrink to nothing as well.
    size_t Remaining() const { return m_ok ? m_size - m_position : 0; }

    bool Bytes(void* target, size_t length) {
        // `m_position` never passes `m_size`, so the subtraction cannot wrap, while adding
        // `length` to the position could.
        if (!m_ok || length > m_size - m_position)
            return m_ok = false;
        // An empty vector's `data()` may be null, which memcpy does not allow even for zero bytes.
        if (length > 0)
            memcpy(target, m_data + m_position, length);
        m_position += length;
        return true;
    }
    uint16_t U16() {
        // Starts at zero because a failed read leaves the target alone: callers get 0 and find the
        // failure in `Ok()`. The bytes are copied as they lie, which relies on a little-endian
        // host.
        uint16_t value = 0;
        Bytes(&value, sizeof value);
        return value;
    }
    uint32_t U32() {
        uint32_t value = 0;
        Bytes(&value, sizeof value);
        return value;
    }
    uint64_t U64() {
        uint64_t value = 0;
        Bytes(&value, sizeof value);
        return value;
    }
    std::string Text() {
        // A string is a 16-bit length and then that many bytes, with no terminator.
        uint16_t length = U16();
        if (!m_ok || length > Remaining()) {
            m_ok = false;
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return text;
    }
    // A count of entries of at least `entrySize` bytes each, checked against what is left.
    uint32_t Count(size_t entrySize) {
        uint32_t count = U32();
        // Dividing avoids the overflow that `count * entrySize` could have. With 100 bytes left
        // and entries of at least 18, a count above 5 fails here, before it can drive a loop.
        if (m_ok && count > Remaining() / entrySize)
            m_ok = false;
        return m_ok ? count : 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_ok = true;
};

// The order of the reads is the layout of each record. A known record must be used up exactly:
// both missing and left-over bytes make it malformed. If a tag occurs twice, the later record
// replaces the earlier one's data.
bool ParseRecord(uint32_t tag, cDumpCursor& in, sCrashDump& dump) {
    if (tag == format::kInfo) {
        dump.signal = int(in.U32());
        dump.code = int(in.U32());
        dump.faultAddress = in.U64();
        dump.processId = in.U32();
        dump.threadId = in.U32();
        dump.unixTime = int64_t(in.U64());
        dump.utcOffsetSeconds = int32_t(in.U32());
        dump.kind = in.U32();
        dump.name = in.Text();
        dump.detail = in.Text();
        dump.program = in.Text();
    } else if (tag == format::kRegs) {
        uint32_t count = in.Count(format::kRegisterEntrySize);
        dump.registers.clear();
        for (uint32_t i = 0; i < count && in.Ok(); ++i) {
            // The file's eight name bytes may have no terminator; the ninth, zeroed here, ends the
            // string.
            char name[9] = {};
            in.Bytes(name, 8);
            sCrashDump::sRegister entry;
            entry.name = name;
            entry.value = in.U64();
            entry.digits = in.U32();
            // Sixteen hex digits hold any 64-bit value. The cap also keeps a width read from the
            // file within the buffer of `Hex`.
            if (entry.digits > 16)
                entry.digits = 16;
            dump.registers.push_back(entry);
        }
    } else if (tag == format::kModules) {
        // The smallest module is its base, its end and the 2-byte length of an empty path, 18
        // bytes.
        uint32_t count = in.Count(8 + 8 + 2);
        dump.modules.clear();
        for (uint32_t i = 0; i < count && in.Ok(); ++i) {
            sCrashDump::sModule module;
            module.base = in.U64();
            module.end = in.U64();
            module.path = in.Text();
            dump.modules.push_back(module);
        }
    } else if (tag == format::kFrames) {
        uint32_t count = in.Count(8);
        dump.frames.clear();
        for (uint32_t i = 0; i < count && in.Ok(); ++i)
            dump.frames.push_back(in.U64());
    } else if (tag == format::kStack) {
        dump.stackAddress = in.U64();
        // The stack has no count of its own: it is whatever follows the address in the record.
        dump.stack.resize(in.Remaining());
        in.Bytes(dump.stack.data(), dump.stack.size());
    } else {
        // Returns before the test below, which an unread payload would fail.
        return true; // unknown records are skipped whole
    }
    return in.Ok() && in.Remaining() == 0;
}

// `digits` is a minimum width, padded with zeros: 0x1F with 4 gives "001F", and a wider value is
// printed in full.
std::string Hex(uint64_t value, unsigned digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*" PRIX64, int(digits), value);
    return text;
}

std::string Demangle(const char* name) {
    int status = 0;
    // Fails for names that are not mangled, such as those of C functions, and the name is then
    // used as it stands. The result is allocated with malloc, hence the `free`; freeing null does
    // nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

// A frame's function as the crash section writes it: "name()+0012 byte(s)", or "name " at its first byte;
// a demangled name brings its own parameter list.
std::string SymbolText(const std::string& name, uint64_t displacement) {
    std::string text = name;
    if (displacement == 0)
        return text + " ";
    if (text.empty() || text.back() != ')')
        text += "()";
    char number[32];
    // The displacement is decimal: "main" with 18 gives "main()+0018 byte(s)".
    std::snprintf(number, sizeof number, "+%04" PRIu64 " byte(s)", displacement);
    return text + number;
}

// "file, line 0042+0003 byte(s)", or "file, line 0042" at the line's first byte.
std::string LineText(const char* file, uint32_t line, uint64_t displacement) {
    char number[64];
    if (displacement == 0)
        std::snprintf(number, sizeof number, ", line %04" PRIu32, line);
    else
        std::snprintf(number, sizeof number, ", line %04" PRIu32 "+%04" PRIu64 " byte(s)", line, displacement);
    return file + std::string(number);
}

} // namespace

// Empty input is refused at the signature. Parsing fills a local result, so a failure halfway
// never shows the caller a partly read dump.
bool ReadCrashDump(const uint8_t* data, size_t size, sCrashDump* dump) {
    *dump = sCrashDump();
    cDumpCursor in(data, size);
    char magic[4] = {};
    if (!in.Bytes(magic, 4) || memcmp(magic, format::kMagic, 4) != 0) {
        ZT_LOG(2, "crash dump: not a crash dump (no ZTCD signature)");
        return false;
    }
    uint32_t version = in.U32();
    if (!in.Ok() || version != format::kVersion) {
        ZT_LOG(2, "crash dump: unsupported version %u", unsigned(version));
        return false;
    }
    sCrashDump result;
    bool haveInfo = false;
    for (;;) {
        // Each record, the end record included, opens with a 4-byte tag and a 4-byte length. Fewer
        // than 8 bytes left therefore means the end record was never reached.
        if (in.Remaining() < 8) {
            ZT_LOG(2, "crash dump: cut short before its end record");
            return false;
        }
        uint32_t tag = in.U32();
        uint32_t length = in.U32();
        // Tested before the payload is allocated, so a false length cannot ask for up to 4 GiB.
        if (length > in.Remaining()) {
            ZT_LOG(2, "crash dump: a record of %u bytes runs past the end of the file", unsigned(length));
            return false;
        }
        // Whatever follows the end record is ignored.
        if (tag == format::kEnd)
            break;
        std::vector<uint8_t> payload(length);
        in.Bytes(payload.data(), length);
        // With a cursor of its own a record cannot read into the next one, and the outer cursor
        // already stands at the next header however much of the payload is parsed.
        cDumpCursor record(payload.data(), payload.size());
        if (!ParseRecord(tag, record, result)) {
            // The precision stops printing after the tag's four bytes, which have no terminator.
            ZT_LOG(2, "crash dump: malformed record %.4s", reinterpret_cast<const char*>(&tag));
            return false;
        }
        haveInfo = haveInfo || tag == format::kInfo;
    }
    // Only the crash description is required; a dump without registers, modules, frames or stack
    // is still accepted.
    if (!haveInfo) {
        ZT_LOG(2, "crash dump: no crash description");
        return false;
    }
    *dump = std::move(result);
    return true;
}

bool ReadCrashDumpFile(const std::string& path, sCrashDump* dump) {
    *dump = sCrashDump();
    platform::File file;
    if (!file.Open(path, platform::kOpenExisting, platform::kAccessRead)) {
        ZT_LOG(2, "crash dump: cannot open %s", path.c_str());
        return false;
    }
    int64_t size = file.Size();
    if (size < 0) {
        ZT_LOG(2, "crash dump: cannot read %s", path.c_str());
        return false;
    }
    // The limit is checked before the buffer is sized from the file's length.
    if (uint64_t(size) > kMaxCrashDumpSize) {
        ZT_LOG(2, "crash dump: %s is larger than a dump can be", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t got = 0;
    // A short read counts as a failure too, so no zero-filled tail gets parsed as data.
    if (!file.Read(bytes.data(), bytes.size(), got) || got != bytes.size()) {
        ZT_LOG(2, "crash dump: cannot read %s", path.c_str());
        return false;
    }
    return ReadCrashDump(bytes.data(), bytes.size(), dump);
}

std::string FormatCrashDump(const sCrashDump& dump) {
    std::string out;
    // Holds only pieces of bounded length. Names, details and paths from the dump can be longer
    // and are appended to `out` directly.
    char line[256];
    // Uses the UTC offset stored in the dump, not that of the machine printing the report.
    platform::CrashTime time = platform::CrashTimeOf(dump.unixTime, dump.utcOffsetSeconds);
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    out += "Crash:   " + dump.name + "\n";
    if (!dump.detail.empty())
        out += "Detail:  " + dump.detail + "\n";
    out += "Program: " + dump.program + "\n";
    out += std::string("Time:    ") + line + "\n";
    std::snprintf(line, sizeof line, "Signal:  %d (code %d), fault address 0x%s, process %u, thread %u\n",
                  dump.signal, dump.code, Hex(dump.faultAddress, 8).c_str(), dump.processId, dump.threadId);
    out += line;

    out += "\nRegisters:\n";
    // Five to a line; the short segment registers start a line of their own.
    size_t onLine = 0;
    for (size_t i = 0; i < dump.registers.size(); ++i) {
        const auto& entry = dump.registers[i];
        // True at the first register narrower than 8 digits after a wider one: a 4-digit register
        // following a 16-digit one starts a new line even if the current line holds only two.
        bool firstSegment = entry.digits < 8 && (i == 0 || dump.registers[i - 1].digits >= 8);
        if (onLine == 5 || (firstSegment && onLine > 0)) {
            out += "\n";
            onLine = 0;
        }
        out += "  " + entry.name + "=" + Hex(entry.value, entry.digits);
        ++onLine;
    }
    if (onLine > 0)
        out += "\n";

    // The platform module list type serves the symbol lookup.
    std::vector<platform::CrashModule> modules;
    for (const auto& module : dump.modules) {
        platform::CrashModule entry{};
        entry.base = module.base;
        entry.end = module.end;
        // The target is a fixed array: a longer path is cut, but it stays terminated.
        std::snprintf(entry.path, sizeof entry.path, "%s", module.path.c_str());
        modules.push_back(entry);
    }

    out += "\nStack trace:\n";
    for (size_t i = 0; i < dump.frames.size(); ++i) {
        uint64_t address = dump.frames[i];
        std::snprintf(line, sizeof line, "  #%-3zu 0x%s", i, Hex(address, 16).c_str());
        out += line;
        const platform::CrashModule* module = platform::FindModule(modules.data(), modules.size(), address);
        if (!module) {
            out += "  <UNKNOWN>\n";
            continue;
        }
        out += "  " + std::string(platform::ModuleBaseName(module->path));
        // Past a call that never returns the return address may point at the next function: a return
        // address is looked up as the call before it.
        const uint64_t back = i > 0 ? 1 : 0;
        const uint64_t lookup = address - back;
        char name[1024];
        uint64_t displacement = 0;
        // Without a symbol the frame shows its hexadecimal offset from the module's base, which
        // does not depend on where the module was loaded.
        if (!platform::FindSymbol(*module, lookup, name, sizeof name, &displacement)) {
            std::snprintf(line, sizeof line, "  (+0x%" PRIx64 ")\n", address - module->base);
            out += line;
            continue;
        }
        // Adding `back` again gives the distance of the real address. For a return address 0x1012
        // in a function at 0x1000 the lookup is 0x1011, the displacement 17, and the report says
        // +0018.
        out += ", " + SymbolText(Demangle(name), displacement + back);
        // Source lines come from the module's own debug information; a stripped module has none.
        char file[1024];
        uint32_t number = 0;
        // This call reuses `displacement` for the distance from the line's first byte, so the
        // symbol's text has to be written before it.
        if (platform::FindSourceLine(*module, lookup, file, sizeof file, &number, &displacement))
            out += ", " + LineText(file, number, displacement + back);
        out += "\n";
    }

    out += "\nModules:\n";
    for (const auto& module : dump.modules)
        out += "  0x" + Hex(module.base, 16) + " - 0x" + Hex(module.end, 16) + "  " + module.path + "\n";

    std::snprintf(line, sizeof line, "\nStack: %zu bytes from 0x%s\n", dump.stack.size(),
                  Hex(dump.stackAddress, 16).c_str());
    out += line;
    // Only whole 8-byte words are shown, at most 64 of them: 100 bytes give 100 / 8 * 8 = 96, or
    // 12 words. The heading above still states the full size.
    size_t shown = dump.stack.size() < 512 ? dump.stack.size() / 8 * 8 : 512;
    for (size_t offset = 0; offset < shown; offset += 8) {
        uint64_t word = 0;
        // Copied because the byte buffer is not read through a wider pointer; the word takes the
        // host's byte order.
        memcpy(&word, dump.stack.data() + offset, 8);
        std::snprintf(line, sizeof line, "  0x%s: %s\n", Hex(dump.stackAddress + offset, 16).c_str(),
                      Hex(word, 16).c_str());
        out += line;
    }
    return out;
}
