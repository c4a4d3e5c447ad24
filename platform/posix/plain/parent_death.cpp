// POSIX has no signal at the parent's end: a process korvil forks may
// outlive korvil, when korvil is killed outright.

#include "platform/posix/system_extensions.h"

void signalWhenParentEnds(int) {}
