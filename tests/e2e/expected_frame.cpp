/*
 * Builds the test pictures and the frame korvil's window should show for them, then compares
 * frames. expectedFrame draws each picture pixel as a zoom-by-zoom square, starting at the
 * promised corner and counting rows up from the bottom. It then stores those rows top-down, as a
 * grabbed window is. describeDifference reports a size mismatch first, else the count of differing
 * pixels and the first one.
 */
#include "tests/e2e/expected_frame.h"

#include <cstdio>

#include "tests/support/test_pictures.h"
#include "tests/support/visible_promises.h"

PictureRows distinctColours(int width, int height) {
    PictureRows rows(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit 0x80 keeps every pixel off black. Bits 8 of x and y go to blue bits 5 and 4, so
            // pixels stay distinct up to 512 by 512. Example: x=300, y=2 gives 0x2C02A2.
            uint32_t blue = 0x80 | (x >> 8) << 5 | (y >> 8) << 4 | ((x + 3 * y) & 0x0F);
            rows[y].push_back((x & 0xFF) << 16 | (y & 0xFF) << 8 | blue);
        }
    }
    return rows;
}

Bytes bitmapFile(const PictureRows& rows) {
    // rows must not be empty, since the width is taken from rows[0].
    return buildBmp(
        uncompressedPicture(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 24, rows));
}

Frame expectedFrame(const PictureRows& picture, int windowWidth, int windowHeight) {
    using promised::zoom;
    // From the window's lower-left corner, as OpenGL counts.
    const int cornerX = promised::cornerPixel(windowWidth), cornerY = promised::cornerPixel(windowHeight);
    Frame frame;
    frame.width = windowWidth;
    frame.height = windowHeight;
    frame.pixels.assign(static_cast<size_t>(windowWidth) * windowHeight, 0x000000);
    for (size_t row = 0; row < picture.size(); ++row) {
        for (size_t column = 0; column < picture[row].size(); ++column) {
            for (int cell = 0; cell < zoom * zoom; ++cell) {
                int x = cornerX + zoom * static_cast<int>(column) + cell % zoom;
                int yFromBottom = cornerY + zoom * static_cast<int>(row) + cell / zoom;
                if (x >= windowWidth || yFromBottom >= windowHeight) continue;  // clipped
                // Flips to top-down storage: yFromBottom 0 lands in the window's last stored row.
                frame.pixels[static_cast<size_t>(windowHeight - 1 - yFromBottom) * windowWidth + x] =
                    picture[row][column];
            }
        }
    }
    return frame;
}

std::string describeDifference(const Frame& expected, const Frame& actual) {
    char text[200];
    if (expected.width != actual.width || expected.height != actual.height) {
        snprintf(text, sizeof text, "window is %d x %d, expected %d x %d", actual.width, actual.height, expected.width,
                 expected.height);
        return text;
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        // The post-increment records first only at the first mismatch; the pixel vectors are the
        // same length because the sizes matched above.
        if (expected.pixels[i] != actual.pixels[i] && differing++ == 0) first = i;
    }
    if (differing == 0) return "";
    snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu) from the top left: 0x%06X, expected 0x%06X",
             differing, first % expected.width, first / expected.width, actual.pixels[first], expected.pixels[first]);
    return text;
}
