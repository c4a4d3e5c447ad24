// What korvil takes from its command line as it starts: the display its
// message boxes go to, the one GLUT will open the window on.

#include "platform/process_start.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/posix/message_box_display.h"

namespace {

struct DisplayCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    const char* boxDisplay;              // null: the default one
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out) { *out << displayCase.name; }

class ProcessStartTest : public ::testing::TestWithParam<DisplayCase> {
   protected:
    // prepareProcessStart sets the signal state too: the test process gets
    // its own back.
    void SetUp() override {
        sigprocmask(SIG_SETMASK, nullptr, &maskBefore_);
        for (size_t i = 0; i < setSignalCount; ++i) sigaction(setSignals[i], nullptr, &actionsBefore_[i]);
    }
    void TearDown() override {
        messageBoxDisplay = nullptr;
        for (size_t i = 0; i < setSignalCount; ++i) sigaction(setSignals[i], &actionsBefore_[i], nullptr);
        sigprocmask(SIG_SETMASK, &maskBefore_, nullptr);
    }

    // Those whose disposition it sets: the children's, the writes', and the
    // crashes' (the sanitizers' own handlers come back).
    static constexpr int setSignals[] = {SIGCHLD, SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
    static constexpr size_t setSignalCount = sizeof setSignals / sizeof setSignals[0];
    sigset_t maskBefore_;
    struct sigaction actionsBefore_[setSignalCount];
};

// As GLUT's glutInit reads its options: the value of the last -display; an
// option that takes a value (-display, -geometry) takes the next argument,
// whatever it is, and the others none; an option without a value names
// none; the arguments stay as they were, for GLUT.
TEST_P(ProcessStartTest, BoxesGoToTheDisplayGlutWillOpen) {
    std::vector<std::string> texts = {"korvil"};
    for (const char* argument : GetParam().arguments) texts.push_back(argument);
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    std::vector<char*> argvBefore = argv;
    argv.push_back(nullptr);

    prepareProcessStart(static_cast<int>(texts.size()), argv.data());

    if (GetParam().boxDisplay == nullptr) {
        EXPECT_EQ(messageBoxDisplay, nullptr);
    } else {
        ASSERT_NE(messageBoxDisplay, nullptr);
        EXPECT_STREQ(messageBoxDisplay, GetParam().boxDisplay);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(argv[i], argvBefore[i]) << "argument " << i << " was moved";
        EXPECT_STREQ(argv[i], texts[i].c_str()) << "argument " << i << " was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProcessStartTest,
    ::testing::Values(
        DisplayCase{"NoArguments", {}, nullptr}, DisplayCase{"Named", {"-display", ":2"}, ":2"},
        DisplayCase{"AmongOtherOptions", {"-geometry", "10x10", "-display", "host:1.0", "-sync"}, "host:1.0"},
        DisplayCase{"LastOneCounts", {"-display", ":2", "-display", ":3"}, ":3"},
        DisplayCase{"WithoutAValue", {"-display"}, nullptr},
        DisplayCase{"AValueThatLooksLikeTheOption", {"-display", "-display"}, "-display"},
        DisplayCase{"OtherWordsOnly", {"--display", ":2", "display"}, nullptr},
        DisplayCase{"GeometryTakesTheOptionAfterIt", {"-geometry", "-display", ":2"}, nullptr},
        DisplayCase{"GeometryTakesTheValueOfTheLastOne", {"-display", ":2", "-geometry", "-display", ":3"}, ":2"},
        DisplayCase{"GeometryWithoutAValue", {"-display", ":2", "-geometry"}, ":2"},
        DisplayCase{"OptionsWithoutAValueTakeNone",
                    {"-direct", "-indirect", "-iconic", "-gldebug", "-sync", "-display", ":4"},
                    ":4"},
        DisplayCase{"DisplayTakesTheGeometryOptionAfterIt", {"-display", "-geometry", "10x10"}, "-geometry"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
