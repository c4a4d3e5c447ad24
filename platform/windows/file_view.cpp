// Files on Windows: opened with CreateFileA for reading, others reading
// too, and a view of a range of them mapped with CreateFileMappingA and
// MapViewOfFile.

#include <windows.h>

#include "platform/system.h"

namespace {

// True for a file on a disk that holds at least one byte; its size then
// goes to `size`. Pipes, consoles, devices and directories are none.
bool isNonEmptyDiskFile(HANDLE file, uint64_t* size) {
    BY_HANDLE_FILE_INFORMATION information;
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(file, &length) ||
        length.QuadPart <= 0) {
        return false;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

}  // namespace

bool systemOpenFile(const char* fileName, SystemFile* file, uint64_t* size) {
    HANDLE opened = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    if (isNonEmptyDiskFile(opened, size)) {
        file->file = opened;
        return true;
    }
    CloseHandle(opened);
    return false;
}

// A view's offset in the file: a multiple of 64 KiB on every Windows.
uint64_t systemMappingGranularity() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwAllocationGranularity;
}

const uint8_t* systemMapFile(SystemFile* file, uint64_t offset, size_t size) {
    // The mapping covers the file as it is; the view only the range.
    HANDLE mapping = CreateFileMappingA(file->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                               static_cast<DWORD>(offset & 0xffffffffu), static_cast<SIZE_T>(size));
    if (view == nullptr) {
        CloseHandle(mapping);
        return nullptr;
    }
    file->fileMapping = mapping;
    file->view = view;
    return static_cast<const uint8_t*>(view);
}

void systemUnmapFile(SystemFile* file) {
    UnmapViewOfFile(file->view);
    CloseHandle(file->fileMapping);
}

ptrdiff_t systemReadFilePart(const SystemFile* file, uint64_t offset, void* destination, size_t count) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile reads at most 4 GiB less one byte at a time: 1 GiB is asked at most.
    const DWORD asked = count < (DWORD{1} << 30) ? static_cast<DWORD>(count) : DWORD{1} << 30;
    DWORD got = 0;
    // Past the file's end, a read at an offset fails with ERROR_HANDLE_EOF.
    if (!ReadFile(file->file, destination, asked, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<ptrdiff_t>(got);
}

bool systemFileSize(const SystemFile* file, uint64_t* size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file->file, &length)) return false;
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

void systemCloseFile(SystemFile* file) { CloseHandle(file->file); }
