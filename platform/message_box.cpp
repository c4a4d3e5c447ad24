#include "platform/message_box.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/test_seams.h"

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
// have without this handler.
void endBoxThenKorvil(int signalNumber) {
    if (boxProcessGroup > 0) kill(-boxProcessGroup, SIGKILL);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);  // delivered as this handler returns
}

// In the box's process, when korvil has gone: ends the whole group, with the
// process SDL2 shows its box in.
void endBoxProcessGroup(int) { kill(0, SIGKILL); }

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
    signal(SIGTERM, endBoxProcessGroup);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != korvil) _exit(1);  // korvil ended before the line above
    sigprocmask(SIG_SETMASK, korvilMask, nullptr);
    _exit(showWithSdl(caption, text) ? 0 : 1);
}

// Shows the box in a process of its own and waits until it is dismissed;
// false when it could not be shown.
bool showInBoxProcess(const char* caption, const char* text) {
    sigset_t endingMask, korvilMask;
    sigemptyset(&endingMask);
    for (int signalNumber : endingSignals) sigaddset(&endingMask, signalNumber);
    sigprocmask(SIG_BLOCK, &endingMask, &korvilMask);
    struct sigaction korvilActions[endingSignalCount];
    struct sigaction ending = {};
    ending.sa_handler = endBoxThenKorvil;
    for (size_t i = 0; i < endingSignalCount; ++i) {
        sigaction(endingSignals[i], nullptr, &korvilActions[i]);
        if (korvilActions[i].sa_handler != SIG_IGN) sigaction(endingSignals[i], &ending, nullptr);
    }

    pid_t korvil = getpid();
    pid_t box = fork();
    if (box == 0) runBoxProcess(korvil, korvilActions, &korvilMask, caption, text);
    bool shown = false;
    if (box > 0) {
        setpgid(box, box);  // as the box's process does, whichever runs first
        boxProcessGroup = box;
        sigprocmask(SIG_SETMASK, &korvilMask, nullptr);
        int status = 0;
        pid_t waited = waitpid(box, &status, 0);
        while (waited < 0 && errno == EINTR) waited = waitpid(box, &status, 0);
        shown = waited == box && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        sigprocmask(SIG_BLOCK, &endingMask, nullptr);
        boxProcessGroup = 0;
    }

    for (size_t i = 0; i < endingSignalCount; ++i) {
        sigaction(endingSignals[i], &korvilActions[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &korvilMask, nullptr);
    return shown;
}

}  // namespace

void showMessageBox(const char* caption, const char* text) {
    if (messageBoxRecorder != nullptr) {
        messageBoxRecorder(caption, text);
        return;
    }
    if (showInBoxProcess(caption, text)) return;
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}
