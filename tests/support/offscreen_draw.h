#pragma once
// Real pixels for tests of what the engine lays out: vertices drawn as a triangle list on an OpenGL device's
// offscreen context, and the back buffer read back.

#include <cstdint>
#include <vector>

#include "platform/gpu.h"

namespace test {

// Clears to opaque black, draws count vertices (a triangle list of the layout fvf, stride bytes each) with
// the device's current states and transforms, and returns the back buffer's ARGB pixels, rows top first.
// Fails the test and returns nothing when a step is refused; the device must report no misuse.
std::vector<uint32_t> DrawTriangleList(platform::cGpuDevice& device, uint32_t fvf, const void* vertices,
                                       uint32_t stride, uint32_t count);

} // namespace test
