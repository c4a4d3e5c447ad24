// Files on Linux: found without being opened, opened for reading only when
// regular, and mapped with mmap.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/system.h"
#include "platform/test_seams.h"

namespace {

bool isNonEmptyRegularFile(const struct stat* status) { return S_ISREG(status->st_mode) && status->st_size > 0; }

// Opens for reading the very file that `located` (an O_PATH descriptor) was
// found to be, waiting as long as a lease holder keeps it. /proc names it;
// without /proc, its name is opened again without waiting, until the lease
// is gone, and must still be a regular file.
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

bool systemOpenFile(const char* fileName, SystemFile* file, uint64_t* size) {
    // Found first without being opened for reading, which for a FIFO would
    // wait for a writer, for ever, and for a device could act on it.
    int located = open(fileName, O_PATH | O_CLOEXEC);
    if (located < 0) return false;
    struct stat found, opened;
    int descriptor = -1;
    if (fstat(located, &found) == 0 && isNonEmptyRegularFile(&found)) descriptor = openLocatedFile(located, fileName);
    close(located);
    if (descriptor < 0) return false;
    if (fstat(descriptor, &opened) != 0 || !isNonEmptyRegularFile(&opened)) {
        close(descriptor);
        return false;
    }
    file->descriptor = descriptor;
    *size = static_cast<uint64_t>(opened.st_size);
    return true;
}

uint64_t systemMappingGranularity() { return static_cast<uint64_t>(sysconf(_SC_PAGESIZE)); }

const uint8_t* systemMapFile(SystemFile* file, uint64_t offset, size_t size) {
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file->descriptor, static_cast<off_t>(offset));
    if (mapping == MAP_FAILED) return nullptr;
    madvise(mapping, size, MADV_SEQUENTIAL);
    file->mapping = mapping;
    file->mappingSize = size;
    return static_cast<const uint8_t*>(mapping);
}

void systemUnmapFile(SystemFile* file) { munmap(file->mapping, file->mappingSize); }

FileRead systemReadFile(const SystemFile* file, uint64_t offset, void* destination, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        ssize_t got = pread(file->descriptor, bytes, fileReadSize(count), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FileRead::failed;
        if (got == 0) return FileRead::endedEarly;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return FileRead::whole;
}

bool systemFileSize(const SystemFile* file, uint64_t* size) {
    struct stat status;
    if (fstat(file->descriptor, &status) != 0) return false;
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

void systemCloseFile(SystemFile* file) { close(file->descriptor); }
