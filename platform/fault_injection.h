// A seam for tests: makes one of the platform's acquisitions fail on purpose.
#pragma once

// When non-zero, every acquisition (opening a file, mapping it, allocating a
// block or a picture) counts it down by one, and the acquisition that brings
// it to zero fails as if the system had refused it.
extern int failingAcquisitionCountdown;

// Called by each acquisition first: true when this one is to fail.
bool acquisitionMustFail();
