#include "pixels/dib_conversion.h"

#include <cstdlib>
#include <cstring>

#include "pixels/packed_palette.h"
#include "pixels/rle_decoding.h"
#include "pixels/vector_steps.h"
#include "platform/memory_blocks.h"
#include "platform/page_fault_guard.h"

#if KORVIL_X86_VECTOR_STEPS
#include <immintrin.h>
#endif

namespace {

// One colour channel of a BI_BITFIELDS pixel: its mask, where it starts, and
// for fields of up to 16 bits a table from field value to 0-255.
struct ChannelField {
    uint32_t mask;
    int shift;
    uint32_t largestValue;  // 2^bits - 1; 0 for an empty mask
    uint8_t scaled[65536];
};

// How the rows of an uncompressed source are converted.
enum class RowConversion {
    copy24,         // 24 bits: the bytes as they are
    palette8,       // 8 bits: one palette look-up a pixel
    paletteBytes,   // 1, 2 and 4 bits: one look-up a source byte
    byteChannels,   // 32 bits whose channels are whole bytes (or empty)
    maskedChannels  // 16 and 32 bits, any contiguous masks
};

struct ConversionTables {
    RowConversion rowConversion;
    PackedColor palette[256];
    // For 1-, 2- and 4-bit sources, the pixels of each source byte value as
    // blue, green, red bytes: 8, 4 or 2 pixels, the first in the high bits.
    uint8_t paletteBytes[256][24];
    // For byteChannels: the byte of a 4-byte pixel holding blue, green and
    // red, or -1 for an empty channel; and the byte shuffle doing that for 4
    // pixels at once (0x80 writes 0).
    int8_t channelBytes[3];
    uint8_t channelShuffle[16];
    ChannelField channels[3];  // red, green, blue
};

// A field of n bits holding v becomes round(v * 255 / (2^n - 1)).
inline uint8_t scaleFieldValue(uint64_t value, uint64_t largestValue) {
    return static_cast<uint8_t>((value * 510 + largestValue) / (2 * largestValue));
}

// False for a mask whose bits are not contiguous.
bool buildChannelField(uint32_t mask, ChannelField* channel) {
    channel->mask = mask;
    channel->shift = 0;
    channel->largestValue = 0;
    if (mask == 0) return true;
    while (((mask >> channel->shift) & 1) == 0) ++channel->shift;
    uint32_t field = mask >> channel->shift;
    if ((field & (field + 1)) != 0) return false;
    channel->largestValue = field;
    if (field <= 0xFFFF) {
        for (uint32_t value = 0; value <= field; ++value) channel->scaled[value] = scaleFieldValue(value, field);
    }
    return true;
}

inline uint8_t channelValue(const ChannelField* channel, uint32_t pixel) {
    if (channel->largestValue == 0) return 0;
    uint32_t value = (pixel & channel->mask) >> channel->shift;
    return channel->largestValue <= 0xFFFF ? channel->scaled[value] : scaleFieldValue(value, channel->largestValue);
}

// For 1-, 2- and 4-bit sources: each byte value's pixels, first to last.
void buildPaletteBytes(int bitCount, ConversionTables* tables) {
    const uint32_t indexMask = (1u << bitCount) - 1;
    const int pixelsPerByte = 8 / bitCount;
    for (uint32_t byte = 0; byte < 256; ++byte) {
        for (int pixel = 0; pixel < pixelsPerByte; ++pixel) {
            uint32_t index = (byte >> (8 - bitCount * (pixel + 1))) & indexMask;
            storePixel(tables->paletteBytes[byte] + 3 * pixel, tables->palette[index]);
        }
    }
}

// The pixels of a source with `bitCount` of 1, 2 or 4: one look-up and one
// copy for each whole source byte, then pixel by pixel in the last, partly
// used byte.
template <int bitCount>
void convertPaletteBytesRow(const uint8_t* source, uint8_t* destination, int32_t width,
                            const ConversionTables* tables) {
    constexpr int pixelsPerByte = 8 / bitCount;
    constexpr size_t bytesPerSourceByte = 3 * pixelsPerByte;
    const int32_t wholeBytes = width / pixelsPerByte;
    for (int32_t at = 0; at < wholeBytes; ++at) {
        memcpy(destination + bytesPerSourceByte * at, tables->paletteBytes[source[at]], bytesPerSourceByte);
    }
    const uint32_t indexMask = (1u << bitCount) - 1;
    for (int32_t x = wholeBytes * pixelsPerByte; x < width; ++x) {
        int shiftInByte = 8 - bitCount * (x % pixelsPerByte + 1);
        uint32_t index = (source[x / pixelsPerByte] >> shiftInByte) & indexMask;
        storePixel(destination + 3 * x, tables->palette[index]);
    }
}

// 8 bits: each pixel's colour stored as 4 bytes, the last of which the next
// pixel overwrites; the row's last pixel as 3, so nothing is written past it.
void convertPalette8Row(const uint8_t* source, uint8_t* destination, int32_t width, const ConversionTables* tables) {
    const PackedColor* palette = tables->palette;
    int32_t x = 0;
    for (; x + 1 < width; ++x) storeColorWord(destination + 3 * x, palette[source[x]]);
    storePixel(destination + 3 * x, palette[source[x]]);
}

// 32-bit pixels whose channels are whole bytes, one pixel at a time.
void convertByteChannelPixels(const uint8_t* source, uint8_t* destination, int32_t count,
                              const ConversionTables* tables) {
    const int blue = tables->channelBytes[2], green = tables->channelBytes[1], red = tables->channelBytes[0];
    for (int32_t x = 0; x < count; ++x) {
        destination[0] = blue < 0 ? 0 : source[blue];
        destination[1] = green < 0 ? 0 : source[green];
        destination[2] = red < 0 ? 0 : source[red];
        source += 4;
        destination += 3;
    }
}

#if KORVIL_X86_VECTOR_STEPS
// The same, four pixels at a time: a 16-byte load, a byte shuffle and a
// 16-byte store whose last 4 bytes the next step overwrites. The steps stop
// while the store still fits in the row; the rest go one at a time.
__attribute__((target("ssse3"))) void convertByteChannelRowBy4Pixels(const uint8_t* source, uint8_t* destination,
                                                                     int32_t width, const ConversionTables* tables) {
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables->channelShuffle));
    int32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 3 * x), _mm_shuffle_epi8(pixels, shuffle));
    }
    convertByteChannelPixels(source + 4 * x, destination + 3 * x, width - x, tables);
}
#endif

void convertMaskedRow(const uint8_t* source, uint8_t* destination, int32_t width, int bytesPerPixel,
                      const ConversionTables* tables) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* bytes = source + bytesPerPixel * x;
        uint32_t pixel = bytesPerPixel == 2 ? uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8
                                            : uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                                  uint32_t{bytes[3]} << 24;
        uint8_t* pixelOut = destination + 3 * x;
        pixelOut[0] = channelValue(&tables->channels[2], pixel);
        pixelOut[1] = channelValue(&tables->channels[1], pixel);
        pixelOut[2] = channelValue(&tables->channels[0], pixel);
    }
}

// For 32-bit masks that each cover one whole byte or nothing (their 8-bit
// fields scale to themselves), sets up the byte positions and the shuffle
// and returns true.
bool prepareByteChannels(const uint32_t masks[3], ConversionTables* tables) {
    for (int channel = 0; channel < 3; ++channel) {
        tables->channelBytes[channel] = -1;
        for (int byte = 0; byte < 4; ++byte) {
            if (masks[channel] == uint32_t{0xFF} << 8 * byte) tables->channelBytes[channel] = static_cast<int8_t>(byte);
        }
        if (masks[channel] != 0 && tables->channelBytes[channel] < 0) return false;
    }
    for (int pixel = 0; pixel < 4; ++pixel) {
        for (int outputByte = 0; outputByte < 3; ++outputByte) {
            int byte = tables->channelBytes[2 - outputByte];
            tables->channelShuffle[3 * pixel + outputByte] = static_cast<uint8_t>(byte < 0 ? 0x80 : 4 * pixel + byte);
        }
    }
    memset(tables->channelShuffle + 12, 0x80, 4);
    return true;
}

// Sets up the tables for an uncompressed source; false for an encoding that
// is not read.
bool prepareUncompressed(const NormalizedDib* source, ConversionTables* tables) {
    const BitmapInfoHeader* header = &source->header;
    uint32_t masks[3];
    switch (header->biBitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
            if (header->biCompression != BI_RGB) return false;
            buildPalette(source, tables->palette);
            tables->rowConversion = header->biBitCount == 8 ? RowConversion::palette8 : RowConversion::paletteBytes;
            if (header->biBitCount != 8) buildPaletteBytes(header->biBitCount, tables);
            return true;
        case 24: tables->rowConversion = RowConversion::copy24; return header->biCompression == BI_RGB;
        case 16:
        case 32:
            if (header->biCompression == BI_BITFIELDS) {
                memcpy(masks, source->colorMasks, sizeof masks);
            } else if (header->biCompression == BI_RGB && header->biBitCount == 16) {
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            } else if (header->biCompression == BI_RGB) {
                masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
            } else {
                return false;
            }
            for (int channel = 0; channel < 3; ++channel) {
                if (!buildChannelField(masks[channel], &tables->channels[channel])) return false;
            }
            tables->rowConversion = header->biBitCount == 32 && prepareByteChannels(masks, tables)
                                        ? RowConversion::byteChannels
                                        : RowConversion::maskedChannels;
            return true;
        default: return false;
    }
}

void convertRow(const uint8_t* source, uint8_t* destination, int32_t width, int bitCount,
                [[maybe_unused]] bool vectorSteps, const ConversionTables* tables) {
    switch (tables->rowConversion) {
        case RowConversion::copy24: memcpy(destination, source, static_cast<uint64_t>(width) * 3); break;
        case RowConversion::palette8: convertPalette8Row(source, destination, width, tables); break;
        case RowConversion::paletteBytes:
            if (bitCount == 1) convertPaletteBytesRow<1>(source, destination, width, tables);
            if (bitCount == 2) convertPaletteBytesRow<2>(source, destination, width, tables);
            if (bitCount == 4) convertPaletteBytesRow<4>(source, destination, width, tables);
            break;
        case RowConversion::byteChannels:
#if KORVIL_X86_VECTOR_STEPS
            if (vectorSteps) {
                convertByteChannelRowBy4Pixels(source, destination, width, tables);
                break;
            }
#endif
            convertByteChannelPixels(source, destination, width, tables);
            break;
        case RowConversion::maskedChannels: convertMaskedRow(source, destination, width, bitCount / 8, tables); break;
    }
}

int32_t convertUncompressed(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                            const NormalizedDib* source, ConversionTables* tables) {
    if (!prepareUncompressed(source, tables)) return 0;

    const BitmapInfoHeader* header = &source->header;
    const int bitCount = header->biBitCount;
    const int32_t width = picture->width;
    const uint64_t sourceRows = bitmapRowCount(header->biHeight);
    const uint64_t rowStride = bitmapRowStride(width, header->biBitCount);
    // Every row converted must be present; the last needs no padding.
    const uint64_t lastRowBytes = (static_cast<uint64_t>(width) * bitCount + 7) / 8;
    if (rowStride * (sourceRows - 1) + lastRowBytes > available) return 0;

    // Every row will be read and written: have their pages brought in at once
    // rather than one by one as the rows reach them.
    prefetchLargeRange(pixels, rowStride * (sourceRows - 1) + lastRowBytes);
    prefaultLargeBlock(picture->bits, static_cast<uint64_t>(lineCount) * picture->rowStride);
    const bool vectorSteps = vectorStepsUsable();
    for (int32_t line = 0; line < lineCount; ++line) {
        uint64_t sourceRow = header->biHeight < 0 ? sourceRows - 1 - line : static_cast<uint64_t>(line);
        const uint8_t* sourceBytes = pixels + sourceRow * rowStride;
        uint8_t* destination = picture->bits + static_cast<uint64_t>(line) * picture->rowStride;
        convertRow(sourceBytes, destination, width, bitCount, vectorSteps, tables);
    }
    return lineCount;
}

// One conversion's arguments and its result, for the guarded read.
struct GuardedConversion {
    Bgr24Picture* picture;
    int32_t lineCount;
    const uint8_t* pixels;
    uint64_t available;
    const NormalizedDib* source;
    ConversionTables* tables;
    int32_t converted;
};

void convertPixels(void* context) {
    GuardedConversion* conversion = static_cast<GuardedConversion*>(context);
    conversion->converted = conversion->tables == nullptr
                                ? decodeRunLengthToBgr24(conversion->picture, conversion->lineCount, conversion->pixels,
                                                         conversion->available, conversion->source)
                                : convertUncompressed(conversion->picture, conversion->lineCount, conversion->pixels,
                                                      conversion->available, conversion->source, conversion->tables);
}

// Converts with `tables` (uncompressed) or without (run-length). The pixels
// may be those of a mapped file that another program cuts short meanwhile:
// reading a vanished page ends the conversion, as for a file that was short
// from the start.
int32_t convertGuarded(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                       const NormalizedDib* source, ConversionTables* tables) {
    GuardedConversion conversion = {picture, lineCount, pixels, available, source, tables, 0};
    if (!readUnderPageFaultGuard(pixels, available, convertPixels, &conversion)) return 0;
    return conversion.converted;
}

}  // namespace

int32_t convertToBgr24(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                       const NormalizedDib* source) {
    const BitmapInfoHeader* header = &source->header;
    if (picture->bits == nullptr || header->biWidth != picture->width || lineCount <= 0 ||
        lineCount > picture->height || static_cast<uint64_t>(lineCount) > bitmapRowCount(header->biHeight) ||
        available == 0) {
        return 0;
    }
    const bool runLength = header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4;
    if (!runLength && header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS) return 0;

    // The tables of an uncompressed conversion, about 200 KB, are this call's
    // own (the run-length decoder keeps its smaller ones on the stack).
    ConversionTables* tables = nullptr;
    if (!runLength) {
        tables = static_cast<ConversionTables*>(malloc(sizeof(ConversionTables)));
        if (tables == nullptr) return 0;
    }
    int32_t converted = convertGuarded(picture, lineCount, pixels, available, source, tables);
    free(tables);
    return converted;
}
