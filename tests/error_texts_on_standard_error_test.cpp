// Where no box can be shown on Linux, a failure's text goes to standard
// error: the caption and the text on one line and nothing else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/test_seams.h"
#include "tests/support/visible_promises.h"

namespace {

// What showMessageBox writes to standard error, every byte of it, with no
// display to show a box on (and, where SDL2 is missing, without it): the
// display variables are unset meanwhile, then given back.
std::string standardErrorOfShowing(const char* caption, const char* text) {
    const char* const displayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> saved;
    for (const char* name : displayVariables) {
        const char* value = getenv(name);
        saved.push_back(value == nullptr ? "" : value);
        unsetenv(name);
    }
    char pattern[] = "/tmp/korvil-stderr-XXXXXX";
    int capture = mkstemp(pattern);
    EXPECT_GE(capture, 0);
    unlink(pattern);
    fflush(stderr);
    int standardError = dup(STDERR_FILENO);
    dup2(capture, STDERR_FILENO);
    showMessageBox(caption, text);
    fflush(stderr);
    dup2(standardError, STDERR_FILENO);
    close(standardError);
    for (size_t i = 0; i < saved.size(); ++i) {
        if (!saved[i].empty()) setenv(displayVariables[i], saved[i].c_str(), 1);
    }

    std::string written;
    char buffer[512];
    ssize_t got;
    lseek(capture, 0, SEEK_SET);
    while ((got = read(capture, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<size_t>(got));
    close(capture);
    return written;
}

TEST(ErrorTexts, GoToStandardErrorAloneWithoutADisplay) {
    ASSERT_EQ(messageBoxRecorder, nullptr);
    // The open-failure text ends with its own line break: no second one.
    for (const char* text : {promised::unknownFormatText, promised::openFailureText}) {
        EXPECT_EQ(standardErrorOfShowing(promised::boxCaption, text), promised::standardErrorLine(text));
    }
}

}  // namespace
