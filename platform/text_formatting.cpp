/*
 * Forwards name formatting to the system's own implementation, from system.h.
 */
#include "platform/text_formatting.h"

#include "platform/system.h"

void formatTextWithName(char* text, size_t size, const char* format, const char* name) {
    systemFormatTextWithName(text, size, format, name);
}
