// Files on a POSIX system: opened for reading only when regular
// (system_extensions.h), read with pread and mapped with mmap.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_extensions.h"
#include "platform/system.h"
#include "platform/test_seams.h"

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
    posix_madvise(mapping, size, POSIX_MADV_SEQUENTIAL);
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
