/*
 * Defines the state tests set before a load, and the countdown's check.
 */
#include "platform/test_seams.h"

int failingAcquisitionCountdown = 0;

bool acquisitionMustFail() {
    if (failingAcquisitionCountdown == 0) return false;
    --failingAcquisitionCountdown;
    // Set to 2: the second call fails.
    return failingAcquisitionCountdown == 0;
}

size_t largestFileRead = 0;

void (*messageBoxRecorder)(const char* caption, const char* text) = nullptr;
