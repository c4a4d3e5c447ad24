// The process's start: wholly the system's (system.h).

#include "platform/process_start.h"

#include "platform/system.h"

void prepareProcessStart(int argc, char** argv) { systemPrepareProcessStart(argc, argv); }
