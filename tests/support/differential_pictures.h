// Pictures made from a fixed seed for comparing the loader with other
// readers of the format, and the comparison itself (differential_test.cpp
// says what it leaves out, and why).
#pragma once

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/load_fixture.h"

// Pictures are drawn from this seed, always the same ones.
constexpr uint64_t differentialSeed = 0x6B6F7276696C;

// splitmix64: the same numbers on every machine and library.
struct Random {
    uint64_t state;
};

inline uint32_t nextRandom(Random* random) {
    uint64_t z = (random->state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// A number from 0 to `count` - 1.
inline uint32_t below(Random* random, uint32_t count) { return nextRandom(random) % count; }

// A number from `low` to `high`.
inline uint32_t between(Random* random, uint32_t low, uint32_t high) { return low + below(random, high - low + 1); }

enum class Masks {
    none,          // a colour table, or the masks the bit count implies
    narrowFields,  // BI_BITFIELDS: three fields of 1 to 8 bits, anywhere, in any order
    wholeBytes,    // BI_BITFIELDS: three of the pixel's bytes, in any order
};

struct PictureClass {
    const char* name;
    uint16_t bitCount;
    Masks masks;
    bool coreHeader;
};

// A picture made for the comparison, and what the comparison may take from
// it: how far each channel (red, green, blue) may part, and which pixels the
// format defines (all, when empty), bottom row first.
struct MadePicture {
    DibContents dib;
    int tolerance[3] = {0, 0, 0};
    std::vector<bool> defined;
};

// How far the two ways of scaling an n-bit field may part (see the top).
inline int scalingTolerance(uint32_t mask) {
    int bits = 0;
    for (; mask != 0; mask >>= 1) bits += mask & 1;
    return bits == 5 || bits == 6 ? 1 : 0;
}

inline std::vector<uint32_t> randomPalette(Random* random, uint32_t entries) {
    std::vector<uint32_t> palette;
    for (uint32_t entry = 0; entry < entries; ++entry) palette.push_back(nextRandom(random) & 0xFFFFFF);
    return palette;
}

// Red, green and blue masks of the kind asked for, in a pixel of `bitCount` bits.
inline std::vector<uint32_t> randomMasks(Random* random, Masks kind, int bitCount) {
    std::vector<uint32_t> masks(3);
    int order[3] = {0, 1, 2};
    for (int i = 2; i > 0; --i) std::swap(order[i], order[below(random, i + 1)]);
    if (kind == Masks::wholeBytes) {
        int skipped = static_cast<int>(below(random, 4));
        for (int i = 0, byte = 0; i < 3; ++i, ++byte) {
            if (byte == skipped) ++byte;
            masks[order[i]] = uint32_t{0xFF} << 8 * byte;
        }
        return masks;
    }
    int widths[3];
    int spare = bitCount;
    for (int& width : widths) {
        width = static_cast<int>(between(random, 1, 8));
        spare -= width;
    }
    while (spare < 0) {  // 16 bits hold three fields of up to 5 bits and more
        for (int& width : widths) {
            if (width > 1 && spare < 0) --width, ++spare;
        }
    }
    int shift = 0;
    for (int channel : order) {
        int gap = static_cast<int>(below(random, spare + 1));
        spare -= gap;
        shift += gap;
        masks[channel] = ((uint32_t{1} << widths[channel]) - 1) << shift;
        shift += widths[channel];
    }
    return masks;
}

inline MadePicture makeUncompressed(const PictureClass& kind, int32_t width, bool topDown, Random* random) {
    MadePicture made;
    const int32_t height = static_cast<int32_t>(between(random, 1, 4));
    const int bitCount = kind.bitCount;
    std::vector<uint32_t> palette, masks;
    uint32_t colorsUsed = 0;
    if (bitCount <= 8) {
        // A table of any size up to the bit count's; biClrUsed 0 says "all".
        uint32_t entries = kind.coreHeader ? 1u << bitCount : between(random, 1, 1u << bitCount);
        palette = randomPalette(random, entries);
        colorsUsed = entries == 1u << bitCount && below(random, 2) == 0 ? 0 : entries;
    } else if (kind.masks != Masks::none) {
        masks = randomMasks(random, kind.masks, bitCount);
        for (int channel = 0; channel < 3; ++channel) made.tolerance[channel] = scalingTolerance(masks[channel]);
    } else if (bitCount == 16) {
        for (int& tolerance : made.tolerance) tolerance = scalingTolerance(0x1F);
    }
    PixelRows rows(static_cast<size_t>(height));
    for (std::vector<uint32_t>& row : rows) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t value = bitCount <= 8 ? below(random, static_cast<uint32_t>(palette.size())) : nextRandom(random);
            row.push_back(bitCount == 32 ? value : value & ((uint32_t{1} << bitCount) - 1));
        }
    }
    if (topDown) rows = PixelRows(rows.rbegin(), rows.rend());
    const int32_t storedHeight = topDown ? -height : height;
    if (kind.coreHeader) {
        made.dib = corePicture(width, storedHeight, kind.bitCount, rows, palette);
    } else if (kind.masks != Masks::none) {
        made.dib = bitfieldsPicture(width, storedHeight, kind.bitCount, rows, masks);
    } else {
        made.dib = uncompressedPicture(width, storedHeight, kind.bitCount, rows, palette, colorsUsed);
    }
    return made;
}

// A run-length picture of `bitCount` (8 or 4) bits whose stream uses every
// command, each within the picture: encoded and absolute runs up to the row's
// end, deltas to a pixel of the picture, ends of line, and an end of the
// picture, now and then before its last row.
inline MadePicture makeRunLength(int bitCount, int32_t width, Random* random) {
    const int32_t height = static_cast<int32_t>(between(random, 1, 6));
    const uint32_t entries = between(random, 1, 1u << bitCount);
    std::vector<bool> defined(static_cast<size_t>(width) * height);
    auto index = [&] { return below(random, entries); };
    // A byte of two indices for 4 bits, one for 8.
    auto indexByte = [&] { return static_cast<uint8_t>(bitCount == 8 ? index() : index() << 4 | index()); };
    Bytes stream;
    int32_t x = 0, y = 0;
    while (y < height) {
        const uint32_t left = static_cast<uint32_t>(width - x);
        const uint32_t choice = below(random, 100);
        if (choice < 40 && left >= 1) {  // an encoded run
            uint32_t count = between(random, 1, left < 255 ? left : 255);
            stream.insert(stream.end(), {static_cast<uint8_t>(count), indexByte()});
            for (uint32_t i = 0; i < count; ++i) defined[static_cast<size_t>(y) * width + x++] = true;
        } else if (choice < 75 && left >= 3) {  // an absolute run, padded to an even number of bytes
            uint32_t count = between(random, 3, left < 255 ? left : 255);
            stream.insert(stream.end(), {0, static_cast<uint8_t>(count)});
            uint32_t bytes = bitCount == 8 ? count : (count + 1) / 2;
            for (uint32_t i = 0; i < bytes; ++i) {
                // The unused low half of an odd 4-bit run's last byte may hold anything.
                bool lastHalfUnused = bitCount == 4 && count % 2 == 1 && i == bytes - 1;
                stream.push_back(lastHalfUnused ? static_cast<uint8_t>(index() << 4 | below(random, 16)) : indexByte());
            }
            if (bytes % 2 == 1) stream.push_back(static_cast<uint8_t>(below(random, 256)));
            for (uint32_t i = 0; i < count; ++i) defined[static_cast<size_t>(y) * width + x++] = true;
        } else if (choice < 85) {  // a delta to a pixel of the picture
            uint32_t right = left == 0 ? 0 : below(random, left);
            uint32_t up = below(random, static_cast<uint32_t>(height - y));
            stream.insert(stream.end(), {0, 2, static_cast<uint8_t>(right), static_cast<uint8_t>(up)});
            x += static_cast<int32_t>(right);
            y += static_cast<int32_t>(up);
        } else if (choice < 99 || y == height - 1) {  // an end of line
            stream.insert(stream.end(), {0, 0});
            x = 0;
            ++y;
        } else {
            break;  // the end of the picture, early
        }
    }
    stream.insert(stream.end(), {0, 1});
    MadePicture made;
    made.dib = runLengthPicture(width, height, static_cast<uint16_t>(bitCount), stream, randomPalette(random, entries));
    made.defined = defined;
    return made;
}

// The peers' pictures as korvil gives them: 0xRRGGBB, bottom row first.
inline LoadOutcome fromTopDownRgb(const uint8_t* pixels, int width, int height, size_t rowBytes) {
    LoadOutcome outcome;
    outcome.loaded = true;
    outcome.width = width;
    outcome.height = height;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            outcome.colors.push_back(uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2]);
        }
    }
    return outcome;
}

inline LoadOutcome decodeWithStbImage(const Bytes& file) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
    if (pixels == nullptr) return {};
    LoadOutcome outcome = fromTopDownRgb(pixels, width, height, static_cast<size_t>(width) * 3);
    stbi_image_free(pixels);
    return outcome;
}

// Where korvil's picture parts from the peer's beyond what `made` allows,
// and where korvil shows a colour for a pixel the format leaves undefined
// (it shows black there); empty when nowhere.
inline std::string firstDifference(const LoadOutcome& korvil, const LoadOutcome& peer, const MadePicture& made) {
    std::ostringstream difference;
    if (korvil.width != peer.width || korvil.height != peer.height || korvil.colors.size() != peer.colors.size()) {
        difference << "korvil's picture is " << korvil.width << " x " << korvil.height << ", the peer's " << peer.width
                   << " x " << peer.height;
        return difference.str();
    }
    for (size_t i = 0; i < korvil.colors.size(); ++i) {
        bool defined = made.defined.empty() || made.defined[i];
        bool parts = false;
        for (int channel = 0; channel < 3; ++channel) {
            int shift = 16 - 8 * channel;
            int ours = static_cast<int>(korvil.colors[i] >> shift & 0xFF);
            int theirs = static_cast<int>(peer.colors[i] >> shift & 0xFF);
            parts = parts || abs(ours - theirs) > made.tolerance[channel];
        }
        if ((defined && parts) || (!defined && korvil.colors[i] != 0)) {
            difference << "at x " << i % korvil.width << ", y " << i / korvil.width << " (bottom row 0): korvil "
                       << std::hex << korvil.colors[i] << ", peer " << peer.colors[i]
                       << (defined ? "" : " (a pixel the stream never writes)");
            return difference.str();
        }
    }
    return "";
}

inline std::string describe(const char* name, int pictureNumber, const DibContents& dib) {
    std::ostringstream description;
    description << name << ", picture " << pictureNumber << " from seed " << std::hex << differentialSeed << std::dec
                << ": " << dib.width << " x " << dib.height;
    return description.str();
}

// Compares the loader (`loadWithKorvil`, a file's bytes to its outcome) with
// a peer (`decodeWithPeer`) on pictures of each of `classes` at every width
// from 1 to 70, in both row orders, drawn from `seed`; stops at the first
// picture they part on.
template <typename Load, typename Decode>
void compareUncompressed(const std::vector<PictureClass>& classes, uint64_t seed, Load loadWithKorvil,
                         Decode decodeWithPeer) {
    Random random = {seed};
    int pictureNumber = 0;
    for (const PictureClass& kind : classes) {
        for (int32_t width = 1; width <= 70; ++width) {
            for (bool topDown : {false, true}) {
                if (topDown && kind.coreHeader) continue;  // its height is unsigned
                const MadePicture made = makeUncompressed(kind, width, topDown, &random);
                const std::string name = describe(kind.name, ++pictureNumber, made.dib);
                const Bytes file = buildBmp(made.dib);
                const LoadOutcome korvil = loadWithKorvil(file);
                const LoadOutcome peer = decodeWithPeer(file);
                ASSERT_TRUE(korvil.loaded) << name;
                ASSERT_TRUE(peer.loaded) << name << ": the peer refused it";
                ASSERT_EQ(firstDifference(korvil, peer, made), "") << name;
            }
        }
    }
}
