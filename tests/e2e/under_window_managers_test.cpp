// korvil under the window managers people use, as they use them: the
// picture exact from the first frame at whatever size the window manager
// gives the window as it maps it, no resize needed; korvil's end however
// its window goes there; and a window manager that ended without cleaning
// up, which must not keep korvil's window from opening.

#include <signal.h>

#include "sample/sample_picture.h"
#include "tests/e2e/viewer_fixture.h"
#include "tests/e2e/window_manager.h"

namespace {

class WindowManagerTest : public ViewerTest {
   protected:
    void TearDown() override {
        stopChild(&windowManager_);
        ViewerTest::TearDown();
    }

    void startWindowManagerWith(const WindowManagerSetup& setup) {
        std::string problem;
        ASSERT_TRUE(startWindowManager(display_, setup, folder_, &windowManager_, &problem)) << problem;
    }

    // Waits for korvil's window, shown by the window manager, and for it to
    // show `picture` exactly at the size the window has, whatever that is:
    // nothing in the test resizes it or makes korvil draw again.
    void expectPictureAtTheGivenSize(const PictureRows& picture, TopLevelWindow* window) {
        ASSERT_TRUE(waitForWindow(promised::windowTitle, window)) << viewerOutput();
        EXPECT_EQ(waitForFrame(window->id, expectedFrame(picture, window->width, window->height)), "")
            << "at " << window->width << " x " << window->height << " (a frame drawn for another size?)";
    }

    ChildProcess windowManager_;
};

struct FirstFrameCase {
    const char* name;
    WindowManagerSetup windowManager;
    bool samplePicture;  // else a small picture of distinct colours
    // The size the window must be given; 0: any other than it was made.
    int width;
    int height;
};

void PrintTo(const FirstFrameCase& firstFrame, std::ostream* out) { *out << firstFrame.name; }

class FirstFrameTest : public WindowManagerTest, public ::testing::WithParamInterface<FirstFrameCase> {};

// The window manager sizes the window as it maps it, before korvil's first
// frame: i3 to its tile (the screen, but for its title bar), openbox by a
// rule a user wrote for it, or not at all (openbox without one).
TEST_P(FirstFrameTest, ShowsThePictureExactlyAtTheSizeTheWindowIsGiven) {
    startWindowManagerWith(GetParam().windowManager);
    PictureRows picture = GetParam().samplePicture ? samplePictureRows() : distinctColours(7, 5);
    startViewer(bitmapFile(picture));
    TopLevelWindow window;
    expectPictureAtTheGivenSize(picture, &window);
    if (GetParam().width == 0) {
        EXPECT_FALSE(window.width == promised::windowWidth && window.height == promised::windowHeight)
            << "the window manager kept the window's size";
    } else {
        EXPECT_EQ(window.width, GetParam().width);
        EXPECT_EQ(window.height, GetParam().height);
    }
    EXPECT_TRUE(isRunning(&viewer_)) << viewerOutput();
}

WindowManagerSetup i3() {
    WindowManagerSetup setup;
    setup.kind = WindowManagerKind::i3;
    return setup;
}

WindowManagerSetup openbox(int givenWidth = 0, int givenHeight = 0) {
    WindowManagerSetup setup;
    setup.kind = WindowManagerKind::openbox;
    if (givenWidth != 0) {
        setup.sizedTitle = promised::windowTitle;
        setup.givenWidth = givenWidth;
        setup.givenHeight = givenHeight;
    }
    return setup;
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FirstFrameTest,
    ::testing::Values(FirstFrameCase{"TilingI3SamplePicture", i3(), true, 0, 0},
                      FirstFrameCase{"TilingI3SmallPicture", i3(), false, 0, 0},
                      FirstFrameCase{"OpenboxRuleSizesItOddlySamplePicture", openbox(401, 301), true, 401, 301},
                      FirstFrameCase{"OpenboxRuleSizesItOddlySmallPicture", openbox(401, 301), false, 401, 301},
                      FirstFrameCase{"OpenboxKeepsItsSizeSmallPicture", openbox(), false, promised::windowWidth,
                                     promised::windowHeight}),
    [](const ::testing::TestParamInfo<FirstFrameCase>& info) { return std::string(info.param.name); });

enum class WindowGoes { whileShown, whileUnmapped, whileMinimised, withItsFrame };

struct WindowEnding {
    const char* name;
    WindowManagerSetup windowManager;
    WindowGoes how;
};

void PrintTo(const WindowEnding& ending, std::ostream* out) { *out << ending.name; }

class WindowGoneUnderAWindowManagerTest : public WindowManagerTest,
                                          public ::testing::WithParamInterface<WindowEnding> {};

// However another program destroys korvil's window under a window manager,
// korvil ends with 0: shown, unmapped first (no word of its unmapping comes
// then), minimised, or destroyed as a child of the window manager's frame.
TEST_P(WindowGoneUnderAWindowManagerTest, KorvilEndsWithZero) {
    startWindowManagerWith(GetParam().windowManager);
    startViewer(bitmapFile(distinctColours(5, 3)));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    Display* connection = display_.connection;
    const std::string id = std::to_string(window.id);
    auto hidden = [&] { return !findWindow(connection, promised::windowTitle, true, &window); };
    switch (GetParam().how) {
        case WindowGoes::whileShown: XDestroyWindow(connection, window.id); break;
        case WindowGoes::whileUnmapped:
            ASSERT_TRUE(runTool({XDOTOOL_PROGRAM, "windowunmap", "--sync", id}, display_.name));
            ASSERT_TRUE(waitUntil(hidden));
            XDestroyWindow(connection, window.id);
            break;
        case WindowGoes::whileMinimised:
            ASSERT_TRUE(runTool({XDOTOOL_PROGRAM, "windowminimize", "--sync", id}, display_.name));
            ASSERT_TRUE(waitUntil(hidden));
            XDestroyWindow(connection, window.id);
            break;
        case WindowGoes::withItsFrame: {
            Window frame = topLevelWindowHolding(connection, window.id);
            ASSERT_NE(frame, 0u);
            ASSERT_NE(frame, window.id) << "the window manager put the window in no frame";
            XDestroyWindow(connection, frame);
            break;
        }
    }
    XFlush(connection);
    EXPECT_EQ(howKorvilEnded(), "exit status 0") << viewerOutput();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowGoneUnderAWindowManagerTest,
                         ::testing::Values(WindowEnding{"OpenboxWhileShown", openbox(), WindowGoes::whileShown},
                                           WindowEnding{"OpenboxWhileUnmapped", openbox(), WindowGoes::whileUnmapped},
                                           WindowEnding{"OpenboxWhileMinimised", openbox(), WindowGoes::whileMinimised},
                                           WindowEnding{"OpenboxWithItsFrame", openbox(), WindowGoes::withItsFrame},
                                           WindowEnding{"I3WhileUnmapped", i3(), WindowGoes::whileUnmapped},
                                           WindowEnding{"I3WithItsFrame", i3(), WindowGoes::withItsFrame}),
                         [](const ::testing::TestParamInfo<WindowEnding>& info) {
                             return std::string(info.param.name);
                         });

// A window manager killed outright leaves its check entry on the root
// window, naming a window that went with it; korvil, started then, opens
// its window and shows its picture as on a display without one.
TEST_F(WindowManagerTest, AWindowManagerKilledOutrightDoesNotKeepTheWindowFromOpening) {
    startWindowManagerWith(openbox());
    ASSERT_EQ(kill(windowManager_.pid, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !isRunning(&windowManager_); }));
    Atom check = XInternAtom(display_.connection, "_NET_SUPPORTING_WM_CHECK", False);
    int count = 0;
    Atom* properties = XListProperties(display_.connection, DefaultRootWindow(display_.connection), &count);
    bool left = false;
    for (int i = 0; i < count; ++i) left = left || properties[i] == check;
    if (properties != nullptr) XFree(properties);
    ASSERT_TRUE(left) << "the window manager cleaned up after all: nothing stale to start with";
    ASSERT_FALSE(windowManagerIsRunning(display_.connection));

    PictureRows picture = distinctColours(7, 5);
    startViewer(bitmapFile(picture));
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << howKorvilEnded() << ": " << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(picture, promised::windowWidth, promised::windowHeight)), "");
}

}  // namespace
