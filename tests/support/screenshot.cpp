#include "tests/support/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

Window FindWindow(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

bool GrabWindow(const std::string& displayName, const std::string& title, sScreenshot& shot,
                std::string& error) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        error = "cannot open display " + displayName;
        return false;
    }
    bool ok = false;
    Window window = FindWindow(display, DefaultRootWindow(display), title);
    XWindowAttributes attributes;
    if (!window) {
        error = "no viewable window named " + title;
    } else if (!XGetWindowAttributes(display, window, &attributes)) {
        error = "window attributes unavailable";
    } else if (XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                         AllPlanes, ZPixmap)) {
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
        ok = true;
    } else {
        error = "window image unavailable";
    }
    XCloseDisplay(display);
    return ok;
}

bool SavePpm(const sScreenshot& shot, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", shot.width, shot.height);
    for (uint32_t pixel : shot.rgb) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(pixel >> 16),
                                        static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel)};
        std::fwrite(bytes, 1, 3, file);
    }
    return std::fclose(file) == 0;
}
