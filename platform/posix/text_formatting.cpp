// Texts that name a file on a POSIX system: snprintf.

#include <cstdio>

#include "platform/system.h"

void systemFormatTextWithName(char* text, size_t size, const char* format, const char* name) {
    snprintf(text, size, format, name);
}
