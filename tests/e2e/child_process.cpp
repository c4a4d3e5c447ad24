#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execInChild(const ChildSetup& setup, char* const* argv, char* const* environment) {
    if (setup.terminal.empty()) {
        setpgid(0, 0);
    } else {
        setsid();
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The signals the tests send act as they would from a terminal, even
    // when the tests themselves run where they are ignored or blocked; but
    // for those the test has the child inherit blocked or ignored.
    sigset_t mask;
    sigemptyset(&mask);
    for (int signalNumber : setup.blockedSignals) sigaddset(&mask, signalNumber);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGCHLD}) signal(signalNumber, SIG_DFL);
    for (int signalNumber : setup.ignoredSignals) signal(signalNumber, SIG_IGN);
    int output, input;
    if (setup.terminal.empty()) {
        output = open(setup.outputFile.empty() ? "/dev/null" : setup.outputFile.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    } else {
        // The first terminal a session leader opens becomes its controlling one.
        output = input = open(setup.terminal.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (output < 0 || input < 0) _exit(126);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != setup.inheritedDescriptor) close(fd);
    }
    if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0) _exit(126);
    execve(argv[0], argv, environment);
    _exit(127);
}

}  // namespace

ChildProcess startChild(const ChildSetup& setup) {
    std::vector<char*> argv;
    for (const std::string& argument : setup.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The test's environment with the child's DISPLAY, prepared before fork.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (strncmp(*variable, "DISPLAY=", 8) != 0) variables.push_back(*variable);
    }
    if (!setup.display.empty()) variables.push_back("DISPLAY=" + setup.display);
    std::vector<char*> environment;
    for (const std::string& variable : variables) environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);

    ChildProcess child;
    child.pid = fork();
    if (child.pid == 0) execInChild(setup, argv.data(), environment.data());
    // Whichever of the two runs first; a session leader makes its own group.
    if (child.pid > 0 && setup.terminal.empty()) setpgid(child.pid, child.pid);
    return child;
}

bool isRunning(ChildProcess* child) {
    if (child->pid <= 0) return false;
    int status;
    if (waitpid(child->pid, &status, WNOHANG) == 0) return true;
    child->pid = -1;
    return false;
}

void stopChild(ChildProcess* child) {
    if (child->pid <= 0) return;
    kill(-child->pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (isRunning(child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (child->pid > 0) {
        kill(-child->pid, SIGKILL);
        waitpid(child->pid, nullptr, 0);
        child->pid = -1;
    }
}

bool runTool(const std::vector<std::string>& arguments, const std::string& display) {
    ChildSetup setup;
    setup.arguments = arguments;
    setup.display = display;
    ChildProcess tool = startChild(setup);
    if (tool.pid < 0) return false;
    int status = 0;
    waitpid(tool.pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
