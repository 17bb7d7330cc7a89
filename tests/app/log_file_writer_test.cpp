/*
 * Checks the writer that drains an engine log into a scrambled, dated file. Each write appends the
 * pending lines to a prefix_date.log file in the given directory and empties the log, and the
 * prefix is flattened so the file stays in that directory.
 */
#include "app/log_file_writer.h"

#include "resource/byte_scramble.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace kagami {
namespace {

TEST(LogFileWriter, FileIsScrambledAndAppended) {
    auto dir = std::filesystem::temp_directory_path() / "kagami-log-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EngineLog log;
    log.log("first");
    LogFileWriter::write(log, dir.string(), "game");
    // Write takes the lines it has written out of the log, so the next write adds only new ones.
    EXPECT_TRUE(log.lines().empty());
    log.log("second");
    LogFileWriter::write(log, dir.string(), "game");

    auto path = dir / LogFileWriter::fileNameForToday("game");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Applying the scramble to the file's bytes gives back the plain text, with both writes in
    // order in one file.
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, "[ : 0] first\n[ : 0] second\n");
    std::filesystem::remove_all(dir);
}

TEST(LogFileWriter, FileNameCarriesTheDate) {
    const std::string name = LogFileWriter::fileNameForToday("pre");
    // Sixteen characters: the prefix, an underscore, an eight-digit date beginning with 20, and
    // .log.
    ASSERT_EQ(name.size(), std::string("pre_20YYMMDD.log").size());
    EXPECT_EQ(name.substr(0, 6), "pre_20");
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
}

TEST(LogFileWriter, PrefixIsAPlainFileNameInTheDirectory) {
    const auto root = std::filesystem::temp_directory_path() / "kagami-log-prefix";
    const auto dir = root / "a" / "b";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(dir);
    EngineLog log;
    log.log("line");
    LogFileWriter::write(log, dir.string(), "../../escaped");
    // The one file written lies in the directory given, not two levels up.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), dir);
    // Each slash of the prefix became an underscore, which gives .._.._escaped_ before the date.
    EXPECT_EQ(files[0].filename().string().substr(0, 14), ".._.._escaped_");
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace kagami
