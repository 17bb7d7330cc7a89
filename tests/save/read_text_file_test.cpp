/*
 * Tests the read-position file: ReadTextFile::save writes each entry of a ReadPositionMap as a
 * 36-byte record (a 32-byte name field and a little-endian 32-bit line), passed through
 * ByteScramble, and ReadTextFile::load reads the records back. The helpers build expected bytes
 * the same way, so files are compared byte for byte. scrambledRecord produces one on-disk record,
 * unscrambled reverses the scramble by applying it a second time, and mapOf fills a map from a
 * std::map. Each test writes text.dat in a fresh SaveTestDir and starts with an empty engine log,
 * so logged failures can be counted.
 */
#include "save/read_text_file.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/byte_scramble.h"
#include "save_test_dir.h"
#include "script/read_position_map.h"

#include <gtest/gtest.h>

#include <map>

namespace kagami {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::map<std::string, int>;

// One record as it lies in the file: nameField padded with zeros to 32 bytes (a 32-byte field
// has no NUL), the line little-endian, every byte scrambled.
Bytes scrambledRecord(const std::string& nameField, int32_t line) {
    // 36 bytes are the 32-byte name field plus the 4-byte line. Zero fill pads short names with
    // NULs. Callers keep nameField to 32 bytes or fewer; every case below does.
    Bytes record(36, 0);
    std::copy(nameField.begin(), nameField.end(), record.begin());
    // Casting to unsigned makes the shifts well defined for negative lines: -1 becomes 0xFFFFFFFF,
    // so all four bytes are 0xFF.
    auto value = static_cast<uint32_t>(line);
    for (size_t i = 0; i < 4; ++i) {
        record[32 + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    ByteScramble::applyInPlace(record.data(), record.size());
    return record;
}

Bytes unscrambled(Bytes bytes) {
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    return bytes;
}

ReadPositionMap mapOf(const Lines& lines) {
    ReadPositionMap map;
    for (const auto& [name, line] : lines) {
        map.set(name, line);
    }
    return map;
}

class ReadTextFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.valid());
        EngineLog::instance().clear();
    }

    SaveTestDir dir_;
    std::string path_ = dir_.path("text.dat");
};

TEST_F(ReadTextFileTest, SavesScrambledRecordsInMapOrderAndLoadsThemBack) {
    // std::map iterates by name, so a01, prologue, z is the order save must write. 70000 needs
    // more than two bytes, and -1 covers negative lines.
    const Lines lines = {{"a01", 12}, {"prologue", 70000}, {"z", -1}};
    ASSERT_TRUE(ReadTextFile::save(path_, mapOf(lines)));

    Bytes expected;
    // The file must equal the records scrambled one at a time and joined in map order.
    for (const auto& [name, line] : lines) {
        Bytes record = scrambledRecord(name, line);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    Bytes file = readBytes(path_);
    EXPECT_EQ(file, expected);
    EXPECT_NE(file[0], 'a') << "the file is scrambled";

    // The map starts with an entry that is not in the file. Equality below then shows that load
    // replaces the map's contents instead of merging into them.
    ReadPositionMap loaded = mapOf({{"stale", 5}});
    ASSERT_TRUE(ReadTextFile::load(path_, loaded));
    EXPECT_EQ(loaded.entries(), lines);
    // Only text.dat exists afterwards, so save leaves nothing else beside it.
    EXPECT_EQ(dir_.names(), std::set<std::string>{"text.dat"});
}

TEST_F(ReadTextFileTest, LoadsWholeRecordsByFileOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> records;
        size_t trailingBytes;
        Lines expected;
    };
    const std::string full32(32, 'n');
    // Trailing bytes form an incomplete record. 35 is one byte short of a record. In the third
    // case, 20 filler bytes after two records give 92 bytes, of which load uses 72.
    const Case cases[] = {
        {"empty file", {}, 0, {}},
        {"partial record only", {}, 35, {}},
        {"partial record ignored", {{"a", 1}, {"b", 2}}, 20, {{"a", 1}, {"b", 2}}},
        {"later duplicate wins", {{"a", 9}, {"b", 2}, {"a", 3}}, 0, {{"a", 3}, {"b", 2}}},
        {"name without NUL takes the whole field", {{full32, 4}}, 0, {{full32, 4}}},
        {"name ends at the first NUL", {{std::string("ab\0cd", 5), 6}}, 0, {{"ab", 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        for (const auto& [nameField, line] : c.records) {
            Bytes record = scrambledRecord(nameField, line);
            file.insert(file.end(), record.begin(), record.end());
        }
        // 0x77 filler after the whole records. Load must ignore any tail shorter than 36 bytes.
        file.resize(file.size() + c.trailingBytes, 0x77);
        writeBytes(path_, file);

        ReadPositionMap map;
        // Load succeeds even for an empty file or one that holds only a partial record.
        ASSERT_TRUE(ReadTextFile::load(path_, map));
        EXPECT_EQ(map.entries(), c.expected);
    }
}

TEST_F(ReadTextFileTest, LongNamesAreCutToFitTheirRecord) {
    // 40 bytes cannot fit in the 32-byte field together with a terminating NUL.
    const std::string longName(40, 'x');
    ASSERT_TRUE(ReadTextFile::save(path_, mapOf({{longName, 7}, {"y", 8}})));

    Bytes file = readBytes(path_);
    ASSERT_EQ(file.size(), 2u * 36);
    Bytes expected(2 * 36, 0);
    std::fill_n(expected.begin(), 31, 'x');
    expected[32] = 7;
    expected[36] = 'y';
    expected[36 + 32] = 8;
    EXPECT_EQ(unscrambled(file), expected);

    ReadPositionMap loaded;
    ASSERT_TRUE(ReadTextFile::load(path_, loaded));
    EXPECT_EQ(loaded.entries(), (Lines{{std::string(31, 'x'), 7}, {"y", 8}}));
}

TEST_F(ReadTextFileTest, UnopenableFileLogsThatReadMarksAreLost) {
    const std::string message = sjis("text.datのopenに失敗しました。既読データーが失われます。");

    ReadPositionMap map = mapOf({{"a", 1}});
    // text.dat was never written, so load fails and also empties the map it was given.
    EXPECT_FALSE(ReadTextFile::load(path_, map));
    EXPECT_TRUE(map.entries().empty());

    // The folder "missing" does not exist, so save cannot open its file.
    EXPECT_FALSE(ReadTextFile::save(dir_.path("missing/text.dat"), mapOf({{"a", 1}})));

    // Each failure logs exactly one line, and both carry the same message.
    ASSERT_EQ(EngineLog::instance().lines().size(), 2u);
    for (const std::string& line : EngineLog::instance().lines()) {
        EXPECT_NE(line.find(message), std::string::npos);
    }
}

} // namespace
} // namespace kagami
