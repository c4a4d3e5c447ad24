// What a POSIX system may do beyond what POSIX itself offers, called by the
// POSIX folder's files: each system with such calls implements these in its
// own folder (platform/posix/); platform/posix/plain/ implements them with
// POSIX alone, for a system that has no folder of its own yet.
#pragma once

#include <sys/stat.h>

#include <cstddef>

// True for the status of a regular file that holds at least one byte.
inline bool isNonEmptyRegularFile(const struct stat* status) { return S_ISREG(status->st_mode) && status->st_size > 0; }

// Opens `fileName` for reading, close-on-exec and never as a controlling
// terminal, when it is found to be a non-empty regular file; anything else
// is refused without being opened (for a FIFO, that would wait for a writer;
// for a device, it could act on it). The descriptor, or -1. The caller
// checks what it opened once more: the name may have been pointed elsewhere
// meanwhile.
int openIfRegularFile(const char* fileName);

// Has the pages wholly inside the writable block of `size` bytes at `block`
// filled in now rather than on first write; nothing where the system cannot.
void prefaultWritablePages(void* block, size_t size);

// Has the pages that hold the `size` mapped bytes at `start` read in now
// rather than on first read; nothing where the system cannot.
void prefetchMappedPages(const void* start, size_t size);

// The size of the huge pages the system can back a large block of memory
// with, once advised to (adviseHugePages): a power of two, larger than a
// page. 0 where it has none, or has them switched off.
size_t hugePageBytes();

// Has the system back the pages wholly inside the block of `size` bytes at
// `block` with huge pages where it can, those not yet written among them;
// nothing where the system cannot. Given before the block is first written.
void adviseHugePages(void* block, size_t size);

// Has the calling process sent `signalNumber` when its parent ends; nothing
// where the system cannot.
void signalWhenParentEnds(int signalNumber);
