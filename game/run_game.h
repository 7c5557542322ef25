#pragma once

#include <string>

#include "sources/win32/application.h"

// The start-up's window and device services in their fixed order: the application window, graphics with
// its device (and the resource manager), then input. False when the window or the device cannot be made.
bool CreateWindowAndServices(const sStartupInfo& info);

// The services after input, in their order: the script server, the quest manager and the level-script
// functions, the profiles, the scene manager with the game's object types after the built-in ones, the
// texts and the sound (without sound only its resource types). Every resource type of the content is
// registered once they exist. Without profiles (packing) the profile manager is not made.
void CreateGameServices(bool withSound, bool withProfiles = true);
// Mounts the groups "data", "localization" and "splash" of the working folder, in this order.
void MountGroups();

// The scene camera of the game's screens: 1024 x 768, near plane 1, far plane 2000, the eye 1800 units in
// front of the origin looking at it.
void SetUpSceneCamera();

// The game's run function: the body of the program, called by the entry; returns the exit code.
int RunGame(const sStartupInfo& info);

// The build's compile date and time, "Dec 14 2026 14:30:39".
std::string BuildVersionString();
