// The loader's normalisation of a bitmap's headers, whichever kind it came
// with, into the NormalizedDib the conversion reads: the kinds of info header
// it reads, in one table, each with its normaliser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/bitmap_info.h"

// Size of the optional file header.
constexpr uint32_t fileHeaderSize = 14;

// Colour counts by the bit-count rule, or by biClrUsed when that is set
// (normalized_dib.cpp).
uint16_t coreHeaderColorCount(const uint8_t* header, uint64_t available);
uint16_t infoHeaderColorCount(const uint8_t* header, uint64_t available);

// Fill `dib`'s header and masks (for BI_BITFIELDS; else 0) from the info
// header at `header`, of which `available` bytes are present (a field past
// them reads as 0), and return where its colour table starts, from the
// header's start. The table, of entries as its kind says, is the caller's to
// read into `dib->colors` and, for entries of fewer than 4 bytes, to widen
// with widenColorEntries.
//
// The 40-byte info header: its ten fields as they are; the masks of
// BI_BITFIELDS follow it, and the table follows them.
uint64_t normalizeInfoHeader(const uint8_t* header, uint64_t available, uint16_t colorCount, NormalizedDib* dib);
// The 12-byte core header: its 16-bit unsigned width and height, its planes
// and bit count, no compression, the colour count as biClrUsed and
// biClrImportant, no masks; the table follows it.
uint64_t normalizeCoreHeader(const uint8_t* header, uint64_t available, uint16_t colorCount, NormalizedDib* dib);

// A kind of info header, told from the others by its first field, its size.
struct HeaderKind {
    uint32_t size;
    // The bytes from the header's start its normaliser may read: the header
    // and whatever of its own follows it (the masks of the info header).
    uint32_t extent;
    // Bytes of one entry of its colour table in the file: blue, green, red,
    // and a fourth byte that nothing reads, if any.
    uint32_t colorEntrySize;
    uint16_t (*colorCount)(const uint8_t* header, uint64_t available);
    uint64_t (*normalize)(const uint8_t* header, uint64_t available, uint16_t colorCount, NormalizedDib* dib);
};

// Every kind the loader reads; a header of any other size is not a bitmap it
// knows.
constexpr HeaderKind headerKinds[] = {
    {40, 40 + 3 * sizeof(uint32_t), 4, infoHeaderColorCount, normalizeInfoHeader},
    {12, 12, 3, coreHeaderColorCount, normalizeCoreHeader},
};

// The kind whose header is `size` bytes, or null for none.
inline const HeaderKind* headerKindOfSize(uint32_t size) {
    for (const HeaderKind& kind : headerKinds) {
        if (kind.size == size) return &kind;
    }
    return nullptr;
}

constexpr uint32_t largestHeaderExtent() {
    uint32_t largest = 0;
    for (const HeaderKind& kind : headerKinds) largest = kind.extent > largest ? kind.extent : largest;
    return largest;
}

// The bytes at a file's start that hold all of its headers, whichever kind
// it has: the file header and the largest extent of an info header.
constexpr size_t copiedHeadersSize = fileHeaderSize + largestHeaderExtent();

// Bytes to allocate for a NormalizedDib of `colorCount` entries.
size_t normalizedDibSize(uint16_t colorCount);

// The number of colour entries that follow the info header at `infoHeader`
// (`available` bytes of the file from there on), by its kind's rule; for a
// header of a size no kind has, by the info header's: the low 16 bits of a
// non-zero biClrUsed, or else from biBitCount. The bit count gives 2 for 1,
// 4 for 2, 16 for 4, 256 for 8, else 0; the core header's always comes from
// it.
uint16_t dibColorCount(const uint8_t* infoHeader, uint64_t available);

// Widens the `colorCount` entries of `entrySize` bytes (blue, green, red
// first) at the start of `dib->colors`, in place, into 4-byte ones with a
// fourth byte of 0.
void widenColorEntries(NormalizedDib* dib, uint16_t colorCount, uint32_t entrySize);

// Fills in what the header left at 0: biSizeImage from the dimensions and bit
// count (rows not rounded), biClrUsed from the colour count. korvil's own
// steps read neither field: the description holds them as the loader has
// always promised a reader of such headers.
void applyDibDefaults(NormalizedDib* dib, uint16_t colorCount);
