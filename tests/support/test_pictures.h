// Named constructors of the pictures that tests, the fuzzer's seeds, the
// benchmarks and the sample build: each fills the DibContents that buildBmp
// writes. Rows hold pixel values (colour indices, or whole pixels of up to 32
// bits), bottom row first, packed as packRows packs them; colours are
// 0xRRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/bmp_builder.h"

using PixelRows = std::vector<std::vector<uint32_t>>;

// An uncompressed (BI_RGB) picture with the 40-byte header: 16 bits as
// 5-5-5, 24 as stored, 32 as 8-8-8 and a spare byte, up to 8 as indices into
// `palette`, whose entries the file holds; biClrUsed is `colorsUsed` (0: as
// many as the bit count implies).
inline DibContents uncompressedPicture(int32_t width, int32_t height, uint16_t bitCount, const PixelRows& rows,
                                       const std::vector<uint32_t>& palette = {}, uint32_t colorsUsed = 0) {
    DibContents dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bitCount;
    dib.palette = palette;
    dib.colorsUsed = colorsUsed;
    dib.pixels = packRows(rows, bitCount);
    return dib;
}

// A BI_BITFIELDS picture: `masks` (red, green, blue) follow its header.
inline DibContents bitfieldsPicture(int32_t width, int32_t height, uint16_t bitCount, const PixelRows& rows,
                                    const std::vector<uint32_t>& masks) {
    DibContents dib = uncompressedPicture(width, height, bitCount, rows);
    dib.compression = 3;
    dib.masks = masks;
    return dib;
}

// A picture with the 12-byte core header, its colour table of 3-byte entries.
inline DibContents corePicture(int32_t width, int32_t height, uint16_t bitCount, const PixelRows& rows,
                               const std::vector<uint32_t>& palette = {}) {
    DibContents dib = uncompressedPicture(width, height, bitCount, rows, palette);
    dib.headerSize = coreHeaderBytes;
    return dib;
}

// A run-length picture of `stream`: BI_RLE8 at 8 bits, BI_RLE4 at 4. Its
// biClrUsed counts the entries of `palette`, and its biSizeImage the stream's
// bytes.
inline DibContents runLengthPicture(int32_t width, int32_t height, uint16_t bitCount, const Bytes& stream,
                                    const std::vector<uint32_t>& palette) {
    DibContents dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bitCount;
    dib.compression = bitCount == 8 ? 1 : 2;
    dib.palette = palette;
    dib.colorsUsed = static_cast<uint32_t>(palette.size());
    dib.sizeImage = static_cast<uint32_t>(stream.size());
    dib.pixels = stream;
    return dib;
}

// The header of `dib`, with its masks and colour table, alone: no file header
// and no pixels.
inline Bytes headersOnly(DibContents dib) {
    dib.withFileHeader = false;
    dib.pixels.clear();
    return buildBmp(dib);
}

// The 40-byte info header alone, of a picture without masks or table.
inline Bytes infoHeaderOnly(uint16_t bitCount, uint32_t colorsUsed, int32_t width = 10, int32_t height = 3) {
    return headersOnly(uncompressedPicture(width, height, bitCount, {}, {}, colorsUsed));
}
