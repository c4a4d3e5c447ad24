/*
 * Starts openbox or i3 as a child process on a test's virtual display and waits until it manages
 * that display. startWindowManager writes the chosen manager's configuration file into the test's
 * folder and starts the manager with its output going to a log. It then polls
 * windowManagerIsRunning until the manager manages the display or the process ends. On failure,
 * the log's whole text goes into `problem`. windowManagerIsRunning needs two things: a
 * SubstructureRedirect selection on the root, and a check entry naming a window that exists.
 */
#include "tests/e2e/window_manager.h"

#include <X11/Xatom.h>

#include <fstream>
#include <iterator>

#include "tests/e2e/polling.h"

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // True only when the file opened and the write left the stream good.
    return static_cast<bool>(file);
}

// openbox's configuration: its defaults, one desktop (as the virtual
// display's session has), and the rule that sizes the window if asked.
std::string openboxConfiguration(const WindowManagerSetup& setup) {
    // Empty unless a title was asked for: a title with 600 and 400 adds one application rule
    // sizing that title's windows to 600 x 400.
    std::string rules;
    if (!setup.sizedTitle.empty()) {
        rules = "  <applications>\n    <application title=\"" + setup.sizedTitle + "\">\n      <size><width>" +
                std::to_string(setup.givenWidth) + "</width><height>" + std::to_string(setup.givenHeight) +
                "</height></size>\n    </application>\n  </applications>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "  <desktops><number>1</number></desktops>\n" +
           rules + "</openbox_config>\n";
}

// i3's: its defaults, with a font every X server has and no bar.
const char* const i3Configuration =
    "# i3 config file (v4)\n"
    "font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1\n";

}  // namespace

bool windowManagerIsRunning(Display* connection) {
    // The window manager takes every map and configure request of the root's
    // children (SubstructureRedirect: one client at a time may), and names
    // its window in the check entry.
    XWindowAttributes root;
    if (!XGetWindowAttributes(connection, DefaultRootWindow(connection), &root) ||
        (root.all_event_masks & SubstructureRedirectMask) == 0) {
        return false;
    }
    Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool running = false;
    // Reads at most one 32-bit item of type WINDOW; the type, format and count are checked again
    // below before the data is read as a Window.
    if (XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (type == XA_WINDOW && format == 32 && count == 1) {
            XWindowAttributes attributes;
            // A check entry naming a window that is no longer there does not count as a running
            // manager.
            running = XGetWindowAttributes(connection, *reinterpret_cast<Window*>(data), &attributes) != 0;
        }
        // The property data is freed whenever it was returned, even when its type or size did not
        // match.
        XFree(data);
    }
    return running;
}

bool startWindowManager(const VirtualDisplay& display, const WindowManagerSetup& setup, const std::string& folder,
                        ChildProcess* process, std::string* problem) {
    ChildSetup child;
    child.display = display.name;
    child.outputFile = folder + "/window-manager.log";
    if (setup.kind == WindowManagerKind::openbox) {
        const std::string configuration = folder + "/openbox-rc.xml";
        if (!writeText(configuration, openboxConfiguration(setup))) {
            *problem = "could not write " + configuration;
            return false;
        }
        child.arguments = {OPENBOX_PROGRAM, "--config-file", configuration};
    } else {
        const std::string configuration = folder + "/i3-config";
        if (!writeText(configuration, i3Configuration)) {
            *problem = "could not write " + configuration;
            return false;
        }
        child.arguments = {I3_PROGRAM, "-c", configuration};
    }
    *process = startChild(child);
    // A pid of zero or less means startChild could not start the program.
    if (process->pid <= 0) {
        *problem = "the window manager did not start";
        return false;
    }
    // The wait also ends when the process exits. The second isRunning check makes such an exit a
    // failure, and so does a wait that timed out.
    if (!waitUntil([&] { return windowManagerIsRunning(display.connection) || !isRunning(process); }) ||
        !isRunning(process)) {
        // The manager's own output explains why it failed or never took the display.
        std::ifstream log(child.outputFile);
        *problem = "the window manager did not come up; it said: " +
                   std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return false;
    }
    return true;
}
