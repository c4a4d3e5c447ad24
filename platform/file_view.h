// Read-only access to a file: reads of parts of it into memory of the
// caller's, and one range of its bytes mapped.
#pragma once

#include <cstddef>
#include <cstdint>

// SystemFile, each system's own (system.h).
#include "system_file.h"

// An open regular file and, once mapped, a read-only view of a range of it.
// The caller keeps it and hands it to the calls below; it reads none of its
// fields, which are theirs.
struct FileView {
    bool open;
    uint64_t size;         // the file's size when it was opened
    const uint8_t* bytes;  // the mapped range's first byte; null when not mapped
    uint64_t mappedEnd;    // where in the file the mapped range ends
    SystemFile system;
};

constexpr FileView closedFileView = {};

// Opens an existing, non-empty regular file for reading, letting others read
// it too, and gives its size. Anything else (a FIFO, a socket, a device, a
// directory) is refused at once, never waited for. What another program
// that holds the file does to the open differs by system (systemOpenFile in
// system.h). False when it cannot be opened or is refused.
bool openFileForReading(const char* fileName, FileView* file, uint64_t* size);

// Maps the `count` bytes from `offset` of the opened file read-only, and
// returns the first of them; they must lie within its size. No page is read
// yet: a reader reads in the pages it needs (see prefetchLargeRange in
// memory_blocks.h). Null when it cannot be mapped.
//
// Another program may shrink the file while it is mapped; reading a page
// past its new end then faults (see page_fault_guard.h).
const uint8_t* mapFileRange(FileView* file, uint64_t offset, uint64_t count);

// What a read of a file's bytes came to: all of them; the file's end before
// them all (it was cut short since it was opened, or never held what its
// size says, as a sysfs file); or a failure of the system's to read them (an
// I/O error, such as a network or FUSE file gives).
enum class FileRead { whole, endedEarly, failed };

// Copies `count` bytes from `offset` of the file into `destination`, and says
// how far it got.
FileRead readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count);

// True when the file is now shorter than it was when it was opened (or its
// size can no longer be found).
bool fileWasCutShort(const FileView* file);

// False when the file no longer holds all of the mapped range: another
// program cut it short, and bytes read from its last page past its new end
// were zeros it does not hold.
bool fileStillHoldsMappedRange(const FileView* file);

// Undo the above; each does nothing when its part was not obtained.
void unmapFile(FileView* file);
void closeFile(FileView* file);
