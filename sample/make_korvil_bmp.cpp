// Writes the project's sample picture (sample_picture.h) as a 24-bit bitmap.

#include <cstdio>

#include "sample/sample_picture.h"
#include "tests/support/test_pictures.h"

int main(int argc, char** argv) {
    // Takes only the output path; anything else gets usage and status 2.
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.BMP\n", argv[0]);
        return 2;
    }
    PixelRows rows = samplePictureRows();
    // All rows share one width: the first's length gives it.
    int32_t width = static_cast<int32_t>(rows[0].size()), height = static_cast<int32_t>(rows.size());
    // A failed write reports the path's error, status 1.
    if (!writeBytes(argv[1], buildBmp(uncompressedPicture(width, height, 24, rows)))) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
