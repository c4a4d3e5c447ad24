#include "tests/support/another_program.h"

#include <sys/mman.h>
#include <unistd.h>

bool resizeFileAsAnotherProgram(const std::string& path, uint64_t size) {
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

// A file of two pages, mapped, then cut to one: reading the second raises
// SIGBUS. The file has no name by then; the mapping keeps it.
bool makeVanishedPage(VanishedPage* pages) {
    char pattern[] = "/tmp/korvil-vanished-XXXXXX";
    int file = mkstemp(pattern);
    if (file < 0) return false;
    unlink(pattern);
    pages->pageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::string bytes(2 * pages->pageBytes, '\x5a');
    bool made = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    void* mapping = mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, file, 0);
    made = made && mapping != MAP_FAILED && ftruncate(file, static_cast<off_t>(pages->pageBytes)) == 0;
    close(file);
    if (mapping != MAP_FAILED) pages->bytes = static_cast<uint8_t*>(mapping);
    return made;
}

void removeVanishedPage(VanishedPage* pages) {
    if (pages->bytes != nullptr) munmap(pages->bytes, 2 * pages->pageBytes);
    pages->bytes = nullptr;
}
