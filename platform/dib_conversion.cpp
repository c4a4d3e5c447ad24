/*
 * Converts a bitmap's pixel rows into a picture of three bytes per pixel, blue then green then
 * red, and hands run-length sources to the run-length decoder. convertToRgb24 checks the picture
 * and counts against the header and picks the path by biCompression. The uncompressed path fills
 * one shared set of tables: a palette for indexed depths, or masks and scale tables for 16- and
 * 32-bit pixels. It then checks that the bytes cover every source row and converts each row by its
 * bit depth.
 */
#include "platform/dib_conversion.h"

#include <cstring>

#include "platform/rle_decoding.h"

namespace {

// A colour as the 24-bit picture stores it: blue | green << 8 | red << 16.
using PackedColor = uint32_t;

// One colour channel of a BI_BITFIELDS pixel: its mask, where it starts, and
// for fields of up to 16 bits a table from field value to 0-255.
struct ChannelField {
    uint32_t mask;
    // Position of the mask's lowest set bit.
    int shift;
    uint32_t largestValue;  // 2^bits - 1; 0 for an empty mask
    // Filled only up to largestValue, and only when that is at most 0xFFFF; wider fields are
    // scaled pixel by pixel.
    uint8_t scaled[65536];
};

struct ConversionTables {
    PackedColor palette[256];
    ChannelField channels[3];  // red, green, blue
};

// Writes the packed colour's low three bytes, so the picture holds blue, green, red.
inline void storePixel(uint8_t* destination, PackedColor color) {
    destination[0] = static_cast<uint8_t>(color);
    destination[1] = static_cast<uint8_t>(color >> 8);
    destination[2] = static_cast<uint8_t>(color >> 16);
}

// The palette: entries the source holds, black for every index beyond them.
void buildPalette(const NormalizedDib* source, ConversionTables* tables) {
    // Only the low 16 bits of biClrUsed count, capped at 256: 300 gives 256, 0x10005 gives 5.
    uint32_t present = source->header.biClrUsed & 0xFFFF;
    if (present > 256) present = 256;
    for (uint32_t index = 0; index < 256; ++index) {
        const RgbQuad* entry = &source->colors[index];
        tables->palette[index] =
            index < present ? PackedColor{entry->rgbBlue} | PackedColor{entry->rgbGreen} << 8 |
                                  PackedColor{entry->rgbRed} << 16
                            : 0;
    }
}

// A field of n bits holding v becomes round(v * 255 / (2^n - 1)).
inline uint8_t scaleFieldValue(uint64_t value, uint64_t largestValue) {
    // Adding largestValue before dividing by twice it rounds halves up. For a 5-bit field holding
    // 16: (8160 + 31) / 62 = 132, which is 131.6 rounded. uint64_t keeps value * 510 from
    // overflowing for 32-bit fields.
    return static_cast<uint8_t>((value * 510 + largestValue) / (2 * largestValue));
}

// False for a mask whose bits are not contiguous.
bool buildChannelField(uint32_t mask, ChannelField* channel) {
    channel->mask = mask;
    channel->shift = 0;
    channel->largestValue = 0;
    // largestValue 0 makes channelValue give 0 for this channel.
    if (mask == 0) return true;
    while (((mask >> channel->shift) & 1) == 0) ++channel->shift;
    uint32_t field = mask >> channel->shift;
    // A run of ones has no bit in common with itself plus one. Mask 0x500 gives field 5, and 5 & 6
    // = 4, so it is refused; a full 32-bit field wraps field + 1 to 0 and passes.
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
    return channel->largestValue <= 0xFFFF ? channel->scaled[value]
                                           : scaleFieldValue(value, channel->largestValue);
}

void convertIndexedRow(const uint8_t* source, uint8_t* destination, int32_t width, int bitCount,
                       const ConversionTables* tables) {
    const uint32_t indexMask = (1u << bitCount) - 1;
    const int pixelsPerByte = 8 / bitCount;
    for (int32_t x = 0; x < width; ++x) {
        // At 4 bits the first pixel of a byte is its high nibble: x = 0 shifts by 4, x = 1 by 0.
        int shiftInByte = 8 - bitCount * (x % pixelsPerByte + 1);
        uint32_t index = (source[x / pixelsPerByte] >> shiftInByte) & indexMask;
        storePixel(destination + 3 * x, tables->palette[index]);
    }
}

void convertMaskedRow(const uint8_t* source, uint8_t* destination, int32_t width, int bytesPerPixel,
                      const ConversionTables* tables) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* bytes = source + bytesPerPixel * x;
        // Pixels are little-endian, 2 or 4 bytes each.
        uint32_t pixel = bytesPerPixel == 2 ? uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8
                                            : uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                                  uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
        uint8_t* pixelOut = destination + 3 * x;
        // channels is red, green, blue, so it is read backwards.
        pixelOut[0] = channelValue(&tables->channels[2], pixel);
        pixelOut[1] = channelValue(&tables->channels[1], pixel);
        pixelOut[2] = channelValue(&tables->channels[0], pixel);
    }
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
            buildPalette(source, tables);
            return true;
        case 24:
            // 24-bit rows are copied as they are and need no tables.
            return header->biCompression == BI_RGB;
        case 16:
        case 32:
            if (header->biCompression == BI_BITFIELDS) {
                memcpy(masks, source->colorMasks, sizeof masks);
            } else if (header->biCompression == BI_RGB && header->biBitCount == 16) {
                // 5 bits each of red, green and blue.
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            } else if (header->biCompression == BI_RGB) {
                // 8 bits each in the low 24 bits; the top byte is ignored.
                masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
            } else {
                return false;
            }
            for (int channel = 0; channel < 3; ++channel) {
                // One mask that is not contiguous refuses the whole source.
                if (!buildChannelField(masks[channel], &tables->channels[channel])) return false;
            }
            return true;
        default:
            return false;
    }
}

int32_t convertUncompressed(Rgb24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                            const NormalizedDib* source) {
    // Static, off the stack (about 197 KB); each call refills what it uses.
    static ConversionTables tables;
    if (!prepareUncompressed(source, &tables)) return 0;

    const BitmapInfoHeader* header = &source->header;
    const int bitCount = header->biBitCount;
    const int32_t width = picture->width;
    const uint64_t sourceRows = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
    const uint64_t rowBits = static_cast<uint64_t>(width) * bitCount;
    // Rows are padded to 4 bytes. Width 3 at 4 bits gives 12 bits: a stride of 4 bytes and a last
    // row of 2.
    const uint64_t rowStride = (rowBits + 31) / 32 * 4;
    // Every row converted must be present; the last needs no padding.
    const uint64_t lastRowBytes = (rowBits + 7) / 8;
    // convertToRgb24 guarantees sourceRows >= lineCount >= 1, so sourceRows - 1 cannot wrap. Every
    // source row is checked, not only those converted: 10 such rows need 4 * 9 + 2 = 38 bytes.
    if (rowStride * (sourceRows - 1) + lastRowBytes > available) return 0;

    for (int32_t line = 0; line < lineCount; ++line) {
        uint64_t sourceRow = header->biHeight < 0 ? sourceRows - 1 - line : static_cast<uint64_t>(line);
        const uint8_t* sourceBytes = pixels + sourceRow * rowStride;
        uint8_t* destination = picture->bits + static_cast<uint64_t>(line) * picture->rowStride;
        switch (bitCount) {
            case 24: memcpy(destination, sourceBytes, static_cast<uint64_t>(width) * 3); break;
            case 16:
            case 32: convertMaskedRow(sourceBytes, destination, width, bitCount / 8, &tables); break;
            default: convertIndexedRow(sourceBytes, destination, width, bitCount, &tables); break;
        }
    }
    return lineCount;
}

}  // namespace

int32_t convertToRgb24(Rgb24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                       const NormalizedDib* source) {
    const BitmapInfoHeader* header = &source->header;
    int64_t sourceRows = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
    // Refuses a missing picture, a width other than the header's, a line count outside 1 to both
    // the picture's and the source's height, and an empty stream.
    if (picture->bits == nullptr || header->biWidth != picture->width || lineCount <= 0 ||
        lineCount > picture->height || lineCount > sourceRows || available == 0) {
        return 0;
    }
    switch (header->biCompression) {
        case BI_RGB:
        case BI_BITFIELDS: return convertUncompressed(picture, lineCount, pixels, available, source);
        case BI_RLE8:
        case BI_RLE4: return decodeRunLengthToRgb24(picture, lineCount, pixels, available, source);
        default: return 0;
    }
}
