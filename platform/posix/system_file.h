// A POSIX system's record of an open file and its mapping (see FileView in
// platform/file_view.h).
#pragma once

#include <cstddef>

struct SystemFile {
    int descriptor;
    void* mapping;  // the whole pages mapped around the range
    size_t mappingSize;
};
