#include "platform/page_fault_guard.h"

namespace {

PageFaultGuard* armedGuard = nullptr;

void resumeAtGuard(int, siginfo_t* info, void*) {
    PageFaultGuard* guard = armedGuard;
    uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (guard != nullptr && address >= guard->start && address < guard->end) siglongjmp(guard->resume, 1);
    // Not a page of the guarded range: handled as before the guard, when the
    // faulting read runs again on return.
    if (guard != nullptr) sigaction(SIGBUS, &guard->previousAction, nullptr);
}

}  // namespace

void armPageFaultGuard(PageFaultGuard* guard, const void* start, uint64_t size) {
    guard->start = reinterpret_cast<uintptr_t>(start);
    guard->end = reinterpret_cast<uintptr_t>(start) + size;
    struct sigaction action = {};
    action.sa_sigaction = resumeAtGuard;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    armedGuard = guard;
    sigaction(SIGBUS, &action, &guard->previousAction);
}

void disarmPageFaultGuard(PageFaultGuard* guard) {
    sigaction(SIGBUS, &guard->previousAction, nullptr);
    armedGuard = nullptr;
}
