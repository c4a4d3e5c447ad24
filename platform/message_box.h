// Modal message boxes.
#pragma once

// Shows `text` in a modal box with the error icon, the title `caption` and
// one OK button, and returns once the user has dismissed it. Where no box can
// be shown (no display, no SDL2), the text goes to standard error instead.
// The box lives in a process of its own, which goes when a signal (SIGTERM,
// SIGHUP, SIGINT) ends korvil while it waits.
void showMessageBox(const char* caption, const char* text);
