// Repacking a 24-bit picture's rows as the viewer draws them.
#pragma once

#include <cstdint>

#include "pixels/bgr24_picture.h"

// Writes the picture's pixels to `output` as red, green, blue bytes, rows in
// the same order and packed without the padding at their ends.
void repackRows(const Bgr24Picture* picture, uint8_t* output);
