#pragma once
// Scripts know a scene object by a handle: a positive 32-bit number that names the object while it lives
// and no other object afterwards. A number coming back from a script is looked up among the live objects,
// so a stale or made-up one finds nothing instead of being turned into a pointer.

#include <cstdint>

class cGameObject;

// The object's handle, given on first request; 0 for null.
int32_t GetObjectHandle(cGameObject* object);
// The live object with that handle, or null.
cGameObject* FindObjectByHandle(int32_t handle);
// Forgets the object's handle; its destructor calls it.
void ReleaseObjectHandle(cGameObject* object);
