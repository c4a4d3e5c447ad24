#include "platform/file_view.h"

#include "platform/system.h"
#include "platform/test_seams.h"

bool openFileForReading(const char* fileName, FileView* file, uint64_t* size) {
    if (acquisitionMustFail()) return false;
    if (!systemOpenFile(fileName, &file->system, &file->size)) return false;
    file->open = true;
    *size = file->size;
    return true;
}

const uint8_t* mapFileRange(FileView* file, uint64_t offset, uint64_t count) {
    if (acquisitionMustFail()) return nullptr;
    // The mapping starts where the system lets it, at or before the range.
    const uint64_t granularity = systemMappingGranularity();
    const uint64_t mappingOffset = offset / granularity * granularity;
    const uint64_t mappingSize = offset - mappingOffset + count;
    if (count == 0 || offset + count > file->size || mappingSize > SIZE_MAX) return nullptr;
    const uint8_t* mapping = systemMapFile(&file->system, mappingOffset, static_cast<size_t>(mappingSize));
    if (mapping == nullptr) return nullptr;
    file->bytes = mapping + (offset - mappingOffset);
    file->mappedEnd = offset + count;
    return file->bytes;
}

FileRead readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count) {
    return systemReadFile(&file->system, offset, destination, count);
}

bool fileWasCutShort(const FileView* file) {
    uint64_t size = 0;
    return !systemFileSize(&file->system, &size) || size < file->size;
}

bool fileStillHoldsMappedRange(const FileView* file) {
    uint64_t size = 0;
    return systemFileSize(&file->system, &size) && size >= file->mappedEnd;
}

void unmapFile(FileView* file) {
    if (file->bytes == nullptr) return;
    systemUnmapFile(&file->system);
    file->bytes = nullptr;
    file->mappedEnd = 0;
}

void closeFile(FileView* file) {
    if (!file->open) return;
    systemCloseFile(&file->system);
    file->open = false;
    file->size = 0;
}
