#include "core/engine_log.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

TEST(EngineLog, FormatsWithSourceAndAddsOneLineFeed) {
    EngineLog log;
    log.log("hello", "CADV::Test", 12);
    log.log("already ends\n");
    log.log("two\nlines");
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "[CADV::Test : 12] hello\n");
    EXPECT_EQ(log.lines()[1], "[ : 0] already ends\n");
    // A line feed anywhere means none is added.
    EXPECT_EQ(log.lines()[2], "[ : 0] two\nlines");
}

TEST(EngineLog, LongLinesAreCutToTheFormatBuffer) {
    EngineLog log;
    log.log(std::string(5000, 'x'));
    ASSERT_EQ(log.lines().size(), 1u);
    // 1019 formatted bytes fit the buffer with its terminator, then the line feed.
    EXPECT_EQ(log.lines()[0].size(), EngineLog::kFormatBufferSize);
    EXPECT_EQ(log.lines()[0].back(), '\n');
}

} // namespace
} // namespace kagami
