// The window's presence on a POSIX system, where GLUT draws into an X
// window, which any client may destroy (`xdotool windowclose`, a window
// manager destroying its frame with the window inside). The current GLX
// drawable is that window, on GLUT's own connection.
//
// GLUT asks for the window's structure events, DestroyNotify among them, but
// takes no note of that one. Xlib turns each event off the wire into an
// XEvent through a converter that a program may replace for one event type:
// korvil's hands DestroyNotify to Xlib's own, then ends korvil if it was the
// window's. It runs whenever Xlib reads events, whatever GLUT is doing, and
// comes however the window goes: shown, unmapped (no UnmapNotify then) or
// minimised.
//
// A request of korvil's own can fail once the window is gone and before its
// DestroyNotify is read (its drawing, its buffer swap): Xlib's error handler,
// which ends the process with 1, is kept for every other error, but those
// that say the window is not there are let pass.

#include "platform/window_presence.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <cstdlib>

namespace {

// GLX's error for a drawable that is not there, GLXBadDrawable: its error 2
// in the GLX protocol (GL/glxproto.h, a header of the server's protocol).
constexpr int glxBadDrawable = 2;

Window watchedWindow = 0;
int glxErrorBase = -1;
XErrorHandler handlerBefore = nullptr;
Bool (*destroyNotifyConverterBefore)(Display*, XEvent*, xEvent*) = nullptr;

// The errors a request about a window that is gone fails with: the core
// protocol's, and GLX's for a drawable.
bool isAboutTheWatchedWindow(const XErrorEvent* error) {
    if (watchedWindow == 0 || error->resourceid != watchedWindow) return false;
    return error->error_code == BadWindow || error->error_code == BadDrawable ||
           (glxErrorBase >= 0 && error->error_code == glxErrorBase + glxBadDrawable);
}

int passErrorsOfTheGoneWindow(Display* display, XErrorEvent* error) {
    if (isAboutTheWatchedWindow(error)) return 0;
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

// Ends korvil with 0, as GLUT does when the user closes the window, once the
// watched window's DestroyNotify arrives. GLUT's own way out is not taken:
// it would destroy the window a second time, an error that ends korvil
// with 1.
Bool endWithTheWatchedWindow(Display* display, XEvent* event, xEvent* wire) {
    Bool converted = destroyNotifyConverterBefore(display, event, wire);
    if (converted && event->type == DestroyNotify && event->xdestroywindow.window == watchedWindow) std::_Exit(0);
    return converted;
}

}  // namespace

void watchCurrentWindow() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return;
    watchedWindow = glXGetCurrentDrawable();
    int eventBase = 0;
    if (!glXQueryExtension(display, &glxErrorBase, &eventBase)) glxErrorBase = -1;
    handlerBefore = XSetErrorHandler(passErrorsOfTheGoneWindow);
    // Xlib's own converter of core events, which the hook hands each
    // DestroyNotify to first.
    destroyNotifyConverterBefore = XESetWireToEvent(display, DestroyNotify, endWithTheWatchedWindow);
}
