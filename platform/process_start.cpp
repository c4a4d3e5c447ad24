// The process's start: the system's own (system.h), then the crash report,
// on every system.

#include "platform/process_start.h"

#include "platform/system.h"

void prepareProcessStart(int argc, char** argv) {
    systemPrepareProcessStart(argc, argv);
    systemInstallCrashReport();
}
