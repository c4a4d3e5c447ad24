// Modal message boxes.
#pragma once

// Shows `text` in a modal box titled `caption` with one OK button, and
// returns once the user has dismissed it. Where the system can show no box
// (systemShowMessageBox in system.h), the text goes to standard error
// instead. korvil's end while the box is up takes the box with it. The box
// goes to the display korvil's window will open on (see process_start.h).
void showMessageBox(const char* caption, const char* text);
