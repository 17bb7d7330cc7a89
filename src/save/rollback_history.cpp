/*
 * Keeps one SaveRecord per text-history page in a fixed 50-entry vector: push writes at the
 * caller's page count, or when full drops entry 0 and appends at 49.
 */
#include "save/rollback_history.h"

#include <algorithm>
#include <cassert>

namespace kagami {

void RollbackHistory::push(const SaveRecord& record, int count) {
    assert(count >= 0 && "rollback history pushed with a negative page count");
    // Clamped so that release builds, where the assert is gone, still write inside the vector.
    if (count < 0) {
        count = 0;
    }
    if (count < kCapacity) {
        entries_[count] = record;
        return;
    }
    // Full: the oldest page goes, as it does in the text history.
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    entries_[kCapacity - 1] = record;
}

const SaveRecord& RollbackHistory::entry(int i) const {
    assert(i >= 0 && i < kCapacity && "rollback history index out of range");
    if (i < 0 || i >= kCapacity) {
        return empty_;
    }
    return entries_[i];
}

void RollbackHistory::clear() {
    std::fill(entries_.begin(), entries_.end(), SaveRecord{});
}

} // namespace kagami
