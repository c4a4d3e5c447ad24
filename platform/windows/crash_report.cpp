// The crash report on Windows: an unhandled-exception filter writes the
// line, made before any crash for each exception and phase, with WriteFile
// alone, then hands the exception on as if it were not there, so that the
// process ends as it would have: with the exception's code as its status
// (and the system's error reporting, where the parent did not turn it off).
// A C++ abort is not an exception on Windows: the run-time ends the process
// with status 3 and its own message.

#include <windows.h>

#include <cstddef>

#include "platform/system.h"

namespace {

constexpr DWORD crashExceptions[] = {EXCEPTION_ACCESS_VIOLATION, EXCEPTION_IN_PAGE_ERROR, EXCEPTION_STACK_OVERFLOW,
                                     EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_INT_DIVIDE_BY_ZERO};
constexpr size_t crashExceptionCount = sizeof crashExceptions / sizeof crashExceptions[0];
constexpr size_t phaseCount = 3;

// Each line, by phase (ViewerPhase's order) and exception (crashExceptions',
// then any other).
#define KORVIL_CRASH_LINES(phase)                                                                           \
    {                                                                                                       \
        "korvil: ended by EXCEPTION_ACCESS_VIOLATION (a fault in memory) while " phase ".\r\n",             \
            "korvil: ended by EXCEPTION_IN_PAGE_ERROR (a fault in memory) while " phase ".\r\n",            \
            "korvil: ended by EXCEPTION_STACK_OVERFLOW (a stack overflow) while " phase ".\r\n",            \
            "korvil: ended by EXCEPTION_ILLEGAL_INSTRUCTION (an illegal instruction) while " phase ".\r\n", \
            "korvil: ended by EXCEPTION_INT_DIVIDE_BY_ZERO (an arithmetic fault) while " phase ".\r\n",     \
            "korvil: ended by an exception while " phase ".\r\n",                                           \
    }
const char* const crashLines[phaseCount][crashExceptionCount + 1] = {
    KORVIL_CRASH_LINES("loading the picture"),
    KORVIL_CRASH_LINES("opening the window"),
    KORVIL_CRASH_LINES("drawing"),
};
#undef KORVIL_CRASH_LINES

volatile LONG currentPhase = static_cast<LONG>(ViewerPhase::loadingPicture);

LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    size_t which = 0;
    while (which < crashExceptionCount && crashExceptions[which] != code) ++which;
    const LONG phase = currentPhase;
    if (phase >= 0 && static_cast<size_t>(phase) < phaseCount) {
        const char* line = crashLines[phase][which];
        DWORD length = 0;
        while (line[length] != '\0') ++length;
        DWORD written = 0;
        HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
        if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE) {
            WriteFile(standardError, line, length, &written, nullptr);
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void systemInstallCrashReport() { SetUnhandledExceptionFilter(reportCrash); }

void systemEnterViewerPhase(ViewerPhase phase) { InterlockedExchange(&currentPhase, static_cast<LONG>(phase)); }
