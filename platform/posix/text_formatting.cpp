// Texts that name a file on a POSIX system: snprintf.

#include "platform/text_formatting.h"

#include <cstdio>

void formatTextWithName(char* text, size_t size, const char* format, const char* name) {
    snprintf(text, size, format, name);
}
