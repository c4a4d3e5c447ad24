// Loading a bitmap file: copy and normalise its headers, map the range its
// pixels can occupy, have the platform convert them to 24 bits, then repack
// them as red, green, blue bytes.

#include <cstdlib>

#include "dib/dib.h"
#include "dib/error_texts.h"
#include "dib/little_endian.h"
#include "dib/load_steps.h"
#include "dib/normalized_dib.h"
#include "pixels/bgr24_picture.h"
#include "pixels/dib_conversion.h"
#include "pixels/rgb_repack.h"
#include "platform/file_view.h"
#include "platform/memory_blocks.h"
#include "platform/text_formatting.h"

namespace {

// A run-length stream's commands that do something each move the decoder
// forward, by a pixel or more along a row or to a later row: at most
// (width + 1) x height of them, then the end of the picture. None takes
// more than an absolute run of 255 pixels of 8 bits, 2 + 256 bytes.
constexpr uint64_t longestRunLengthCommand = 258;

uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The bytes from its start that the pixels of `header` can occupy: the rows
// of an uncompressed picture; for a run-length one, every command that can
// change a pixel (commands that change nothing, such as a run past the end
// of a row, could pad a stream without end; none is read past this bound).
uint64_t pixelBytesBound(const BitmapInfoHeader* header) {
    const uint64_t rows = bitmapRowCount(header->biHeight);
    if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4) {
        const uint64_t width = header->biWidth > 0 ? static_cast<uint64_t>(header->biWidth) : 0;
        uint64_t commands = saturatingProduct(width + 1, rows);
        uint64_t bytes = saturatingProduct(commands, longestRunLengthCommand);
        return bytes > UINT64_MAX - 2 ? UINT64_MAX : bytes + 2;
    }
    return saturatingProduct(bitmapRowStride(header->biWidth, header->biBitCount), rows);
}

// Everything one load obtains, each member empty until obtained.
struct LoadResources {
    FileView file;
    bool openFailed;
    NormalizedDib* description;
    BitmapInfoHeader* destinationHeader;
    Bgr24Picture* picture;
    uint8_t* outputPixels;
    RgbImage* record;
};

// Obtains, one after another, what the load needs, and reports the first
// failure; the caller releases whatever was obtained.
void loadInto(const char* fileName, LoadResources* load) {
    uint64_t fileSize = 0;
    if (!openFileForReading(fileName, &load->file, &fileSize)) {
        load->openFailed = true;
        return;
    }
    reachLoadStep(LoadStep::fileObtained);

    // One private copy of the file header and of the info header with its
    // masks, taken once: every decision and size below comes from it, and
    // the colour table is read once, into the description, whatever the
    // file holds by then.
    uint8_t headers[copiedHeadersSize];
    const uint64_t copied = fileSize < sizeof headers ? fileSize : sizeof headers;
    const FileRead headersRead = readFileBytes(&load->file, 0, headers, copied);
    if (headersRead == FileRead::failed) {  // it cannot be read, as if it could not be opened
        load->openFailed = true;
        return;
    }
    if (headersRead == FileRead::endedEarly) {
        // Cut short since it was opened: the conversion error, as when it is
        // cut later. Never as long as its size says (a sysfs file declares a
        // page and holds a line): too short for its headers.
        showErrorText(fileWasCutShort(&load->file) ? conversionErrorText : unknownFormatText);
        return;
    }
    reachLoadStep(LoadStep::headersCopied);

    // An optional file header, "BM", gives where the pixels start.
    bool hasFileHeader = copied >= 2 && headers[0] == 'B' && headers[1] == 'M';
    uint64_t headerOffset = hasFileHeader ? fileHeaderSize : 0;
    uint64_t pixelOffset = hasFileHeader ? readField32(headers, copied, 10) : 0;
    const uint8_t* infoHeader = headers + (headerOffset < copied ? headerOffset : copied);
    uint64_t headerCopied = headerOffset < copied ? copied - headerOffset : 0;
    uint64_t headerAvailable = headerOffset < fileSize ? fileSize - headerOffset : 0;

    uint16_t colorCount = dibColorCount(infoHeader, headerCopied);
    load->description = static_cast<NormalizedDib*>(allocateWorkingBlock(normalizedDibSize(colorCount)));
    if (load->description == nullptr) {
        showErrorText(outOfMemoryText);
        return;
    }

    // The 40-byte info header or the 12-byte core header, held whole by the file.
    uint32_t headerSize = readField32(infoHeader, headerCopied, 0);
    if ((headerSize != infoHeaderSize && headerSize != coreHeaderSize) || headerAvailable < headerSize) {
        showErrorText(unknownFormatText);
        return;
    }
    bool coreHeader = headerSize == coreHeaderSize;
    uint64_t tableOffset = coreHeader ? normalizeCoreHeader(infoHeader, colorCount, load->description)
                                      : normalizeInfoHeader(infoHeader, headerCopied, load->description);
    uint64_t tableBytes = (coreHeader ? 3 : sizeof(RgbQuad)) * uint64_t{colorCount};
    const FileRead tableRead =
        tableOffset + tableBytes > headerAvailable
            ? FileRead::endedEarly
            : readFileBytes(&load->file, headerOffset + tableOffset, load->description->colors, tableBytes);
    if (tableRead == FileRead::failed) {
        load->openFailed = true;
        return;
    }
    if (tableRead == FileRead::endedEarly) {
        showErrorText(conversionErrorText);
        return;
    }
    if (coreHeader) widenCoreColorEntries(load->description, colorCount);
    load->description->colorTableLength = colorCount;
    if (!hasFileHeader) pixelOffset = headerOffset + tableOffset + tableBytes;
    applyDibDefaults(load->description, colorCount);

    // Top-down pictures are converted into the same bottom-up rows as others.
    const BitmapInfoHeader* source = &load->description->header;
    uint64_t height = bitmapRowCount(source->biHeight);
    load->destinationHeader = static_cast<BitmapInfoHeader*>(allocateZeroedWorkingBlock(sizeof(BitmapInfoHeader)));
    if (load->destinationHeader == nullptr) {
        showErrorText(outOfMemoryText);
        return;
    }
    BitmapInfoHeader* destination = load->destinationHeader;
    uint64_t outputSize = height * static_cast<uint64_t>(int64_t{source->biWidth}) * 3;
    destination->biSize = infoHeaderSize;
    destination->biWidth = source->biWidth;
    destination->biHeight = static_cast<int32_t>(height);
    destination->biPlanes = 1;
    destination->biBitCount = 24;
    destination->biCompression = BI_RGB;
    destination->biSizeImage = static_cast<uint32_t>(outputSize);

    load->picture = createBgr24Picture(destination);
    if (load->picture == nullptr) {
        showErrorText(outOfMemoryText);
        return;
    }

    // Only the bytes the pixels can occupy are mapped, however large the file.
    uint64_t pixelsAvailable = pixelOffset < fileSize ? fileSize - pixelOffset : 0;
    const uint64_t pixelsBound = pixelBytesBound(source);
    if (pixelsBound < pixelsAvailable) pixelsAvailable = pixelsBound;
    const uint8_t* pixels = nullptr;
    if (pixelsAvailable > 0) {
        pixels = mapFileRange(&load->file, pixelOffset, pixelsAvailable);
        if (pixels == nullptr) {
            // A file cut short since it was opened may refuse the mapping
            // itself (Windows maps no view past a file's end): as when it is
            // cut while mapped, that is a conversion error; any other refusal
            // is the open failure.
            uint8_t lastByte;
            if (readFileBytes(&load->file, pixelOffset + pixelsAvailable - 1, &lastByte, 1) == FileRead::endedEarly) {
                showErrorText(conversionErrorText);
            } else {
                load->openFailed = true;
            }
            return;
        }
    }

    reachLoadStep(LoadStep::pixelsAboutToBeConverted);
    if (convertToBgr24(load->picture, destination->biHeight, pixels, pixelsAvailable, load->description) == 0 ||
        !fileStillHoldsMappedRange(&load->file)) {
        showErrorText(conversionErrorText);
        return;
    }

    load->outputPixels = static_cast<uint8_t*>(allocatePrefaultedResultBlock(outputSize));
    if (load->outputPixels == nullptr) {
        showErrorText(outOfMemoryText);
        return;
    }
    repackRows(load->picture, load->outputPixels);

    load->record = static_cast<RgbImage*>(allocatePrefaultedResultBlock(sizeof(RgbImage)));
    if (load->record == nullptr) {
        showErrorText(outOfMemoryText);
        return;
    }
    load->record->width = destination->biWidth;
    load->record->height = destination->biHeight;
    load->record->pixels = load->outputPixels;
}

}  // namespace

RgbImage* loadRgbImage(const char* fileName) {
    LoadResources load = {closedFileView, false, nullptr, nullptr, nullptr, nullptr, nullptr};
    loadInto(fileName, &load);

    deleteBgr24Picture(load.picture);
    releaseWorkingBlock(load.destinationHeader);
    releaseWorkingBlock(load.description);
    unmapFile(&load.file);
    closeFile(&load.file);
    if (load.record != nullptr) return load.record;

    free(load.outputPixels);
    if (load.openFailed) {
        char text[256];
        formatTextWithName(text, sizeof text, openFailureFormat, fileName);
        showErrorText(text);
    }
    return nullptr;
}
