#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"

namespace test {

std::string StartTracedGame(cChildProcess& program, const cTempFolder& folder, const std::string& display,
                            std::string& error) {
    const char* binaryDir = std::getenv("ZT_BINARY_DIR");
    if (!binaryDir) {
        error = "ZT_BINARY_DIR is not set";
        return std::string();
    }
    program.SetEnv("ZT_PLATFORM", nullptr);
    program.SetEnv("ZT_INPUT_TRACE", "1");
    program.SetEnv("XDG_RUNTIME_DIR", folder.Path().c_str()); // its own single-instance lock
    program.SetEnv("XDG_DATA_HOME", (folder / "data_home").c_str());
    program.AddLogFile(folder / "zt_0.txt");
    if (!program.Start(std::string(binaryDir) + "/zt", {}, folder.Path())) {
        error = program.Describe();
        return std::string();
    }
    unsigned long id = 0;
    program.WaitFor([&] { return (id = FindWindowOf(display, program.GetPid(), "Loading...", error)) != 0; });
    if (id == 0) {
        error += "\n" + DescribeWindows(display) + program.Describe();
        return std::string();
    }
    if (!program.WaitForLine("input: ready")) {
        error = "no input trace\n" + program.Describe();
        return std::string();
    }
    return std::to_string(id);
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string FrameLineOf(const std::string& report, const std::string& function) {
    size_t at = report.find(", " + function);
    if (at == std::string::npos)
        return std::string();
    size_t start = report.rfind('\n', at) + 1;
    return report.substr(start, report.find('\n', at) - start);
}

} // namespace test
