// The moments of a load that the tests and the fuzzer reach into, to change
// the file under it right then. The hook exists only in the copies of the
// loader built for them (with KORVIL_TEST_SEAMS, as platform/test_seams.h
// says); in korvil's own, reachLoadStep is a do-nothing inlined where it is
// called.
#pragma once

// Once the file is opened, once its headers are copied (before its colour
// table is read), and just before its pixels are converted.
enum class LoadStep { fileObtained, headersCopied, pixelsAboutToBeConverted };

#ifdef KORVIL_TEST_SEAMS

// When set, called at each of those moments, so that a test can shrink, grow
// or rewrite the file right then.
extern void (*loadStepReached)(LoadStep step);

// Called by the load at each of those moments.
void reachLoadStep(LoadStep step);

#else

[[gnu::always_inline]] inline void reachLoadStep(LoadStep) {}

#endif
