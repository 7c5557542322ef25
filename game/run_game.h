#pragma once

#include <string>

#include "sources/win32/application.h"

// The start-up's window and device services in their fixed order: the application window, graphics with
// its device (and the resource manager), then input. False when the window or the device cannot be made.
bool CreateWindowAndServices(const sStartupInfo& info);

// The game's run function: the body of the program, called by the entry; returns the exit code.
int RunGame(const sStartupInfo& info);

// The build's compile date and time, "Dec 14 2026 14:30:39".
std::string BuildVersionString();
