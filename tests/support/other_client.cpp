#include "tests/support/other_client.h"

#include <X11/Xlib.h>

bool DragFromAGoneWindow(const std::string& displayName, unsigned long target, std::string& error) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        error = "cannot open display " + displayName;
        return false;
    }
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    const char* names[] = {"XdndEnter", "XdndPosition"};
    for (const char* name : names) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(display, name, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(gone);
        // Enter: protocol version 5, more types than the message holds (so they are read from the source).
        // Position: the middle of a 1024 x 768 window, the copy action.
        event.xclient.data.l[1] = name == names[0] ? (5L << 24) | 1 : 0;
        event.xclient.data.l[2] = (512L << 16) | 384;
        event.xclient.data.l[4] = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
        XSendEvent(display, target, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
