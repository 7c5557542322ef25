#pragma once
// One running copy for each data folder: an flock on the data folder itself stands for the named mutex, so
// two copies never write the same folder whatever their environment says, also on a read-only mount; a Unix
// socket in the runtime folder, whose path the lock file in the data folder holds, lets a second copy ask the
// first to bring its window forward.

#include <string>

namespace platform {

enum class eInstance { First, AlreadyRunning, Failed };

// Takes the lock of the data folder and starts listening for raise requests; the lock file
// `folder`/`name`.lock names the socket. Where it cannot be written, `note` says so (a copy started with
// another runtime folder then cannot reach this one). Failed, with the reason in `note`, when the folder
// cannot be locked at all.
eInstance AcquireSingleInstance(const std::string& folder, const std::string& name, std::string& note);
// Asks the copy that holds the data folder's lock to show and raise its window; true when one answered.
bool ActivateRunningInstance(const std::string& folder, const std::string& name);
void ReleaseSingleInstance();
// True once for every raise request received since the last call (polled by the message pump).
bool TakeRaiseRequest();
// The folder the sockets live in: $XDG_RUNTIME_DIR, else a private folder under /tmp.
std::string GetInstanceFolder();

} // namespace platform
