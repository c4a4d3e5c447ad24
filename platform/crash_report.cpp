// The crash line's phase: wholly the system's (system.h).

#include "platform/crash_report.h"

#include "platform/system.h"

void enterViewerPhase(ViewerPhase phase) { systemEnterViewerPhase(phase); }
