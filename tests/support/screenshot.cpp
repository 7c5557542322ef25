/*
 * Finds windows on an X display, copies their pixels and measures or saves the copies. Each
 * function that talks to the display opens its own connection through Open, which also installs
 * the error handler, and closes it before returning. Lookups by title or process walk the window
 * tree with Search and a condition. Grab turns a window into an sScreenshot, which DrawnShare,
 * DifferentPixels and SaveScreenshot then use without a display.
 */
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
    // IsViewable means that the window and all its ancestors are mapped. A mapped window inside an
    // unmapped parent does not pass.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool HasName(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    // The whole title must match, case included. The result is stored before the name it was
    // compared with is freed.
    bool match = title == name;
    XFree(name);
    return match;
}

// The window's _NET_WM_PID, or -1.
long ProcessOf(Display* display, Window window) {
    Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Format 32 data arrives as C longs whatever their width, so the one item is read as an
        // unsigned long.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

bool BelongsTo(Display* display, Window window, pid_t pid) {
    // A window without the property gives -1, which equals no real process id.
    return ProcessOf(display, window) == pid;
}

// Depth first from `window`, the first one `wanted` accepts.
Window Search(Display* display, Window window, const std::function<bool(Window)>& wanted) {
    // The window is tested before its children, so a parent wins over a matching descendant. A
    // condition that returns false throughout turns the search into a visit of the whole tree, as
    // DescribeWindows uses it.
    if (wanted(window))
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // If the window has gone the query fails, and the branch counts as having no match. Children
    // come in stacking order, bottom first, so of two matching siblings the lower one is found.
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
    // The server refuses this for a window that is not viewable. With errors ignored, the refusal
    // arrives as a null image.
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        error = "window image unavailable";
        return false;
    }
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height);
    // Pixels are stored row by row from the top: in a window 640 wide, x = 3, y = 2 goes to index
    // 1283. The mask clears what a 32-bit pixel carries above its 24 colour bits.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    // Frees the pixel data together with the image structure.
    XDestroyImage(image);
    return true;
}

// A failed request (a window that went away meanwhile) must not end the test program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Display* Open(const std::string& name, std::string& error) {
    // The handler applies to the whole process, not to one connection, and stays installed after
    // the display is closed.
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
    // The search covers windows at any depth, since a window manager may have put the program's
    // window inside a frame of its own.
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
        // The process is tested first, so the title and map state are fetched just for that
        // process's windows. Another program's window with the same title is passed over.
        return BelongsTo(display, candidate, pid) && HasName(display, candidate, title) &&
               IsShown(display, candidate);
    });
    if (!window)
        error = "no viewable window of process " + std::to_string(pid) + " named " + title;
    XCloseDisplay(display);
    // The id belongs to the server, not to this connection, so it can be passed on to GrabWindow
    // or RequestClose, which open their own. 0 means not found.
    return window;
}

std::string DescribeWindows(const std::string& displayName) {
    std::string error;
    Display* display = Open(displayName, error);
    if (!display)
        return error;
    std::string text;
    Search(display, DefaultRootWindow(display), [&](Window window) {
        char* name = nullptr;
        bool named = XFetchName(display, window, &name) && name;
        long pid = ProcessOf(display, window);
        XWindowAttributes attributes;
        // Windows with neither a name nor a process id are left out of the text, but their
        // children are still visited.
        if ((named || pid >= 0) && XGetWindowAttributes(display, window, &attributes)) {
            const char* states[] = {"unmapped", "unviewable", "viewable"};
            // X defines the map states as 0, 1 and 2 in the order of the array, so the value
            // serves as the index; the range check below guards it.
            int state = attributes.map_state;
            // A line reads like: window 42 "Game" pid 7 viewable 800x600+10+20. The plus signs are
            // fixed, so x = -5 shows as "+-5".
            text += "window " + std::to_string(window) + " \"" + (named ? name : "") + "\" pid " +
                    std::to_string(pid) + " " + (state >= 0 && state <= 2 ? states[state] : "?") + " " +
                    std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + "+" +
                    std::to_string(attributes.x) + "+" + std::to_string(attributes.y) + "\n";
        }
        if (name)
            XFree(name);
        return false; // visit them all
    });
    XCloseDisplay(display);
    return text.empty() ? "no window with a name or a process on " + displayName : text;
}

bool GrabWindow(const std::string& displayName, unsigned long window, sScreenshot& shot, std::string& error) {
    Display* display = Open(displayName, error);
    if (!display)
        return false;
    // No search or visibility test comes first: an id that no longer exists fails in Grab with its
    // error text.
    bool ok = Grab(display, window, shot, error);
    XCloseDisplay(display);
    return ok;
}

bool RequestClose(const std::string& displayName, unsigned long window, std::string& error) {
    Display* display = Open(displayName, error);
    if (!display)
        return false;
    XEvent event{};
    // This is the message a window manager sends when the user clicks the close button. It asks
    // the program to close the window itself, so its normal shutdown runs, which killing the
    // client would bypass.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // Waits until the server has handled the event, so an error it raises arrives while the
    // connection is still open.
    XSync(display, False);
    XCloseDisplay(display);
    if (!sent)
        error = "the close request could not be sent";
    return sent;
}

double DrawnShare(const sScreenshot& shot) {
    // An empty shot would otherwise divide zero by zero.
    if (shot.rgb.empty())
        return 0.0;
    size_t drawn = 0;
    for (uint32_t pixel : shot.rgb)
        drawn += (pixel & 0xFFFFFF) != 0;
    return static_cast<double>(drawn) / static_cast<double>(shot.rgb.size());
}

size_t DifferentPixels(const sScreenshot& a, const sScreenshot& b) {
    // Shots with different pixel counts give the sum of both, so 100 against 120 gives 220: more
    // than either has, and not to be taken for a match.
    if (a.rgb.size() != b.rgb.size())
        return a.rgb.size() + b.rgb.size();
    size_t different = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        different += a.rgb[i] != b.rgb[i];
    return different;
}

std::string SaveScreenshot(const sScreenshot& shot, const std::string& name) {
    std::vector<uint32_t> argb;
    argb.reserve(shot.rgb.size());
    for (uint32_t pixel : shot.rgb)
        argb.push_back(0xFF000000u | pixel);
    return SaveTestPicture(name, static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), argb);
}
