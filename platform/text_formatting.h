// Texts that name a file, formatted by the system's own formatting: each
// system implements this itself, in its folder (system.h), with snprintf on
// POSIX and wsprintfA on Windows.
#pragma once

#include <cstddef>

// Writes `format`, whose one conversion is %s, filled with `name`, into the
// `size` bytes at `text` (size 1 or more): always terminated, and cut short
// to size - 1 characters when the whole text is longer.
void formatTextWithName(char* text, size_t size, const char* format, const char* name);
