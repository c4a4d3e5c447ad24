// Builds bitmap files byte by byte, and patches their fields, for tests, the
// sample picture, the benchmarks and the fuzzer's seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(Bytes* bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Sizes of the headers the builder writes.
constexpr size_t fileHeaderBytes = 14;
constexpr size_t infoHeaderBytes = 40;
constexpr size_t coreHeaderBytes = 12;
// The end of the file header and the 40-byte header: where the masks, the
// colour table or, when there are neither, the pixels start.
constexpr size_t headersEnd = fileHeaderBytes + infoHeaderBytes;

// Offsets of fields from the start of their header, which are their offsets
// in a file without a file header. The core header's width and height are
// 16 bits, the info header's 32; biBitCount is 16 bits.
constexpr size_t headerSizeInHeader = 0;
constexpr size_t widthInHeader = 4;
constexpr size_t heightInHeader = 8;
constexpr size_t bitCountInHeader = 14;
constexpr size_t compressionInHeader = 16;
constexpr size_t sizeImageInHeader = 20;
constexpr size_t colorsUsedInHeader = 32;
constexpr size_t coreWidthInHeader = 4;
constexpr size_t coreHeightInHeader = 6;

// Offsets of fields in a file with the file header and the 40-byte header.
constexpr size_t pixelOffsetField = 10;
constexpr size_t headerSizeField = fileHeaderBytes + headerSizeInHeader;
constexpr size_t widthField = fileHeaderBytes + widthInHeader;
constexpr size_t heightField = fileHeaderBytes + heightInHeader;
constexpr size_t bitCountField = fileHeaderBytes + bitCountInHeader;
constexpr size_t compressionField = fileHeaderBytes + compressionInHeader;
constexpr size_t colorsUsedField = fileHeaderBytes + colorsUsedInHeader;

// What a bitmap file holds. Colours are 0xRRGGBB; `pixels` are the stored
// pixel bytes, rows padded as the encoding requires.
struct DibContents {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t sizeImage = 0;
    std::vector<uint32_t> masks;    // written after the header when present
    std::vector<uint32_t> palette;  // written after the masks
    Bytes pixels;
    bool withFileHeader = true;
    // Which info header: infoHeaderBytes, or coreHeaderBytes for the core
    // header, whose colour entries are 3 bytes.
    size_t headerSize = infoHeaderBytes;
};

// The bytes of the file, the pixels right after the tables.
inline Bytes buildBmp(const DibContents& dib) {
    Bytes header;
    if (dib.headerSize == coreHeaderBytes) {
        put32(&header, coreHeaderBytes);
        put16(&header, static_cast<uint32_t>(dib.width));
        put16(&header, static_cast<uint32_t>(dib.height));
        put16(&header, 1);
        put16(&header, dib.bitCount);
    } else {
        put32(&header, infoHeaderBytes);
        put32(&header, static_cast<uint32_t>(dib.width));
        put32(&header, static_cast<uint32_t>(dib.height));
        put16(&header, 1);
        put16(&header, dib.bitCount);
        put32(&header, dib.compression);
        put32(&header, dib.sizeImage);
        put32(&header, 2835);
        put32(&header, 2835);
        put32(&header, dib.colorsUsed);
        put32(&header, 0);
    }
    for (uint32_t mask : dib.masks) put32(&header, mask);
    for (uint32_t color : dib.palette) {
        header.push_back(static_cast<uint8_t>(color));
        header.push_back(static_cast<uint8_t>(color >> 8));
        header.push_back(static_cast<uint8_t>(color >> 16));
        if (dib.headerSize != coreHeaderBytes) header.push_back(0);
    }

    Bytes file;
    if (dib.withFileHeader) {
        uint32_t pixelOffset = static_cast<uint32_t>(fileHeaderBytes + header.size());
        file.push_back('B');
        file.push_back('M');
        put32(&file, pixelOffset + static_cast<uint32_t>(dib.pixels.size()));
        put32(&file, 0);
        put32(&file, pixelOffset);
    }
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), dib.pixels.begin(), dib.pixels.end());
    return file;
}

// Rows of pixel values (colour indices, or whole pixels of up to 32 bits,
// little-endian) packed at `bitCount` bits each, the first pixel in the
// highest bits of a byte, each row padded to 4 bytes.
inline Bytes packRows(const std::vector<std::vector<uint32_t>>& rows, int bitCount) {
    Bytes bytes;
    for (const std::vector<uint32_t>& row : rows) {
        size_t rowStart = bytes.size();
        if (bitCount >= 8) {
            for (uint32_t value : row) {
                for (int byte = 0; byte < bitCount / 8; ++byte)
                    bytes.push_back(static_cast<uint8_t>(value >> 8 * byte));
            }
        } else {
            int used = 8;
            for (uint32_t value : row) {
                if (used == 8) bytes.push_back(0), used = 0;
                used += bitCount;
                bytes.back() |= static_cast<uint8_t>(value << (8 - used));
            }
        }
        while ((bytes.size() - rowStart) % 4 != 0) bytes.push_back(0);
    }
    return bytes;
}

// The 4 bytes of a 32-bit field holding `value`.
inline Bytes bytes32(uint32_t value) {
    Bytes bytes;
    put32(&bytes, value);
    return bytes;
}

// `bytes` with the 32-bit field at `offset` set to `value`; a field that
// runs past the end is written only up to the end.
inline Bytes withField(Bytes bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> 8 * i);
    return bytes;
}

// The same for a 16-bit field.
inline Bytes withField16(Bytes bytes, size_t offset, uint16_t value) {
    for (size_t i = 0; i < 2 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> 8 * i);
    return bytes;
}

// The first `size` bytes of `bytes` (all of them when there are fewer).
inline Bytes truncated(Bytes bytes, size_t size) {
    if (size < bytes.size()) bytes.resize(size);
    return bytes;
}

inline bool writeBytes(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}
