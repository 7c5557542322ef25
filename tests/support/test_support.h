#pragma once
// Small helpers that tests of several folders share.

#include <string>

namespace test {

// The line of a crash report's stack trace that names the function (", " and the text given), or "".
std::string FrameLineOf(const std::string& report, const std::string& function);

} // namespace test
