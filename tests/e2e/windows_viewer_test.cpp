// korvil.exe, the Windows build, under Wine in a private X server: its
// window shows what the Linux build's shows, pixel for pixel, also when it
// is started where the zip was unpacked, with nothing else beside it; its
// boxes come one at a time, with the texts the Linux build shows, before
// its window. The Windows build's tree (scripts/build-windows) is
// KORVIL_WINDOWS_TREE; Wine runs there through tests/windows/wine-run.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/viewer_fixture.h"

namespace {

const std::string windowsTree = KORVIL_WINDOWS_TREE;
const std::string winePrefixOption = "--prefix=" + windowsTree + "/wine-prefix";

Bytes fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files under `folder`, by their paths relative to it, in order.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The processes running in `prefix` (their environment names it), a line
// each: pid, state and command line; for a failure's message.
std::string processesInPrefix(const std::string& prefix) {
    std::error_code error;
    const std::string variable = "WINEPREFIX=" + std::filesystem::weakly_canonical(prefix, error).string();
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream environmentFile(entry.path() / "environ");
        std::string variableRead;
        bool inPrefix = false;
        while (std::getline(environmentFile, variableRead, '\0')) inPrefix = inPrefix || variableRead == variable;
        if (!inPrefix) continue;
        std::ifstream status(entry.path() / "status");
        std::string line, state;
        while (std::getline(status, line)) {
            if (line.rfind("State:", 0) == 0) state = line.substr(6);
        }
        std::ifstream commandFile(entry.path() / "cmdline");
        std::string command((std::istreambuf_iterator<char>(commandFile)), std::istreambuf_iterator<char>());
        std::replace(command.begin(), command.end(), '\0', ' ');
        text += "  " + pid + state + ": " + command + "\n";
    }
    return text.empty() ? "  none\n" : text;
}

// Wine draws a window's frame itself, inside the top-level X window, and
// the client area, where OpenGL draws, in a child of it: the largest one.
bool findClientArea(Display* connection, Window topLevel, Window* client, XWindowAttributes* geometry) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection, topLevel, &root, &parent, &children, &count)) return false;
    long largest = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection, children[i], &attributes)) continue;
        if (long{attributes.width} * attributes.height > largest) {
            largest = long{attributes.width} * attributes.height;
            *client = children[i];
            *geometry = attributes;
        }
    }
    if (children != nullptr) XFree(children);
    return largest > 0;
}

class WindowsViewerTest : public ViewerTest {
   protected:
    // Wine ends while the test's display is still there, so that nothing of
    // it loses its X server while it runs.
    void TearDown() override {
        stopChild(&viewer_);
        endWine();
        ViewerTest::TearDown();
    }

    // Wine's processes in the prefix besides korvil's output and the windows.
    std::string whatWasSeen() override {
        return ViewerTest::whatWasSeen() + "the processes in the Wine prefix:\n" +
               processesInPrefix(windowsTree + "/wine-prefix");
    }

    // Starts Wine in the prefix on the test's display, unless it runs: a
    // server that stays until endWine(), booted (wineboot and the services,
    // as Windows starts them) before korvil.exe starts. Else the first
    // program started boots Wine itself, and waits for that before it runs;
    // and a test's end could cut a boot short, or a service being started.
    void startWine() {
        if (wineStarted_) return;
        ASSERT_TRUE(runTool({WINE_SERVER_START_PROGRAM, windowsTree + "/wine-prefix"}, display_.name))
            << "Wine did not start; " << whatWasSeen();
        wineStarted_ = true;
    }

    // Ends what runs in the Wine prefix, its server and services with it, and
    // waits until all have gone (tests/windows/wine-server-stop).
    void endWine() {
        EXPECT_TRUE(runTool({WINE_SERVER_STOP_PROGRAM, windowsTree + "/wine-prefix"}, ""))
            << "Wine's processes outlived wine-server-stop; " << whatWasSeen();
        wineStarted_ = false;
    }

    // Starts `program` (korvil.exe) under Wine in the test's folder, with
    // `pictureFile` as KORVIL.BMP, or none when it is empty.
    void startWindowsViewer(const Bytes& pictureFile, const std::string& program) {
        startWine();
        if (HasFatalFailure()) return;
        ChildSetup setup;
        setup.arguments = {WINE_RUN_PROGRAM, winePrefixOption, program};
        startInFolder(pictureFile, setup);
    }

    // The number of "Error" boxes up and the text of the first, read by a
    // Windows program under the same Wine once one is on the screen; empty
    // when none came.
    std::string errorBoxes() {
        TopLevelWindow box;
        if (!waitForWindow(promised::boxCaption, &box)) return "no box came up; " + whatWasSeen();
        ChildSetup setup;
        setup.arguments = {WINE_RUN_PROGRAM, winePrefixOption, windowsTree + "/tests/read_box_text.exe"};
        setup.display = display_.name;
        setup.outputFile = folder_ + "/boxes.txt";
        ChildProcess reader = startChild(setup);
        waitUntil([&] { return !isRunning(&reader); });
        stopChild(&reader);
        std::ifstream boxes(setup.outputFile);
        return std::string(std::istreambuf_iterator<char>(boxes), std::istreambuf_iterator<char>());
    }

    // Presses Return in the box titled "Error" until it has gone: a key
    // pressed while Wine still sets the box up may go unseen, so it is
    // pressed again each few seconds the box stays.
    bool dismissErrorBox() {
        TopLevelWindow box;
        if (!waitForWindow(promised::boxCaption, &box)) return false;
        const std::string boxId = std::to_string(box.id);
        return waitUntil([&] {
            runTool({XDOTOOL_PROGRAM, "key", "--window", boxId, "Return"}, display_.name);
            return waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, true, &box); },
                             std::chrono::seconds(3));
        });
    }

    // Waits for korvil.exe's window and its client area, 600 x 400.
    void waitForClientArea(Window* client) {
        TopLevelWindow window;
        ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << whatWasSeen();
        XWindowAttributes geometry;
        ASSERT_TRUE(waitUntil([&] { return findClientArea(display_.connection, window.id, client, &geometry); }));
        EXPECT_EQ(geometry.width, promised::windowWidth);
        EXPECT_EQ(geometry.height, promised::windowHeight);
        // freeglut on Windows places the outer frame at (50, 50).
        EXPECT_EQ(window.x, promised::windowX);
        EXPECT_EQ(window.y, promised::windowY);
    }

    // The frame the Linux build shows for `pictureFile`.
    Frame linuxFrame(const Bytes& pictureFile) {
        startViewer(pictureFile);
        TopLevelWindow window;
        Frame frame;
        EXPECT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
        // Read once it has painted: the picture's first pixel is not black.
        const int x = promised::cornerPixel(promised::windowWidth);
        const int y = promised::windowHeight - 1 - promised::cornerPixel(promised::windowHeight);
        waitUntil([&] { return grabWindow(display_.connection, window.id, &frame) && frame.at(x, y) != 0; });
        stopChild(&viewer_);
        std::filesystem::remove(folder_ + "/KORVIL.BMP");
        return frame;
    }

    bool wineStarted_ = false;
};

TEST_F(WindowsViewerTest, TheSamplePictureShowsAsTheLinuxBuildShowsIt) {
    const Bytes sample = fileBytes(KORVIL_SAMPLE_PICTURE);
    ASSERT_FALSE(sample.empty());
    const Frame expected = linuxFrame(sample);
    ASSERT_EQ(expected.width, promised::windowWidth);

    // korvil.exe as built, and as a Windows user unpacks it from the zip.
    for (const std::string& program : {windowsTree + "/korvil.exe", windowsTree + "/unpacked-zip/korvil.exe"}) {
        startWindowsViewer(sample, program);
        Window client;
        waitForClientArea(&client);
        EXPECT_EQ(waitForFrame(client, expected), "") << program;
        EXPECT_EQ(viewerOutput(), "") << "korvil.exe wrote to its console";
        stopChild(&viewer_);
        endWine();
    }
}

// Against the tests' own frame, not the Linux build's: upright, twice its
// size, from 20 % of the window's width and height, exact colours.
TEST_F(WindowsViewerTest, APictureShowsAtTwiceItsSizeFromItsCorner) {
    PictureRows picture(3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) picture[y].push_back(0x300000u * (x + 1) + 0x4000u * (y + 1) + 0x81);
    }
    startWindowsViewer(buildBmp(uncompressedPicture(5, 3, 24, picture)), windowsTree + "/korvil.exe");
    Window client;
    waitForClientArea(&client);
    EXPECT_EQ(waitForFrame(client, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
}

// As a Windows user first starts it: korvil.exe double-clicked where the
// zip was unpacked, with nothing else in the folder, shows the sample
// picture the zip holds beside it, as the Linux build shows the project's.
TEST_F(WindowsViewerTest, TheUnpackedZipAloneShowsItsSamplePicture) {
    const Bytes sample = fileBytes(KORVIL_SAMPLE_PICTURE);
    ASSERT_FALSE(sample.empty());
    const std::string unpacked = windowsTree + "/unpacked-zip";
    EXPECT_TRUE(fileBytes(unpacked + "/KORVIL.BMP") == sample) << "the zip's KORVIL.BMP is not the project's sample";
    const Frame expected = linuxFrame(sample);
    ASSERT_EQ(expected.width, promised::windowWidth);

    // A copy of what the zip unpacked, alone in a folder: korvil.exe's
    // console output goes to the test's folder around it.
    const std::string folder = folder_ + "/unpacked";
    std::filesystem::copy(unpacked, folder, std::filesystem::copy_options::recursive);
    ASSERT_EQ(filesUnder(folder), filesUnder(unpacked));
    startWine();
    ASSERT_FALSE(HasFatalFailure());
    ChildSetup setup;
    setup.arguments = {WINE_RUN_PROGRAM, winePrefixOption, folder + "/korvil.exe"};
    setup.workingDirectory = folder;
    setup.display = display_.name;
    setup.outputFile = folder_ + "/korvil.log";
    viewer_ = startChild(setup);
    ASSERT_GT(viewer_.pid, 0) << "korvil.exe did not start";

    Window client;
    waitForClientArea(&client);
    EXPECT_EQ(waitForFrame(client, expected), "");
    TopLevelWindow box;
    EXPECT_FALSE(findWindow(display_.connection, promised::boxCaption, false, &box)) << "an error box came up";
    EXPECT_EQ(viewerOutput(), "") << "korvil.exe wrote to its console";
    EXPECT_EQ(filesUnder(folder), filesUnder(unpacked)) << "korvil.exe left files beside it";
}

TEST_F(WindowsViewerTest, MissingPictureShowsOneErrorBoxBeforeTheWindow) {
    startWindowsViewer({}, windowsTree + "/korvil.exe");
    EXPECT_EQ(errorBoxes(), std::string("1\n") + promised::openFailureText);
    TopLevelWindow korvil;
    EXPECT_FALSE(findWindow(display_.connection, promised::windowTitle, false, &korvil))
        << "the window opened before the box";
    ASSERT_TRUE(dismissErrorBox()) << whatWasSeen();

    Window client;
    waitForClientArea(&client);
    EXPECT_EQ(waitForFrame(client, expectedFrame({}, promised::windowWidth, promised::windowHeight)), "");
    EXPECT_TRUE(isRunning(&viewer_));
    EXPECT_EQ(viewerOutput(), "") << "korvil.exe wrote to its console";
}

// Without a display no box can be shown: korvil.exe, a console program,
// writes the box's text to standard error, as the Linux build does, before
// GLUT fails to open its window and ends it.
TEST_F(WindowsViewerTest, MissingPictureWithoutADisplayWritesTheTextToStandardError) {
    ChildSetup setup;
    setup.arguments = {"/usr/bin/env",    "-u",
                       "DISPLAY",         "-u",
                       "WAYLAND_DISPLAY", WINE_RUN_PROGRAM,
                       winePrefixOption,  windowsTree + "/korvil.exe"};
    startInFolder({}, setup);
    // Wine's start without a display takes its time on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return !isRunning(&viewer_); }, std::chrono::seconds(120))) << "korvil.exe hangs";
    const std::string output = viewerOutput();
    // A console line ends in "\r\n" on Windows.
    std::string line = promised::standardErrorLine(promised::openFailureText);
    line.insert(line.size() - 1, "\r");
    const size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "written more than once: " << output;
    EXPECT_LT(at, output.find("freeglut")) << "written after GLUT's failure: " << output;
}

// Whether process `pid` maps the file at `path`.
bool maps(pid_t pid, const std::string& path) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

TEST_F(WindowsViewerTest, AFileCutShortDuringTheLoadShowsTheConversionErrorBox) {
    // 18,000 x 18,000 pixels of 8 bits, whose conversion takes long enough
    // to be caught at: the file sparse, its pixels zeros.
    DibContents huge = uncompressedPicture(18000, 18000, 8, {}, {0x102030}, 1);
    Bytes headers = buildBmp(huge);
    ASSERT_TRUE(writeBytes(folder_ + "/KORVIL.BMP", headers));
    const std::string path = std::filesystem::canonical(folder_ + "/KORVIL.BMP").string();
    std::filesystem::resize_file(path, headers.size() + uint64_t{18000} * 18000);

    // Wine's loader becomes korvil.exe's process: once it maps the file, its
    // pixels are being read; they are cut short right then.
    startWindowsViewer({}, windowsTree + "/korvil.exe");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!maps(viewer_.pid, path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(maps(viewer_.pid, path)) << "korvil.exe never mapped its file";
    std::filesystem::resize_file(path, 4096);
    EXPECT_EQ(errorBoxes(), std::string("1\n") + promised::conversionErrorText);
    ASSERT_TRUE(dismissErrorBox()) << whatWasSeen();
    Window client;
    waitForClientArea(&client);
    EXPECT_EQ(waitForFrame(client, expectedFrame({}, promised::windowWidth, promised::windowHeight)), "");
}

// Ctrl-C, which Wine hands korvil.exe as the SIGINT a terminal sends, ends
// it as Windows' own default handler ends a console program: with
// STATUS_CONTROL_C_EXIT, 0xC000013A, of which Wine's process exits with the
// low byte. Never 0, as if it had ended well. (Sent to korvil.exe alone: its
// process group also holds the Wine server and services it started, which
// SIGINT would end, and korvil.exe with them.) Pressed once the picture is
// shown, as a user would: Wine's SIGINT handler starts the thread that runs
// the Ctrl-C handlers from inside the signal handler, which allocates, and
// so hangs for ever when the signal lands while the window's thread is
// inside malloc, as it often is while OpenGL draws the first frame.
TEST_F(WindowsViewerTest, CtrlCEndsItWithTheStatusWindowsGivesIt) {
    const PictureRows picture = {{0x2060a0, 0xc08040}};
    startWindowsViewer(buildBmp(uncompressedPicture(2, 1, 24, picture)), windowsTree + "/korvil.exe");
    Window client;
    waitForClientArea(&client);
    ASSERT_EQ(waitForFrame(client, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
    ASSERT_EQ(kill(viewer_.pid, SIGINT), 0);
    // Wine's server may end the process's threads, and with them the
    // process, by SIGKILL before its own exit with the status lands: an end
    // by a signal is no success either.
    const std::string ended = howKorvilEnded();
    EXPECT_TRUE(ended == "exit status " + std::to_string(0xC000013Au & 0xFFu) || ended == "ended by Killed")
        << ended << "; " << viewerOutput();
}

}  // namespace
