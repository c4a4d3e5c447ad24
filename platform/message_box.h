// Modal message boxes.
#pragma once

// Shows `text` in a modal box with the error icon, the title `caption` and
// one OK button, and returns once the user has dismissed it. Where no box can
// be shown (no display, no SDL2), the text goes to standard error instead.
// The box lives in a process group of its own, which never outlives korvil:
// it goes when a signal (SIGTERM, SIGHUP, SIGINT) ends korvil while it waits,
// or when korvil is killed outright; and when the box's own process ends
// first (dismissed, or killed), whatever it left goes with it and korvil
// carries on, without writing the text again. The box's processes never
// stop on the terminal.
void showMessageBox(const char* caption, const char* text);

// The display the boxes go to, named as GLUT's -display option names one: the
// display korvil's window will open on (prepareProcessStart sets it from the
// command line). Null or empty, as at start: the default one.
extern const char* messageBoxDisplay;
