#pragma once
// The lights of the scene: one process-wide list of device lights, each flagged when its object was
// collected for drawing in the current frame. Only the used ones are switched on for the frame.

#include <cstddef>

#include "source/directx/light.h"

void AddSceneLight(cLight* light);
void RemoveSceneLight(cLight* light);
// Clears the used flag of every scene light; before each frame's draw collection.
void ResetSceneLights();
// Flags the light as used in this frame; from the light object's draw collection.
void MarkSceneLightUsed(cLight* light);
// Enables the used lights on the device and disables the unused ones that hold a device light.
void ApplySceneLights();
// The lights listed now, and whether one is flagged used in this frame (false when not listed).
size_t GetSceneLightCount();
bool IsSceneLightUsed(const cLight* light);
