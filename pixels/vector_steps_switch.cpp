/*
 * Defines the tests' switch; left false, the vector steps run.
 */
#include "pixels/vector_steps.h"

bool vectorStepsDisabled = false;
