#pragma once

#include "save/save_record.h"

#include <vector>

namespace kagami {

// The records behind the message history: one SaveRecord per page of the text history, with
// the same index, taken at the start of the text statement that showed the page. Returning to
// an earlier page copies its record over the live one. The history keeps no count of its own:
// the text history's count is the count of both, advanced by the text statement. Owned by the
// game object for the whole run; main thread only.
class RollbackHistory {
public:
    static constexpr int kCapacity = 50;

    RollbackHistory() : entries_(kCapacity) {}

    // Stores record for the page about to be appended to a history of count pages: as entry
    // count while fewer than 50 pages are held; otherwise entries 1..49 move down by one and
    // record becomes entry 49 (the text statement moves its text entries the same way). A
    // negative count is a bug (asserts) and stores the record as entry 0.
    void push(const SaveRecord& record, int count);

    // Entry i (0..49); an index outside that is a bug (asserts) and reads an empty record.
    const SaveRecord& entry(int i) const;

    // Empties every entry (a new game or a loaded slot starts its history afresh).
    void clear();

private:
    std::vector<SaveRecord> entries_;
    SaveRecord empty_;
};

} // namespace kagami
