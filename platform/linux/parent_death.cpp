// A signal at the parent's end on Linux: prctl's PR_SET_PDEATHSIG.

#include <sys/prctl.h>

#include "platform/posix/system_extensions.h"

void signalWhenParentEnds(int signalNumber) { prctl(PR_SET_PDEATHSIG, signalNumber); }
