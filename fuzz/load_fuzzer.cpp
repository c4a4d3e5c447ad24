// Fuzz target for the picture loader. Each input becomes the contents of a
// file in memory, which loadRgbImage then opens and loads as it would
// KORVIL.BMP, with the texts it shows recorded instead of shown.
//
// An input is one mode byte followed by the file's bytes. A mode byte from 1
// to 15 makes that acquisition of the load (1 opening the file, 2 to 4 its
// working blocks and picture, 5 mapping its pixels, and so on) fail as if the
// system had refused it. A mode byte from 16 on
// has the file change under the load, as another program writing it would,
// at one of the moments the load offers (once the file is opened, once its
// headers are copied, just before its pixels are converted): cut short, grown
// or rewritten from some offset on (see changeForMode). 0 leaves it alone.
//
// After every load it checks what must hold whatever the file holds and
// however it changes: a load that fails shows exactly one of the loader's
// texts, the right one for a failed acquisition, and never the open-failure
// text for a file that opened;
// a picture comes with no text, a positive width and height and a pixel block
// of width x height x 3 bytes; no file descriptor is left open. The
// sanitizers and libFuzzer's leak check watch everything else.
//
// Inputs that declare a picture of more than 1 MiB, yet within the loader's
// 1 GiB bound, are passed over. A few bytes of run-length stream can make the
// loader fill and repack up to 1 GiB: work that only grows with the picture,
// that under the sanitizers takes seconds, and that would turn every such
// input into a timeout and slow the search a hundredfold. Pictures beyond the
// bound are still loaded (the loader refuses them before that work), and no
// row or offset computation differs between 1 MiB and 1 GiB: all stay far
// below 2^31. The time of the largest loads is the benchmarks' business.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dib/dib.h"
#include "dib/load_steps.h"
#include "pixels/bgr24_picture.h"
#include "pixels/bitmap_info.h"
#include "platform/test_seams.h"
#include "tests/support/visible_promises.h"

namespace {

constexpr uint8_t lastFailingAcquisition = 15;
// The acquisition that maps the pixels, after the file, the bitmap
// description, the destination header and the 24-bit picture.
constexpr int mappingAcquisition = 5;
constexpr uint64_t largestFuzzedPictureBytes = uint64_t{1} << 20;
// The largest picture korvil promises to load (3 bytes a pixel): 1 GiB.
constexpr uint64_t promisedLargestPictureBytes = uint64_t{1} << 30;

int memoryFile = -1;
char memoryFilePath[64];
char openFailureText[128];

int textsShown;
bool captionWasError;
char lastText[512];

void recordText(const char* caption, const char* text) {
    ++textsShown;
    captionWasError = strcmp(caption, promised::boxCaption) == 0;
    snprintf(lastText, sizeof lastText, "%s", text);
}

[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "load_fuzzer: %s (last text: \"%s\")\n", what, textsShown > 0 ? lastText : "");
    abort();
}

// The descriptor the next open would get: one more than expected after a load
// means the load left one open.
int lowestFreeDescriptor() {
    int descriptor = dup(memoryFile);
    if (descriptor < 0) fail("cannot duplicate a descriptor");
    close(descriptor);
    return descriptor;
}

uint32_t fieldAt(const uint8_t* bytes, size_t size, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= offset + i < size ? uint32_t{bytes[offset + i]} << 8 * i : 0;
    return value;
}

// The bytes of 24-bit rows, padded to 4, of the picture the file declares in
// its 40-byte or 12-byte header; 0 when it declares no pixels.
uint64_t declaredPictureBytes(const uint8_t* file, size_t size) {
    size_t header = size >= 2 && file[0] == 'B' && file[1] == 'M' ? 14 : 0;
    int32_t width, height;
    if (fieldAt(file, size, header, 4) == 12) {
        width = int32_t(fieldAt(file, size, header + 4, 2));
        height = int32_t(fieldAt(file, size, header + 6, 2));
    } else {
        width = int32_t(fieldAt(file, size, header + 4, 4));
        height = int32_t(fieldAt(file, size, header + 8, 4));
    }
    return bitmapRowStride(width, 24) * bitmapRowCount(height);
}

// How the file changes during the load, for a mode byte from 16 on.
enum class ChangeKind { cut, grow, rewrite };
struct FileChange {
    LoadStep step;
    ChangeKind kind;
    uint32_t amount;  // 0 to 26: where the file is cut or rewritten, in 27ths of it, or how much it grows
};

FileChange changeForMode(uint8_t mode) {
    uint32_t value = mode - 16u;
    FileChange change;
    change.step = static_cast<LoadStep>(value % 3);
    change.kind = static_cast<ChangeKind>(value / 3 % 3);
    change.amount = value / 9;
    return change;
}

FileChange pendingChange;
bool changePending = false;
const uint8_t* memoryFileBytes;  // as written before the load
size_t memoryFileSize;

void changeMemoryFile(LoadStep step) {
    if (!changePending || step != pendingChange.step) return;
    changePending = false;
    size_t offset = memoryFileSize * pendingChange.amount / 27;
    switch (pendingChange.kind) {
        case ChangeKind::cut:
            if (ftruncate(memoryFile, static_cast<off_t>(offset)) != 0) fail("cannot cut the in-memory file");
            break;
        case ChangeKind::grow: {
            off_t grown = static_cast<off_t>(memoryFileSize + 4096 * (pendingChange.amount + 1));
            if (ftruncate(memoryFile, grown) != 0) fail("cannot grow the in-memory file");
            break;
        }
        case ChangeKind::rewrite: {
            // The bytes from the offset on, each inverted.
            size_t count = memoryFileSize - offset;
            uint8_t* inverted = static_cast<uint8_t*>(malloc(count + 1));
            for (size_t i = 0; i < count; ++i) inverted[i] = static_cast<uint8_t>(~memoryFileBytes[offset + i]);
            bool written =
                pwrite(memoryFile, inverted, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
            free(inverted);
            if (!written) fail("cannot rewrite the in-memory file");
            break;
        }
    }
}

void writeMemoryFile(const uint8_t* bytes, size_t size) {
    if (ftruncate(memoryFile, static_cast<off_t>(size)) != 0) fail("cannot size the in-memory file");
    size_t written = 0;
    while (written < size) {
        ssize_t count = pwrite(memoryFile, bytes + written, size - written, static_cast<off_t>(written));
        if (count <= 0) fail("cannot write the in-memory file");
        written += static_cast<size_t>(count);
    }
}

bool isLoaderText(const char* text) {
    return strcmp(text, promised::outOfMemoryText) == 0 || strcmp(text, promised::unknownFormatText) == 0 ||
           strcmp(text, promised::conversionErrorText) == 0 || strcmp(text, openFailureText) == 0;
}

void checkFailedLoad(size_t fileSize, int injectedFailure) {
    if (textsShown != 1) fail("a failed load must show exactly one text");
    if (!captionWasError) fail("a text shown under a caption other than \"Error\"");
    if (!isLoaderText(lastText)) fail("a text that is none of the loader's");
    bool openFailed = strcmp(lastText, openFailureText) == 0;
    if (injectedFailure == 1 || injectedFailure == mappingAcquisition || (injectedFailure == 0 && fileSize == 0)) {
        if (!openFailed) fail("a file that could not be opened or mapped must give the open-failure text");
    } else if (injectedFailure != 0) {
        if (strcmp(lastText, promised::outOfMemoryText) != 0) fail("a refused allocation must give the out-of-memory text");
    } else if (openFailed) {
        fail("the open-failure text for a file that was opened and mapped");
    }
}

void checkAndReleasePicture(RgbImage* image, int injectedFailure) {
    if (textsShown != 0) fail("a picture must come without a text");
    if (injectedFailure != 0) fail("a picture although an acquisition failed");
    if (image->width <= 0 || image->height <= 0) fail("a picture without pixels");
    uint64_t pixelBytes = uint64_t(image->width) * uint64_t(image->height) * 3;
    if (pixelBytes > promisedLargestPictureBytes) fail("a picture larger than 1 GiB");
    // The whole block must be there: its last byte too.
    volatile uint8_t sink = image->pixels[0];
    sink = image->pixels[pixelBytes - 1];
    (void)sink;
    free(image->pixels);
    free(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryFile = memfd_create("korvil-fuzz-input", MFD_CLOEXEC);
    if (memoryFile < 0) fail("cannot create the in-memory file");
    snprintf(memoryFilePath, sizeof memoryFilePath, "/proc/self/fd/%d", memoryFile);
    snprintf(openFailureText, sizeof openFailureText, "%s", promised::openFailureTextFor(memoryFilePath).c_str());
    messageBoxRecorder = recordText;
    loadStepReached = changeMemoryFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t mode = size > 0 ? data[0] : 0;
    const uint8_t* file = size > 0 ? data + 1 : data;
    size_t fileSize = size > 0 ? size - 1 : 0;
    uint64_t pictureBytes = declaredPictureBytes(file, fileSize);
    if (pictureBytes > largestFuzzedPictureBytes && pictureBytes <= promisedLargestPictureBytes) return 0;
    writeMemoryFile(file, fileSize);

    int countdown = mode >= 1 && mode <= lastFailingAcquisition ? mode : 0;
    memoryFileBytes = file;
    memoryFileSize = fileSize;
    changePending = mode > lastFailingAcquisition;
    if (changePending) pendingChange = changeForMode(mode);
    textsShown = 0;
    captionWasError = false;
    int freeDescriptor = lowestFreeDescriptor();

    failingAcquisitionCountdown = countdown;
    RgbImage* image = loadRgbImage(memoryFilePath);
    // The countdown reaches 0 only when the acquisition it names was made and failed.
    int injectedFailure = countdown != 0 && failingAcquisitionCountdown == 0 ? countdown : 0;
    failingAcquisitionCountdown = 0;

    if (lowestFreeDescriptor() != freeDescriptor) fail("the load left a file descriptor open");
    if (image == nullptr) {
        checkFailedLoad(fileSize, injectedFailure);
    } else {
        checkAndReleasePicture(image, injectedFailure);
    }
    return 0;
}
