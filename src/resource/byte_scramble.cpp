/*
 * Runs the byte transform over a whole buffer, in place, one byte at a time.
 */
#include "resource/byte_scramble.h"

namespace kagami {

void ByteScramble::applyInPlace(void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        p[i] = apply(p[i]);
    }
}

} // namespace kagami
