/*
 * Measures what a load leaves behind by reading the process's own /proc entries: the descriptor
 * folder for open files, and the maps listing for mappings of a path.
 */
#include "tests/support/left_behind.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

int countOpenFiles() {
    DIR* listing = opendir("/proc/self/fd");
    int count = 0;
    while (readdir(listing) != nullptr) ++count;
    closedir(listing);
    return count;
}

int countMappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) count += line.find(path) != std::string::npos;
    return count;
}

uint64_t mappedBytesOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    uint64_t bytes = 0;
    while (std::getline(maps, line)) {
        if (line.find(path) == std::string::npos) continue;
        std::istringstream range(line);
        uint64_t start = 0, end = 0;
        char dash;
        // Each maps line begins "start-end" in hex; the path is matched as a substring anywhere on
        // the line.
        range >> std::hex >> start >> dash >> end;
        bytes += end - start;
    }
    return bytes;
}
