// What korvil's process needs in place before it does anything else,
// whatever the program that started it left behind.
#pragma once

// Called first in main, with main's arguments, which it reads and leaves as
// they are (GLUT gets them all). Makes sure that, on a POSIX system:
// - korvil's standard input, output and error are open, so that nothing it
//   or a library opens later is taken for one of them;
// - the signals korvil relies on reach it, and writing to an output nobody
//   reads any more, or a file past the size limit (`ulimit -f`), never ends
//   it: the write fails instead;
// - a message box shown before the window opens goes to the display the
//   window will open on: the one GLUT's -display option names, else the
//   default one;
// and on Windows, which passes a process none of those (its handles are its
// own, it has no signals, and its boxes go to the one desktop):
// - a drive that cannot be read (no medium in it) is a failure to open the
//   picture, never a system box of its own;
// and on both, that a crash leaves its line on standard error
// (crash_report.h).
void prepareProcessStart(int argc, char** argv);
