/*
 * Tests the engine log. Each entry is formatted as "[source : line] text" and gains one line feed
 * only when the text has none. Long text is cut to the format buffer. writeFile appends the
 * scrambled lines to a file named with the day's date.
 */
#include "app/engine_log.h"

#include "resource/byte_scramble.h"

#include <filesystem>
#include <fstream>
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

TEST(EngineLog, FileIsScrambledAndAppended) {
    auto dir = std::filesystem::temp_directory_path() / "kagami-log-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EngineLog log;
    log.log("first");
    log.writeFile(dir.string(), "game");
    // writeFile empties the in-memory lines, so the second write appends only "second".
    EXPECT_TRUE(log.lines().empty());
    log.log("second");
    log.writeFile(dir.string(), "game");

    auto path = dir / EngineLog::fileNameForToday("game");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Running the bytes back through applyInPlace recovers the plain text.
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, "[ : 0] first\n[ : 0] second\n");
    std::filesystem::remove_all(dir);
}

TEST(EngineLog, FileNameCarriesTheDate) {
    const std::string name = EngineLog::fileNameForToday("pre");
    // The date changes from day to day, so only the length, prefix and suffix are checked.
    ASSERT_EQ(name.size(), std::string("pre_20YYMMDD.log").size());
    EXPECT_EQ(name.substr(0, 6), "pre_20");
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
}

} // namespace
} // namespace kagami
