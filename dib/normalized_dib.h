// The loader's working description of a picture, whatever header it came
// with, as the conversion reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap_info.h"

// Sizes of the two info headers the loader reads.
constexpr uint32_t infoHeaderSize = 40;
constexpr uint32_t coreHeaderSize = 12;

// A 40-byte info header, the three colour masks of a BI_BITFIELDS picture,
// then biClrUsed modulo 65,536 colour entries (the colour count).
struct NormalizedDib {
    BitmapInfoHeader header;
    uint32_t colorMasks[3];  // red, green, blue; 0 unless BI_BITFIELDS
    RgbQuad colors[];
};

// Bytes to allocate for a NormalizedDib of `colorCount` entries (with room
// for one entry more).
size_t normalizedDibSize(uint16_t colorCount);

// The number of colour entries that follow the info header at `infoHeader`
// (`available` bytes of the file from there on): from the bit count for the
// 12-byte header; otherwise the low 16 bits of a non-zero biClrUsed, or else
// from biBitCount. The bit count gives 2 for 1, 16 for 4, 256 for 8, else 0.
uint16_t dibColorCount(const uint8_t* infoHeader, uint64_t available);

// Fills `dib` from the 40-byte info header at `infoHeader`, which the file
// holds whole, with its masks (BI_BITFIELDS) and `colorCount` colour entries.
// Returns the bytes the header and its tables take, or 0 when the tables run
// past the file's end.
uint64_t normalizeInfoHeader(const uint8_t* infoHeader, uint64_t available, uint16_t colorCount, NormalizedDib* dib);

// Fills `dib` from the 12-byte core header at `coreHeader`, which the file
// holds whole: its 16-bit unsigned width and height, its planes and bit
// count, no compression, the colour count as biClrUsed and biClrImportant,
// and its `colorCount` 3-byte colour entries widened to 4 bytes. Returns the
// bytes the header and its colour table take, or 0 when the table runs past
// the file's end.
uint64_t normalizeCoreHeader(const uint8_t* coreHeader, uint64_t available, uint16_t colorCount, NormalizedDib* dib);

// Fills in what the header left at 0: biSizeImage from the dimensions and bit
// count (rows not rounded), biClrUsed from the colour count.
void applyDibDefaults(NormalizedDib* dib, uint16_t colorCount);
