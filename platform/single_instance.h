#pragma once
// One running copy for each data folder: a lock file in the folder, taken with flock, stands for the named
// mutex, so two copies never write the same folder whatever their environment says; a Unix socket in the
// runtime folder, whose path the lock file holds, lets a second copy ask the first to bring its window
// forward.

#include <string>

namespace platform {

enum class eInstance { First, AlreadyRunning, Failed };

// Takes the lock of the data folder (`folder`/`name`.lock) and starts listening for raise requests. Where
// the folder cannot be written and holds no lock file yet, the lock is kept in the runtime folder under a
// name made from the data folder's path, and `note` says so; Failed, with the reason in `note`, when no lock
// can be taken at all.
eInstance AcquireSingleInstance(const std::string& folder, const std::string& name, std::string& note);
// Asks the copy that holds the data folder's lock to show and raise its window; true when one answered.
bool ActivateRunningInstance(const std::string& folder, const std::string& name);
void ReleaseSingleInstance();
// True once for every raise request received since the last call (polled by the message pump).
bool TakeRaiseRequest();
// The folder the sockets live in: $XDG_RUNTIME_DIR, else a private folder under /tmp.
std::string GetInstanceFolder();

} // namespace platform
