#include "platform/crash_report.h"

#include "platform/system.h"

void enterViewerPhase(ViewerPhase phase) { systemEnterViewerPhase(phase); }
