// A read under the page-fault guard, written as a lambda.
#pragma once

#include <cstddef>

#include "platform/page_fault_guard.h"

// Runs `read` under the guard over the `size` bytes from `start`: false when
// a vanished page abandoned it.
template <typename Read>
bool readGuarded(const void* start, size_t size, Read read) {
    return readUnderPageFaultGuard(
        start, size, [](void* context) { (*static_cast<Read*>(context))(); }, &read);
}
