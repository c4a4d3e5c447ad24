// Writes the project's sample picture: a 230 x 150 24-bit bitmap (a width
// that is not a multiple of 4) with a colour wheel of gradients and a frame.

#include <cmath>
#include <cstdio>

#include "tests/support/test_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.BMP\n", argv[0]);
        return 2;
    }
    const int width = 230, height = 150;
    PixelRows rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < width; ++x) {
            bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            double angle = std::atan2(y - height / 2.0, x - width / 2.0);
            auto wave = [&](double phase) { return static_cast<uint32_t>(127.5 + 127.5 * std::cos(angle + phase)); };
            uint32_t red = wave(0.0), green = wave(2.094), blue = wave(4.189);
            row.push_back(frame ? 0xFFFFFF : blue | green << 8 | red << 16);
        }
        rows.push_back(row);
    }
    if (!writeBytes(argv[1], buildBmp(uncompressedPicture(width, height, 24, rows)))) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
