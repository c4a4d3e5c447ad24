/*
 * Starts a private Xvfb, learns its display number through a pipe named with -displayfd, then
 * opens an Xlib connection; stopVirtualDisplay closes that connection before stopping the server.
 * Window lookups walk the tree with XQueryTree, describing each window by title, position on the
 * root, size and map state, and skip windows that vanish mid-walk, since the handler installed at
 * start ignores X errors. grabWindow copies a viewable window's pixels into a Frame. The other
 * functions take the connection that startVirtualDisplay opens.
 */
#include "tests/e2e/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "tests/e2e/polling.h"

namespace {

// Windows come and go under the tests' feet; a request about one that has
// just gone must not end the test process (Xlib's default handler would).
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes to `descriptor` once it listens on it.
bool readDisplayNumber(int descriptor, std::string* number) {
    std::string text;
    // Polls without blocking inside waitUntil, so a silent Xvfb costs only the wait's time limit;
    // text gathers across calls until a newline arrives, as with "3" and then "\n" in two reads.
    bool complete = waitUntil([&] {
        pollfd ready = {descriptor, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) return false;
        char buffer[16];
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        // Returning true only ends the wait; the newline check below tells an exited server from a
        // complete number.
        if (count <= 0) return true;  // the server exited
        text.append(buffer, static_cast<size_t>(count));
        return text.find('\n') != std::string::npos;
    });
    // `complete` alone is also true after end of file, so the newline is checked again.
    if (!complete || text.find('\n') == std::string::npos) return false;
    *number = text.substr(0, text.find('\n'));
    return true;
}

std::string textProperty(Display* connection, Window window, Atom property) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string text;
    // Asks for at most 1024 32-bit units; a property that fails, is unset or is not 8-bit data
    // gives an empty string.
    if (XGetWindowProperty(connection, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

}  // namespace

bool startVirtualDisplay(VirtualDisplay* display, std::string* problem) {
    int channel[2];
    if (pipe(channel) != 0) {
        *problem = "no pipe for Xvfb's display number";
        return false;
    }
    ChildSetup setup;
    setup.arguments = {XVFB_PROGRAM, "-displayfd", std::to_string(channel[1]), "-screen", "0", "1024x768x24",
                       "-nolisten",  "tcp"};
    // The write end stays open in the child so Xvfb can write its number there.
    setup.inheritedDescriptor = channel[1];
    display->server = startChild(setup);
    // With the parent's write end closed, read reports end of file if Xvfb exits without writing,
    // instead of waiting on a pipe the parent still holds open.
    close(channel[1]);
    std::string number;
    // A failed start skips reading the pipe.
    bool announced = display->server.pid > 0 && readDisplayNumber(channel[0], &number);
    close(channel[0]);
    if (!announced) {
        *problem = "Xvfb did not announce a display number";
        return false;
    }
    display->name = ":" + number;
    // Installed before connecting, so every later request on this connection runs under it.
    XSetErrorHandler(ignoreXError);
    // Retried, since Xvfb may announce its number before it accepts connections.
    if (!waitUntil([&] { return (display->connection = XOpenDisplay(display->name.c_str())) != nullptr; })) {
        *problem = "Xvfb on " + display->name + " accepts no connection";
        return false;
    }
    return true;
}

void stopVirtualDisplay(VirtualDisplay* display) {
    // The connection closes before the server stops.
    if (display->connection != nullptr) XCloseDisplay(display->connection);
    display->connection = nullptr;
    stopChild(&display->server);
}

namespace {

// `id`'s title, its client area's place on the screen and size, and whether
// it is viewable; false when it has just gone.
bool describeWindow(Display* connection, Window id, TopLevelWindow* window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection, id, &attributes)) return false;
    Window child;
    // Translating (0, 0) to the root gives the client area's place on the screen, also when a
    // window manager has put the window inside a frame.
    if (!XTranslateCoordinates(connection, id, DefaultRootWindow(connection), 0, 0, &window->x, &window->y, &child)) {
        return false;
    }
    window->id = id;
    window->title = textProperty(connection, id, XInternAtom(connection, "_NET_WM_NAME", False));
    // Falls back to WM_NAME when _NET_WM_NAME is absent or not 8-bit.
    if (window->title.empty()) window->title = textProperty(connection, id, XA_WM_NAME);
    window->width = attributes.width;
    window->height = attributes.height;
    window->viewable = attributes.map_state == IsViewable;
    return true;
}

std::vector<Window> childrenOf(Display* connection, Window parent) {
    std::vector<Window> children;
    Window root, parentOfParent, *list = nullptr;
    unsigned int count = 0;
    // A window that has gone gives an empty list.
    if (!XQueryTree(connection, parent, &root, &parentOfParent, &list, &count)) return children;
    children.assign(list, list + count);
    if (list != nullptr) XFree(list);
    return children;
}

}  // namespace

std::vector<TopLevelWindow> listTopLevelWindows(Display* connection) {
    std::vector<TopLevelWindow> windows;
    for (Window id : childrenOf(connection, DefaultRootWindow(connection))) {
        TopLevelWindow window;
        if (describeWindow(connection, id, &window)) windows.push_back(window);
    }
    return windows;
}

std::string describeTopLevelWindows(Display* connection) {
    std::string text;
    for (const TopLevelWindow& window : listTopLevelWindows(connection)) {
        char line[160];
        snprintf(line, sizeof line, "  0x%lx %dx%d at (%d, %d)%s: \"", static_cast<unsigned long>(window.id),
                 window.width, window.height, window.x, window.y, window.viewable ? "" : ", unmapped");
        text += line + window.title + "\"\n";
    }
    return text.empty() ? "  none\n" : text;
}

bool findWindow(Display* connection, const std::string& title, bool viewableOnly, TopLevelWindow* found) {
    // The root's children first, then theirs, and so on: a window manager
    // puts each window it manages inside a frame of its own.
    std::vector<Window> level = childrenOf(connection, DefaultRootWindow(connection));
    // Breadth first, so a match nearer the root is returned before any deeper one.
    while (!level.empty()) {
        std::vector<Window> next;
        for (Window id : level) {
            TopLevelWindow window;
            // A window that has gone is neither matched nor descended into.
            if (!describeWindow(connection, id, &window)) continue;  // just gone
            if (window.title == title && (window.viewable || !viewableOnly)) {
                *found = window;
                return true;
            }
            for (Window child : childrenOf(connection, id)) next.push_back(child);
        }
        level = next;
    }
    return false;
}

Window topLevelWindowHolding(Display* connection, Window window) {
    Window root = DefaultRootWindow(connection);
    // Climbs parents until the parent is the root; a window inside a frame gives the frame, a bare
    // top-level window gives itself.
    for (;;) {
        Window rootOfTree, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(connection, window, &rootOfTree, &parent, &children, &count)) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
}

bool grabWindow(Display* connection, Window window, Frame* frame) {
    XWindowAttributes attributes;
    // Unmapped windows can't be read, so callers retry until the window is viewable.
    if (!XGetWindowAttributes(connection, window, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    frame->width = attributes.width;
    frame->height = attributes.height;
    // Row-major: in a 600 x 400 frame, pixel (120, 80) is at 80 * 600 + 120 = 48120.
    frame->pixels.resize(static_cast<size_t>(frame->width) * frame->height);
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            // A depth-24 TrueColor visual: red, green, blue in the low 24 bits.
            frame->pixels[static_cast<size_t>(y) * frame->width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        }
    }
    // The pixels are already copied into the frame, so the image is freed here.
    XDestroyImage(image);
    return true;
}
