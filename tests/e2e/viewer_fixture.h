// Runs korvil under a private Xvfb, in a temporary folder that holds the
// KORVIL.BMP a test built, and stops both after the test whatever its
// outcome. The korvil is the one built with the tests, or the program that
// KORVIL_E2E_PROGRAM names (the packaged one, in the package test).
#pragma once

// GoogleTest comes before Xlib (through virtual_display.h), whose macros
// None and Bool would break its headers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/expected_frame.h"
#include "tests/e2e/polling.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/test_pictures.h"
#include "tests/support/visible_promises.h"

// Processes, zombies aside, whose working directory is `folder`: korvil and
// any process it started.
inline std::vector<pid_t> processesWorkingIn(const std::string& folder) {
    std::vector<pid_t> found;
    std::error_code error;
    std::filesystem::path place = std::filesystem::weakly_canonical(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = atoi(entry.path().filename().c_str());
        if (pid > 0 && std::filesystem::read_symlink(entry.path() / "cwd", error) == place) found.push_back(pid);
    }
    return found;
}

class ViewerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "korvil-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no temporary folder";
        folder_ = pattern;
        std::string problem;
        ASSERT_TRUE(startVirtualDisplay(&display_, &problem)) << problem;
    }

    void TearDown() override {
        stopChild(&viewer_);
        stopVirtualDisplay(&display_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Starts korvil with `pictureFile` as its KORVIL.BMP, or with none when
    // it is empty. The arguments of `setup`, when given, start a program that
    // runs korvil, whose path comes last (as a shell's $0 after -c).
    void startViewer(const Bytes& pictureFile, ChildSetup setup = ChildSetup()) {
        setup.arguments.push_back(programUnderTest());
        startInFolder(pictureFile, setup);
    }

    // The korvil built with the tests, or the one KORVIL_E2E_PROGRAM names.
    static std::string programUnderTest() {
        const char* chosenProgram = getenv("KORVIL_E2E_PROGRAM");
        bool chosen = chosenProgram != nullptr && chosenProgram[0] != '\0';
        return chosen ? chosenProgram : KORVIL_PROGRAM;
    }

    // Starts the program of `setup` in the test's folder, on its display,
    // with `pictureFile` as KORVIL.BMP, or none when it is empty.
    void startInFolder(const Bytes& pictureFile, ChildSetup setup) {
        if (!pictureFile.empty()) {
            ASSERT_TRUE(writeBytes(folder_ + "/KORVIL.BMP", pictureFile));
        }
        setup.workingDirectory = folder_;
        setup.display = display_.name;
        setup.outputFile = folder_ + "/korvil.log";
        viewer_ = startChild(setup);
        ASSERT_GT(viewer_.pid, 0) << "korvil did not start";
    }

    // What korvil wrote to its standard output and error.
    std::string viewerOutput() {
        std::ifstream log(folder_ + "/korvil.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }

    // Waits until korvil has ended, and says how: "exit status N", "ended
    // by" its signal, or "still running" when it never ends.
    std::string howKorvilEnded() {
        int status = 0;
        if (!waitUntil([&] { return waitpid(viewer_.pid, &status, WNOHANG) == viewer_.pid; })) return "still running";
        viewer_.pid = -1;
        return WIFSIGNALED(status) ? std::string("ended by ") + strsignal(WTERMSIG(status))
                                   : "exit status " + std::to_string(WEXITSTATUS(status));
    }

    // Expects that korvil wrote nothing of `text` (its line end aside) to its
    // standard output or error; first it proves that korvil writes that
    // text, so that this can't pass when korvil no longer does: the text of
    // a missing picture, which korvil writes to standard error without a
    // display, in a folder without one.
    void expectTextNotWritten(std::string text) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::string folder = folder_ + "/without-a-display";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ChildSetup setup;
        setup.arguments = {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", programUnderTest()};
        setup.workingDirectory = folder;
        setup.outputFile = folder + "/korvil.log";
        ChildProcess probe = startChild(setup);
        ASSERT_GT(probe.pid, 0);
        ASSERT_TRUE(waitUntil([&] { return !isRunning(&probe); })) << "korvil without a display hangs";
        std::ifstream log(setup.outputFile);
        const std::string probed((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        ASSERT_NE(probed.find(text), std::string::npos)
            << "korvil does not write \"" << text << "\" where a picture is missing, but: " << probed;
        EXPECT_EQ(viewerOutput().find(text), std::string::npos) << viewerOutput();
    }

    // What a test that waited in vain saw, for its failure's message: what
    // korvil wrote, and the windows on its display.
    virtual std::string whatWasSeen() {
        return "korvil's output: \"" + viewerOutput() + "\"\nthe windows on " + display_.name + ":\n" +
               describeTopLevelWindows(display_.connection);
    }

    bool waitForWindow(const std::string& title, TopLevelWindow* window) {
        return waitUntil([&] { return findWindow(display_.connection, title, true, window); });
    }

    // Presses Return on the box, as a user would: the pointer on it, as the
    // keyboard follows the pointer without a window manager.
    bool dismissWithReturn(const TopLevelWindow& box) {
        std::string centreX = std::to_string(box.x + box.width / 2), centreY = std::to_string(box.y + box.height / 2);
        return runTool({XDOTOOL_PROGRAM, "mousemove", centreX, centreY, "key", "Return"}, display_.name);
    }

    // Waits until the window shows `expected`; else tells how it differs.
    std::string waitForFrame(Window window, const Frame& expected) {
        std::string difference = "the window could not be read";
        waitUntil([&] {
            Frame actual;
            if (grabWindow(display_.connection, window, &actual)) difference = describeDifference(expected, actual);
            return difference.empty();
        });
        return difference;
    }

    VirtualDisplay display_;
    ChildProcess viewer_;
    std::string folder_;
};
