// Read-only access to a whole file as one block of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file and, once mapped, a read-only view of all its bytes.
struct FileView {
    int descriptor;        // -1 when not open
    const uint8_t* bytes;  // null when not mapped
    size_t size;
};

constexpr FileView closedFileView = {-1, nullptr, 0};

// Opens an existing file for reading. False when it cannot be opened.
bool openFileForReading(const char* fileName, FileView* file);

// Maps the whole opened file read-only. False when it cannot be mapped,
// including when the file is empty and there is nothing to map.
bool mapWholeFile(FileView* file);

// Undo the above; each does nothing when its part was not obtained.
void unmapFile(FileView* file);
void closeFile(FileView* file);
