// Message boxes on a POSIX system, drawn by SDL2 in a process of korvil's
// own, marked as an error's (SDL2 draws no icon for it on X11).
//
// The box lives in a process group of its own, which never outlives korvil:
// it goes when a signal (SIGTERM, SIGHUP, SIGINT) ends korvil while it waits,
// or, where the system signals a parent's end (system_extensions.h), when
// korvil is killed outright; and when the box's own process ends
// first (dismissed, or killed), whatever it left goes with it and korvil
// carries on, without writing the text again. The box's processes never
// stop on the terminal.

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/crash_signals.h"
#include "platform/posix/message_box_display.h"
#include "platform/posix/process_signals.h"
#include "platform/posix/system_extensions.h"
#include "platform/system.h"

const char* messageBoxDisplay = nullptr;

namespace {

// SDL2's run-time library, loaded only when a box is shown, so that a start
// that shows none loads none of its libraries.
const char sdlLibraryName[] = "libSDL2-2.0.so.0";

// The one function called in it, as SDL2 declares it (SDL_messagebox.h; the
// window is an SDL_Window*), and its flag for an error box,
// SDL_MESSAGEBOX_ERROR: declared here, so that building the loader needs
// none of SDL2's headers.
using ShowSimpleMessageBox = int (*)(uint32_t flags, const char* title, const char* message, void* window);
constexpr uint32_t sdlMessageBoxError = 0x00000010;

// The signals that end korvil while it waits for a box; the box ends with it.
constexpr size_t endingSignalCount = 3;
const int endingSignals[endingSignalCount] = {SIGTERM, SIGHUP, SIGINT};

// The process group of the box's process while korvil waits for it.
volatile sig_atomic_t boxProcessGroup = 0;

// In korvil: takes the box away, then lets the signal end korvil as it would
// have without this handler. As the first process of a PID namespace (a
// container's), korvil is sent no signal at its default action, its own
// raise included: it ends as a shell reports such an end, 128 + the signal.
void endBoxThenKorvil(int signalNumber) {
    if (boxProcessGroup > 0) kill(-boxProcessGroup, SIGKILL);
    setDisposition(signalNumber, SIG_DFL);
    endBySignal(signalNumber);
}

// In the box's process, when korvil has gone: ends the whole group, with the
// process SDL2 shows its box in.
void endBoxProcessGroup(int) { kill(0, SIGKILL); }

// How the box's process tells korvil that the box could not be shown.
constexpr int boxNotShownStatus = 2;

// True when SDL2 could be loaded and showed the box until it was dismissed.
bool showWithSdl(const char* caption, const char* text) {
    void* sdl = dlopen(sdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (sdl == nullptr) return false;
    auto show = reinterpret_cast<ShowSimpleMessageBox>(dlsym(sdl, "SDL_ShowSimpleMessageBox"));
    return show != nullptr && show(sdlMessageBoxError, caption, text, nullptr) == 0;
}

// The box's process, in a process group of its own that korvil can end as a
// whole: exits with 0 when the box was shown and dismissed.
[[noreturn]] void runBoxProcess(pid_t korvil, const struct sigaction* korvilActions, const sigset_t* korvilMask,
                                const char* caption, const char* text) {
    setpgid(0, 0);
    for (size_t i = 0; i < endingSignalCount; ++i) {
        sigaction(endingSignals[i], &korvilActions[i], nullptr);
    }
    setDisposition(SIGTERM, endBoxProcessGroup);
    // A crash here is the box's, not korvil's, which goes on without it.
    restoreDefaultCrashSignals();
    // A background group of the terminal, the box's processes would stop
    // there on a read or (with `stty tostop`) a write, such as Xlib's message
    // when the display goes: they read nothing and write through instead.
    setDisposition(SIGTTOU, SIG_IGN);
    setDisposition(SIGTTIN, SIG_IGN);
    setDisposition(SIGTSTP, SIG_IGN);
    // SDL2 waits for the process it draws the box in.
    setDisposition(SIGCHLD, SIG_DFL);
    signalWhenParentEnds(SIGTERM);
    if (getppid() != korvil) _exit(boxNotShownStatus);  // korvil ended before the line above
    // korvil's mask, but never with the signal that korvil's end sends.
    sigset_t mask = *korvilMask;
    sigdelset(&mask, SIGTERM);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // SDL2 draws the box on the X display DISPLAY names, or through Wayland
    // when WAYLAND_DISPLAY is set: on the one named for the window instead.
    if (messageBoxDisplay != nullptr && messageBoxDisplay[0] != '\0') {
        setenv("DISPLAY", messageBoxDisplay, 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    _exit(showWithSdl(caption, text) ? 0 : boxNotShownStatus);
}

// True unless the box's process said it could not show the box, or crashed.
// Killed from outside (kill -9, Ctrl-C in its group), its box was up.
bool boxWasShown(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0;
    if (!WIFSIGNALED(status)) return false;
    switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS:
        case SIGILL:
        case SIGFPE:
        case SIGABRT:
        case SIGSYS:
        case SIGTRAP: return false;
        default: return true;
    }
}

// Shows the box in a process of its own and waits until it is dismissed, or
// its process ended; then ends whatever that process left (the one SDL2
// draws in). False when it could not be shown.
bool showInBoxProcess(const char* caption, const char* text) {
    sigset_t endingMask, korvilMask;
    sigemptyset(&endingMask);
    for (int signalNumber : endingSignals) sigaddset(&endingMask, signalNumber);
    sigprocmask(SIG_BLOCK, &endingMask, &korvilMask);
    struct sigaction korvilActions[endingSignalCount];
    for (size_t i = 0; i < endingSignalCount; ++i) {
        sigaction(endingSignals[i], nullptr, &korvilActions[i]);
        if (korvilActions[i].sa_handler != SIG_IGN) setDisposition(endingSignals[i], endBoxThenKorvil);
    }

    pid_t korvil = getpid();
    pid_t box = fork();
    if (box == 0) runBoxProcess(korvil, korvilActions, &korvilMask, caption, text);
    bool shown = false;
    if (box > 0) {
        setpgid(box, box);  // as the box's process does, whichever runs first
        boxProcessGroup = box;
        sigprocmask(SIG_SETMASK, &korvilMask, nullptr);
        // Waited for without being reaped: until it is, its process group's
        // number stays its own, and ending the group can reach no other.
        siginfo_t ended = {};
        int waited = waitid(P_PID, static_cast<id_t>(box), &ended, WEXITED | WNOWAIT);
        while (waited < 0 && errno == EINTR) waited = waitid(P_PID, static_cast<id_t>(box), &ended, WEXITED | WNOWAIT);
        if (waited == 0) kill(-box, SIGKILL);
        sigprocmask(SIG_BLOCK, &endingMask, nullptr);
        boxProcessGroup = 0;
        int status = 0;
        shown = waited == 0 && waitpid(box, &status, 0) == box && boxWasShown(status);
    }

    for (size_t i = 0; i < endingSignalCount; ++i) {
        sigaction(endingSignals[i], &korvilActions[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &korvilMask, nullptr);
    return shown;
}

}  // namespace

bool systemShowMessageBox(const char* caption, const char* text) { return showInBoxProcess(caption, text); }
