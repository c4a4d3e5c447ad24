// The window's start on a POSIX system, where GLUT opens an X display and
// Mesa's OpenGL draws: what other programs, or limits, leave behind that
// would keep korvil's window from opening or from drawing.

#include "platform/window_start.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/posix/message_box_display.h"

namespace {

// --- A window manager's stale check entry ---

int ignoreError(Display*, XErrorEvent*) { return 0; }

// A window manager names a window of its own in the root window's
// _NET_SUPPORTING_WM_CHECK; one that ends without clearing it (killed)
// leaves the name of a window that is gone. GLUT reads that window's entry
// as it starts, and ends korvil with 1 when the window is not there. The
// entry is removed as the next window manager would, the server grabbed
// meanwhile, so that one starting at the same moment is never undone.
void removeStaleWindowManagerCheck() {
    const char* name = messageBoxDisplay != nullptr && messageBoxDisplay[0] != '\0' ? messageBoxDisplay : nullptr;
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return;  // GLUT says so, as it fails to open it
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Window root = DefaultRootWindow(display);
        XErrorHandler handlerBefore = XSetErrorHandler(ignoreError);
        XGrabServer(display);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                               &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1) {
            Window named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, named, &attributes)) XDeleteProperty(display, root, check);
        }
        if (data != nullptr) XFree(data);
        XUngrabServer(display);
        XSync(display, False);
        XSetErrorHandler(handlerBefore);
    }
    XCloseDisplay(display);
}

// --- Mesa's software renderer's threads ---

// The most rendering threads Mesa's software renderer (llvmpipe) starts: one
// for each processor, when there are two or more.
constexpr long rendererThreadsAtMost = 32;

pthread_mutex_t gate = PTHREAD_MUTEX_INITIALIZER;

void* waitAtTheGate(void*) {
    pthread_mutex_lock(&gate);
    pthread_mutex_unlock(&gate);
    return nullptr;
}

// How many of `wanted` threads the process can have at once: started one
// after another, each waiting until all are, then ended.
long threadsStartedAtOnce(long wanted) {
    pthread_t threads[rendererThreadsAtMost];
    long started = 0;
    pthread_mutex_lock(&gate);
    while (started < wanted && pthread_create(&threads[started], nullptr, waitAtTheGate, nullptr) == 0) ++started;
    pthread_mutex_unlock(&gate);
    for (long i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
    return started;
}

// Mesa's software renderer starts a thread for each processor and, when a
// limit on the user's processes (`ulimit -u`) lets it start only some of
// them, waits for the others' part of every frame for ever: a black window,
// korvil hung. Where the process can't have that many threads at once, the
// renderer is told (LP_NUM_THREADS, read as it starts) to draw in the
// calling thread instead, which draws korvil's frames as well. A value the
// user gave it is kept.
void keepRendererThreadsWithinTheLimit() {
    if (getenv("LP_NUM_THREADS") != nullptr) return;
    rlimit limit;
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    if (processors < 2) return;  // none started
    long wanted = processors < rendererThreadsAtMost ? processors : rendererThreadsAtMost;
    if (threadsStartedAtOnce(wanted) < wanted) setenv("LP_NUM_THREADS", "0", 1);
}

}  // namespace

void prepareWindowStart() {
    removeStaleWindowManagerCheck();
    keepRendererThreadsWithinTheLimit();
}
