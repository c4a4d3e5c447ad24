/*
 * Runs this system's own start steps first, then installs the crash report.
 */
#include "platform/process_start.h"

#include "platform/system.h"

void prepareProcessStart(int argc, char** argv) {
    systemPrepareProcessStart(argc, argv);
    systemInstallCrashReport();
}
