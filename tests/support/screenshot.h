#pragma once
// Screenshots of a window on an X display, for tests that check what a program really shows.

#include <sys/types.h>

#include <cstddef>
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
// The viewable window of process `pid` (by its _NET_WM_PID) named `title`; 0 with a reason when there is none.
unsigned long FindWindowOf(const std::string& display, pid_t pid, const std::string& title, std::string& error);
// Every window on the display that has a name or a process: id, name, process, map state and geometry, one
// per line, for a failure message that must tell why a window was not found.
std::string DescribeWindows(const std::string& display);
// The client area of that window; false with a reason when it cannot be read.
bool GrabWindow(const std::string& display, unsigned long window, sScreenshot& shot, std::string& error);
// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW); false with a reason
// when the request could not be sent.
bool RequestClose(const std::string& display, unsigned long window, std::string& error);
// The share of pixels that are not black.
double DrawnShare(const sScreenshot& shot);
// How many pixels differ between two screenshots (all of both when their sizes differ).
size_t DifferentPixels(const sScreenshot& a, const sScreenshot& b);
// Leaves the screenshot as <name>.png in the test output folder; returns the path, empty on failure.
std::string SaveScreenshot(const sScreenshot& shot, const std::string& name);
