/*
 * Forwards, once before glutInit, to the system's own start preparation.
 */
#include "platform/window_start.h"

#include "platform/system.h"

void prepareWindowStart() { systemPrepareWindowStart(); }
