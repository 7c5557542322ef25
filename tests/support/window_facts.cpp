/*
 * Reads a window's geometry, frame and states from the X server over a connection of its own,
 * opened and closed within each call. ReadWindowFacts resets the result, asks for the geometry,
 * and only if that succeeds reads the window manager's properties through LongProperty. A missing
 * property is no failure: its fields keep their defaults.
 */
#include "tests/support/window_facts.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace {

// Xlib's default handler ends the process on an error such as a window that has just gone. With
// this one the calls return their failure instead.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The 32-bit items of a property of `window` of that type, empty when it is missing.
std::vector<unsigned long> LongProperty(Display* display, Window window, const char* name, Atom wanted) {
    std::vector<unsigned long> items;
    // True means the atom is not created; None says that nobody on this display has used the name
    // yet.
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return items;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 64 items are read.
    if (XGetWindowProperty(display, window, property, 0, 64, False, wanted, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == wanted && format == 32) {
            // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so reading
            // them as uint32_t would be wrong.
            const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

} // namespace

bool sWindowFacts::HasState(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

std::string sWindowFacts::Describe() const {
    std::string text = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                       std::to_string(y) + (framed ? ", framed" : ", on the root") + ", frame extents " +
                       std::to_string(frame[0]) + " " + std::to_string(frame[1]) + " " +
                       std::to_string(frame[2]) + " " + std::to_string(frame[3]) + ", states:";
    for (const std::string& state : states)
        text += " " + state;
    return text;
}

bool ReadWindowFacts(const std::string& displayName, unsigned long window, sWindowFacts& facts,
                     std::string& error) {
    // The handler is process-wide and stays set after the return.
    XSetErrorHandler(IgnoreErrors);
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        error = "cannot open display " + displayName;
        return false;
    }
    facts = sWindowFacts();
    XWindowAttributes attributes;
    Window root = 0, parent = 0, child = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The order matters: XQueryTree supplies the root that XTranslateCoordinates needs.
    bool ok = XGetWindowAttributes(display, window, &attributes) &&
              XQueryTree(display, window, &root, &parent, &children, &count) &&
              XTranslateCoordinates(display, window, root, 0, 0, &facts.x, &facts.y, &child);
    if (children)
        XFree(children);
    if (ok) {
        facts.width = attributes.width;
        facts.height = attributes.height;
        // A window manager that adds a frame makes the window a child of it, so the parent is no
        // longer the root.
        facts.framed = parent != root;
        const std::vector<unsigned long> extents =
            LongProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        for (size_t i = 0; i < 4 && extents.size() == 4; ++i)
            facts.frame[i] = static_cast<int>(extents[i]);
        for (unsigned long atom : LongProperty(display, window, "_NET_WM_STATE", XA_ATOM)) {
            if (char* name = XGetAtomName(display, atom)) {
                facts.states.push_back(name);
                XFree(name);
            }
        }
    } else {
        error = "window " + std::to_string(window) + " cannot be read";
    }
    XCloseDisplay(display);
    return ok;
}
