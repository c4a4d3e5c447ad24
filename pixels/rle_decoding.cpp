#include "pixels/rle_decoding.h"

#include <cstring>

#include "pixels/packed_palette.h"
#include "platform/memory_blocks.h"

// How the decoder writes fast: it only ever moves forward through the
// picture's memory (runs go right, rows go up), so every byte from its
// position (the cursor) on is still unwritten and must end up 0 unless a later
// run writes it. Runs are therefore stored in whole blocks of 16 pixels, and
// colours as 4- or 8-byte words, which may leave up to `slackBytes` of stray
// bytes beyond the cursor; the next run overwrites them, and before the cursor
// jumps (end of line, delta, the stream's end) they are cleared to 0. Near the
// picture's end, where a block would not fit, runs are stored pixel by pixel.

namespace {

constexpr uint32_t blockPixels = 16;
constexpr uint32_t blockBytes = 3 * blockPixels;
// Stray bytes a run may leave beyond the cursor.
constexpr uint64_t slackBytes = 2 * blockBytes;

struct RunLengthTables {
    // The palette: entries the source holds, black for every index beyond.
    PackedColor palette[256];
    // For each value byte of an encoded run, a block of 16 pixels of its
    // colour (8-bit) or of its two colours alternating, the high index first
    // (4-bit).
    uint8_t runBlocks[256][blockBytes];
    // For each byte of a 4-bit absolute run, its two pixels in the first six
    // of 8 bytes, the last two 0.
    uint64_t pixelPairs[256];
};

void buildTables(const NormalizedDib* source, int bitsPerPixel, RunLengthTables* tables) {
    buildPalette(source, tables->palette);
    for (uint32_t value = 0; value < 256; ++value) {
        PackedColor first = tables->palette[bitsPerPixel == 8 ? value : value >> 4];
        PackedColor second = tables->palette[bitsPerPixel == 8 ? value : value & 0xF];
        for (uint32_t pixel = 0; pixel < blockPixels; pixel += 2) {
            storePixel(tables->runBlocks[value] + 3 * pixel, first);
            storePixel(tables->runBlocks[value] + 3 * pixel + 3, second);
        }
        uint8_t pair[8] = {};
        storePixel(pair, first);
        storePixel(pair + 3, second);
        memcpy(&tables->pixelPairs[value], pair, sizeof pair);
    }
}

// Writes `count` pixels of the encoded run `block`: whole blocks where
// `room` (the bytes from `destination` to the picture's end) allows, else
// pixel by pixel.
inline void writeEncodedRun(uint8_t* destination, uint64_t room, uint32_t count, const uint8_t* block) {
    if (room >= 3 * uint64_t{count} + slackBytes) {
        memcpy(destination, block, blockBytes);
        memcpy(destination + blockBytes, block, blockBytes);
        for (uint32_t done = 2 * blockPixels; done < count; done += blockPixels) {
            memcpy(destination + 3 * done, block, blockBytes);
        }
    } else {
        for (uint32_t pixel = 0; pixel < count; ++pixel) {
            memcpy(destination + 3 * pixel, block + 3 * (pixel % blockPixels), 3);
        }
    }
}

// Writes `count` pixels of an 8-bit absolute run from `indices`, of which
// `readable` bytes may be read: four at a time where the stream and the room
// allow, else pixel by pixel.
inline void writeAbsoluteRun8(uint8_t* destination, uint64_t room, const uint8_t* indices, uint64_t readable,
                              uint32_t count, const RunLengthTables* tables) {
    if (room >= 3 * uint64_t{count} + slackBytes && readable >= uint64_t{count} + 3) {
        for (uint32_t pixel = 0; pixel < count; pixel += 4) {
            storeColorWord(destination + 3 * pixel, tables->palette[indices[pixel]]);
            storeColorWord(destination + 3 * pixel + 3, tables->palette[indices[pixel + 1]]);
            storeColorWord(destination + 3 * pixel + 6, tables->palette[indices[pixel + 2]]);
            storeColorWord(destination + 3 * pixel + 9, tables->palette[indices[pixel + 3]]);
        }
    } else {
        for (uint32_t pixel = 0; pixel < count; ++pixel) {
            storePixel(destination + 3 * pixel, tables->palette[indices[pixel]]);
        }
    }
}

// Writes `count` pixels of a 4-bit absolute run from `indices`, two to a
// byte, of which `readable` bytes may be read: four at a time where the
// stream and the room allow, else pixel by pixel.
inline void writeAbsoluteRun4(uint8_t* destination, uint64_t room, const uint8_t* indices, uint64_t readable,
                              uint32_t count, const RunLengthTables* tables) {
    if (room >= 3 * uint64_t{count} + slackBytes && readable >= uint64_t{count} / 2 + 2) {
        for (uint32_t pair = 0; pair < (count + 1) / 2; pair += 2) {
            memcpy(destination + 6 * pair, &tables->pixelPairs[indices[pair]], 8);
            memcpy(destination + 6 * pair + 6, &tables->pixelPairs[indices[pair + 1]], 8);
        }
    } else {
        for (uint32_t pixel = 0; pixel < count; ++pixel) {
            uint8_t pair = indices[pixel / 2];
            storePixel(destination + 3 * pixel, tables->palette[pixel % 2 == 0 ? pair >> 4 : pair & 0xF]);
        }
    }
}

// Clears the stray bytes runs may have left from `cursor` on.
inline void clearAhead(uint8_t* cursor, const uint8_t* pictureEnd) {
    uint64_t room = static_cast<uint64_t>(pictureEnd - cursor);
    memset(cursor, 0, room < slackBytes ? room : slackBytes);
}

inline uint32_t smaller(uint64_t a, uint32_t b) { return a < b ? static_cast<uint32_t>(a) : b; }

// Decodes a stream of `bitsPerPixel` (8 or 4) bits a pixel; returns where the
// cursor stopped.
template <int bitsPerPixel>
uint8_t* decodeStream(Bgr24Picture* picture, int32_t lineCount, const uint8_t* stream, uint64_t available,
                      const RunLengthTables* tables) {
    const uint8_t* const end = stream + available;
    const uint8_t* const pictureEnd = picture->bits + static_cast<uint64_t>(lineCount) * picture->rowStride;
    const uint32_t width = static_cast<uint32_t>(picture->width);
    uint32_t x = 0;
    int64_t y = 0;
    uint8_t* row = picture->bits;

    while (end - stream >= 2) {
        uint32_t count = stream[0];
        uint32_t value = stream[1];
        stream += 2;
        uint8_t* cursor = row + 3 * x;
        uint64_t room = static_cast<uint64_t>(pictureEnd - cursor);

        if (count != 0) {  // an encoded run
            uint32_t written = smaller(count, width - x);
            writeEncodedRun(cursor, room, written, tables->runBlocks[value]);
            x += written;
            continue;
        }

        switch (value) {
            case 0:  // end of line
                clearAhead(cursor, pictureEnd);
                x = 0;
                if (++y >= lineCount) return cursor;
                row += picture->rowStride;
                break;
            case 1:  // end of picture
                return cursor;
            case 2:  // delta: right and up
                if (end - stream < 2) return cursor;
                clearAhead(cursor, pictureEnd);
                x += smaller(stream[0], width - x);
                y += stream[1];
                stream += 2;
                if (y >= lineCount) return cursor;
                row = picture->bits + static_cast<uint64_t>(y) * picture->rowStride;
                break;
            default: {  // an absolute run of `value` pixels, padded to an even number of bytes
                count = value;
                uint64_t bytes = bitsPerPixel == 8 ? count : (count + 1) / 2;
                uint64_t present = smaller(static_cast<uint64_t>(end - stream), static_cast<uint32_t>(bytes));
                uint32_t presentPixels =
                    bitsPerPixel == 8 ? static_cast<uint32_t>(present) : smaller(present * 2, count);
                uint32_t written = smaller(presentPixels, width - x);
                if (bitsPerPixel == 8) {
                    writeAbsoluteRun8(cursor, room, stream, static_cast<uint64_t>(end - stream), written, tables);
                } else {
                    writeAbsoluteRun4(cursor, room, stream, static_cast<uint64_t>(end - stream), written, tables);
                }
                x += written;
                uint64_t padded = bytes + (bytes & 1);
                if (static_cast<uint64_t>(end - stream) < padded) return row + 3 * x;
                stream += padded;
                break;
            }
        }
    }
    return row + 3 * x;
}

}  // namespace

int32_t decodeRunLengthToBgr24(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                               const NormalizedDib* source) {
    const BitmapInfoHeader* header = &source->header;
    bool rle8 = header->biCompression == BI_RLE8 && header->biBitCount == 8;
    bool rle4 = header->biCompression == BI_RLE4 && header->biBitCount == 4;
    if ((!rle8 && !rle4) || header->biHeight < 0 || picture->bits == nullptr || picture->width <= 0 || lineCount <= 0 ||
        lineCount > picture->height) {
        return 0;
    }

    RunLengthTables tables;  // about 15 KB
    buildTables(source, rle8 ? 8 : 4, &tables);
    // A stream that writes every pixel by itself takes 2 bytes a pixel and 2
    // a row: have about that much of it read in at once, not a file's worth
    // of whatever follows.
    uint64_t likelyStreamBytes = static_cast<uint64_t>(lineCount) * (2 * static_cast<uint64_t>(picture->width) + 2) + 2;
    prefetchLargeRange(pixels, available < likelyStreamBytes ? available : likelyStreamBytes);
    uint8_t* cursor = rle8 ? decodeStream<8>(picture, lineCount, pixels, available, &tables)
                           : decodeStream<4>(picture, lineCount, pixels, available, &tables);
    clearAhead(cursor, picture->bits + static_cast<uint64_t>(lineCount) * picture->rowStride);
    return lineCount;
}
