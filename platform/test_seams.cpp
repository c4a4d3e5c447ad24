#include "platform/test_seams.h"

int failingAcquisitionCountdown = 0;

bool acquisitionMustFail() {
    if (failingAcquisitionCountdown == 0) return false;
    --failingAcquisitionCountdown;
    return failingAcquisitionCountdown == 0;
}

void (*loadStepReached)(LoadStep step) = nullptr;

void reachLoadStep(LoadStep step) {
    if (loadStepReached != nullptr) loadStepReached(step);
}

size_t largestFileRead = 0;

void (*messageBoxRecorder)(const char* caption, const char* text) = nullptr;

#include "pixels/vector_steps.h"

bool vectorStepsDisabled = false;
