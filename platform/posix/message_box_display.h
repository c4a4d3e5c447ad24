// The X display the message boxes go to.
#pragma once

// Named as GLUT's -display option names one: the display korvil's window will
// open on (prepareProcessStart sets it from the command line). Null or empty,
// as at start: the default one, DISPLAY.
extern const char* messageBoxDisplay;
