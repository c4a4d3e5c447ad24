// The loader's normalisation of a bitmap's headers, whichever it came with,
// into the NormalizedDib the conversion reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/bitmap_info.h"

// Sizes of the optional file header and of the two info headers the loader
// reads.
constexpr uint32_t fileHeaderSize = 14;
constexpr uint32_t infoHeaderSize = 40;
constexpr uint32_t coreHeaderSize = 12;

// The bytes at a file's start that hold all of its headers: the file header,
// the larger info header and the three masks that may follow it.
constexpr size_t copiedHeadersSize = fileHeaderSize + infoHeaderSize + 3 * sizeof(uint32_t);

// Bytes to allocate for a NormalizedDib of `colorCount` entries (with
// room for one entry more).
size_t normalizedDibSize(uint16_t colorCount);

// The number of colour entries that follow the info header at `infoHeader`
// (`available` bytes of the file from there on): from the bit count for the
// 12-byte header; otherwise the low 16 bits of a non-zero biClrUsed, or else
// from biBitCount. The bit count gives 2 for 1, 4 for 2, 16 for
// 4, 256 for 8, else 0.
uint16_t dibColorCount(const uint8_t* infoHeader, uint64_t available);

// Fills `dib`'s header and masks (for BI_BITFIELDS; else 0) from the 40-byte
// info header at `infoHeader`, of which `available` bytes are present (a
// field past them reads as 0). Returns where its colour table starts, from
// the header's start: after the masks, if any. The table, of 4-byte entries,
// is the caller's to read into `dib->colors`.
uint64_t normalizeInfoHeader(const uint8_t* infoHeader, uint64_t available, NormalizedDib* dib);

// Fills `dib`'s header from the 12-byte core header at `coreHeader`: its
// 16-bit unsigned width and height, its planes and bit count, no
// compression, the colour count as biClrUsed and biClrImportant, no masks.
// Returns where its colour table starts (right after it). The table, of
// 3-byte entries, is the caller's to read into the start of `dib->colors`
// and widen with widenCoreColorEntries.
uint64_t normalizeCoreHeader(const uint8_t* coreHeader, uint16_t colorCount, NormalizedDib* dib);

// Widens the `colorCount` 3-byte entries (blue, green, red) at the start of
// `dib->colors`, in place, into 4-byte ones with a fourth byte of 0.
void widenCoreColorEntries(NormalizedDib* dib, uint16_t colorCount);

// Fills in what the header left at 0: biSizeImage from the dimensions and bit
// count (rows not rounded), biClrUsed from the colour count. The description
// then holds the header as a reader of such headers expects it, though
// korvil's own steps read neither field.
void applyDibDefaults(NormalizedDib* dib, uint16_t colorCount);
