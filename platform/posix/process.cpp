/*
 * Asks Linux for the running program's own path through /proc and returns an empty string on
 * failure.
 */
#include "platform/process.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string GetExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace platform
