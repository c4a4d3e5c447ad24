/*
 * Fails the acquisition that counts the test countdown down to zero.
 */
#include "platform/fault_injection.h"

int failingAcquisitionCountdown = 0;

bool acquisitionMustFail() {
    if (failingAcquisitionCountdown == 0) return false;
    --failingAcquisitionCountdown;
    return failingAcquisitionCountdown == 0;
}
