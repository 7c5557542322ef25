#pragma once
// What an X display says of a top-level window, for tests of how the program's window meets a window
// manager: its client area's size and place on the screen, the frame the manager put around it, and the
// states the program or the manager set on it.

#include <string>
#include <vector>

struct sWindowFacts {
    int x = 0; // the client area's top left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    // The window sits in a window of the manager's (its frame) rather than straight on the root window.
    bool framed = false;
    // _NET_FRAME_EXTENTS: left, right, top, bottom; all -1 when the window has none.
    int frame[4] = {-1, -1, -1, -1};
    // _NET_WM_STATE's atoms by name ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", ...).
    std::vector<std::string> states;

    bool HasState(const std::string& state) const;
    bool HasFrame() const { return frame[0] > 0 || frame[1] > 0 || frame[2] > 0 || frame[3] > 0; }
    // One line for a failure message.
    std::string Describe() const;
};

// The facts of the window; false with the reason in `error` when it cannot be read.
bool ReadWindowFacts(const std::string& display, unsigned long window, sWindowFacts& facts,
                     std::string& error);
