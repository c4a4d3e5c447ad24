#include "platform/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/test_seams.h"

bool openFileForReading(const char* fileName, FileView* file) {
    if (acquisitionMustFail()) return false;
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    file->descriptor = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return file->descriptor >= 0;
}

bool mapWholeFile(FileView* file) {
    if (acquisitionMustFail()) return false;
    struct stat status;
    if (fstat(file->descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        return false;
    }
    // On a 32-bit machine a file may be larger than the address space: only
    // its first 2 GiB (less a byte, so that any two of its pointers can be
    // subtracted) are mapped, as if it ended there.
    constexpr uint64_t largestMapping = PTRDIFF_MAX;
    const uint64_t fileSize = static_cast<uint64_t>(status.st_size);
    size_t size = static_cast<size_t>(fileSize < largestMapping ? fileSize : largestMapping);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file->descriptor, 0);
    if (bytes == MAP_FAILED) return false;
    madvise(bytes, size, MADV_SEQUENTIAL);
    file->bytes = static_cast<const uint8_t*>(bytes);
    file->size = size;
    return true;
}

bool readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        ssize_t got = pread(file->descriptor, bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool fileKeptItsSize(const FileView* file) {
    struct stat status;
    return fstat(file->descriptor, &status) == 0 && static_cast<uint64_t>(status.st_size) >= file->size;
}

void unmapFile(FileView* file) {
    if (file->bytes == nullptr) return;
    munmap(const_cast<uint8_t*>(file->bytes), file->size);
    file->bytes = nullptr;
    file->size = 0;
}

void closeFile(FileView* file) {
    if (file->descriptor < 0) return;
    close(file->descriptor);
    file->descriptor = -1;
}
