// Files on POSIX systems: found without being opened, opened for reading
// only when regular, and mapped with mmap.

#include "platform/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/test_seams.h"

namespace {

int descriptorOf(const FileView* file) { return static_cast<int>(file->file); }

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

bool openFileForReading(const char* fileName, FileView* file) {
    if (acquisitionMustFail()) return false;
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
    file->file = descriptor;
    file->size = static_cast<uint64_t>(opened.st_size);
    return true;
}

bool mapFileRange(FileView* file, uint64_t offset, uint64_t count) {
    if (acquisitionMustFail()) return false;
    const uint64_t pageBytes = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t mappingOffset = offset / pageBytes * pageBytes;
    const uint64_t mappingSize = offset - mappingOffset + count;
    if (count == 0 || offset + count > file->size || mappingSize > SIZE_MAX) return false;
    void* mapping = mmap(nullptr, static_cast<size_t>(mappingSize), PROT_READ, MAP_PRIVATE, descriptorOf(file),
                         static_cast<off_t>(mappingOffset));
    if (mapping == MAP_FAILED) return false;
    madvise(mapping, static_cast<size_t>(mappingSize), MADV_SEQUENTIAL);
    file->view = mapping;
    file->viewSize = static_cast<size_t>(mappingSize);
    file->bytes = static_cast<const uint8_t*>(mapping) + (offset - mappingOffset);
    file->mappedEnd = offset + count;
    return true;
}

bool readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        ssize_t got = pread(descriptorOf(file), bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool fileStillHoldsMappedRange(const FileView* file) {
    struct stat status;
    return fstat(descriptorOf(file), &status) == 0 && static_cast<uint64_t>(status.st_size) >= file->mappedEnd;
}

void unmapFile(FileView* file) {
    if (file->view == nullptr) return;
    munmap(file->view, file->viewSize);
    file->view = nullptr;
    file->viewSize = 0;
    file->bytes = nullptr;
    file->mappedEnd = 0;
}

void closeFile(FileView* file) {
    if (file->file < 0) return;
    close(descriptorOf(file));
    file->file = -1;
    file->size = 0;
}
