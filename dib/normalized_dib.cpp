#include "dib/normalized_dib.h"

#include <cstring>

#include "dib/little_endian.h"

namespace {

uint16_t colorCountForBitCount(uint16_t bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 2: return 4;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

}  // namespace

size_t normalizedDibSize(uint16_t colorCount) {
    return offsetof(NormalizedDib, colors) + sizeof(RgbQuad) * (size_t{colorCount} + 1);
}

uint16_t dibColorCount(const uint8_t* infoHeader, uint64_t available) {
    if (readField32(infoHeader, available, 0) == coreHeaderSize) {
        return colorCountForBitCount(readField16(infoHeader, available, 10));
    }
    uint32_t colorsUsed = readField32(infoHeader, available, 32);
    if (colorsUsed != 0) return static_cast<uint16_t>(colorsUsed);
    return colorCountForBitCount(readField16(infoHeader, available, 14));
}

uint64_t normalizeInfoHeader(const uint8_t* infoHeader, uint64_t available, NormalizedDib* dib) {
    BitmapInfoHeader* header = &dib->header;
    header->biSize = infoHeaderSize;
    header->biWidth = static_cast<int32_t>(readField32(infoHeader, available, 4));
    header->biHeight = static_cast<int32_t>(readField32(infoHeader, available, 8));
    header->biPlanes = readField16(infoHeader, available, 12);
    header->biBitCount = readField16(infoHeader, available, 14);
    header->biCompression = readField32(infoHeader, available, 16);
    header->biSizeImage = readField32(infoHeader, available, 20);
    header->biXPelsPerMeter = static_cast<int32_t>(readField32(infoHeader, available, 24));
    header->biYPelsPerMeter = static_cast<int32_t>(readField32(infoHeader, available, 28));
    header->biClrUsed = readField32(infoHeader, available, 32);
    header->biClrImportant = readField32(infoHeader, available, 36);

    bool hasMasks = header->biCompression == BI_BITFIELDS;
    for (int channel = 0; channel < 3; ++channel) {
        dib->colorMasks[channel] = hasMasks ? readField32(infoHeader, available, infoHeaderSize + 4 * channel) : 0;
    }
    return infoHeaderSize + (hasMasks ? sizeof dib->colorMasks : 0);
}

uint64_t normalizeCoreHeader(const uint8_t* coreHeader, uint16_t colorCount, NormalizedDib* dib) {
    BitmapInfoHeader* header = &dib->header;
    header->biSize = infoHeaderSize;
    header->biWidth = readField16(coreHeader, coreHeaderSize, 4);
    header->biHeight = readField16(coreHeader, coreHeaderSize, 6);
    header->biPlanes = readField16(coreHeader, coreHeaderSize, 8);
    header->biBitCount = readField16(coreHeader, coreHeaderSize, 10);
    header->biCompression = BI_RGB;
    header->biSizeImage = 0;
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = colorCount;
    header->biClrImportant = colorCount;
    memset(dib->colorMasks, 0, sizeof dib->colorMasks);
    return coreHeaderSize;
}

void widenCoreColorEntries(NormalizedDib* dib, uint16_t colorCount) {
    // From the last entry down, so that no 3-byte entry is overwritten
    // before it is widened.
    const uint8_t* narrow = reinterpret_cast<const uint8_t*>(dib->colors);
    for (uint32_t index = colorCount; index-- > 0;) {
        const uint8_t* entry = narrow + 3 * index;
        dib->colors[index] = RgbQuad{entry[0], entry[1], entry[2], 0};
    }
}

void applyDibDefaults(NormalizedDib* dib, uint16_t colorCount) {
    BitmapInfoHeader* header = &dib->header;
    if (header->biSizeImage == 0) {
        // Only the low 32 bits are kept.
        uint64_t rowBytes = static_cast<uint64_t>(int64_t{header->biWidth} * header->biBitCount + 7) >> 3;
        header->biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<uint64_t>(int64_t{header->biHeight}));
    }
    if (header->biClrUsed == 0) header->biClrUsed = colorCount;
}
