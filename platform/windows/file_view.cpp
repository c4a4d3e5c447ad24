// Files on Windows: opened with CreateFileA for reading, others reading
// too, and a view of a range of them mapped with CreateFileMappingA and
// MapViewOfFile.

#include "platform/file_view.h"

#include <windows.h>

#include "platform/test_seams.h"

namespace {

HANDLE handleOf(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

intptr_t valueOf(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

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

// The granularity of a view's offset in the file: 64 KiB on every Windows.
uint64_t viewOffsetGranularity() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwAllocationGranularity;
}

}  // namespace

bool openFileForReading(const char* fileName, FileView* file) {
    if (acquisitionMustFail()) return false;
    HANDLE opened = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    uint64_t size = 0;
    if (!isNonEmptyDiskFile(opened, &size)) {
        CloseHandle(opened);
        return false;
    }
    file->file = valueOf(opened);
    file->size = size;
    return true;
}

bool mapFileRange(FileView* file, uint64_t offset, uint64_t count) {
    if (acquisitionMustFail()) return false;
    const uint64_t granularity = viewOffsetGranularity();
    const uint64_t viewOffset = offset / granularity * granularity;
    const uint64_t viewSize = offset - viewOffset + count;
    if (count == 0 || offset + count > file->size || viewSize > SIZE_MAX) return false;
    // The mapping covers the file as it is; the view only the range.
    HANDLE mapping = CreateFileMappingA(handleOf(file->file), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return false;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(viewOffset >> 32),
                               static_cast<DWORD>(viewOffset & 0xffffffffu), static_cast<SIZE_T>(viewSize));
    if (view == nullptr) {
        CloseHandle(mapping);
        return false;
    }
    file->fileMapping = valueOf(mapping);
    file->view = view;
    file->viewSize = static_cast<size_t>(viewSize);
    file->bytes = static_cast<const uint8_t*>(view) + (offset - viewOffset);
    file->mappedEnd = offset + count;
    return true;
}

bool readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD asked = count < (DWORD{1} << 30) ? static_cast<DWORD>(count) : DWORD{1} << 30;
        DWORD got = 0;
        if (!ReadFile(handleOf(file->file), bytes, asked, &got, &at) || got == 0) return false;
        bytes += got;
        offset += got;
        count -= got;
    }
    return true;
}

bool fileStillHoldsMappedRange(const FileView* file) {
    LARGE_INTEGER length;
    return GetFileSizeEx(handleOf(file->file), &length) && static_cast<uint64_t>(length.QuadPart) >= file->mappedEnd;
}

void unmapFile(FileView* file) {
    if (file->view != nullptr) UnmapViewOfFile(file->view);
    if (file->fileMapping != -1) CloseHandle(handleOf(file->fileMapping));
    file->fileMapping = -1;
    file->view = nullptr;
    file->viewSize = 0;
    file->bytes = nullptr;
    file->mappedEnd = 0;
}

void closeFile(FileView* file) {
    if (file->file == -1) return;
    CloseHandle(handleOf(file->file));
    file->file = -1;
    file->size = 0;
}
