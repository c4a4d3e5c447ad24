// Windows' record of an open file and its mapping (see FileView in
// platform/file_view.h). The handles are kept as what HANDLE is, void*, so
// that those who include it need not include windows.h.
#pragma once

struct SystemFile {
    void* file;
    void* fileMapping;
    void* view;  // the view of whole pages around the range
};
