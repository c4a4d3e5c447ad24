/*
 * Forwards each load step to the test hook while one is set.
 */
#include "dib/load_steps.h"

void (*loadStepReached)(LoadStep step) = nullptr;

void reachLoadStep(LoadStep step) {
    if (loadStepReached != nullptr) loadStepReached(step);
}
