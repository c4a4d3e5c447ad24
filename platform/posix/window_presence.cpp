// The window's presence on a POSIX system, where GLUT draws into an X
// window, which any client may destroy (`xdotool windowclose`). The current
// GLX drawable is that window, on GLUT's own connection.
//
// Asking the server for its attributes fails with BadWindow once it is gone.
// A request of korvil's own can fail so too, when the window goes while
// korvil draws: Xlib's error handler, which ends the process with 1, is kept
// for every other error, but those that say the window is not there are let
// pass. The server has sent korvil word of its going by then (UnmapNotify),
// which GLUT hands on as the window being hidden.

#include "platform/window_presence.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// GLX's error for a drawable that is not there, GLXBadDrawable: its error 2
// in the GLX protocol (GL/glxproto.h, a header of the server's protocol).
constexpr int glxBadDrawable = 2;

Window watchedWindow = 0;
int glxErrorBase = -1;
XErrorHandler handlerBefore = nullptr;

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

int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void watchCurrentWindow() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return;
    watchedWindow = glXGetCurrentDrawable();
    int eventBase = 0;
    if (!glXQueryExtension(display, &glxErrorBase, &eventBase)) glxErrorBase = -1;
    handlerBefore = XSetErrorHandler(passErrorsOfTheGoneWindow);
}

bool currentWindowIsGone() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return false;
    XSync(display, False);  // errors of earlier requests go to the handler in place
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    XWindowAttributes attributes;
    Status found = XGetWindowAttributes(display, window, &attributes);
    XSetErrorHandler(previous);
    return found == 0;
}
