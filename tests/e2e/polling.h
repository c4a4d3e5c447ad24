// Waiting for something that happens in another process: short polls up to a
// deadline, instead of fixed sleeps. A wait ends as soon as its condition
// holds, so the deadline costs nothing when all goes well: it only stops a
// hang, and is far beyond what a busy machine takes.
#pragma once

#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds kPollInterval{50};
constexpr std::chrono::seconds kPatience{90};

// Polls `condition` until it holds (true) or `patience` runs out (false).
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds patience = kPatience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}
