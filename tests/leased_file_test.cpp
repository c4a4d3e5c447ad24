// A file on which another program holds a write lease (as Samba takes them
// for the files its clients have open): korvil opens it as other readers
// do, once the holder gives way, instead of failing at once.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/load_fixture.h"

namespace {

using LeasedFile = LoaderTest;

// The lease holder, in a process of its own: takes the lease, says so on
// `ready`, and when told the lease is to break (SIGIO, as someone opens the
// file), first says so on `releasing`, then gives way.
[[noreturn]] void holdLease(const char* path, int ready, int releasing) {
    sigset_t breaking;
    sigemptyset(&breaking);
    sigaddset(&breaking, SIGIO);
    sigprocmask(SIG_BLOCK, &breaking, nullptr);
    int file = open(path, O_RDONLY);
    bool leased = file >= 0 && fcntl(file, F_SETLEASE, F_WRLCK) == 0;
    if (write(ready, leased ? "l" : "-", 1) != 1 || !leased) _exit(1);
    const struct timespec patience = {30, 0};
    if (sigtimedwait(&breaking, nullptr, &patience) != SIGIO) _exit(2);
    if (write(releasing, "r", 1) != 1) _exit(1);
    fcntl(file, F_SETLEASE, F_UNLCK);
    _exit(0);
}

TEST_F(LeasedFile, OpensOnceTheLeaseHolderGivesWay) {
    if (std::string(KORVIL_SYSTEM_NAME) != "linux") {
        GTEST_SKIP() << "waiting for a lease holder is Linux's own; with POSIX's calls alone, a leased file is "
                        "refused at once";
    }
    DibContents dib;
    dib.width = 2;
    dib.height = 1;
    dib.pixels = packRows({{0x102030, 0x405060}}, 24);
    ASSERT_TRUE(writeBytes(path, buildBmp(dib)));
    const int descriptorsBefore = countOpenFiles();

    int ready[2], releasing[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(releasing, O_CLOEXEC), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) holdLease(path.c_str(), ready[1], releasing[1]);
    close(ready[1]);
    close(releasing[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    if (said != 'l') {
        waitpid(holder, nullptr, 0);
        GTEST_SKIP() << "no lease can be taken here (fs.leases-enable, or the file system)";
    }

    LoadOutcome outcome = loadFile();
    EXPECT_EQ(read(releasing[0], &said, 1), 1) << "the holder was never asked to give way";
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    close(ready[0]);
    close(releasing[0]);

    ASSERT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.texts.empty());
    EXPECT_EQ(outcome.colors, (std::vector<uint32_t>{0x102030, 0x405060}));
    EXPECT_EQ(countOpenFiles(), descriptorsBefore);
}

}  // namespace
