// Files on a POSIX system: opened for reading only when regular
// (system_extensions.h), read with pread and mapped with mmap.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_extensions.h"
#include "platform/system.h"

// After openIfRegularFile, fstat checks the opened descriptor itself, so a file that is empty or
// not regular once open is closed and refused; on success the size is st_size as it stood at that
// moment.
bool systemOpenFile(const char* fileName, SystemFile* file, uint64_t* size) {
    int descriptor = openIfRegularFile(fileName);
    if (descriptor < 0) return false;
    struct stat opened;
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
    // The sequential advice only hints read-ahead; its result is ignored, so a refusal still
    // leaves the mapping usable.
    posix_madvise(mapping, size, POSIX_MADV_SEQUENTIAL);
    file->mapping = mapping;
    file->mappingSize = size;
    return static_cast<const uint8_t*>(mapping);
}

void systemUnmapFile(SystemFile* file) { munmap(file->mapping, file->mappingSize); }

// Retries only on EINTR; returns pread's count, which may be short of count or 0 at end of file,
// and -1 on any other error.
ptrdiff_t systemReadFilePart(const SystemFile* file, uint64_t offset, void* destination, size_t count) {
    ssize_t got;
    do {
        got = pread(file->descriptor, destination, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : got;
}

// The size is read afresh, so a file that shrank or grew since it was opened reports its current
// size.
bool systemFileSize(const SystemFile* file, uint64_t* size) {
    struct stat status;
    if (fstat(file->descriptor, &status) != 0) return false;
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

void systemCloseFile(SystemFile* file) { close(file->descriptor); }
