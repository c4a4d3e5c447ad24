// Builds bitmap files byte by byte, for tests, the sample picture, the
// benchmarks and the fuzzer's seeds.
#pragma once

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
    bool coreHeader = false;  // the 12-byte header with 3-byte colour entries
};

// The bytes of the file, the pixels right after the tables.
inline Bytes buildBmp(const DibContents& dib) {
    Bytes header;
    if (dib.coreHeader) {
        put32(&header, 12);
        put16(&header, static_cast<uint32_t>(dib.width));
        put16(&header, static_cast<uint32_t>(dib.height));
        put16(&header, 1);
        put16(&header, dib.bitCount);
    } else {
        put32(&header, 40);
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
        if (!dib.coreHeader) header.push_back(0);
    }

    Bytes file;
    if (dib.withFileHeader) {
        uint32_t pixelOffset = 14 + static_cast<uint32_t>(header.size());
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

inline bool writeBytes(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}
