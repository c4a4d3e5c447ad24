// A private Xvfb server for one test, with an Xlib connection to it, and what
// the tests look at there: the top-level windows and their pixels.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

struct VirtualDisplay {
    ChildProcess server;
    std::string name;  // such as ":3"
    Display* connection = nullptr;
};

// Starts Xvfb (1024 x 768, depth 24, no window manager) on a display number
// it finds free, and connects once it accepts connections. On failure
// `problem` says why.
bool startVirtualDisplay(VirtualDisplay* display, std::string* problem);
void stopVirtualDisplay(VirtualDisplay* display);

// A window as the tests find it: a top-level one, or one that a window
// manager has put inside a frame of its own.
struct TopLevelWindow {
    Window id = 0;
    std::string title;  // _NET_WM_NAME (UTF-8) when set, else WM_NAME
    int x = 0;          // position of the client area on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

// The root window's children, the way `xwininfo -root -children` lists them.
std::vector<TopLevelWindow> listTopLevelWindows(Display* connection);

// The top-level windows, a line each (id, title, place, size, mapped or not),
// for a failure's message.
std::string describeTopLevelWindows(Display* connection);

// The first window titled `title`, a top-level one or the nearest to the
// root (inside a window manager's frame); only viewable ones if asked.
bool findWindow(Display* connection, const std::string& title, bool viewableOnly, TopLevelWindow* found);

// The root's child that holds `window`: itself without a window manager, its
// frame with one; 0 when it is gone.
Window topLevelWindowHolding(Display* connection, Window window);

// Window contents as 0xRRGGBB values, top row first (X's own orientation).
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the window's pixels back; false when it can't be read (yet).
bool grabWindow(Display* connection, Window window, Frame* frame);
