// What the loader makes of files on Windows: anything that is not a disk
// file holding bytes is the open failure, at once; the file is shared with
// readers only while it is loaded; a file another program cuts short during
// the load is a conversion error, with everything released.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dib/load_steps.h"
#include "platform/page_fault_guard.h"
#include "platform/test_seams.h"
#include "tests/support/load_fixture.h"
#include "tests/support/windows/linux_programs.h"

namespace {

using WindowsFiles = LoaderTest;

Bytes smallPicture() {
    return buildBmp(uncompressedPicture(3, 2, 24, {{0x102030, 0x405060, 0x708090}, {0xa0b0c0, 0xd0e0f0, 0x010203}}));
}

HANDLE openWith(const std::string& path, DWORD access, DWORD sharing) {
    return CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(WindowsFiles, WhatIsNotADiskFileWithBytesIsTheOpenFailure) {
    const int handlesBefore = countOpenFiles();
    // A named pipe with nobody writing: never waited for.
    const std::string pipeName = "\\\\.\\pipe\\korvil-test-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(writeBytes(path, {}));
    std::vector<std::string> kinds = {"NUL", pipeName, directory, path, directory + "\\MISSING.BMP"};
    // Under Wine: a FIFO without a writer, and a Linux device.
    const std::string fifo = directory + "\\FIFO.BMP", device = directory + "\\DEVICE.BMP";
    const std::string unixDirectory = unixPathOf(directory);
    if (!unixDirectory.empty()) {
        ASSERT_TRUE(runLinuxProgram({"/usr/bin/mkfifo", unixDirectory + "/FIFO.BMP"}));
        ASSERT_TRUE(runLinuxProgram({"/usr/bin/ln", "-s", "/dev/zero", unixDirectory + "/DEVICE.BMP"}));
        kinds.push_back(fifo);
        kinds.push_back(device);
    }
    for (const std::string& name : kinds) {
        shownTexts().clear();
        EXPECT_EQ(loadRgbImage(name.c_str()), nullptr) << name;
        ASSERT_EQ(shownTexts().size(), 1u) << name;
        EXPECT_EQ(shownTexts()[0].caption, promised::boxCaption);
        EXPECT_EQ(shownTexts()[0].text, promised::openFailureTextFor(name));
    }
    CloseHandle(pipe);
    DeleteFileA(fifo.c_str());
    DeleteFileA(device.c_str());
    EXPECT_EQ(countOpenFiles(), handlesBefore);
}

std::string heldPath;
bool writerRefused = false;
bool readerAllowed = false;

void tryOthersWhileHeld(LoadStep step) {
    if (step != LoadStep::pixelsAboutToBeConverted) return;
    HANDLE writer = openWith(heldPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    writerRefused = writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    HANDLE reader = openWith(heldPath, GENERIC_READ, FILE_SHARE_READ);
    readerAllowed = reader != INVALID_HANDLE_VALUE;
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
}

TEST_F(WindowsFiles, TheFileIsSharedWithReadersOnly) {
    ASSERT_TRUE(writeBytes(path, smallPicture()));
    const std::vector<uint32_t> colors = loadFile().colors;
    ASSERT_EQ(colors.size(), 6u);

    // While it loads, others may read it, and none may write it.
    heldPath = path;
    loadStepReached = tryOthersWhileHeld;
    LoadOutcome held = loadFile();
    loadStepReached = nullptr;
    EXPECT_TRUE(held.loaded);
    EXPECT_TRUE(writerRefused);
    EXPECT_TRUE(readerAllowed);

    // Held open for reading by another, who shares it with readers: it loads.
    HANDLE reader = openWith(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(loadFile().colors, colors);
    CloseHandle(reader);

    // Held open for writing by another: it cannot be opened.
    HANDLE writer = openWith(path, GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    LoadOutcome written = loadFile();
    CloseHandle(writer);
    EXPECT_FALSE(written.loaded);
    EXPECT_EQ(written.texts, std::vector<std::string>{promised::openFailureTextFor(path)});
}

std::vector<std::string> cutCommand;
LoadStep cutStep = LoadStep::pixelsAboutToBeConverted;
bool cutDone = false;

void cutAtItsStep(LoadStep step) {
    if (step == cutStep) cutDone = runLinuxProgram(cutCommand);
}

// Cut while mapped, its reads fault; cut between the open and the mapping,
// before or after its headers are read, no view of its pixels can be
// mapped any more: all are the conversion error, never the open failure.
TEST_F(WindowsFiles, AFileCutShortByALinuxProgramDuringTheLoadIsAConversionError) {
    // Pixels over many pages, cut to their first one: the reads past it
    // fault, however far ahead the system read the file.
    std::vector<std::vector<uint32_t>> rows(256, std::vector<uint32_t>(256));
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t x = 0; x < 256; ++x) rows[y][x] = x << 16 | y << 8 | 0x40;
    }
    ASSERT_TRUE(writeBytes(path, buildBmp(uncompressedPicture(256, 256, 24, rows))));
    const std::string unixPath = unixPathOf(path);
    if (unixPath.empty()) GTEST_SKIP() << "not under Wine: no Linux program can cut the file";
    cutCommand = {"/usr/bin/truncate", "-s", "4096", unixPath};

    const int handlesBefore = countOpenFiles();
    const struct {
        const char* name;
        LoadStep step;
    } cuts[] = {
        {"while mapped", LoadStep::pixelsAboutToBeConverted},
        {"again while mapped", LoadStep::pixelsAboutToBeConverted},  // a second cut file after a first
        {"once opened", LoadStep::fileObtained},
        {"once its headers were read", LoadStep::headersCopied},
    };
    for (const auto& when : cuts) {
        ASSERT_TRUE(writeBytes(path, buildBmp(uncompressedPicture(256, 256, 24, rows))));
        cutDone = false;
        cutStep = when.step;
        loadStepReached = cutAtItsStep;
        LoadOutcome cut = loadFile();
        loadStepReached = nullptr;
        ASSERT_TRUE(cutDone) << "truncate did not run";
        EXPECT_FALSE(cut.loaded) << when.name;
        EXPECT_EQ(cut.texts, std::vector<std::string>{promised::conversionErrorText}) << when.name;
        EXPECT_EQ(countMappingsOf(path), 0) << when.name;
        EXPECT_EQ(countOpenFiles(), handlesBefore) << when.name;
        EXPECT_FALSE(pageFaultGuardIsArmed()) << when.name;
    }
    // And the next whole file loads.
    ASSERT_TRUE(writeBytes(path, smallPicture()));
    EXPECT_TRUE(loadFile().loaded);
}

}  // namespace
