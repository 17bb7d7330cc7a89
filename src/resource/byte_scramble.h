#pragma once

#include <cstddef>
#include <cstdint>

namespace kagami {

// The byte transform shared by the archives, the log file and the read-text file. Adding
// kScrambleAdd (0x80) modulo 256 is the same as flipping the top bit, so the whole transform
// is its own inverse: one routine both scrambles and unscrambles.
class ByteScramble {
public:
    static constexpr uint8_t kScrambleAdd = 0x80;
    static constexpr uint8_t kScrambleXor = 0x5A;

    static uint8_t apply(uint8_t b) {
        return static_cast<uint8_t>(static_cast<uint8_t>(b + kScrambleAdd) ^ kScrambleXor);
    }

    // Transforms size bytes at data in place.
    static void applyInPlace(void* data, size_t size);
};

} // namespace kagami
