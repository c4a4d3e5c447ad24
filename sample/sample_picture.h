// The project's sample picture: 230 x 150 pixels (a width whose rows of 24
// bits are no multiple of 4 bytes), a colour wheel of gradients in a white
// frame. Its writer makes KORVIL.BMP of it; the end-to-end tests show it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The picture's colours as 0xRRGGBB, bottom row first.
inline std::vector<std::vector<uint32_t>> samplePictureRows() {
    const int width = 230, height = 150;
    std::vector<std::vector<uint32_t>> rows;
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
    return rows;
}
