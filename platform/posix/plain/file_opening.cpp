// A file opened with POSIX alone: its name looked up first, and opened only
// when regular, without waiting (a FIFO put in its place meanwhile opens at
// once, and the caller's check refuses it).

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/system_extensions.h"

int openIfRegularFile(const char* fileName) {
    struct stat found;
    if (stat(fileName, &found) != 0 || !isNonEmptyRegularFile(&found)) return -1;
    int descriptor = open(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0) fcntl(descriptor, F_SETFL, 0);
    return descriptor;
}
