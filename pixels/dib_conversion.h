// Conversion of a bitmap's pixels, in any encoding the viewer reads, into a
// 24-bit picture.
#pragma once

#include <cstdint>

#include "pixels/bgr24_picture.h"
#include "pixels/bitmap_info.h"

// Converts the bottom `lineCount` rows of the picture that `source` describes
// into `picture`, each pixel becoming its blue, green and red bytes; a source
// with a negative height is stored top row first and lands bottom row first.
// Its pixel data starts at `pixels`, of which `available` bytes are present,
// and nothing past them is read.
//
// Reads colour tables of 1, 2, 4 and 8 bits; 16 bits as 5-5-5; 24 bits; 32
// bits as 8-8-8 with the top byte ignored; and 16 and 32 bits with any three
// contiguous BI_BITFIELDS masks; and 8- and 4-bit run-length streams (BI_RLE8,
// BI_RLE4), stored bottom-up, whose unwritten pixels stay black. A colour index
// with no entry present is black.
//
// Returns the number of rows converted, or 0 when the source cannot be
// converted: another encoding, data that runs past `available`, or a picture
// without pixels.
int32_t convertToBgr24(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                       const NormalizedDib* source);
