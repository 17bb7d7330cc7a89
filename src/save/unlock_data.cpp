/*
 * Holds the 161-byte block of unlock flags and reads and writes it whole through AtomicFile; every
 * flag is one byte, 1 for on and 0 for off. load clears the block before reading. clearForReset
 * clears CG flags 0 to 59 and every memory and movie flag but leaves saving to the caller.
 */
#include "save/unlock_data.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "save/atomic_file.h"

#include <algorithm>
#include <cassert>

namespace kagami {

// CG flags fill bytes 0 to 99, memory flags 100 to 130 and movie flags 131 to 160, 161 bytes in
// all with no gaps.
static_assert(UnlockData::kCgOffset + UnlockData::kCgCount == UnlockData::kMemoryOffset);
static_assert(UnlockData::kMemoryOffset + UnlockData::kMemoryCount == UnlockData::kMovieOffset);
static_assert(UnlockData::kMovieOffset + UnlockData::kMovieCount == UnlockData::kSize);

bool UnlockData::load(const std::string& path) {
    bytes_.fill(0);
    return AtomicFile::readFixedSize(path, bytes_.data(), bytes_.size()) ==
           AtomicFile::ReadStatus::Ok;
}

bool UnlockData::save(const std::string& path) const {
    if (!AtomicFile::write(path, bytes_.data(), bytes_.size())) {
        logLine(formatText(sjis("%sの書き込みに失敗しました。"), path.c_str()));
        return false;
    }
    return true;
}

void UnlockData::clearForReset() {
    // CG flags 60 to 99 survive a reset.
    std::fill_n(bytes_.begin() + kCgOffset, kCgResetCount, 0);
    std::fill_n(bytes_.begin() + kMemoryOffset, kMemoryCount, 0);
    std::fill_n(bytes_.begin() + kMovieOffset, kMovieCount, 0);
}

bool UnlockData::flagAt(size_t offset, int count, int index) const {
    assert(index >= 0 && index < count && "UnlockData: flag index out of range");
    // Checked again after the assert so that release builds return false for a bad index instead
    // of reading outside the group.
    return index >= 0 && index < count && bytes_[offset + static_cast<size_t>(index)] != 0;
}

void UnlockData::setFlagAt(size_t offset, int count, int index, bool on) {
    assert(index >= 0 && index < count && "UnlockData: flag index out of range");
    if (index >= 0 && index < count) {
        bytes_[offset + static_cast<size_t>(index)] = on ? 1 : 0;
    }
}

} // namespace kagami
