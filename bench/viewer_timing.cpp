// Times the viewer on the X display in $DISPLAY (a private Xvfb with a black
// root window, started by bench/viewer-timing):
//
// - start to first drawn frame: from just before korvil is started (in a
//   folder holding a generated KORVIL.BMP) until the pixel at a known place
//   of the picture on screen, read back with XGetImage in a tight loop, is no
//   longer black. It covers the process start, the load, GLUT's and GLX's
//   set-up and the first display. Timed for a 4096 x 4096 24-bit picture and,
//   to show the fixed part, for a 16 x 16 one.
// - one repaint: with the 4096 x 4096 picture shown, the probe paints one
//   pixel of korvil's window in another colour (Xlib lets any client draw in
//   any window), asks the server to expose the window (XClearArea with
//   exposures; the window has no background, so nothing else changes), and
//   times until the pixel shows the picture again: the Expose event reaching
//   korvil, display (clear, glDrawPixels, swap) and the swap reaching the
//   screen.
//
// Each start comes 3 seconds after the last one ended, so that it finds
// memory as a fresh start of the viewer would.
//
// Usage: viewer_timing KORVIL [STARTS [REPAINTS]]; prints every time and the
// medians.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"

namespace {

// The viewer's compiled-in layout: a 600 x 400 window, the picture's
// lower-left corner at window pixel (120, 80) counted from the bottom, two
// window pixels a picture pixel.
constexpr int windowHeight = 400;
constexpr int pictureLeft = 120;
constexpr int pictureBottom = 80;
constexpr double timeLimitSeconds = 30;
constexpr unsigned startPauseSeconds = 3;

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window titled "KORVIL" once it is viewable, else 0.
Window findViewerWindow(Display* display) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name != nullptr && strcmp(name, "KORVIL") == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
            found = children[i];
        }
        if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The pixel value at (x, y) of `window`, or -1 when it cannot be read.
long readPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

// Where picture pixel (x, y), counted from the bottom row, lands in the
// window's own coordinates (top-left origin).
void windowPlace(int x, int y, int* windowX, int* windowY) {
    *windowX = pictureLeft + 2 * x;
    *windowY = windowHeight - 1 - (pictureBottom + 2 * y);
}

struct RunningViewer {
    pid_t process = -1;
    Window window = 0;
};

// Starts korvil in `folder` and waits for its first frame; returns the
// seconds it took, or a negative number when no frame came.
double startAndTimeFirstFrame(Display* display, const std::string& korvil, const std::string& folder, int probeX,
                              int probeY, RunningViewer* viewer) {
    double start = secondsNow();
    viewer->process = fork();
    if (viewer->process == 0) {
        if (chdir(folder.c_str()) == 0) execl(korvil.c_str(), korvil.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    while (secondsNow() - start < timeLimitSeconds) {
        if (viewer->window == 0) viewer->window = findViewerWindow(display);
        if (viewer->window != 0) {
            long pixel = readPixel(display, viewer->window, probeX, probeY);
            if (pixel > 0) return secondsNow() - start;
        }
        if (waitpid(viewer->process, nullptr, WNOHANG) == viewer->process) {
            viewer->process = -1;
            return -1;
        }
    }
    return -1;
}

// Stops korvil and waits until the server has taken its window away, so
// that the next start cannot see the old picture.
void stopViewer(Display* display, RunningViewer* viewer) {
    if (viewer->process > 0) {
        kill(viewer->process, SIGTERM);
        waitpid(viewer->process, nullptr, 0);
    }
    double start = secondsNow();
    while (findViewerWindow(display) != 0 && secondsNow() - start < timeLimitSeconds) usleep(1000);
    *viewer = RunningViewer{};
}

// One repaint of the shown picture, in seconds; negative on failure.
double timeOneRepaint(Display* display, Window window, GC marker, int probeX, int probeY) {
    long shown = readPixel(display, window, probeX, probeY);
    if (shown < 0) return -1;
    XSetForeground(display, marker, static_cast<unsigned long>(shown ^ 0xFFFFFF));
    XDrawPoint(display, window, marker, probeX, probeY);
    XSync(display, False);
    if (readPixel(display, window, probeX, probeY) != (shown ^ 0xFFFFFF)) return -1;
    double start = secondsNow();
    XClearArea(display, window, 0, 0, 0, 0, True);
    XFlush(display);
    while (secondsNow() - start < timeLimitSeconds) {
        if (readPixel(display, window, probeX, probeY) == shown) return secondsNow() - start;
    }
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printTimes(const char* what, const std::vector<double>& seconds) {
    printf("%-44s median %8.1f ms   (", what, median(seconds) * 1e3);
    for (size_t i = 0; i < seconds.size(); ++i) printf("%s%.1f", i == 0 ? "" : " ", seconds[i] * 1e3);
    printf(")\n");
}

// Times `starts` starts of korvil on a picture of width x height; with
// `repaints`, also that many repaints in the last start. False on failure.
bool timeViewer(Display* display, const std::string& korvil, int width, int height, int starts, int repaints) {
    char folderPattern[] = "/tmp/korvil-viewer-timing-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return false;
    std::string folder = folderPattern;
    std::string picturePath = folder + "/KORVIL.BMP";
    // The probe watches one picture pixel well inside the window, given a
    // colour that is not black.
    int pictureX = std::min(90, width / 2), pictureY = std::min(60, height / 2);
    int probeX = 0, probeY = 0;
    windowPlace(pictureX, pictureY, &probeX, &probeY);
    Bytes file = makeNoiseBmp(width, height, 24);
    const size_t rowStride = (size_t{static_cast<uint32_t>(width)} * 3 + 3) / 4 * 4;
    uint8_t* probed = file.data() + headersEnd + pictureY * rowStride + pictureX * 3;
    probed[0] = 0xC0, probed[1] = 0x80, probed[2] = 0x40;
    bool ok = writeBytes(picturePath, file);

    std::vector<double> firstFrames, repaintTimes;
    for (int run = 0; ok && run < starts; ++run) {
        // Each start finds memory as a fresh start of the viewer would: the
        // pause lets the system settle what the last run released (on a
        // virtual machine, the host takes freed memory back after a second
        // or two, and touching it again costs far more).
        sleep(startPauseSeconds);
        RunningViewer viewer;
        double seconds = startAndTimeFirstFrame(display, korvil, folder, probeX, probeY, &viewer);
        ok = seconds >= 0;
        if (ok) firstFrames.push_back(seconds);
        if (ok && run + 1 == starts && repaints > 0) {
            usleep(300000);  // let the first frames' events settle
            GC marker = XCreateGC(display, viewer.window, 0, nullptr);
            for (int repaint = 0; ok && repaint < repaints; ++repaint) {
                double repaintSeconds = timeOneRepaint(display, viewer.window, marker, probeX, probeY);
                ok = repaintSeconds >= 0;
                if (ok) repaintTimes.push_back(repaintSeconds);
                usleep(20000);
            }
            XFreeGC(display, marker);
        }
        stopViewer(display, &viewer);
    }
    unlink(picturePath.c_str());
    rmdir(folder.c_str());
    if (!ok) {
        fprintf(stderr, "viewer_timing: no frame from korvil on a %dx%d picture\n", width, height);
        return false;
    }
    char what[64];
    snprintf(what, sizeof what, "start to first frame, %dx%d 24-bit:", width, height);
    printTimes(what, firstFrames);
    if (!repaintTimes.empty()) {
        snprintf(what, sizeof what, "one repaint (display), %dx%d 24-bit:", width, height);
        printTimes(what, repaintTimes);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s KORVIL [STARTS [REPAINTS]]\n", argv[0]);
        return 2;
    }
    std::string korvil = argv[1];
    if (korvil.find('/') != std::string::npos && korvil[0] != '/') {
        char* absolute = realpath(korvil.c_str(), nullptr);
        if (absolute != nullptr) korvil = absolute, free(absolute);
    }
    int starts = argc > 2 ? atoi(argv[2]) : 5;
    int repaints = argc > 3 ? atoi(argv[3]) : 20;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "viewer_timing: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    bool ok =
        timeViewer(display, korvil, 16, 16, starts, 0) && timeViewer(display, korvil, 4096, 4096, starts, repaints);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
