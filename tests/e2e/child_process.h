// Programs the end-to-end tests start: each in a process group of its own,
// killed with the test process should that die first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;  // -1 when none was started, or it has been reaped
};

struct ChildSetup {
    std::vector<std::string> arguments;  // the program first
    std::string workingDirectory;        // empty: the test's own
    std::string display;                 // DISPLAY for the child; empty: unset
    std::string outputFile;              // standard output and error; empty: /dev/null
    int inheritedDescriptor = -1;        // kept open in the child (and only that one)
    // As a parent may leave them behind, through exec: signals blocked in the
    // child's mask, and signals it ignores.
    std::vector<int> blockedSignals;
    std::vector<int> ignoredSignals;
    // A terminal (such as a pseudo-terminal's) for standard input, output and
    // error instead, controlling a session the child leads; empty: none.
    std::string terminal;
};

ChildProcess startChild(const ChildSetup& setup);

// True while the child has not exited (it is reaped when it has).
bool isRunning(ChildProcess* child);

// Asks the child's process group to end, waits briefly, then kills it.
void stopChild(ChildProcess* child);

// Runs a tool to its end with DISPLAY set; true when it exits with 0.
bool runTool(const std::vector<std::string>& arguments, const std::string& display);
