// The page-fault guard on a POSIX system: reading a page of a mapped file
// past its new end raises SIGBUS. While a read is guarded, SIGBUS is
// unblocked in the thread (a fault while it is blocked would end the process
// whatever the handler), and a fault inside the range resumes at the guard's
// sigsetjmp.
//
// The handler is installed at the first guarded read and stays. It takes
// only faults the kernel raised for a read inside the range of the thread's
// guard; any other SIGBUS (another fault, one sent with kill or sigqueue,
// one while nothing is guarded) goes on to the disposition that was there
// before: its handler is called, or the process ends with SIGBUS as it would
// have without this one (a fault always ends it, even where SIGBUS was
// ignored; a sent SIGBUS is then ignored).

#include "platform/page_fault_guard.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>

#include "platform/posix/process_signals.h"
#include "platform/system.h"

namespace {

struct PageFaultGuard {
    sigjmp_buf resume;
    uintptr_t start;
    uintptr_t end;
    PageFaultGuard* enclosing;  // the thread's guard armed before this one, if any
    sigset_t threadMask;        // the thread's signal mask before arming
};

// The thread's armed guard. The handler runs in the thread that faulted and
// reads only that thread's own; initial-exec storage is reached without any
// call that could allocate, as a signal handler requires.
__attribute__((tls_model("initial-exec"))) thread_local PageFaultGuard* volatile armedGuard = nullptr;

// SIGBUS's disposition before the handler was installed.
struct sigaction previousAction;
pthread_once_t handlerInstalled = PTHREAD_ONCE_INIT;

// The codes of faults the kernel raises on a read of memory; a sent SIGBUS
// carries SI_USER, SI_QUEUE, SI_TKILL (all zero or below) and no address.
bool isReadFault(const siginfo_t* info) {
    switch (info->si_code) {
        case BUS_ADRALN:
        case BUS_ADRERR:
        case BUS_OBJERR:
#ifdef BUS_MCEERR_AR
        case BUS_MCEERR_AR:
#endif
            return true;
        default: return false;
    }
}

// Ends the process by SIGBUS, as the default disposition does. SIGBUS is
// blocked while its handler runs, so the raised one arrives as the handler
// returns (a fault's read running again would raise it anyway).
void endBySigbus() {
    setDisposition(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

// Hands the signal to the disposition that was there before the handler.
void passOn(int signalNumber, siginfo_t* info, void* context) {
    const struct sigaction* previous = &previousAction;
    if (previous->sa_flags & SA_SIGINFO) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, &previous->sa_mask, &mask);
        previous->sa_sigaction(signalNumber, info, context);
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    } else if (previous->sa_handler == SIG_IGN) {
        // A sent SIGBUS is ignored as before; a fault cannot be: reading the
        // page again would fault for ever.
        if (info == nullptr || info->si_code > 0) endBySigbus();
    } else if (previous->sa_handler == SIG_DFL) {
        endBySigbus();
    } else {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, &previous->sa_mask, &mask);
        previous->sa_handler(signalNumber);
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    }
}

void resumeAtGuard(int signalNumber, siginfo_t* info, void* context) {
    PageFaultGuard* guard = armedGuard;
    if (guard != nullptr && info != nullptr && isReadFault(info)) {
        uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        if (address >= guard->start && address < guard->end) siglongjmp(guard->resume, 1);
    }
    passOn(signalNumber, info, context);
}

void installHandler() {
    sigaction(SIGBUS, nullptr, &previousAction);
    struct sigaction action = {};
    action.sa_sigaction = resumeAtGuard;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

void armPageFaultGuard(PageFaultGuard* guard, uintptr_t first, uintptr_t end) {
    pthread_once(&handlerInstalled, installHandler);
    guard->start = first;
    guard->end = end;
    guard->enclosing = armedGuard;
    sigset_t sigbus;
    sigemptyset(&sigbus);
    sigaddset(&sigbus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &sigbus, &guard->threadMask);
    // The guard is whole before the handler can see it, and seen before the
    // first read of the range.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    armedGuard = guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void disarmPageFaultGuard(PageFaultGuard* guard) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    armedGuard = guard->enclosing;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pthread_sigmask(SIG_SETMASK, &guard->threadMask, nullptr);
}

}  // namespace

uintptr_t systemPageBytes() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

bool systemReadUnderPageFaultGuard(uintptr_t first, uintptr_t end, void (*read)(void* context), void* context) {
    PageFaultGuard guard;
    if (sigsetjmp(guard.resume, 1) != 0) {  // a page of the range vanished
        disarmPageFaultGuard(&guard);
        return false;
    }
    armPageFaultGuard(&guard, first, end);
    read(context);
    disarmPageFaultGuard(&guard);
    return true;
}

bool pageFaultGuardIsArmed() { return armedGuard != nullptr; }
