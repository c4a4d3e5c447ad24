// The one line korvil leaves on standard error when a fault inside it or a
// library it calls (freeglut, Xlib, Mesa), or an abort there, ends it: what
// ended it and what korvil was doing then. It then ends as it would have
// without the line: by the same signal, with the same status and the same
// core dump, or on Windows with the same exception code.
//
//     korvil: ended by SIGSEGV (a fault in memory) while opening the window.
//
// The faults each system reports: systemInstallCrashReport (system.h),
// never a SIGBUS the page-fault guard takes (page_fault_guard.h). What
// writes it is put in place by prepareProcessStart (process_start.h).
#pragma once

// What korvil is doing, in the order it does it: the phase it starts in is
// loadingPicture.
enum class ViewerPhase { loadingPicture, openingWindow, drawing };

// Names the phase korvil moves on to, for the line.
void enterViewerPhase(ViewerPhase phase);
