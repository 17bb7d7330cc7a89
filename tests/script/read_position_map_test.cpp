/*
 * Checks ReadPositionMap. record keeps only the highest line seen for each file, lineFor gives 0
 * for a file never recorded, and isRead(file, n) holds only for lines below the recorded one.
 */
#include "script/read_position_map.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

TEST(ReadPositionMap, KeepsTheHighestLinePerFile) {
    ReadPositionMap map;
    map.record("SCP\\a01.scp", 10);
    map.record("SCP\\a01.scp", 5);
    EXPECT_EQ(map.lineFor("SCP\\a01.scp"), 10);
    map.record("SCP\\a01.scp", 12);
    EXPECT_EQ(map.lineFor("SCP\\a01.scp"), 12);
    EXPECT_TRUE(map.isRead("SCP\\a01.scp", 11));
    EXPECT_FALSE(map.isRead("SCP\\a01.scp", 12));
    EXPECT_EQ(map.lineFor("SCP\\b.scp"), 0);
    EXPECT_FALSE(map.isRead("SCP\\b.scp", 0));
}

TEST(ReadPositionMap, MissingEntryCountsAsZero) {
    ReadPositionMap map;
    // A negative line still creates an entry, yet lineFor reports it as 0.
    map.record("SCP\\a01.scp", -3);
    ASSERT_EQ(map.entries().count("SCP\\a01.scp"), 1u);
    EXPECT_EQ(map.lineFor("SCP\\a01.scp"), 0);
}

} // namespace
} // namespace kagami
