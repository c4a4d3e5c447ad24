/*
 * Builds the one crash line from the current phase. enterViewerPhase stores the phase as a
 * sig_atomic_t, so a handler that runs during the store reads the old phase or the new one, never
 * a mix.
 */
#include "platform/crash_report.h"

#include <csignal>

#include "platform/crash_line.h"

namespace {

// The phase the next crash line names: one word, written at once.
volatile std::sig_atomic_t currentPhase = static_cast<std::sig_atomic_t>(ViewerPhase::loadingPicture);

const char* wordsFor(ViewerPhase phase) {
    switch (phase) {
        case ViewerPhase::loadingPicture: return "loading the picture";
        case ViewerPhase::openingWindow: return "opening the window";
        case ViewerPhase::drawing: return "drawing";
    }
    // Reached only for a stored value outside the enum.
    return "running";
}

}  // namespace

void enterViewerPhase(ViewerPhase phase) { currentPhase = static_cast<std::sig_atomic_t>(phase); }

size_t composeCrashLine(char (&line)[crashLineBytes], const char* cause, const char* lineEnd) {
    const char* const parts[] = {
        "korvil: ended by ", cause, " while ", wordsFor(static_cast<ViewerPhase>(currentPhase)), ".", lineEnd};
    // The line is not terminated: copying stops at crashLineBytes, and the caller writes just the
    // returned count of bytes.
    size_t length = 0;
    for (const char* part : parts) {
        while (*part != '\0' && length < crashLineBytes) line[length++] = *part++;
    }
    return length;
}
