// Times the viewer on the X display in $DISPLAY (a private Xvfb with a black
// root window, started by bench/viewer-timing), beside a bare freeglut
// program that opens the same window and only clears it (bench/bare_window),
// the floor of any GLUT viewer here:
//
// - start to first drawn frame: from just before the program is started (in
//   a folder holding a generated KORVIL.BMP) until the pixel at a known place
//   of the picture on screen, read back with XGetImage in a tight loop, is no
//   longer black. It covers the process start, the load, GLUT's and GLX's
//   set-up and the first display. Timed for a 16 x 16 and a 4096 x 4096
//   24-bit picture and for a file of under 1 KB that declares a 16384 x 21845
//   8-bit run-length picture. Each round starts the bare window and korvil
//   once each, in turns, and the ratio korvil / bare is taken per round (the
//   machine's speed drifts); its median is printed. Warm, and again with the
//   page cache dropped before every start where the system permits it.
// - peak memory: the largest resident size of each start (wait4's
//   ru_maxrss).
// - one repaint, of korvil with the 4096 x 4096 picture shown and of the
//   bare window (the floor of the method): the probe paints one pixel of the
//   window in another colour (Xlib lets any client draw in any window), asks
//   the server to expose the window (XClearArea with exposures; the window
//   has no background, so nothing else changes), and times until the pixel
//   shows the picture again: the Expose event reaching the program, its
//   display (for korvil: clear, glDrawPixels, swap) and the swap reaching
//   the screen.
// - shared libraries: how many the dynamic loader loads at start (as ldd
//   lists them), and how many shared objects are mapped at the first frame.
//
// A start that used much memory is followed by a pause of 3 seconds, so that
// the next start finds memory as a fresh start would.
//
// Usage: viewer_timing KORVIL BARE_WINDOW [ROUNDS [REPAINTS]]; prints every
// time and the medians.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "tests/support/visible_promises.h"

namespace {

constexpr double timeLimitSeconds = 30;
constexpr unsigned largeStartPauseSeconds = 3;
constexpr long largeStartKilobytes = 200 * 1024;
const char dropCachesFile[] = "/proc/sys/vm/drop_caches";

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window titled "KORVIL" once it is viewable,
// else 0.
Window findViewerWindow(Display* display) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name != nullptr && strcmp(name, promised::windowTitle) == 0 &&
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
// viewer's window as it opens, in the window's own coordinates (top-left
// origin).
void windowPlace(int x, int y, int* windowX, int* windowY) {
    *windowX = promised::cornerPixel(promised::windowWidth) + promised::zoom * x;
    *windowY = promised::windowHeight - 1 - (promised::cornerPixel(promised::windowHeight) + promised::zoom * y);
}

// Empties the page cache; false when the system does not permit it.
bool dropPageCache() {
    sync();
    int file = open(dropCachesFile, O_WRONLY);
    if (file < 0) return false;
    bool dropped = write(file, "3", 1) == 1;
    close(file);
    return dropped;
}

// Shared objects mapped into `process`.
int countMappedLibraries(pid_t process) {
    std::string path = "/proc/" + std::to_string(process) + "/maps";
    FILE* maps = fopen(path.c_str(), "r");
    if (maps == nullptr) return -1;
    std::set<std::string> libraries;
    char line[4096];
    while (fgets(line, sizeof line, maps) != nullptr) {
        const char* file = strchr(line, '/');
        if (file != nullptr && strstr(file, ".so") != nullptr) libraries.insert(file);
    }
    fclose(maps);
    return static_cast<int>(libraries.size());
}

// The shared libraries the dynamic loader loads when `program` starts, as
// ldd lists them (the loader itself included, the kernel's vDSO not).
int countLibrariesAtStart(const std::string& program) {
    std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "'";
    FILE* listing = popen(command.c_str(), "r");
    if (listing == nullptr) return -1;
    int count = 0;
    char line[4096];
    while (fgets(line, sizeof line, listing) != nullptr) count += strchr(line, '/') != nullptr;
    pclose(listing);
    return count;
}

struct RunningProgram {
    pid_t process = -1;
    Window window = 0;
};

// Starts `program` in `folder` and waits for its first frame; returns the
// seconds it took, or a negative number when no frame came.
double startAndTimeFirstFrame(Display* display, const std::string& program, const std::string& folder, int probeX,
                              int probeY, RunningProgram* running) {
    double start = secondsNow();
    running->process = fork();
    if (running->process == 0) {
        if (chdir(folder.c_str()) == 0) execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    while (secondsNow() - start < timeLimitSeconds) {
        if (running->window == 0) running->window = findViewerWindow(display);
        if (running->window != 0) {
            long pixel = readPixel(display, running->window, probeX, probeY);
            if (pixel > 0) return secondsNow() - start;
        }
        if (waitpid(running->process, nullptr, WNOHANG) == running->process) {
            running->process = -1;
            return -1;
        }
    }
    return -1;
}

// Stops the program and waits until the server has taken its window away,
// so that the next start cannot see the old picture. Returns its peak
// resident memory in kilobytes.
long stopProgram(Display* display, RunningProgram* running) {
    rusage usage = {};
    if (running->process > 0) {
        kill(running->process, SIGTERM);
        wait4(running->process, nullptr, 0, &usage);
    }
    double start = secondsNow();
    while (findViewerWindow(display) != 0 && secondsNow() - start < timeLimitSeconds) usleep(1000);
    *running = RunningProgram{};
    return usage.ru_maxrss;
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
    printf("  %-36s median %8.1f ms   (", what, median(seconds) * 1e3);
    for (size_t i = 0; i < seconds.size(); ++i) printf("%s%.1f", i == 0 ? "" : " ", seconds[i] * 1e3);
    printf(")\n");
}

// A file of a few hundred bytes declaring a 16384 x 21845 8-bit run-length
// picture: the corner of it that the window shows as it opens (240 x 160
// pixels) in one colour, the rest left undrawn (black) by an early end of the
// picture.
Bytes makeSparseRle8Bmp() {
    const int shownColumns = (promised::windowWidth - promised::cornerPixel(promised::windowWidth)) / promised::zoom;
    const int shownRows = (promised::windowHeight - promised::cornerPixel(promised::windowHeight)) / promised::zoom;
    Bytes stream;
    for (int y = 0; y < shownRows; ++y) stream.insert(stream.end(), {static_cast<uint8_t>(shownColumns), 1, 0, 0});
    stream.insert(stream.end(), {0, 1});
    return buildBmp(runLengthPicture(16384, 21845, 8, stream, benchPalette(2)));
}

// A 24-bit picture of noise whose probed pixel has a colour that is not black.
Bytes makeProbedNoiseBmp(int width, int height, int probeX, int probeY) {
    Bytes file = makeNoiseBmp(width, height, 24);
    uint8_t* probed = file.data() + headersEnd + probeY * bitmapRowStride(width, 24) + probeX * 3;
    probed[0] = 0xC0, probed[1] = 0x80, probed[2] = 0x40;
    return file;
}

struct PictureCase {
    const char* name;
    Bytes file;
    int probeX;  // a picture pixel that is not black, inside the window
    int probeY;
    bool timeRepaints;
};

struct Programs {
    std::string korvil;
    std::string bareWindow;
    int rounds;
    int repaints;
};

// Rounds of one start of each program on `picture`, with the page cache
// dropped before each start when `cold`; prints a row of medians. False on
// failure.
bool timePicture(Display* display, const Programs& programs, const PictureCase& picture, bool cold) {
    char folderPattern[] = "/tmp/korvil-viewer-timing-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return false;
    std::string folder = folderPattern;
    std::string picturePath = folder + "/KORVIL.BMP";
    int probeX = 0, probeY = 0;
    windowPlace(picture.probeX, picture.probeY, &probeX, &probeY);
    bool ok = writeBytes(picturePath, picture.file);

    std::vector<double> bareFrames, korvilFrames, ratios, bareRepaints, korvilRepaints, barePeaks, korvilPeaks;
    for (int round = 0; ok && round < programs.rounds; ++round) {
        double seconds[2] = {};
        // Which goes first changes from round to round.
        for (int turn = 0; ok && turn < 2; ++turn) {
            bool isKorvil = (turn + round) % 2 == 1;
            if (cold) dropPageCache();
            RunningProgram running;
            seconds[isKorvil] = startAndTimeFirstFrame(display, isKorvil ? programs.korvil : programs.bareWindow,
                                                       folder, probeX, probeY, &running);
            ok = seconds[isKorvil] >= 0;
            if (!ok)
                fprintf(stderr, "viewer_timing: no frame from %s on %s\n", isKorvil ? "korvil" : "bare window",
                        picture.name);
            if (ok && picture.timeRepaints && !cold && round + 1 == programs.rounds) {
                usleep(300000);  // let the first frames' events settle
                GC marker = XCreateGC(display, running.window, 0, nullptr);
                for (int repaint = 0; ok && repaint < programs.repaints; ++repaint) {
                    double repaintSeconds = timeOneRepaint(display, running.window, marker, probeX, probeY);
                    ok = repaintSeconds >= 0;
                    if (ok) (isKorvil ? korvilRepaints : bareRepaints).push_back(repaintSeconds);
                    usleep(20000);
                }
                XFreeGC(display, marker);
            }
            long peak = stopProgram(display, &running);
            (isKorvil ? korvilPeaks : barePeaks).push_back(peak / 1024.0);
            // Let the system settle what a large start released (on a
            // virtual machine, the host takes freed memory back after a
            // second or two, and touching it again costs far more).
            usleep(peak > largeStartKilobytes ? largeStartPauseSeconds * 1000000 : 200000);
        }
        if (!ok) break;
        bareFrames.push_back(seconds[0]);
        korvilFrames.push_back(seconds[1]);
        ratios.push_back(seconds[1] / seconds[0]);
    }
    unlink(picturePath.c_str());
    rmdir(folder.c_str());
    if (!ok) return false;
    printf("%-30s %9.1f ms %9.1f ms %8.2f x %9.0f MB %9.0f MB\n", picture.name, median(bareFrames) * 1e3,
           median(korvilFrames) * 1e3, median(ratios), median(barePeaks), median(korvilPeaks));
    printTimes("bare window, first frames:", bareFrames);
    printTimes("korvil, first frames:", korvilFrames);
    if (!bareRepaints.empty()) printTimes("bare window, one repaint:", bareRepaints);
    if (!korvilRepaints.empty()) printTimes("korvil, one repaint:", korvilRepaints);
    return true;
}

// Starts each program once on `picture` and counts the shared objects it
// has mapped at its first frame.
void printMappedLibraries(Display* display, const Programs& programs, const PictureCase& picture) {
    char folderPattern[] = "/tmp/korvil-viewer-timing-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return;
    std::string folder = folderPattern;
    std::string picturePath = folder + "/KORVIL.BMP";
    int probeX = 0, probeY = 0, counts[2] = {-1, -1};
    windowPlace(picture.probeX, picture.probeY, &probeX, &probeY);
    if (writeBytes(picturePath, picture.file)) {
        for (int isKorvil = 0; isKorvil < 2; ++isKorvil) {
            RunningProgram running;
            if (startAndTimeFirstFrame(display, isKorvil ? programs.korvil : programs.bareWindow, folder, probeX,
                                       probeY, &running) >= 0) {
                counts[isKorvil] = countMappedLibraries(running.process);
            }
            stopProgram(display, &running);
        }
    }
    unlink(picturePath.c_str());
    rmdir(folder.c_str());
    printf("shared objects mapped at the first frame:    bare window %d, korvil %d (%+d)\n", counts[0], counts[1],
           counts[1] - counts[0]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s KORVIL BARE_WINDOW [ROUNDS [REPAINTS]]\n", argv[0]);
        return 2;
    }
    Programs programs;
    for (int i = 1; i <= 2; ++i) {
        char* absolute = realpath(argv[i], nullptr);
        (i == 1 ? programs.korvil : programs.bareWindow) = absolute != nullptr ? absolute : argv[i];
        free(absolute);
    }
    programs.rounds = argc > 3 ? atoi(argv[3]) : 5;
    programs.repaints = argc > 4 ? atoi(argv[4]) : 20;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "viewer_timing: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);

    std::vector<PictureCase> pictures;
    pictures.push_back({"16x16 24-bit", makeProbedNoiseBmp(16, 16, 8, 8), 8, 8, false});
    pictures.push_back({"4096x4096 24-bit", makeProbedNoiseBmp(4096, 4096, 90, 60), 90, 60, true});
    Bytes sparse = makeSparseRle8Bmp();
    char sparseName[64];
    snprintf(sparseName, sizeof sparseName, "16384x21845 RLE8 (%zu bytes)", sparse.size());
    pictures.push_back({sparseName, sparse, 90, 60, false});

    int bareLibraries = countLibrariesAtStart(programs.bareWindow),
        korvilLibraries = countLibrariesAtStart(programs.korvil);
    printf("shared libraries loaded at start (ldd):      bare window %d, korvil %d (%+d)\n", bareLibraries,
           korvilLibraries, korvilLibraries - bareLibraries);
    printMappedLibraries(display, programs, pictures[0]);
    printf("%d rounds; first frame medians, ratio = median of the rounds' korvil / bare; peak memory medians\n",
           programs.rounds);
    bool ok = true;
    for (int cold = 0; ok && cold < 2; ++cold) {
        if (cold && !dropPageCache()) {
            printf("cold: not measured, the page cache cannot be dropped here (%s not writable)\n", dropCachesFile);
            break;
        }
        printf("\n%-30s %12s %12s %10s %12s %12s\n", cold ? "COLD (page cache dropped)" : "WARM", "bare window",
               "korvil", "ratio", "bare peak", "korvil peak");
        for (const PictureCase& picture : pictures) ok = ok && timePicture(display, programs, picture, cold);
    }
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
