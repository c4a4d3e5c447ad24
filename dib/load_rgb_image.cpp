// Loading a bitmap file, one step after another: recognise its headers,
// normalise them into the description the conversion reads, convert its
// pixels to 24 bits, repack them as red, green, blue bytes; then release
// everything but the result, on one path, in a fixed order.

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

// Everything one load obtains, each member empty until obtained, and whether
// it failed as if the file could not be opened.
struct LoadResources {
    FileView file;
    bool openFailed;
    NormalizedDib* description;
    BitmapInfoHeader* destinationHeader;
    Bgr24Picture* picture;
    uint8_t* outputPixels;
    RgbImage* record;
};

// What the file's headers say, from one private copy of them taken once:
// every decision and size of the load comes from it, whatever the file holds
// later.
struct RecognizedFile {
    uint64_t size;
    uint8_t headers[copiedHeadersSize];  // the file's first bytes, as many as it has
    bool hasFileHeader;
    uint64_t headerOffset;      // where the info header starts in the file
    const uint8_t* infoHeader;  // the copy of it, of which infoHeaderCopied bytes are present
    uint64_t infoHeaderCopied;
    uint64_t infoHeaderAvailable;  // the file's bytes from the info header on
    uint16_t colorCount;
    uint64_t pixelOffset;  // from the file header, else right after the colour table
};

// Each step of a load returns false once it has failed: it has shown its
// text, or marked the open failure, whose text is shown after the release.
bool failWith(const char* text) {
    showErrorText(text);
    return false;
}

bool failToOpen(LoadResources* load) {
    load->openFailed = true;
    return false;
}

// Opens the file, copies its headers and finds in them the optional file
// header, where the info header starts and its colour count.
bool recognizeFile(const char* fileName, LoadResources* load, RecognizedFile* file) {
    if (!openFileForReading(fileName, &load->file, &file->size)) return failToOpen(load);
    reachLoadStep(LoadStep::fileObtained);

    const uint64_t copied = file->size < sizeof file->headers ? file->size : sizeof file->headers;
    const FileRead headersRead = readFileBytes(&load->file, 0, file->headers, copied);
    // A file that cannot be read is as one that could not be opened.
    if (headersRead == FileRead::failed) return failToOpen(load);
    // Cut short since it was opened: the conversion error, as when it is cut
    // later. Never as long as its size says (a sysfs file declares a page and
    // holds a line): too short for its headers.
    if (headersRead == FileRead::endedEarly) {
        return failWith(fileWasCutShort(&load->file) ? conversionErrorText : unknownFormatText);
    }
    reachLoadStep(LoadStep::headersCopied);

    // An optional file header, "BM", gives where the pixels start.
    file->hasFileHeader = copied >= 2 && file->headers[0] == 'B' && file->headers[1] == 'M';
    file->headerOffset = file->hasFileHeader ? fileHeaderSize : 0;
    file->pixelOffset = file->hasFileHeader ? readField32(file->headers, copied, 10) : 0;
    file->infoHeader = file->headers + (file->headerOffset < copied ? file->headerOffset : copied);
    file->infoHeaderCopied = file->headerOffset < copied ? copied - file->headerOffset : 0;
    file->infoHeaderAvailable = file->headerOffset < file->size ? file->size - file->headerOffset : 0;
    file->colorCount = dibColorCount(file->infoHeader, file->infoHeaderCopied);
    return true;
}

// Makes the description the conversion reads: the info header, of a kind the
// loader reads, normalised, and its colour table read once, into it.
bool normalizeHeaders(LoadResources* load, RecognizedFile* file) {
    // Allocated before the header's kind is known: a header of no known kind
    // gives "Out of memory." too when this fails.
    load->description = static_cast<NormalizedDib*>(allocateWorkingBlock(normalizedDibSize(file->colorCount)));
    if (load->description == nullptr) return failWith(outOfMemoryText);

    // A kind the loader reads, held whole by the file.
    const HeaderKind* kind = headerKindOfSize(readField32(file->infoHeader, file->infoHeaderCopied, 0));
    if (kind == nullptr || file->infoHeaderAvailable < kind->size) return failWith(unknownFormatText);
    const uint64_t tableOffset =
        kind->normalize(file->infoHeader, file->infoHeaderCopied, file->colorCount, load->description);
    const uint64_t tableBytes = uint64_t{kind->colorEntrySize} * file->colorCount;
    const FileRead tableRead =
        tableOffset + tableBytes > file->infoHeaderAvailable
            ? FileRead::endedEarly
            : readFileBytes(&load->file, file->headerOffset + tableOffset, load->description->colors, tableBytes);
    if (tableRead == FileRead::failed) return failToOpen(load);
    if (tableRead == FileRead::endedEarly) return failWith(conversionErrorText);
    if (kind->colorEntrySize != sizeof(RgbQuad)) {
        widenColorEntries(load->description, file->colorCount, kind->colorEntrySize);
    }
    load->description->colorTableLength = file->colorCount;
    if (!file->hasFileHeader) file->pixelOffset = file->headerOffset + tableOffset + tableBytes;
    applyDibDefaults(load->description, file->colorCount);
    return true;
}

// Maps the bytes of the file, from where its pixels start, that the pixels
// of `source` can occupy, however large the file: sets `pixels` to them
// (null for none) and `available` to their count.
bool mapPixels(LoadResources* load, const RecognizedFile* file, const BitmapInfoHeader* source, const uint8_t** pixels,
               uint64_t* available) {
    *available = file->pixelOffset < file->size ? file->size - file->pixelOffset : 0;
    const uint64_t bound = pixelBytesBound(source);
    if (bound < *available) *available = bound;
    *pixels = nullptr;
    if (*available == 0) return true;
    *pixels = mapFileRange(&load->file, file->pixelOffset, *available);
    if (*pixels != nullptr) return true;
    // A file cut short since it was opened may refuse the mapping itself
    // (Windows maps no view past a file's end): as when it is cut while
    // mapped, that is a conversion error; any other refusal is the open
    // failure.
    uint8_t lastByte;
    if (readFileBytes(&load->file, file->pixelOffset + *available - 1, &lastByte, 1) == FileRead::endedEarly) {
        return failWith(conversionErrorText);
    }
    return failToOpen(load);
}

// Converts the pixels into a 24-bit picture, top-down ones into the same
// bottom-up rows as others.
bool convertPixels(LoadResources* load, const RecognizedFile* file) {
    const BitmapInfoHeader* source = &load->description->header;
    load->destinationHeader = static_cast<BitmapInfoHeader*>(allocateZeroedWorkingBlock(sizeof(BitmapInfoHeader)));
    if (load->destinationHeader == nullptr) return failWith(outOfMemoryText);
    // Described whole, as the loader has always described its 24-bit
    // picture, though the picture is made from its width and height alone.
    BitmapInfoHeader* destination = load->destinationHeader;
    const uint64_t height = bitmapRowCount(source->biHeight);
    destination->biSize = sizeof(BitmapInfoHeader);
    destination->biWidth = source->biWidth;
    destination->biHeight = static_cast<int32_t>(height);
    destination->biPlanes = 1;
    destination->biBitCount = 24;
    destination->biCompression = BI_RGB;
    destination->biSizeImage = static_cast<uint32_t>(height * static_cast<uint64_t>(int64_t{source->biWidth}) * 3);

    load->picture = createBgr24Picture(destination);
    if (load->picture == nullptr) return failWith(outOfMemoryText);

    const uint8_t* pixels;
    uint64_t available;
    if (!mapPixels(load, file, source, &pixels, &available)) return false;
    reachLoadStep(LoadStep::pixelsAboutToBeConverted);
    if (convertToBgr24(load->picture, destination->biHeight, pixels, available, load->description) == 0 ||
        !fileStillHoldsMappedRange(&load->file)) {
        return failWith(conversionErrorText);
    }
    return true;
}

// Repacks the converted rows as red, green, blue bytes into the result: its
// pixels, then its record.
bool repackResult(LoadResources* load) {
    const BitmapInfoHeader* destination = load->destinationHeader;
    const uint64_t outputSize =
        bitmapRowCount(destination->biHeight) * static_cast<uint64_t>(int64_t{destination->biWidth}) * 3;
    load->outputPixels = static_cast<uint8_t*>(allocatePrefaultedResultBlock(outputSize));
    if (load->outputPixels == nullptr) return failWith(outOfMemoryText);
    repackRows(load->picture, load->outputPixels);

    load->record = static_cast<RgbImage*>(allocatePrefaultedResultBlock(sizeof(RgbImage)));
    if (load->record == nullptr) return failWith(outOfMemoryText);
    load->record->width = destination->biWidth;
    load->record->height = destination->biHeight;
    load->record->pixels = load->outputPixels;
    return true;
}

// Releases, in this order, whatever the load obtained but the result.
void releaseResources(LoadResources* load) {
    deleteBgr24Picture(load->picture);
    releaseWorkingBlock(load->destinationHeader);
    releaseWorkingBlock(load->description);
    unmapFile(&load->file);
    closeFile(&load->file);
}

}  // namespace

RgbImage* loadRgbImage(const char* fileName) {
    LoadResources load = {closedFileView, false, nullptr, nullptr, nullptr, nullptr, nullptr};
    RecognizedFile file;
    // Each step runs once the one before it has succeeded.
    const bool loaded = recognizeFile(fileName, &load, &file) && normalizeHeaders(&load, &file) &&
                        convertPixels(&load, &file) && repackResult(&load);

    releaseResources(&load);
    if (loaded) return load.record;

    free(load.outputPixels);
    if (load.openFailed) {
        char text[256];
        formatTextWithName(text, sizeof text, openFailureFormat, fileName);
        showErrorText(text);
    }
    return nullptr;
}
