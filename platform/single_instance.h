#pragma once
// One running copy per user: a lock file taken with flock stands for the named mutex, and a Unix socket
// beside it lets a second copy ask the first to bring its window forward.

#include <string>

namespace platform {

enum class eInstance { First, AlreadyRunning, Failed };

// Takes the instance lock of that name and starts listening for raise requests.
eInstance AcquireSingleInstance(const std::string& name);
// Asks the running copy to show and raise its window; true when one answered.
bool ActivateRunningInstance(const std::string& name);
void ReleaseSingleInstance();
// True once for every raise request received since the last call (polled by the message pump).
bool TakeRaiseRequest();
// The folder the lock and socket live in: $XDG_RUNTIME_DIR, else a private folder under /tmp.
std::string GetInstanceFolder();

} // namespace platform
