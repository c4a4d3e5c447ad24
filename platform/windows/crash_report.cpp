// The crash report on Windows: an unhandled-exception filter writes the
// line (crash_line.h) with WriteFile alone, then hands the exception on as
// if it were not there, so that the process ends as it would have: with the
// exception's code as its status (and the system's error reporting, where
// the parent did not turn it off). A C++ abort is not an exception on
// Windows: the run-time ends the process with status 3 and its own message.

#include <windows.h>

#include <cstddef>

#include "platform/crash_line.h"
#include "platform/system.h"

namespace {

// What ended korvil, as its line names it: the exceptions it names, and
// any other.
struct CrashException {
    DWORD code;
    const char* cause;
};
constexpr CrashException crashExceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION (a fault in memory)"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR (a fault in memory)"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW (a stack overflow)"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION (an illegal instruction)"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO (an arithmetic fault)"},
};
constexpr const char* otherException = "an exception";

LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
    const char* cause = otherException;
    for (const CrashException& known : crashExceptions) {
        if (known.code == exception->ExceptionRecord->ExceptionCode) cause = known.cause;
    }
    char line[crashLineBytes];
    const DWORD length = static_cast<DWORD>(composeCrashLine(line, cause, "\r\n"));
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE) {
        WriteFile(standardError, line, length, &written, nullptr);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void systemInstallCrashReport() { SetUnhandledExceptionFilter(reportCrash); }
