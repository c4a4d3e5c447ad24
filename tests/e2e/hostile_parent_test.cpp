// korvil started as a hostile parent or neighbour would have it: signals
// blocked or ignored through exec, standard descriptors closed, standard
// error a pipe nobody reads or a file at its size limit, its box's process
// killed first, a terminal that stops background writers, a PID namespace of
// its own, an address-space limit, a process limit, an SDL2 that cannot be loaded, an OpenGL
// that crashes. Its box never outlives it, its text is shown once, it never
// hangs, and it never ends without a word.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/viewer_fixture.h"

namespace {

// A line of /proc/PID/status, such as SigBlk, as a set of signal numbers.
bool signalSetOf(pid_t pid, const std::string& field, uint64_t* set) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            *set = std::stoull(line.substr(field.size() + 1), nullptr, 16);
            return true;
        }
    }
    return false;
}

bool inSet(uint64_t set, int signalNumber) { return (set >> (signalNumber - 1)) & 1; }

// The children of `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        size_t afterName = line.rfind(')');
        if (afterName == std::string::npos) continue;
        std::istringstream fields(line.substr(afterName + 2));
        char state;
        pid_t parentOfThis = 0;
        fields >> state >> parentOfThis;
        if (parentOfThis == parent) children.push_back(pid);
    }
    return children;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Whether the memory map of the running process `pid` names a file whose
// name holds `part` (mapsName), or leaves out every such file (mapsLeaveOut).
// A map that can't be read, or reads empty (the process has ended), fails
// both, never a yes.
::testing::AssertionResult mapsNameOrNot(pid_t pid, const std::string& part, bool named) {
    const std::string path = "/proc/" + std::to_string(pid) + "/maps";
    std::ifstream maps(path);
    std::stringstream text;
    text << maps.rdbuf();
    if (!maps || text.str().empty()) return ::testing::AssertionFailure() << path << " could not be read";
    if ((text.str().find(part) != std::string::npos) != named) {
        return ::testing::AssertionFailure() << path << (named ? " does not name " : " names ") << part;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult mapsName(pid_t pid, const std::string& part) { return mapsNameOrNot(pid, part, true); }

::testing::AssertionResult mapsLeaveOut(pid_t pid, const std::string& part) { return mapsNameOrNot(pid, part, false); }

using HostileParentTest = ViewerTest;

const char* const standardDescriptorNames[] = {"input", "output", "error"};

struct ClosedDescriptors {
    const char* name;
    const char* redirections;  // as a shell closes them for the program it runs
    bool withPicture;
};

void PrintTo(const ClosedDescriptors& closed, std::ostream* out) { *out << closed.name; }

class ClosedDescriptorsTest : public ViewerTest, public ::testing::WithParamInterface<ClosedDescriptors> {};

// Started with standard input, output or error closed, while Mesa writes a
// complaint to standard error as it starts (as it does on many machines),
// korvil shows its picture, or its box and then its black window: nothing it
// or a library opens takes a closed descriptor's number, so no picture is
// read as input and no complaint goes into the X connection.
TEST_P(ClosedDescriptorsTest, ShowsItsBoxAndWindowAsWithThemOpen) {
    PictureRows rows = {{0x2080F0, 0xF08020, 0x20F080}, {0x802020, 0x208020, 0x202080}};
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c",
                       std::string("MESA_GL_VERSION_OVERRIDE=garbage exec \"$0\" ") + GetParam().redirections};
    startViewer(GetParam().withPicture ? buildBmp(uncompressedPicture(3, 2, 24, rows)) : Bytes(), setup);
    if (!GetParam().withPicture) {
        rows.clear();
        TopLevelWindow box;
        ASSERT_TRUE(waitForWindow(promised::boxCaption, &box));
        ASSERT_TRUE(dismissWithReturn(box));
    }
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << "korvil hangs";
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(rows, promised::windowWidth, promised::windowHeight)), "");
    EXPECT_TRUE(isRunning(&viewer_));
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        std::string link = "/proc/" + std::to_string(viewer_.pid) + "/fd/" + std::to_string(descriptor);
        std::error_code error;
        std::filesystem::path opened = std::filesystem::read_symlink(link, error);
        EXPECT_TRUE(opened == "/dev/null" || opened == folder_ + "/korvil.log")
            << "standard " << standardDescriptorNames[descriptor] << " is " << (error ? "closed" : opened.string());
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ClosedDescriptorsTest,
                         ::testing::Values(ClosedDescriptors{"InputWithPicture", "0<&-", true},
                                           ClosedDescriptors{"OutputWithPicture", "1>&-", true},
                                           ClosedDescriptors{"ErrorWithPicture", "2>&-", true},
                                           ClosedDescriptors{"AllThreeWithPicture", "0<&- 1>&- 2>&-", true},
                                           ClosedDescriptors{"InputWithoutPicture", "0<&-", false},
                                           ClosedDescriptors{"ErrorWithoutPicture", "2>&-", false},
                                           ClosedDescriptors{"AllThreeWithoutPicture", "0<&- 1>&- 2>&-", false}),
                         [](const ::testing::TestParamInfo<ClosedDescriptors>& info) {
                             return std::string(info.param.name);
                         });

// With no display, the text goes to standard error: a pipe whose reader has
// gone fails the write, and korvil goes on as it does with a reader, to
// GLUT's own failure to open the display, which ends it with 1.
TEST_F(HostileParentTest, TextToAPipeWithoutReaderDoesNotEndKorvil) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    ChildSetup setup;
    setup.inheritedDescriptor = pipeEnds[1];
    std::string pipeEnd = std::to_string(pipeEnds[1]);
    setup.arguments = {"/bin/sh", "-c",
                       "unset DISPLAY WAYLAND_DISPLAY; exec \"$0\" 2>&" + pipeEnd + " " + pipeEnd + ">&-"};
    startViewer({}, setup);
    close(pipeEnds[1]);
    EXPECT_EQ(howKorvilEnded(), "exit status 1");
}

// Standard error a file already at the size limit (`ulimit -f`): the text's
// write fails with EFBIG, and korvil goes on as with a pipe nobody reads.
TEST_F(HostileParentTest, TextToAFileAtTheSizeLimitDoesNotEndKorvil) {
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "unset DISPLAY WAYLAND_DISPLAY; ulimit -f 0 && exec \"$0\""};
    startViewer({}, setup);
    EXPECT_EQ(howKorvilEnded(), "exit status 1");
    EXPECT_EQ(viewerOutput(), "");
}

// A mask and dispositions such as a parent leaves behind: korvil unblocks
// what it relies on, keeps what the parent ignored, and killed outright
// with its parent-death signal blocked in that mask, still takes the box.
TEST_F(HostileParentTest, SignalsBlockedAndIgnoredByTheParentThenKorvilKilledOutright) {
    ChildSetup setup;
    setup.blockedSignals = {SIGBUS, SIGTERM, SIGHUP, SIGINT, SIGUSR1};
    setup.ignoredSignals = {SIGHUP, SIGCHLD};
    startViewer({}, setup);
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box)) << viewerOutput();

    uint64_t blocked = 0, ignored = 0;
    ASSERT_TRUE(signalSetOf(viewer_.pid, "SigBlk", &blocked));
    ASSERT_TRUE(signalSetOf(viewer_.pid, "SigIgn", &ignored));
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT}) {
        EXPECT_FALSE(inSet(blocked, signalNumber)) << strsignal(signalNumber) << " is blocked";
    }
    EXPECT_TRUE(inSet(blocked, SIGUSR1)) << "a signal korvil does not use was unblocked";
    EXPECT_TRUE(inSet(ignored, SIGHUP)) << "SIGHUP, ignored as nohup does, is no longer ignored";
    EXPECT_FALSE(inSet(ignored, SIGCHLD)) << "SIGCHLD is still ignored";

    ASSERT_EQ(kill(viewer_.pid, SIGKILL), 0);
    ASSERT_EQ(waitpid(viewer_.pid, nullptr, 0), viewer_.pid);
    viewer_.pid = -1;
    EXPECT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, false, &box); }))
        << "the box outlived korvil";
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_).empty(); })) << "a box process outlived korvil";
}

struct BoxEnding {
    const char* name;
    int signalNumber;  // 0: dismissed with Return
    std::vector<int> ignoredByParent;
    bool shown;  // false: ended by a crash's signal, which may have come before the box showed anything
};

void PrintTo(const BoxEnding& ending, std::ostream* out) { *out << ending.name; }

class BoxEndsFirstTest : public ViewerTest, public ::testing::WithParamInterface<BoxEnding> {};

// Whether dismissed or its process killed, the box goes whole, korvil
// carries on to its window, and nothing of the box stays in korvil. The
// text, shown in the box, is not written again; but where the box's process
// ended by a signal that a crash raises (a fault, an abort, a forbidden
// system call, a debugger's trap), it goes to standard error, once.
TEST_P(BoxEndsFirstTest, BoxGoesWholeAndKorvilCarriesOnWithoutRepeatingTheText) {
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""};
    setup.ignoredSignals = GetParam().ignoredByParent;
    startViewer({}, setup);
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box)) << viewerOutput();
    std::vector<pid_t> boxProcess = childrenOf(viewer_.pid);
    ASSERT_EQ(boxProcess.size(), 1u) << "the box is not in one process of korvil's";

    if (GetParam().signalNumber == 0) {
        ASSERT_TRUE(dismissWithReturn(box));
    } else {
        ASSERT_EQ(kill(boxProcess[0], GetParam().signalNumber), 0);
    }
    TopLevelWindow korvil;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &korvil)) << viewerOutput();
    EXPECT_FALSE(findWindow(display_.connection, promised::boxCaption, false, &box)) << "the box outlived its process";
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_) == std::vector<pid_t>{viewer_.pid}; }))
        << "a box process outlived the box";
    EXPECT_TRUE(childrenOf(viewer_.pid).empty()) << "korvil did not wait for the box's process";
    EXPECT_TRUE(isRunning(&viewer_));
    if (GetParam().shown) {
        expectTextNotWritten(promised::openFailureText);
    } else {
        EXPECT_EQ(countOf(viewerOutput(), promised::standardErrorLine(promised::openFailureText)), 1) << viewerOutput();
    }
    EXPECT_TRUE(mapsLeaveOut(viewer_.pid, "libSDL2")) << "SDL2 was loaded into korvil";
}

INSTANTIATE_TEST_SUITE_P(Endings, BoxEndsFirstTest,
                         ::testing::Values(BoxEnding{"DismissedWithSigchldIgnoredByTheParent", 0, {SIGCHLD}, true},
                                           BoxEnding{"ProcessKilled", SIGKILL, {}, true},
                                           BoxEnding{"ProcessInterrupted", SIGINT, {}, true},
                                           BoxEnding{"ProcessHungUp", SIGHUP, {}, true},
                                           BoxEnding{"ProcessTerminated", SIGTERM, {}, true},
                                           BoxEnding{"ProcessEndedBySigsegv", SIGSEGV, {}, false},
                                           BoxEnding{"ProcessEndedBySigbus", SIGBUS, {}, false},
                                           BoxEnding{"ProcessEndedBySigill", SIGILL, {}, false},
                                           BoxEnding{"ProcessEndedBySigfpe", SIGFPE, {}, false},
                                           BoxEnding{"ProcessEndedBySigabrt", SIGABRT, {}, false},
                                           BoxEnding{"ProcessEndedBySigsys", SIGSYS, {}, false},
                                           BoxEnding{"ProcessEndedBySigtrap", SIGTRAP, {}, false}),
                         [](const ::testing::TestParamInfo<BoxEnding>& info) { return std::string(info.param.name); });

// Started from a Wayland session with -display naming an X display, korvil
// shows its box on that display, where its window will open, not on the
// compositor that WAYLAND_DISPLAY names (a socket that takes connections
// here), even with an SDL2 that tries Wayland first.
TEST_F(HostileParentTest, BoxGoesToTheXDisplayNamedForTheWindowFromAWaylandSession) {
    const std::string compositorPath = folder_ + "/wayland-0";
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(compositorPath.size(), sizeof address.sun_path);
    memcpy(address.sun_path, compositorPath.c_str(), compositorPath.size() + 1);
    const int compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(compositor, 0);
    ASSERT_EQ(bind(compositor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(compositor, 8), 0);

    ChildSetup setup;
    // The test's folder as $0, that SDL2's as $1, korvil's path after them.
    setup.arguments = {"/bin/sh", "-c",
                       "unset DISPLAY; XDG_RUNTIME_DIR=\"$0\" WAYLAND_DISPLAY=wayland-0 LD_LIBRARY_PATH=\"$1\" "
                       "exec \"$2\" -display " +
                           display_.name,
                       folder_, WAYLAND_FIRST_SDL_FOLDER};
    startViewer({}, setup);
    TopLevelWindow box;
    const bool shownOnTheXDisplay = waitForWindow(promised::boxCaption, &box);
    const std::vector<pid_t> boxProcess = childrenOf(viewer_.pid);
    ASSERT_EQ(boxProcess.size(), 1u) << "no box process; " << viewerOutput();
    EXPECT_TRUE(mapsName(boxProcess[0], WAYLAND_FIRST_SDL_FOLDER)) << "the SDL2 that tries Wayland first was not used";
    EXPECT_TRUE(shownOnTheXDisplay) << "no box on the window's display; " << viewerOutput();
    close(compositor);
    ASSERT_TRUE(shownOnTheXDisplay);
    ASSERT_TRUE(dismissWithReturn(box));
    TopLevelWindow korvil;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &korvil)) << viewerOutput();
    expectTextNotWritten(promised::openFailureText);
}

// On a terminal that stops background writers (`stty tostop`), the display
// goes while the box is up: the box's processes, in a group of their own,
// write their complaints through instead of stopping, and korvil, no longer
// waiting, writes its text there once and ends, as it does without a display.
TEST_F(HostileParentTest, DisplayGoneWhileTheBoxIsUpOnATerminalThatStopsWriters) {
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    ChildSetup setup;
    setup.terminal = ptsname(terminal);
    int side = open(setup.terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    termios settings;
    ASSERT_EQ(tcgetattr(side, &settings), 0);
    settings.c_lflag |= TOSTOP;
    ASSERT_EQ(tcsetattr(side, TCSANOW, &settings), 0);
    close(side);

    startViewer({}, setup);
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box));
    XCloseDisplay(display_.connection);
    display_.connection = nullptr;
    kill(display_.server.pid, SIGKILL);
    waitpid(display_.server.pid, nullptr, 0);
    display_.server.pid = -1;

    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return waitpid(viewer_.pid, &status, WNOHANG) == viewer_.pid; }))
        << "korvil still waits for its box";
    viewer_.pid = -1;
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_).empty(); })) << "a box process was left";

    std::string written;
    char buffer[4096];
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t count; (count = read(terminal, buffer, sizeof buffer)) > 0;) written.append(buffer, count);
    close(terminal);
    // The terminal turns the line end into "\r\n".
    std::string text = promised::openFailureText;
    text.pop_back();
    EXPECT_EQ(countOf(written, text), 1) << written;
}

// The process number `pid` has in the innermost PID namespace it is in; 0
// when unknown.
pid_t pidInItsNamespace(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("NSpid:", 0) == 0) return atoi(line.substr(line.find_last_of(" \t") + 1).c_str());
    }
    return 0;
}

// As the first process of a PID namespace, as in a container, korvil is
// sent no signal at its default action, its own raise included: SIGTERM
// while its box is up still takes the box and ends korvil, with 128 + 15,
// before any window opens.
TEST_F(HostileParentTest, FirstProcessOfAPidNamespaceEndsOnSigtermWhileTheBoxIsUp) {
    const std::vector<std::string> unshare = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child"};
    // Where unshare can't (without root, or in a chroot, where it may not
    // mount /proc), the skip says what unshare said.
    ChildSetup probe;
    probe.arguments = unshare;
    probe.arguments.push_back("/bin/true");
    startInFolder({}, probe);
    if (howKorvilEnded() != "exit status 0")
        GTEST_SKIP() << "unshare can make no PID namespace here: " << viewerOutput();
    ChildSetup setup;
    setup.arguments = unshare;
    startViewer({}, setup);
    TopLevelWindow box;
    ASSERT_TRUE(waitForWindow(promised::boxCaption, &box)) << viewerOutput();
    std::vector<pid_t> korvil = childrenOf(viewer_.pid);
    ASSERT_EQ(korvil.size(), 1u);
    ASSERT_EQ(pidInItsNamespace(korvil[0]), 1);

    ASSERT_EQ(kill(korvil[0], SIGTERM), 0);
    EXPECT_EQ(howKorvilEnded(), "exit status " + std::to_string(128 + SIGTERM));
    EXPECT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, false, &box); }))
        << "the box outlived korvil";
    TopLevelWindow window;
    EXPECT_FALSE(findWindow(display_.connection, promised::windowTitle, false, &window)) << "the window opened";
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_).empty(); })) << "a box process outlived korvil";
}

// Under an address-space limit of about 2 GB, a small picture at the start
// of an 8 GiB file shows as any other.
TEST_F(HostileParentTest, SmallPictureAtTheStartOfAHugeFileShowsUnderAnAddressSpaceLimit) {
    PictureRows rows(48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) rows[y].push_back(0x010000u * (4 * x) + 0x0100u * (5 * y) + 0x80);
    }
    DibContents dib;
    dib.width = 64;
    dib.height = 48;
    dib.pixels = packRows(rows, 24);
    ASSERT_TRUE(writeBytes(folder_ + "/KORVIL.BMP", buildBmp(dib)));
    ASSERT_EQ(truncate((folder_ + "/KORVIL.BMP").c_str(), off_t{8} << 30), 0);

    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "ulimit -v 2000000 && exec \"$0\""};
    startViewer({}, setup);
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(rows, promised::windowWidth, promised::windowHeight)), "");
    EXPECT_EQ(viewerOutput(), "");
}

struct ProcessLimit {
    const char* name;
    int processes;  // the user's processes and threads, korvil's own thread among them
};

void PrintTo(const ProcessLimit& limit, std::ostream* out) { *out << limit.name; }

class ProcessLimitTest : public ViewerTest, public ::testing::WithParamInterface<ProcessLimit> {};

// Run by a user whose process limit (`ulimit -u`) leaves korvil too few
// threads for those OpenGL's software renderer would start (one for each
// processor, here two or more), korvil still shows its picture, instead of
// a black window that hangs. The user is one of the test's own, running
// nothing else; the limit holds only for users other than root.
TEST_P(ProcessLimitTest, ThePictureShowsAllTheSame) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run korvil as a user of the test's own";
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2) GTEST_SKIP() << "on one processor the renderer starts no thread";
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const std::string user = std::to_string(2000000000 + getpid() % 1000000);
    ChildSetup setup;
    setup.arguments = {PRLIMIT_PROGRAM,   "--nproc=" + std::to_string(GetParam().processes),
                       SETPRIV_PROGRAM,   "--reuid=" + user,
                       "--regid=" + user, "--clear-groups",
                       "/usr/bin/env",    "HOME=" + folder_};
    PictureRows rows = distinctColours(7, 5);
    startViewer(bitmapFile(rows), setup);
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << howKorvilEnded() << ": " << viewerOutput();
    EXPECT_EQ(waitForFrame(window.id, expectedFrame(rows, promised::windowWidth, promised::windowHeight)), "")
        << viewerOutput();
    EXPECT_TRUE(isRunning(&viewer_)) << viewerOutput();
}

INSTANTIATE_TEST_SUITE_P(Limits, ProcessLimitTest,
                         ::testing::Values(ProcessLimit{"KorvilsOwnThreadAlone", 1}, ProcessLimit{"OneThreadMore", 2}),
                         [](const ::testing::TestParamInfo<ProcessLimit>& info) {
                             return std::string(info.param.name);
                         });

// Under an address-space limit of about 2 GB, a run-length picture whose
// commands could take 4 GB of an 8 GiB file cannot be mapped: korvil says
// so, as for a file it cannot open, instead of reading where nothing was
// mapped; with no display, on standard error, then GLUT ends it with 1.
TEST_F(HostileParentTest, PixelsThatCannotBeMappedUnderAnAddressSpaceLimitAreTheOpenFailure) {
    DibContents dib;
    dib.width = 4095;
    dib.height = 4096;
    dib.bitCount = 8;
    dib.compression = 1;
    dib.colorsUsed = 2;
    dib.palette = {0x102030, 0x405060};
    dib.pixels = {0x00, 0x01};
    ASSERT_TRUE(writeBytes(folder_ + "/KORVIL.BMP", buildBmp(dib)));
    ASSERT_EQ(truncate((folder_ + "/KORVIL.BMP").c_str(), off_t{8} << 30), 0);

    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "unset DISPLAY WAYLAND_DISPLAY; ulimit -v 2000000 && exec \"$0\""};
    startViewer({}, setup);
    EXPECT_EQ(howKorvilEnded(), "exit status 1");
    EXPECT_EQ(countOf(viewerOutput(), promised::standardErrorLine(promised::openFailureText)), 1) << viewerOutput();
}

// Where SDL2 cannot be loaded (here a broken copy of it is found first), no
// box can be shown: the text goes to standard error, once, and the window
// opens as after a box.
TEST_F(HostileParentTest, WithoutALoadableSdl2TheTextGoesToStandardError) {
    const std::string libraries = folder_ + "/libraries";
    ASSERT_TRUE(std::filesystem::create_directory(libraries));
    ASSERT_TRUE(writeBytes(libraries + "/libSDL2-2.0.so.0", {}));
    ChildSetup setup;
    // The folder as $0, korvil's path after it as $1.
    setup.arguments = {"/bin/sh", "-c", "LD_LIBRARY_PATH=\"$0\" exec \"$1\"", libraries};
    startViewer({}, setup);
    TopLevelWindow window;
    ASSERT_TRUE(waitForWindow(promised::windowTitle, &window)) << viewerOutput();
    TopLevelWindow box;
    EXPECT_FALSE(findWindow(display_.connection, promised::boxCaption, false, &box)) << "a box was shown";
    EXPECT_EQ(countOf(viewerOutput(), promised::standardErrorLine(promised::openFailureText)), 1) << viewerOutput();
    EXPECT_TRUE(mapsLeaveOut(viewer_.pid, "libSDL2")) << "SDL2 was loaded into korvil";
}

struct CrashCase {
    const char* name;
    bool withPicture;
    const char* crashingCall;  // the OpenGL call that crashes (crashing_gl.cpp); null: none
    const char* waitedFor;     // the window waited for before the signal is sent; null: none is
    int signalNumber;          // the signal sent, or the one the crash raises
    const char* signalName;
    const char* phaseWords;  // what korvil was doing
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

// korvil's own lines in `output`: those that begin with its name.
std::vector<std::string> korvilLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("korvil: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

class CrashTest : public ViewerTest, public ::testing::WithParamInterface<CrashCase> {};

// A crash inside a library korvil calls, or a crash's signal sent to it,
// leaves one line on standard error, naming the signal and what korvil was
// doing, then korvil ends by that signal as it would have without the line,
// its box with it.
TEST_P(CrashTest, LeavesOneLineThenEndsByItsSignal) {
    const CrashCase& c = GetParam();
    const PictureRows rows = {{0x2080F0, 0xF08020, 0x20F080}, {0x802020, 0x208020, 0x202080}};
    std::string environment;
    if (c.crashingCall != nullptr) {
        environment = std::string("LD_PRELOAD=") + CRASHING_GL_LIBRARY + " CRASHING_GL_CALL=" + c.crashingCall + " ";
    }
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", "ulimit -c 0; " + environment + "exec \"$0\""};
    startViewer(c.withPicture ? buildBmp(uncompressedPicture(3, 2, 24, rows)) : Bytes(), setup);
    if (c.waitedFor != nullptr) {
        TopLevelWindow window;
        ASSERT_TRUE(waitForWindow(c.waitedFor, &window)) << viewerOutput();
        // korvil's window is drawing once its picture's corner is drawn.
        Frame frame;
        ASSERT_TRUE(!c.withPicture || waitUntil([&] {
            return grabWindow(display_.connection, window.id, &frame) &&
                   frame.at(promised::cornerPixel(promised::windowWidth) + 1,
                            promised::windowHeight - 1 - promised::cornerPixel(promised::windowHeight) - 1) != 0;
        })) << viewerOutput();
        ASSERT_EQ(kill(viewer_.pid, c.signalNumber), 0);
    }
    EXPECT_EQ(howKorvilEnded(), std::string("ended by ") + strsignal(c.signalNumber));
    const std::vector<std::string> lines = korvilLines(viewerOutput());
    ASSERT_EQ(lines.size(), 1u) << viewerOutput();
    EXPECT_NE(lines[0].find(c.signalName), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string("while ") + c.phaseWords), std::string::npos) << lines[0];
    TopLevelWindow box;
    EXPECT_TRUE(waitUntil([&] { return !findWindow(display_.connection, promised::boxCaption, false, &box); }))
        << "the box outlived korvil";
    EXPECT_TRUE(waitUntil([&] { return processesWorkingIn(folder_).empty(); })) << "a box process outlived korvil";
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashTest,
                         ::testing::Values(CrashCase{"SigsegvSentWhileTheBoxIsUp", false, nullptr, promised::boxCaption,
                                                     SIGSEGV, "SIGSEGV", "loading the picture"},
                                           CrashCase{"FaultInsideGlxWhileTheWindowOpens", true, "glXCreateNewContext",
                                                     nullptr, SIGSEGV, "SIGSEGV", "opening the window"},
                                           CrashCase{"AbortInsideOpenGlWhileDrawing", true, "glDrawPixels", nullptr,
                                                     SIGABRT, "SIGABRT", "drawing"},
                                           CrashCase{"SigbusSentOnceThePictureIsUp", true, nullptr,
                                                     promised::windowTitle, SIGBUS, "SIGBUS", "drawing"}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

}  // namespace
