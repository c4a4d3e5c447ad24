// Under Wine, Linux programs can make what Windows has no name for (a FIFO)
// and cut a file short while it is mapped, as a network file's I/O error
// does on Windows: the Linux path of a file, and running a Linux program,
// come from Wine.
#pragma once

#include <string>
#include <vector>

// The Linux path of the file at `path`; empty when not under Wine.
std::string unixPathOf(const std::string& path);

// Runs a Linux program with its arguments and waits for it: true when it
// exits with 0. Wine's ntdll starts it.
bool runLinuxProgram(std::vector<std::string> arguments);
