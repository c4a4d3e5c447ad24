// Real window managers on a test's private display, as users run korvil:
// openbox, a stacking one that puts each window in a frame of its own and
// minimises it; i3, a tiling one that gives each window the size of its tile
// as it maps it.
#pragma once

#include <string>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"

enum class WindowManagerKind { openbox, i3 };

struct WindowManagerSetup {
    WindowManagerKind kind = WindowManagerKind::openbox;
    // openbox only: the size it gives every window titled this as it maps
    // it, as a user's rule would; none when empty.
    std::string sizedTitle;
    int givenWidth = 0;
    int givenHeight = 0;
};

// Starts the window manager on `display`, its configuration written into
// `folder`, and waits until it manages the display (windowManagerIsRunning).
// On failure `problem` says why.
bool startWindowManager(const VirtualDisplay& display, const WindowManagerSetup& setup, const std::string& folder,
                        ChildProcess* process, std::string* problem);

// True while a window manager takes the root window's children's map
// requests and its check entry on the root window (_NET_SUPPORTING_WM_CHECK)
// names a window that is there.
bool windowManagerIsRunning(Display* connection);
