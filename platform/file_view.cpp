#include "platform/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fault_injection.h"

bool openFileForReading(const char* fileName, FileView* file) {
    if (acquisitionMustFail()) return false;
    file->descriptor = open(fileName, O_RDONLY | O_CLOEXEC);
    return file->descriptor >= 0;
}

bool mapWholeFile(FileView* file) {
    if (acquisitionMustFail()) return false;
    struct stat status;
    if (fstat(file->descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        return false;
    }
    size_t size = static_cast<size_t>(status.st_size);
    // The whole file is read front to back at once: have the kernel read it
    // ahead and fill the page tables now rather than fault page by page.
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file->descriptor, 0);
    if (bytes == MAP_FAILED) return false;
    madvise(bytes, size, MADV_SEQUENTIAL);
    file->bytes = static_cast<const uint8_t*>(bytes);
    file->size = size;
    return true;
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
