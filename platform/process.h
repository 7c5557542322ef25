#pragma once
// The process: its executable and its command line.

#include <string>

namespace platform {

// Full path of the running executable ("/" separated).
std::string GetExecutablePath();

} // namespace platform
