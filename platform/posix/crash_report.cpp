// The crash report on a POSIX system: a handler of each signal whose
// default action ends the process after a crash writes its line, put
// together on the handler's own stack from constant texts (crash_line.h),
// with write(2) alone, then has the process end by that signal at its
// default action, as it would have without the handler.
//
// A fault the kernel raised (a read of memory that is not there, a division
// by zero, an instruction the processor does not know) is left to happen
// again once the handler returns, at the instruction that raised it, now at
// the default action: the core dump shows the process as it was then. A
// signal sent or raised (abort, kill) is raised again at once; as the first
// process of a PID namespace, which the kernel sends no signal at its default
// action, korvil then exits with 128 + the signal, as a shell reports such an
// end.
//
// SIGBUS goes through the page-fault guard's handler first, once a guarded
// read has installed it: the guard takes the faults inside its read and
// hands every other SIGBUS to this handler (page_fault_guard.h).

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

#include "platform/crash_line.h"
#include "platform/posix/crash_signals.h"
#include "platform/posix/process_signals.h"
#include "platform/system.h"

namespace {

// What ended korvil, as its line names it, by signal (crashSignals' order).
const char* const crashCauses[] = {
    "SIGSEGV (a fault in memory)",  "SIGBUS (a fault in memory)",      "SIGABRT (an abort)",
    "SIGFPE (an arithmetic fault)", "SIGILL (an illegal instruction)",
};
static_assert(sizeof crashCauses / sizeof crashCauses[0] == crashSignalCount, "a cause for each crash signal");

// The handlers' own stack, so that a stack overflow's fault still gets its
// line (korvil's thread; a library's threads use their own stacks): pages
// of its own, mapped as korvil starts.
constexpr size_t crashStackBytes = 64 * 1024;

void writeToStandardError(const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nobody reads it, or it cannot grow: the line is lost
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void reportCrashThenEnd(int signalNumber, siginfo_t* info, void*) {
    for (size_t i = 0; i < crashSignalCount; ++i) {
        if (crashSignals[i] != signalNumber) continue;
        char line[crashLineBytes];
        writeToStandardError(line, composeCrashLine(line, crashCauses[i], "\n"));
    }
    setDisposition(signalNumber, SIG_DFL);
    // A fault the kernel raised happens again as the handler returns.
    if (info != nullptr && info->si_code > 0) return;
    endBySignal(signalNumber);
}

}  // namespace

void restoreDefaultCrashSignals() {
    for (int signalNumber : crashSignals) setDisposition(signalNumber, SIG_DFL);
}

void systemInstallCrashReport() {
    stack_t stack = {};
    stack.ss_sp = mmap(nullptr, crashStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    stack.ss_size = crashStackBytes;
    bool ownStack = stack.ss_sp != MAP_FAILED && sigaltstack(&stack, nullptr) == 0;
    struct sigaction action = {};
    action.sa_sigaction = reportCrashThenEnd;
    action.sa_flags = SA_SIGINFO | (ownStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    for (int signalNumber : crashSignals) sigaction(signalNumber, &action, nullptr);
}
