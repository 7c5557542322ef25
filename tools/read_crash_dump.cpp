// Prints a crash dump file ("crash_log_*.dmp") in readable form: the crash, registers, the stack trace
// with functions and source lines from the module files, the module list and the top of the stack.

#include <cstdio>

#include "engine/library/debug/crash_dump_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s crash_log_YYYYMMDD-HHMMSS.dmp\n", argv[0]);
        return 2;
    }
    sCrashDump dump;
    if (!ReadCrashDumpFile(argv[1], &dump)) {
        std::fprintf(stderr, "%s: not a readable crash dump\n", argv[1]);
        return 1;
    }
    std::string report = FormatCrashDump(dump);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}
