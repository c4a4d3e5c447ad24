// A file opened on Linux: found first with O_PATH, which opens nothing for
// reading, then reopened for reading as the very file found.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/posix/system_extensions.h"

namespace {

// Opens for reading the very file that `located` (an O_PATH descriptor) was
// found to be, waiting as long as a lease holder (as Samba takes for files
// its clients have open) keeps it, as other readers wait. /proc names it;
// without /proc, its name is opened again without waiting, until the lease
// is gone, and the caller checks it is still a regular file.
int openLocatedFile(int located, const char* fileName) {
    char procName[32];
    snprintf(procName, sizeof procName, "/proc/self/fd/%d", located);
    int descriptor = open(procName, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR) descriptor = open(procName, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor >= 0 || errno != ENOENT) return descriptor;
    const struct timespec pause = {0, 10 * 1000 * 1000};
    for (;;) {
        descriptor = open(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor >= 0 || (errno != EWOULDBLOCK && errno != EINTR)) break;
        nanosleep(&pause, nullptr);
    }
    if (descriptor >= 0) fcntl(descriptor, F_SETFL, 0);
    return descriptor;
}

}  // namespace

int openIfRegularFile(const char* fileName) {
    int located = open(fileName, O_PATH | O_CLOEXEC);
    if (located < 0) return -1;
    struct stat found;
    int descriptor = -1;
    if (fstat(located, &found) == 0 && isNonEmptyRegularFile(&found)) descriptor = openLocatedFile(located, fileName);
    close(located);
    return descriptor;
}
