// wsprintfA writes at most 1,024 characters and cannot be told less: the
// text is formatted in a buffer of that size from a name cut to what can
// show, then cut to the caller's size.

#include "platform/text_formatting.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr size_t wsprintfLimit = 1024;

}  // namespace

void formatTextWithName(char* text, size_t size, const char* format, const char* name) {
    // No more of the name than the caller's text can hold can show in it; the
    // format's own characters then fit well inside wsprintfA's limit.
    char shortenedName[wsprintfLimit / 2];
    size_t nameRoom = size - 1 < sizeof shortenedName - 1 ? size - 1 : sizeof shortenedName - 1;
    size_t nameLength = strnlen(name, nameRoom);
    memcpy(shortenedName, name, nameLength);
    shortenedName[nameLength] = '\0';

    char whole[wsprintfLimit + 1];
    int length = strlen(format) < wsprintfLimit / 2 ? wsprintfA(whole, format, shortenedName) : 0;
    if (length < 0) length = 0;
    size_t kept = static_cast<size_t>(length) < size - 1 ? static_cast<size_t>(length) : size - 1;
    memcpy(text, whole, kept);
    text[kept] = '\0';
}
