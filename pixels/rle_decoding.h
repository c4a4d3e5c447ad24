// Decoding of run-length encoded bitmaps (BI_RLE8 and BI_RLE4) into a 24-bit
// picture.
#pragma once

#include <cstdint>

#include "pixels/bgr24_picture.h"
#include "pixels/bitmap_info.h"

// Decodes the run-length stream at `pixels` (`available` bytes, nothing past
// them is read) of the picture that `source` describes into the bottom
// `lineCount` rows of the zero-filled `picture`, the stream's first row being
// the bottom one. 8-bit streams (BI_RLE8 with a bit count of 8) and 4-bit
// streams (BI_RLE4 with a bit count of 4) are read: encoded runs, absolute
// runs, end of line, end of picture and delta. A run past its row's end is
// clipped to the row; runs and deltas past the last row are ignored; pixels
// the stream never writes stay black, as do colour indices with no entry
// present. A stream that stops without its end marker keeps what it wrote.
//
// Returns `lineCount`, or 0 for a source it does not read: another encoding or
// bit count, or a negative height (run-length pictures are stored bottom-up).
int32_t decodeRunLengthToBgr24(Bgr24Picture* picture, int32_t lineCount, const uint8_t* pixels, uint64_t available,
                               const NormalizedDib* source);
