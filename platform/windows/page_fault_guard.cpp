// The page-fault guard on Windows: reading a page of a mapped file that can
// no longer be read in (a network file's I/O error, or a file another
// program cut short, as a Linux program can do under Wine) raises
// EXCEPTION_IN_PAGE_ERROR (EXCEPTION_ACCESS_VIOLATION under Wine).
//
// A vectored handler, added at the first guarded read and kept, takes such
// an exception only for an address inside the range of the faulting
// thread's guard: it has the thread continue at a landing step that jumps
// back to the guard. Every other exception goes on to the handlers after it,
// and ends the process as it would have without this one.

#include "platform/page_fault_guard.h"

#include <windows.h>

#include "platform/system.h"

namespace {

struct PageFaultGuard {
    void* resume[5];  // __builtin_setjmp's buffer
    uintptr_t start;
    uintptr_t end;
    void* enclosing;  // the thread's guard before this one, if any
};

// Each thread's guard, in a slot of the thread's own storage, which the
// handler reads without allocating.
DWORD guardSlot = TLS_OUT_OF_INDEXES;
INIT_ONCE handlerAdded = INIT_ONCE_STATIC_INIT;

[[noreturn]] void resumeAtThreadsGuard() {
    PageFaultGuard* guard = static_cast<PageFaultGuard*>(TlsGetValue(guardSlot));
    __builtin_longjmp(guard->resume, 1);
}

// Where the thread goes on after the exception: at resumeAtThreadsGuard, as
// if called from the faulting read, on the stack below it. korvil.exe is
// built for x86-64 only (cmake/mingw-w64-x86_64.cmake), the one processor
// whose registers are named here.
void continueAtGuard(CONTEXT* context) {
    const uintptr_t landing = reinterpret_cast<uintptr_t>(&resumeAtThreadsGuard);
#if defined(__x86_64__)
    context->Rsp = ((context->Rsp - 256) & ~uintptr_t{15}) - 8;
    context->Rip = landing;
#else
#error "the page-fault guard knows no other Windows processor than x86-64"
#endif
}

LONG CALLBACK takeGuardedFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if ((record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) ||
        record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const PageFaultGuard* guard = static_cast<const PageFaultGuard*>(TlsGetValue(guardSlot));
    const uintptr_t address = static_cast<uintptr_t>(record->ExceptionInformation[1]);
    if (guard == nullptr || address < guard->start || address >= guard->end) return EXCEPTION_CONTINUE_SEARCH;
    continueAtGuard(exception->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

BOOL CALLBACK addHandler(INIT_ONCE*, void*, void**) {
    guardSlot = TlsAlloc();
    return guardSlot != TLS_OUT_OF_INDEXES && AddVectoredExceptionHandler(1, takeGuardedFault) != nullptr;
}

}  // namespace

uintptr_t systemPageBytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

bool systemReadUnderPageFaultGuard(uintptr_t first, uintptr_t end, void (*read)(void* context), void* context) {
    // Without its handler, nothing could be guarded: the read runs as is.
    if (!InitOnceExecuteOnce(&handlerAdded, addHandler, nullptr, nullptr)) {
        read(context);
        return true;
    }
    PageFaultGuard guard;
    guard.start = first;
    guard.end = end;
    guard.enclosing = TlsGetValue(guardSlot);
    if (__builtin_setjmp(guard.resume) != 0) {  // a page of the range vanished
        TlsSetValue(guardSlot, guard.enclosing);
        return false;
    }
    TlsSetValue(guardSlot, &guard);
    read(context);
    TlsSetValue(guardSlot, guard.enclosing);
    return true;
}

bool pageFaultGuardIsArmed() { return guardSlot != TLS_OUT_OF_INDEXES && TlsGetValue(guardSlot) != nullptr; }
