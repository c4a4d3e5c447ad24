// The crash line of crash_report.h, put together the same way on every
// system: the system's own handler of a crash names what ended korvil, and
// writes the line with the system's one call for it.
#pragma once

#include <cstddef>

// Room for the longest line, its end included.
constexpr size_t crashLineBytes = 160;

// Puts "korvil: ended by CAUSE while PHASE." and `lineEnd` into `line`, PHASE
// the words for the phase korvil is in (crash_report.h), cut short where it
// would not fit; returns its length. Safe in a signal handler, on any stack:
// it only copies constant texts into the caller's array.
size_t composeCrashLine(char (&line)[crashLineBytes], const char* cause, const char* lineEnd);
