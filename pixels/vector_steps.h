// Whether the rows may be converted and repacked with x86 vector steps: they
// are compiled only for x86 targets, and run only on processors with SSSE3;
// everywhere else the pixel-by-pixel steps, which give the same bytes, run.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define KORVIL_X86_VECTOR_STEPS 1
#else
#define KORVIL_X86_VECTOR_STEPS 0
#endif

#ifdef KORVIL_TEST_SEAMS
// In the tests' build of the loader only: while true, the pixel-by-pixel
// steps run on x86 too, so that both can be compared.
extern bool vectorStepsDisabled;
#endif

inline bool vectorStepsUsable() {
#ifdef KORVIL_TEST_SEAMS
    if (vectorStepsDisabled) return false;
#endif
#if KORVIL_X86_VECTOR_STEPS
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}
