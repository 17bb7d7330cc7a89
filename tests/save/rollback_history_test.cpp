#include "save/rollback_history.h"

#include "script/text_history.h"

#include <gtest/gtest.h>

#include <string>

namespace kagami {
namespace {

// The text statement's order: the record is pushed at the history's count, then the text
// history makes room, takes the page and counts it in. Each page's record and text carry the
// page number, so a misaligned pair shows at once.
void readPage(RollbackHistory& rollback, TextHistory& history, int pageNumber) {
    SaveRecord record;
    record.setLocalVar(0, pageNumber);
    rollback.push(record, history.count());
    history.makeRoom();
    history.begin("", false);
    history.setLine(0, std::to_string(pageNumber));
    history.commit();
}

TEST(RollbackHistoryTest, KeepsTheTextHistorysIndexWhileFillingAndWhenFull) {
    for (int pages : {1, 49, 50, 51, 120}) {
        SCOPED_TRACE(pages);
        RollbackHistory rollback;
        TextHistory history;
        for (int n = 1; n <= pages; ++n) {
            readPage(rollback, history, n);
        }
        ASSERT_EQ(history.count(), std::min(pages, RollbackHistory::kCapacity));
        for (int i = 0; i < history.count(); ++i) {
            EXPECT_EQ(std::to_string(rollback.entry(i).localVar(0)),
                      std::string(history.entry(i).lines[0]))
                << "entry " << i;
        }
        // The newest page is always the last entry.
        EXPECT_EQ(rollback.entry(history.count() - 1).localVar(0), pages);
    }
}

TEST(RollbackHistoryTest, AStatementThatStopsShortIsOverwrittenByTheNext) {
    // A text statement whose block is missing pushes its record but counts no page; the next
    // page's record takes the same place.
    RollbackHistory rollback;
    TextHistory history;
    readPage(rollback, history, 1);
    SaveRecord stray;
    stray.setLocalVar(0, 99);
    rollback.push(stray, history.count());
    readPage(rollback, history, 2);
    EXPECT_EQ(rollback.entry(1).localVar(0), 2);
}

} // namespace
} // namespace kagami
