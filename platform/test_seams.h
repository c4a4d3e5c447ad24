// Seams through which the tests and the fuzzer reach into the platform
// layer's services: its acquisitions, its reads and the boxes it shows (the
// loader's own steps are in dib/load_steps.h, the pixels' switch in
// pixels/vector_steps.h). They exist only in the copies of the loader built
// for the tests and the fuzzer (with KORVIL_TEST_SEAMS); in korvil's own,
// each is a do-nothing that is inlined where it is called, at every
// optimisation level (-O0 too, which inlines nothing it isn't told to), so
// the program holds neither a hook nor a name of one.
#pragma once

#include <cstddef>

#ifdef KORVIL_TEST_SEAMS

// When non-zero, every acquisition (opening a file, mapping it, allocating a
// block or a picture) counts it down by one, and the acquisition that brings
// it to zero fails as if the system had refused it.
extern int failingAcquisitionCountdown;

// Called by each acquisition first: true when this one is to fail.
bool acquisitionMustFail();

// When non-zero, each read from a file asks the system for at most this many
// bytes, so that reads come back short, as from a FUSE file or a network
// file system may.
extern size_t largestFileRead;

// The count to ask the system for, of the `count` bytes a read still wants.
inline size_t fileReadSize(size_t count) {
    return largestFileRead != 0 && count > largestFileRead ? largestFileRead : count;
}

// When set, showMessageBox hands its caption and text to this function
// instead of showing anything.
extern void (*messageBoxRecorder)(const char* caption, const char* text);

// Hands the box's caption and text to messageBoxRecorder, when it is set,
// and returns true; false when a box is to be shown.
inline bool recordInsteadOfShowing(const char* caption, const char* text) {
    if (messageBoxRecorder == nullptr) return false;
    messageBoxRecorder(caption, text);
    return true;
}

#else

[[gnu::always_inline]] inline bool acquisitionMustFail() { return false; }
[[gnu::always_inline]] inline bool recordInsteadOfShowing(const char*, const char*) { return false; }
[[gnu::always_inline]] inline size_t fileReadSize(size_t count) { return count; }

#endif
