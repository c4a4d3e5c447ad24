// What is not a regular file, and a file that another program cuts short
// while its pixels are mapped, or rewrites while it loads: a prompt text or a
// picture made of bytes the file held, never a hang, a crash or a read
// outside the file, and nothing left behind. (Cut short or grown before the
// pixels are mapped, on every system: cut_or_grown_file_test.cpp.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dib/load_steps.h"
#include "platform/page_fault_guard.h"
#include "platform/test_seams.h"
#include "tests/support/linux/unreadable_file.h"
#include "tests/support/load_fixture.h"

namespace {

const char* const conversion = promised::conversionErrorText;

using NotAFile = LoaderTest;

TEST_F(NotAFile, GivesTheOpenFailureTextAtOnce) {
    const std::string openFailure = promised::openFailureTextFor(path);
    const int descriptorsBefore = countOpenFiles();
    const char* const kinds[] = {"FIFO without a writer", "socket", "directory", "character device"};
    for (const char* kind : kinds) {
        std::string name = kind;
        int socketDescriptor = -1;
        if (name == "FIFO without a writer") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (name == "socket") {
            socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            memcpy(address.sun_path, path.c_str(), path.size() + 1);
            ASSERT_EQ(bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(listen(socketDescriptor, 1), 0);
        } else if (name == "directory") {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else {
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        }

        LoadOutcome outcome = loadFile();
        EXPECT_FALSE(outcome.loaded) << kind;
        EXPECT_EQ(outcome.texts, std::vector<std::string>{openFailure}) << kind;

        if (socketDescriptor >= 0) close(socketDescriptor);
        if (name == "directory") {
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
        EXPECT_EQ(countOpenFiles(), descriptorsBefore) << kind;
    }
}

// A change that another program makes to the file at one moment of the load.
// A file that holds less than its size says, as a sysfs attribute does (a
// page declared, a line held): no bitmap, too short for its headers, the
// same as a file of that line alone.
TEST_F(NotAFile, AFileHoldingLessThanItsSizeSaysIsAnUnknownFormat) {
    const char* const attribute = "/sys/devices/system/cpu/online";
    struct stat status;
    char held[64];
    int descriptor = open(attribute, O_RDONLY);
    const ssize_t heldBytes = descriptor >= 0 ? read(descriptor, held, sizeof held) : -1;
    if (descriptor >= 0) close(descriptor);
    if (stat(attribute, &status) != 0 || heldBytes <= 0 || status.st_size <= heldBytes) {
        GTEST_SKIP() << attribute << " is not here, or holds what its size says";
    }
    ASSERT_EQ(symlink(attribute, path.c_str()), 0);
    LoadOutcome outcome = loadFile();
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.texts, std::vector<std::string>{promised::unknownFormatText});
    unlink(path.c_str());
}

// A file that is there, regular, and opens, but cannot be read (every read
// fails with EIO, as a FUSE file whose store failed): the text the user
// acts on, that it can't be read, is the open failure's, not the
// conversion error's.
TEST_F(NotAFile, AFileThatCannotBeReadGivesTheOpenFailureText) {
    const std::string mountFolder = directory + "/unreadable";
    ASSERT_EQ(mkdir(mountFolder.c_str(), 0700), 0);
    UnreadableFileSystem fileSystem;
    std::string problem;
    if (!mountUnreadableFile(&fileSystem, mountFolder, "KORVIL.BMP", 4096, &problem)) {
        rmdir(mountFolder.c_str());
        GTEST_SKIP() << problem;
    }
    ASSERT_EQ(symlink((mountFolder + "/KORVIL.BMP").c_str(), path.c_str()), 0);
    const int descriptorsBefore = countOpenFiles();
    LoadOutcome outcome = loadFile();
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.texts, std::vector<std::string>{promised::openFailureTextFor(path)});
    EXPECT_EQ(countOpenFiles(), descriptorsBefore);
    unlink(path.c_str());
    unmountUnreadableFile(&fileSystem);
    rmdir(mountFolder.c_str());
}

struct FileChange {
    const char* name;
    Bytes file;
    LoadStep step;
    int64_t newSize;   // the file cut or grown to this size; -1 keeps it
    size_t rewriteAt;  // the bytes from here on replaced by `rewrite`
    Bytes rewrite;
    const char* text;  // null: it loads
};

const FileChange* pendingChange = nullptr;
std::string pendingPath;

void changeFileAtItsStep(LoadStep step) {
    const FileChange* change = pendingChange;
    if (change == nullptr || step != change->step) return;
    pendingChange = nullptr;
    int file = open(pendingPath.c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    if (change->newSize >= 0) {
        ASSERT_EQ(ftruncate(file, change->newSize), 0);
    }
    if (!change->rewrite.empty()) {
        ASSERT_EQ(pwrite(file, change->rewrite.data(), change->rewrite.size(), static_cast<off_t>(change->rewriteAt)),
                  static_cast<ssize_t>(change->rewrite.size()));
    }
    close(file);
}

const std::vector<uint32_t> twoColors = {0x102030, 0x405060};

// 24-bit rows of 64 pixels, a colour from each pixel's place: 64 of them take
// 12 KiB, three pages and more.
PixelRows gradientRows(int height) {
    PixelRows rows(height);
    for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
        for (uint32_t x = 0; x < 64; ++x) rows[y].push_back(0x010000 * (4 * x) + 0x000100 * (4 * y) + 0x40);
    }
    return rows;
}

// 64 x 64 indices 0 to 3, of which the two colours name only 0 and 1.
PixelRows indexRows() {
    PixelRows rows(64, std::vector<uint32_t>(64));
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) rows[y][x] = (x + y) % 4;
    }
    return rows;
}

// 128 rows of one absolute run of 128 pixels each: 16 KiB of stream.
Bytes absoluteRunStream() {
    Bytes stream;
    for (int y = 0; y < 128; ++y) {
        stream.insert(stream.end(), {0x00, 0x80});
        for (int x = 0; x < 128; ++x) stream.push_back(static_cast<uint8_t>((x + y) % 2));
        stream.insert(stream.end(), {0x00, 0x00});
    }
    stream.insert(stream.end(), {0x00, 0x01});
    return stream;
}

using ChangingFile = LoaderTest;

TEST_F(ChangingFile, YieldsATextOrAPictureOfTheFilesBytesAndLeavesNothingBehind) {
    const Bytes picture24 = buildBmp(uncompressedPicture(64, 64, 24, gradientRows(64)));
    const Bytes picture8 = buildBmp(uncompressedPicture(64, 64, 8, indexRows(), twoColors, 2));
    const Bytes rle = buildBmp(runLengthPicture(128, 128, 8, absoluteRunStream(), twoColors));
    const Bytes white(64 * 64 * 3, 0xFF);
    const FileChange changes[] = {
        {"cut inside the pixels before they are converted",
         picture24,
         LoadStep::pixelsAboutToBeConverted,
         5000,
         0,
         {},
         conversion},
        {"cut inside a run-length stream before it is decoded",
         rle,
         LoadStep::pixelsAboutToBeConverted,
         5000,
         0,
         {},
         conversion},
        {"biClrUsed raised to 256 after the headers", picture8, LoadStep::headersCopied, -1, colorsUsedField,
         bytes32(256), nullptr},
        {"width raised to a million after the headers", picture24, LoadStep::headersCopied, -1, widthField,
         bytes32(1000000), nullptr},
        {"pixels rewritten white before they are converted", picture24, LoadStep::pixelsAboutToBeConverted, -1,
         headersEnd, white, nullptr},
    };
    const int descriptorsBefore = countOpenFiles();
    loadStepReached = changeFileAtItsStep;
    pendingPath = path;
    for (const FileChange& change : changes) {
        ASSERT_TRUE(writeBytes(path, change.file));
        LoadOutcome unchanged = loadFile();
        ASSERT_TRUE(unchanged.loaded) << change.name;

        pendingChange = &change;
        LoadOutcome outcome = loadFile();
        EXPECT_EQ(pendingChange, nullptr) << change.name << ": the load never reached the step";
        if (change.text != nullptr) {
            EXPECT_FALSE(outcome.loaded) << change.name;
            EXPECT_EQ(outcome.texts, std::vector<std::string>{change.text}) << change.name;
        } else {
            // The picture the headers described when they were copied, each
            // pixel from the bytes the file held before or after the change.
            ASSERT_TRUE(outcome.loaded) << change.name;
            EXPECT_TRUE(outcome.texts.empty()) << change.name;
            EXPECT_EQ(outcome.width, unchanged.width) << change.name;
            EXPECT_EQ(outcome.height, unchanged.height) << change.name;
            ASSERT_EQ(outcome.colors.size(), unchanged.colors.size()) << change.name;
            const bool rewrittenWhite = change.rewrite == white;
            for (size_t i = 0; i < outcome.colors.size(); ++i) {
                if (outcome.colors[i] != unchanged.colors[i] && !(rewrittenWhite && outcome.colors[i] == 0xFFFFFF)) {
                    ADD_FAILURE() << change.name << ": pixel " << i << " is " << std::hex << outcome.colors[i];
                    break;
                }
            }
        }
        EXPECT_EQ(countOpenFiles(), descriptorsBefore) << change.name;
        EXPECT_EQ(countMappingsOf(path), 0) << change.name;
    }
    loadStepReached = nullptr;
}

// A load that a vanished page ended leaves no guard of its own armed: one
// left armed on the load's ended frame would take the thread's next fault in
// its range and jump into that frame. So cut files one after another each end
// with their text, and no guard is armed after them.
TEST_F(ChangingFile, LeavesNoGuardArmedAfterAFaultEndedTheLoad) {
    const Bytes picture = buildBmp(uncompressedPicture(64, 64, 24, gradientRows(64)));
    const FileChange cut = {"cut", picture, LoadStep::pixelsAboutToBeConverted, 5000, 0, {}, conversion};
    loadStepReached = changeFileAtItsStep;
    pendingPath = path;
    for (int load = 1; load <= 2; ++load) {
        ASSERT_TRUE(writeBytes(path, picture));
        pendingChange = &cut;
        LoadOutcome outcome = loadFile();
        EXPECT_EQ(pendingChange, nullptr) << "load " << load;
        EXPECT_EQ(outcome.texts, std::vector<std::string>{conversion}) << "load " << load;
        EXPECT_FALSE(pageFaultGuardIsArmed()) << "load " << load << " left its guard armed";
    }
    loadStepReached = nullptr;
}

// Cuts the file to nothing once it is opened, and leaves EINTR in errno, as
// a call interrupted earlier may have.
void cutToNothingLeavingAnInterruption(LoadStep step) {
    if (step != LoadStep::fileObtained || truncate(pendingPath.c_str(), 0) != 0) return;
    errno = EINTR;
}

// Cut to nothing once opened, the file's end comes as a read of no bytes
// while errno still says EINTR from before: that is the end, not a read to
// try again for ever, and the load gives the conversion error at once. (In
// a process of its own, so that a load that never ends fails the test.)
TEST_F(ChangingFile, AReadOfNothingAfterAnInterruptionIsTheFilesEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(writeBytes(path, buildBmp(uncompressedPicture(64, 48, 24, gradientRows(48)))));
    loadStepReached = cutToNothingLeavingAnInterruption;
    pendingPath = path;
    EXPECT_EXIT(
        {
            alarm(60);
            const LoadOutcome outcome = loadFile();
            _exit(!outcome.loaded && outcome.texts == std::vector<std::string>{conversion} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    loadStepReached = nullptr;
}

TEST_F(ChangingFile, ASmallPictureAtTheStartOfAHugeSparseFileLoads) {
    Bytes bytes = buildBmp(uncompressedPicture(64, 48, 24, gradientRows(48)));
    ASSERT_TRUE(writeBytes(path, bytes));
    LoadOutcome small = loadFile();
    ASSERT_TRUE(small.loaded);

    // 8 GiB of which only the picture's first bytes are written.
    ASSERT_EQ(truncate(path.c_str(), off_t{8} << 30), 0);
    LoadOutcome huge = loadFile();
    ASSERT_TRUE(huge.loaded);
    EXPECT_EQ(huge.width, 64);
    EXPECT_EQ(huge.height, 48);
    EXPECT_EQ(huge.colors, small.colors);
}

}  // namespace
