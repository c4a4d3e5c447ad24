// Waiting for something that happens in another process: short polls up to a
// generous deadline, instead of fixed sleeps.
#pragma once

#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds kPollInterval{50};
constexpr std::chrono::seconds kPatience{20};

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
