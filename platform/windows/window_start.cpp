// The window's start on Windows: nothing another program leaves behind keeps
// it from opening, and its OpenGL draws in korvil's own thread.

#include "platform/system.h"

void systemPrepareWindowStart() {}
