// What a load may leave behind, besides heap blocks (the leak checker's):
// open files, and mappings of the file it read.
#pragma once

#include <cstdint>
#include <string>

// The files (descriptors, handles) the process holds open.
int countOpenFiles();

// The mappings of the file at `path` in the process, and the bytes they
// span, in whole pages.
int countMappingsOf(const std::string& path);
uint64_t mappedBytesOf(const std::string& path);
