#include "app/log_file_writer.h"

#include "resource/byte_scramble.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kagami {
namespace {

TEST(LogFileWriter, FileIsScrambledAndAppended) {
    auto dir = std::filesystem::temp_directory_path() / "kagami-log-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EngineLog log;
    log.log("first");
    LogFileWriter::write(log, dir.string(), "game");
    EXPECT_TRUE(log.lines().empty());
    log.log("second");
    LogFileWriter::write(log, dir.string(), "game");

    auto path = dir / LogFileWriter::fileNameForToday("game");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, "[ : 0] first\n[ : 0] second\n");
    std::filesystem::remove_all(dir);
}

TEST(LogFileWriter, FileNameCarriesTheDate) {
    const std::string name = LogFileWriter::fileNameForToday("pre");
    ASSERT_EQ(name.size(), std::string("pre_20YYMMDD.log").size());
    EXPECT_EQ(name.substr(0, 6), "pre_20");
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
}

} // namespace
} // namespace kagami
