// Read-only access to a whole file: its bytes mapped as one block, and reads
// of parts of it into memory of the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file and, once mapped, a read-only view of all its bytes.
struct FileView {
    int descriptor;        // -1 when not open
    const uint8_t* bytes;  // null when not mapped
    size_t size;           // the file's size when it was mapped (under 2 GiB on 32-bit machines)
};

constexpr FileView closedFileView = {-1, nullptr, 0};

// Opens an existing file for reading, without waiting: a FIFO without a
// writer or a device opens at once. False when it cannot be opened.
bool openFileForReading(const char* fileName, FileView* file);

// Maps the whole opened file read-only. False for anything but a regular
// file (a FIFO, a device, a directory) and for an empty file, as well as when
// it cannot be mapped. No page is read yet: a reader reads in the pages it
// needs (see prefetchLargeRange in memory_blocks.h).
//
// Another program may shrink the file while it is mapped; reading a page
// past its new end then raises SIGBUS (see page_fault_guard.h).
bool mapWholeFile(FileView* file);

// Copies `count` bytes from `offset` of the file into `destination`. False
// when the file no longer holds them all (it was cut short since it was
// mapped) or cannot be read.
bool readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count);

// False when the file is now shorter than when it was mapped: another
// program cut it short, and bytes read from its last page past its new end
// were zeros it does not hold.
bool fileKeptItsSize(const FileView* file);

// Undo the above; each does nothing when its part was not obtained.
void unmapFile(FileView* file);
void closeFile(FileView* file);
