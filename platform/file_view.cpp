/*
 * Opens, reads, maps and checks a file through the system layer, keeping in FileView what each
 * later call needs. Each acquisition asks the test seam first, so a test can make any one of them
 * fail. openFileForReading must succeed before the other calls; unmapFile and closeFile undo it.
 */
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
    // The start is rounded down to the granularity. With 4096, offset 10000 and count 500, the
    // mapping starts at 8192 and is 2308 bytes, and the caller gets mapping + 1808.
    const uint64_t mappingOffset = offset / granularity * granularity;
    const uint64_t mappingSize = offset - mappingOffset + count;
    // The SIZE_MAX check refuses what a 32-bit size_t cannot hold.
    if (count == 0 || offset + count > file->size || mappingSize > SIZE_MAX) return nullptr;
    const uint8_t* mapping = systemMapFile(&file->system, mappingOffset, static_cast<size_t>(mappingSize));
    if (mapping == nullptr) return nullptr;
    file->bytes = mapping + (offset - mappingOffset);
    file->mappedEnd = offset + count;
    return file->bytes;
}

FileRead readFileBytes(const FileView* file, uint64_t offset, void* destination, size_t count) {
    // A read may bring fewer bytes than asked for (a FUSE or network file,
    // a signal): the rest is read on from where it stopped.
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        const ptrdiff_t got = systemReadFilePart(&file->system, offset, bytes, fileReadSize(count));
        if (got < 0) return FileRead::failed;
        if (got == 0) return FileRead::endedEarly;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return FileRead::whole;
}

bool fileWasCutShort(const FileView* file) {
    uint64_t size = 0;
    // A size that can no longer be found counts as cut short.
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
    // A reopened view starts from size 0.
    file->size = 0;
}
