// Writes the project's sample picture: a 230 x 150 24-bit bitmap (a width
// that is not a multiple of 4) with a colour wheel of gradients and a frame.

#include <cmath>
#include <cstdio>

#include "tests/support/bmp_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.BMP\n", argv[0]);
        return 2;
    }
    DibContents dib;
    dib.width = 230;
    dib.height = 150;
    std::vector<std::vector<uint32_t>> rows;
    for (int y = 0; y < dib.height; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < dib.width; ++x) {
            bool frame = x < 4 || y < 4 || x >= dib.width - 4 || y >= dib.height - 4;
            double angle = std::atan2(y - dib.height / 2.0, x - dib.width / 2.0);
            auto wave = [&](double phase) { return static_cast<uint32_t>(127.5 + 127.5 * std::cos(angle + phase)); };
            uint32_t red = wave(0.0), green = wave(2.094), blue = wave(4.189);
            row.push_back(frame ? 0xFFFFFF : blue | green << 8 | red << 16);
        }
        rows.push_back(row);
    }
    dib.pixels = packRows(rows, 24);
    if (!writeBytes(argv[1], buildBmp(dib))) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
