#pragma once
// Screenshots of a window on an X display, for tests that check what a program really shows.

#include <cstdint>
#include <string>
#include <vector>

struct sScreenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, rows top first
};

// The client area of the first viewable window named `title`; false with a reason when there is none.
bool GrabWindow(const std::string& display, const std::string& title, sScreenshot& shot, std::string& error);
// Writes a binary PPM image.
bool SavePpm(const sScreenshot& shot, const std::string& path);
