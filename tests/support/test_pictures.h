#pragma once
// Pictures that real-pixel tests drew, saved as PNG files in the build tree's "test_output" folder so that a
// person can look at what the renderer really drew.

#include <cstdint>
#include <string>
#include <vector>

// The folder (made when missing): $ZT_BINARY_DIR/test_output, or ./test_output outside ctest.
std::string GetTestOutputFolder();
// Writes <name>.png from ARGB pixels, rows top first; returns the path, empty when it could not be written.
std::string SaveTestPicture(const std::string& name, uint32_t width, uint32_t height,
                            const std::vector<uint32_t>& argb);
// The name of the running test ("Suite.Name") as a file name.
std::string CurrentTestName();
