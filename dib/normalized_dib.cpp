/*
 * Turns either a 12-byte core header with 16-bit fields or a longer info header into one
 * BitmapInfoHeader form, counts its colours, and fills in sizes the header left zero. Every field
 * goes through readField16 or readField32, so a field past the copied bytes reads as 0 instead of
 * faulting. The caller reads the colour table into the space normalizedDibSize reserves, then
 * widenColorEntries turns narrower entries into RgbQuads in place.
 */
#include "dib/normalized_dib.h"

#include <cstring>

#include "dib/little_endian.h"

namespace {

// The palette a depth implies: two to the bit count for 1, 2, 4 and 8 bits; any other depth, such
// as 24, has no table and gives 0.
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

// The bit count is at offset 10, and the count always comes from it.
uint16_t coreHeaderColorCount(const uint8_t* header, uint64_t available) {
    return colorCountForBitCount(readField16(header, available, 10));
}

// A non-zero biClrUsed at offset 32 wins, kept to its low 16 bits; only a zero one falls back to
// the bit count at offset 14.
uint16_t infoHeaderColorCount(const uint8_t* header, uint64_t available) {
    uint32_t colorsUsed = readField32(header, available, 32);
    if (colorsUsed != 0) return static_cast<uint16_t>(colorsUsed);
    return colorCountForBitCount(readField16(header, available, 14));
}

// Returns where the colour table starts: 40, or past the masks when the compression is
// BI_BITFIELDS.
uint64_t normalizeInfoHeader(const uint8_t* header, uint64_t available, uint16_t, NormalizedDib* dib) {
    BitmapInfoHeader* normalized = &dib->header;
    normalized->biSize = sizeof(BitmapInfoHeader);
    normalized->biWidth = static_cast<int32_t>(readField32(header, available, 4));
    normalized->biHeight = static_cast<int32_t>(readField32(header, available, 8));
    normalized->biPlanes = readField16(header, available, 12);
    normalized->biBitCount = readField16(header, available, 14);
    normalized->biCompression = readField32(header, available, 16);
    normalized->biSizeImage = readField32(header, available, 20);
    normalized->biXPelsPerMeter = static_cast<int32_t>(readField32(header, available, 24));
    normalized->biYPelsPerMeter = static_cast<int32_t>(readField32(header, available, 28));
    normalized->biClrUsed = readField32(header, available, 32);
    normalized->biClrImportant = readField32(header, available, 36);

    const uint64_t masksOffset = 40;
    // Other compressions leave every mask at zero.
    bool hasMasks = normalized->biCompression == BI_BITFIELDS;
    for (int channel = 0; channel < 3; ++channel) {
        dib->colorMasks[channel] = hasMasks ? readField32(header, available, masksOffset + 4 * channel) : 0;
    }
    return masksOffset + (hasMasks ? sizeof dib->colorMasks : 0);
}

// The 16-bit fields are unsigned, so width and height are never negative here; the table starts at
// 12.
uint64_t normalizeCoreHeader(const uint8_t* header, uint64_t available, uint16_t colorCount, NormalizedDib* dib) {
    BitmapInfoHeader* normalized = &dib->header;
    normalized->biSize = sizeof(BitmapInfoHeader);
    normalized->biWidth = readField16(header, available, 4);
    normalized->biHeight = readField16(header, available, 6);
    normalized->biPlanes = readField16(header, available, 8);
    normalized->biBitCount = readField16(header, available, 10);
    normalized->biCompression = BI_RGB;
    normalized->biSizeImage = 0;
    normalized->biXPelsPerMeter = 0;
    normalized->biYPelsPerMeter = 0;
    normalized->biClrUsed = colorCount;
    normalized->biClrImportant = colorCount;
    memset(dib->colorMasks, 0, sizeof dib->colorMasks);
    return 12;
}

// The fixed part up to colors, plus one RgbQuad for each colour.
size_t normalizedDibSize(uint16_t colorCount) {
    return offsetof(NormalizedDib, colors) + sizeof(RgbQuad) * size_t{colorCount};
}

// A size of no known kind is still counted as an info header, so a count exists before
// normalizeHeaders rejects that kind.
uint16_t dibColorCount(const uint8_t* infoHeader, uint64_t available) {
    const HeaderKind* kind = headerKindOfSize(readField32(infoHeader, available, 0));
    return kind != nullptr ? kind->colorCount(infoHeader, available) : infoHeaderColorCount(infoHeader, available);
}

void widenColorEntries(NormalizedDib* dib, uint16_t colorCount, uint32_t entrySize) {
    // From the last entry down, so that no narrow entry is overwritten
    // before it is widened.
    const uint8_t* narrow = reinterpret_cast<const uint8_t*>(dib->colors);
    // Entry i is read at entrySize × i, never below where its wide form goes, so only
    // already-widened entries get overwritten; zero colours loop no times.
    for (uint32_t index = colorCount; index-- > 0;) {
        const uint8_t* entry = narrow + entrySize * index;
        dib->colors[index] = RgbQuad{entry[0], entry[1], entry[2], 0};
    }
}

void applyDibDefaults(NormalizedDib* dib, uint16_t colorCount) {
    BitmapInfoHeader* header = &dib->header;
    // Row bits rounded up to bytes, times height, with no row padding: width 10 at 4 bits gives
    // (40 + 7) >> 3 = 5 bytes, so 20 rows give 100.
    if (header->biSizeImage == 0) {
        // Only the low 32 bits are kept.
        uint64_t rowBytes = static_cast<uint64_t>(int64_t{header->biWidth} * header->biBitCount + 7) >> 3;
        header->biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<uint64_t>(int64_t{header->biHeight}));
    }
    // A zero count takes the one the header kind gave.
    if (header->biClrUsed == 0) header->biClrUsed = colorCount;
}
