// Seams through which the tests and the fuzzer reach into a load and the
// boxes it shows. The viewer never sets them.
#pragma once

// When non-zero, every acquisition (opening a file, mapping it, allocating a
// block or a picture) counts it down by one, and the acquisition that brings
// it to zero fails as if the system had refused it.
extern int failingAcquisitionCountdown;

// Called by each acquisition first: true when this one is to fail.
bool acquisitionMustFail();

// The moments of a load at which another program may change the file under
// it: once it is opened, once its headers are copied (before its
// colour table is read), and just before its pixels are converted.
enum class LoadStep { fileObtained, headersCopied, pixelsAboutToBeConverted };

// When set, called at each of those moments, so that a test can shrink, grow
// or rewrite the file right then.
extern void (*loadStepReached)(LoadStep step);

// Called by the load at each of those moments.
void reachLoadStep(LoadStep step);

// When set, showMessageBox hands its caption and text to this function
// instead of showing anything.
extern void (*messageBoxRecorder)(const char* caption, const char* text);
