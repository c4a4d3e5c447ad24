// The built viewer in a real X server: its window, the picture as the window
// shows it, and what a missing picture looks like to the user.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tests/e2e/viewer_fixture.h"

namespace {

TEST_F(ViewerTest, OpensWindowTitledKorvilAt50x50Sized600x400) {
    startViewer(bitmapFile(distinctColours(5, 3)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    EXPECT_EQ(window.x, promised::windowX);
    EXPECT_EQ(window.y, promised::windowY);
    EXPECT_EQ(window.width, promised::windowWidth);
    EXPECT_EQ(window.height, promised::windowHeight);
}

struct PictureCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.width << " x " << picture.height; }

std::string pictureCaseName(const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; }

class PictureOnScreenTest : public ViewerTest, public ::testing::WithParamInterface<PictureCase> {};

// Twice its size, its lower-left corner at 20 % of the window's width and
// height (window pixel (120, 80)), upright, exact colours, black around it
// and cut off by the window's edges.
TEST_P(PictureOnScreenTest, ShowsPictureDoubledFromCornerAt120x80) {
    PictureRows picture = distinctColours(GetParam().width, GetParam().height);
    startViewer(bitmapFile(picture));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureOnScreenTest,
                         ::testing::Values(PictureCase{"RowsOf21BytesWithoutShear", 7, 5},
                                           PictureCase{"RowsOf15Bytes", 5, 4},
                                           PictureCase{"ClippedAtTopAndRight", 256, 256}),
                         pictureCaseName);

TEST_F(ViewerTest, ShowsCoreHeaderPictureAtTheSamePlaceAndSize) {
    // 8 bits a pixel, its 3-byte colour table holding the distinct colours.
    PictureRows picture = distinctColours(16, 16);
    std::vector<uint32_t> palette;
    PictureRows indices(16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            palette.push_back(picture[y][x]);
            indices[y].push_back(16 * y + x);
        }
    }
    startViewer(buildBmp(corePicture(16, 16, 8, indices, palette)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
}

TEST_F(ViewerTest, ShowsTwoBitPictureInItsFourColoursWithoutColorsUsed) {
    // biClrUsed 0: the 2-bit picture's colour table holds 4 entries.
    const std::vector<uint32_t> colours = {0x2040C0, 0xC08020, 0x10F010, 0xF0F0F0};
    PictureRows indices(4), picture(4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            indices[y].push_back((x + y) % 4);
            picture[y].push_back(colours[(x + y) % 4]);
        }
    }
    startViewer(buildBmp(uncompressedPicture(8, 4, 2, indices, colours)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
}

TEST_F(ViewerTest, ResizeMovesCornerToTwentyPercentAndKeepsZoom) {
    PictureRows picture = distinctColours(128, 96);  // 256 x 192 on screen
    startViewer(bitmapFile(picture));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    ASSERT_EQ(waitForFrame(window.id, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");

    // No window manager: the server applies the new size as asked.
    XResizeWindow(display_.connection, window.id, 300, 200);
    XFlush(display_.connection);
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, 300, 200)), "");
}

struct WindowSize {
    int width;
    int height;
};

// The initial window, then resizes to odd sizes, where 20 % falls between
// pixels (the corner lands on the first pixel whose centre lies at or past
// it: 60 and 40 at 301 x 199) and the last column and row of the picture
// show only their half.
const WindowSize windowSizes[] = {{promised::windowWidth, promised::windowHeight},
                                  {301, 199},
                                  {1000, 700},
                                  {promised::windowWidth, promised::windowHeight}};

class LargePictureOnScreenTest : public ViewerTest, public ::testing::WithParamInterface<PictureCase> {};

// The part of the picture the window can show, exactly as the whole picture
// would show there, at every size the window takes.
TEST_P(LargePictureOnScreenTest, ShowsWhatFitsAtEveryWindowSize) {
    PictureRows picture = distinctColours(GetParam().width, GetParam().height);
    startViewer(bitmapFile(picture));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    for (const WindowSize& size : windowSizes) {
        // At (0, 0), so that 1000 x 700 lies on the 1024 x 768 screen.
        XMoveResizeWindow(display_.connection, window.id, 0, 0, size.width, size.height);
        XFlush(display_.connection);
        EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, size.width, size.height)), "")
            << "at " << size.width << " x " << size.height;
    }
}

// The picture that reaches the initial window's right and top edges exactly.
int exactFit(int windowSize) { return (windowSize - promised::cornerPixel(windowSize)) / promised::zoom; }

INSTANTIATE_TEST_SUITE_P(Pictures, LargePictureOnScreenTest,
                         ::testing::Values(PictureCase{"LargerThanEveryWindowRowsOf1527Bytes", 509, 381},
                                           PictureCase{"ExactlyFillsTheInitialWindow", exactFit(promised::windowWidth),
                                                       exactFit(promised::windowHeight)},
                                           PictureCase{"EndsInHalfShownColumnAndRowAt301x199", 121, 80}),
                         pictureCaseName);

TEST_F(ViewerTest, MissingPictureShowsErrorBoxBeforeWindowThenBlackWindow) {
    startViewer({});
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box)) << viewerOutput();
    TopLevelWindow korvil;
    EXPECT_FALSE(findWindow(display_.connection, promised::windowTitle, false, &korvil))
        << "the window opened before the box";

    ASSERT_TRUE(dismissWithReturn(box));
    ASSERT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, false, &box); }))
        << "Return did not dismiss the box";

    ASSERT_TRUE(waitForWindow(promised::windowTitle, &korvil)) << viewerOutput();
    EXPECT_EQ(waitForFrame(korvil.id, expectedFrame({}, promised::windowWidth, promised::windowHeight)), "");
    // Painting again without a picture, at another size, keeps it black and
    // the viewer running.
    XResizeWindow(display_.connection, korvil.id, 300, 200);
    XFlush(display_.connection);
    EXPECT_EQ(waitForFrame(korvil.id, expectedFrame({}, 300, 200)), "");
    EXPECT_TRUE(isRunning(&viewer_)) << viewerOutput();
    // The text went to the box, not to the console.
    expectTextNotWritten(promised::openFailureText);
}

// The box goes where the window will open: to the display GLUT's -display
// option names, not DISPLAY's, here one that takes connections and never
// answers, where the box would wait for ever.
TEST_F(ViewerTest, ErrorBoxShowsOnTheDisplayNamedForTheWindow) {
    int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int number = 100;  // display N listens on TCP port 6000 + N
    for (;; ++number) {
        ASSERT_LT(number, 200) << "no free port for a silent display";
        address.sin_port = htons(6000 + number);
        if (bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    }
    ASSERT_EQ(listen(silent, 8), 0);

    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c",
                       "DISPLAY=127.0.0.1:" + std::to_string(number) + " exec \"$0\" -display " + display_.name};
    startViewer({}, setup);
    TopLevelWindow box;
    EXPECT_TRUE(waitForWindow(promised::boxCaption, &box)) << "no box on the window's display; " << viewerOutput();
    close(silent);
    ASSERT_TRUE(dismissWithReturn(box));
    TopLevelWindow korvil;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &korvil)) << viewerOutput();
    expectTextNotWritten(promised::openFailureText);
}

struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) { *out << signalCase.name; }

class ErrorBoxEndsWithViewerTest : public ViewerTest, public ::testing::WithParamInterface<SignalCase> {};

// Killed while its error box is up, korvil ends by that signal and takes the
// box with it: its window and every process that showed it.
TEST_P(ErrorBoxEndsWithViewerTest, BoxGoesWhenViewerIsKilledWhileItIsUp) {
    startViewer({});
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box)) << viewerOutput();
    ASSERT_GE(processesWorkingIn(folder_).size(), 2u) << "the box is not in a process of its own";

    ASSERT_EQ(kill(viewer_.pid, GetParam().number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(viewer_.pid, &status, 0), viewer_.pid);
    viewer_.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().number) << "wait status " << status;
    EXPECT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, false, &box); }))
        << "the box outlived korvil";
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_).empty(); })) << "a box process outlived korvil";
}

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxEndsWithViewerTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

enum class WindowGoes { destroyedWithXdotool, destroyedWithXlib, closedAsTheUserCloses };

struct WindowEnding {
    const char* name;
    WindowGoes how;
};

void PrintTo(const WindowEnding& ending, std::ostream* out) { *out << ending.name; }

class WindowGoneTest : public ViewerTest, public ::testing::WithParamInterface<WindowEnding> {};

// However its window goes, korvil goes with it, with 0: closed as a window
// manager closes it when the user does (WM_DELETE_WINDOW), or destroyed by
// another client, which leaves nothing a user could close.
TEST_P(WindowGoneTest, KorvilEndsWithItsWindow) {
    startViewer(bitmapFile(distinctColours(5, 3)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    Display* connection = display_.connection;
    switch (GetParam().how) {
        case WindowGoes::destroyedWithXdotool:
            ASSERT_TRUE(runTool({XDOTOOL_PROGRAM, "windowclose", std::to_string(window.id)}, display_.name));
            break;
        case WindowGoes::destroyedWithXlib: XDestroyWindow(connection, window.id); break;
        case WindowGoes::closedAsTheUserCloses: {
            XEvent message = {};
            message.xclient.type = ClientMessage;
            message.xclient.window = window.id;
            message.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
            message.xclient.format = 32;
            message.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
            message.xclient.data.l[1] = CurrentTime;
            XSendEvent(connection, window.id, False, NoEventMask, &message);
            break;
        }
    }
    XFlush(connection);
    EXPECT_EQ(howKorvilEnded(), "exit status 0") << viewerOutput();
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowGoneTest,
                         ::testing::Values(WindowEnding{"DestroyedByXdotool", WindowGoes::destroyedWithXdotool},
                                           WindowEnding{"DestroyedByAnotherXlibClient", WindowGoes::destroyedWithXlib},
                                           WindowEnding{"ClosedAsTheUserCloses", WindowGoes::closedAsTheUserCloses}),
                         [](const ::testing::TestParamInfo<WindowEnding>& info) {
                             return std::string(info.param.name);
                         });

// Hidden without being destroyed (unmapped, as when it is minimised), the
// window is still korvil's: shown again, it shows the picture again.
TEST_F(ViewerTest, HiddenWindowIsNotTakenForADestroyedOne) {
    startViewer(bitmapFile(distinctColours(5, 3)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    XUnmapWindow(display_.connection, window.id);
    XFlush(display_.connection);
    ASSERT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::windowTitle, true, &window); }));
    XMapWindow(display_.connection, window.id);
    XFlush(display_.connection);
    // The picture's corner (none of its pixels black) drawn again: korvil
    // has seen the window go and come back.
    Frame frame;
    EXPECT_TRUE(waitUntil([&] {
        return grabWindow(display_.connection, window.id, &frame) &&
               frame.at(promised::cornerPixel(promised::windowWidth) + 1,
                        promised::windowHeight - 1 - promised::cornerPixel(promised::windowHeight) - 1) != 0;
    })) << viewerOutput();
    EXPECT_TRUE(isRunning(&viewer_)) << viewerOutput();
}

// An OpenGL that refuses korvil's drawing calls (here a core profile forced
// on Mesa) leaves the window black: korvil says so, once, on standard error,
// and goes on.
TEST_F(ViewerTest, OpenGlRefusingTheDrawingIsSaidOnceOnStandardError) {
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "MESA_GL_VERSION_OVERRIDE=3.3FC exec \"$0\""};
    startViewer(bitmapFile(distinctColours(5, 3)), setup);
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    const std::string said = "korvil: OpenGL";
    ASSERT_TRUE(waitUntil([&] { return viewerOutput().find(said) != std::string::npos; })) << viewerOutput();
    // Another frame, at another size, says nothing more.
    XResizeWindow(display_.connection, window.id, 300, 200);
    XFlush(display_.connection);
    ASSERT_TRUE(waitUntil(
        [&] { return findWindow(display_.connection, promised::windowTitle, true, &window) && window.width == 300; }));
    const std::string output = viewerOutput();
    const size_t at = output.find(said);
    EXPECT_EQ(output.find(said, at + 1), std::string::npos) << output;
    // A core profile has none of the calls korvil draws with: the first one
    // is refused as an invalid operation.
    EXPECT_NE(output.find("invalid operation", at), std::string::npos) << output;
    EXPECT_TRUE(isRunning(&viewer_)) << output;
}

}  // namespace
