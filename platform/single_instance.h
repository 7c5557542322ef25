#pragma once
// One running copy for each data folder: an flock on the data folder itself stands for the named mutex, so
// two copies never write the same folder whatever their environment says, also on a read-only mount; a Unix
// socket in the runtime folder, whose path the lock file in the data folder holds, lets a second copy ask the
// first to bring its window forward.

#include <cstdint>
#include <string>

namespace platform {

enum class eInstance { First, AlreadyRunning, Failed };
// What the copy holding a data folder said to a request to come forward: it came; it is on its way out; it
// was reached and said nothing (stopped, hung); no socket of it could be reached (a read-only data folder
// names none to a copy with another runtime folder).
enum class eRaise { Answered, Leaving, NoAnswer, Unreached };

// Takes the lock of the data folder and starts listening for raise requests; the lock file
// `folder`/`name`.lock names the socket. Where it cannot be written, `note` says so (a copy started with
// another runtime folder then cannot reach this one). Failed, with the reason in `note`, when the folder
// cannot be locked at all.
eInstance AcquireSingleInstance(const std::string& folder, const std::string& name, std::string& note);
// AcquireSingleInstance again and again while another copy holds the folder, for at most `waitMs`.
eInstance WaitForSingleInstance(const std::string& folder, const std::string& name, std::string& note,
                                uint32_t waitMs);
// Asks the copy that holds the data folder's lock to show and raise its window.
eRaise ActivateRunningInstance(const std::string& folder, const std::string& name);
// Lets the folder go: the socket first, then the locks.
void ReleaseSingleInstance();
// Answers the raise requests received since the last call (polled by the message pump); true when one came
// and the window is to come forward. A copy `leaving` answers that it is on its way out, and does not come
// forward.
bool TakeRaiseRequest(bool leaving = false);
// This copy is on its way out (its loop has ended): from now until ReleaseSingleInstance every request is
// told so at once, on a thread of its own, however long the last saves take.
void AnswerLeaving();
// The folder the sockets live in: $XDG_RUNTIME_DIR, else a private folder under /tmp.
std::string GetInstanceFolder();

} // namespace platform
