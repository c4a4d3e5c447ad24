// What the tests need another program for, and memory as a file another
// program cut short leaves it: the same calls on every system, each
// system's way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Cuts the file at `path` short, or grows it, to `size` bytes, as another
// program does, while a load may hold it open (on Windows, where korvil
// shares the file with readers only, a Linux program under Wine does it).
// False when it could not; on Windows, not under Wine, nothing can.
bool resizeFileAsAnotherProgram(const std::string& path, uint64_t size);

// Two pages of memory, the second of which can no longer be read, as a page
// of a mapped file another program cut short: reading it faults.
struct VanishedPage {
    uint8_t* bytes = nullptr;
    size_t pageBytes = 0;
    const volatile uint8_t* first() const { return bytes; }
    const volatile uint8_t* second() const { return bytes + pageBytes; }
};

bool makeVanishedPage(VanishedPage* pages);
void removeVanishedPage(VanishedPage* pages);
