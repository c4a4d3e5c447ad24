// Read-only access to a file: reads of parts of it into memory of the
// caller's, and one range of its bytes mapped.
#pragma once

#include <cstddef>
#include <cstdint>

// An open regular file and, once mapped, a read-only view of a range of it.
// The system's own names for the open file and its mapping are kept as
// numbers wide enough for a descriptor or a handle, -1 when not obtained.
struct FileView {
    intptr_t file;         // the open file; -1 when not open
    uint64_t size;         // the file's size when it was opened
    intptr_t fileMapping;  // the system's mapping object, where it has one; -1 otherwise
    const uint8_t* bytes;  // the mapped range's first byte; null when not mapped
    uint64_t mappedEnd;    // where in the file the mapped range ends
    void* view;            // the whole pages mapped around the range
    size_t viewSize;
};

constexpr FileView closedFileView = {-1, 0, -1, nullptr, 0, nullptr, 0};

// Opens an existing, non-empty regular file for reading, letting others
// read it too, as other readers do: where another program holds a lease on
// it (as Samba takes for files its clients have open), it waits until the
// holder gives way. Anything else (a FIFO, a socket, a device, a directory)
// is refused at once, never waited for. False when it cannot be opened or is
// refused.
bool openFileForReading(const char* fileName, FileView* file);

// Maps the `count` bytes from `offset` of the opened file read-only; they
// must lie within its size. No page is read yet: a reader reads in the pages
// it needs (see prefetchLargeRange in memory_blocks.h). False when it cannot
// be mapped.
//
// Another program may shrink the file while it is mapped; reading a page
// past its new end then faults (see page_fault_guard.h).
bool mapFileRange(FileView* file, uint64_t offset, uint64_t count);

// Copies `count` bytes from `offset` of the file into `destination`. False
// when the file no longer holds them all (it was cut short since it was
// opened) or cannot be read.
bool readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count);

// False when the file no longer holds all of the mapped range: another
// program cut it short, and bytes read from its last page past its new end
// were zeros it does not hold.
bool fileStillHoldsMappedRange(const FileView* file);

// Undo the above; each does nothing when its part was not obtained.
void unmapFile(FileView* file);
void closeFile(FileView* file);
