#include "tests/support/screenshot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>

#include "tests/support/test_pictures.h"

namespace {

bool IsShown(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool HasName(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    bool match = title == name;
    XFree(name);
    return match;
}

bool BelongsTo(Display* display, Window window, pid_t pid) {
    Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        match = type == XA_CARDINAL && format == 32 && count == 1 &&
                static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
    }
    return match;
}

// Depth first from `window`, the first one `wanted` accepts.
Window Search(Display* display, Window window, const std::function<bool(Window)>& wanted) {
    if (wanted(window))
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = Search(display, children[i], wanted);
        if (children)
            XFree(children);
    }
    return found;
}

bool Grab(Display* display, Window window, sScreenshot& shot, std::string& error) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        error = "window attributes unavailable";
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        error = "window image unavailable";
        return false;
    }
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

// A failed request (a window that went away meanwhile) must not end the test program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Display* Open(const std::string& name, std::string& error) {
    XSetErrorHandler(IgnoreErrors);
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        error = "cannot open display " + name;
    return display;
}

} // namespace

bool GrabWindow(const std::string& displayName, const std::string& title, sScreenshot& shot,
                std::string& error) {
    Display* display = Open(displayName, error);
    if (!display)
        return false;
    Window window = Search(display, DefaultRootWindow(display), [&](Window candidate) {
        return HasName(display, candidate, title) && IsShown(display, candidate);
    });
    bool ok = false;
    if (!window)
        error = "no viewable window named " + title;
    else
        ok = Grab(display, window, shot, error);
    XCloseDisplay(display);
    return ok;
}

unsigned long FindWindowOf(const std::string& displayName, pid_t pid, const std::string& title,
                           std::string& error) {
    Display* display = Open(displayName, error);
    if (!display)
        return 0;
    Window window = Search(display, DefaultRootWindow(display), [&](Window candidate) {
        return BelongsTo(display, candidate, pid) && HasName(display, candidate, title) &&
               IsShown(display, candidate);
    });
    if (!window)
        error = "no viewable window of process " + std::to_string(pid) + " named " + title;
    XCloseDisplay(display);
    return window;
}

bool GrabWindow(const std::string& displayName, unsigned long window, sScreenshot& shot, std::string& error) {
    Display* display = Open(displayName, error);
    if (!display)
        return false;
    bool ok = Grab(display, window, shot, error);
    XCloseDisplay(display);
    return ok;
}

std::string SaveScreenshot(const sScreenshot& shot, const std::string& name) {
    std::vector<uint32_t> argb;
    argb.reserve(shot.rgb.size());
    for (uint32_t pixel : shot.rgb)
        argb.push_back(0xFF000000u | pixel);
    return SaveTestPicture(name, static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), argb);
}
