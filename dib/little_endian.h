// Little-endian fields read from a file's bytes, never past their end.
#pragma once

#include <cstdint>

// The 16- and 32-bit fields at `offset` of `bytes`, of which `available` are
// present; a field that does not lie wholly inside them reads as 0.
inline uint16_t readField16(const uint8_t* bytes, uint64_t available, uint64_t offset) {
    if (offset > available || available - offset < 2) return 0;
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t readField32(const uint8_t* bytes, uint64_t available, uint64_t offset) {
    if (offset > available || available - offset < 4) return 0;
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
