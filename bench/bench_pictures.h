// The pictures the benchmarks load, generated at run time: uncompressed
// pictures of noise at 1, 8, 24 and 32 bits, and an 8-bit run-length picture
// of runs of varying lengths with absolute runs among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/bitmap_info.h"
#include "tests/support/test_pictures.h"

// A generator of noise, fast enough for pictures of tens of megabytes.
struct NoiseSource {
    uint64_t state = 0x9E3779B97F4A7C15u;
};

inline uint64_t nextNoise(NoiseSource* noise) {
    noise->state ^= noise->state << 13;
    noise->state ^= noise->state >> 7;
    noise->state ^= noise->state << 17;
    return noise->state;
}

// A palette of `count` colours spread over the colour cube, none black.
inline std::vector<uint32_t> benchPalette(uint32_t count) {
    std::vector<uint32_t> palette;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t red = 40 + index * 37 % 216, green = 40 + index * 91 % 216, blue = 40 + index * 151 % 216;
        palette.push_back(red << 16 | green << 8 | blue);
    }
    return palette;
}

// An uncompressed picture of noise: `bitCount` 1 and 8 use a palette of
// 2 and 256 colours, 24 and 32 are stored colours (32 as 8-8-8 and a spare
// byte). Rows are padded to 4 bytes.
inline Bytes makeNoiseBmp(int32_t width, int32_t height, uint16_t bitCount) {
    DibContents dib = uncompressedPicture(width, height, bitCount, {},
                                          bitCount <= 8 ? benchPalette(1u << bitCount) : std::vector<uint32_t>{});
    uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(width)} * bitCount + 31) / 32 * 4;
    dib.pixels.resize(rowBytes * static_cast<uint32_t>(height));
    NoiseSource noise;
    for (size_t at = 0; at < dib.pixels.size(); at += 8) {
        uint64_t bits = nextNoise(&noise);
        for (size_t byte = 0; byte < 8 && at + byte < dib.pixels.size(); ++byte) {
            dib.pixels[at + byte] = static_cast<uint8_t>(bits >> 8 * byte);
        }
    }
    return buildBmp(dib);
}

// An 8-bit run-length picture (256 colours). Each row is a sequence of
// encoded runs, mostly short (1 to 32 pixels) and now and then long (64 to
// 255), with an absolute run of 3 to 66 pixels about every eighth time, and
// ends with an end of line; the last row ends with the end of the picture.
inline Bytes makeRle8Bmp(int32_t width, int32_t height) {
    NoiseSource noise;
    Bytes stream;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        while (x < width) {
            uint64_t choice = nextNoise(&noise);
            int32_t left = width - x;
            if (choice % 8 == 0 && left >= 3) {
                int32_t count = 3 + static_cast<int32_t>(choice >> 8 & 63);
                if (count > left) count = left;
                stream.push_back(0);
                stream.push_back(static_cast<uint8_t>(count));
                for (int32_t i = 0; i < count; ++i) stream.push_back(static_cast<uint8_t>(choice >> (16 + i % 40)));
                if (count % 2 != 0) stream.push_back(0);
                x += count;
            } else {
                bool longRun = (choice >> 3) % 4 == 0;
                int32_t count = longRun ? 64 + static_cast<int32_t>(choice >> 8 & 0xFF) % 192
                                        : 1 + static_cast<int32_t>(choice >> 8 & 31);
                if (count > left) count = left;
                stream.push_back(static_cast<uint8_t>(count));
                stream.push_back(static_cast<uint8_t>(choice >> 24));
                x += count;
            }
        }
        stream.push_back(0);
        stream.push_back(y + 1 < height ? 0 : 1);
    }
    return buildBmp(runLengthPicture(width, height, 8, stream, benchPalette(256)));
}
