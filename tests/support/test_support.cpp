#include "tests/support/test_support.h"

namespace test {

std::string FrameLineOf(const std::string& report, const std::string& function) {
    size_t at = report.find(", " + function);
    if (at == std::string::npos)
        return std::string();
    size_t start = report.rfind('\n', at) + 1;
    return report.substr(start, report.find('\n', at) - start);
}

} // namespace test
