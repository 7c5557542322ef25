#pragma once

#include "sources/win32/application.h"

// The game's run function: the body of the program, called by the entry.
int RunGame(const sStartupInfo& info);
