/*
 * Tests PkdArchive against archive images that are assembled byte by byte in memory and written to
 * files in a per-test temporary directory. The helpers build an unscrambled header (magic plus
 * little-endian count), 136-byte directory entries that are scrambled as a whole, and scrambled
 * data, so each test controls every size and offset exactly. The fixture writes each image to a
 * fresh file and reads entries back through readAll. The cases cover lookup case folding,
 * unscrambling, empty and duplicate entries, bad headers, non-positive counts, truncated
 * directories, out-of-range entries, unterminated names, buffer capacity and every byte value.
 */
#include "resource/pkd_archive.h"

#include "resource/byte_scramble.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

// Katakana A and DI differ only in a second byte that falls in A-Z / a-z: folding it would make
// them one name. Full-width A and a are letters to the reader but not Latin letters here.
const std::string kKatakanaA = "\x83\x41";
const std::string kKatakanaDi = "\x83\x61";
const std::string kFullWidthUpperA = "\x82\x60";
const std::string kFullWidthLowerA = "\x82\x81";

// Emits v least significant byte first. Casting to uint32_t first means negative values such as -1
// become four 0xFF bytes with well-defined shifts.
std::string le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
            static_cast<char>(u >> 24)};
}

// Works on a copy. The truncated-directory test expects a read of the raw bytes "PACK" to yield
// scrambled("PACK"), so these tests treat one application as turning plain bytes into stored bytes
// and stored bytes back again.
std::string scrambled(std::string bytes) {
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    return bytes;
}

// One 136-byte directory entry as stored. nameField is zero-padded to 128 bytes; a 128-byte
// nameField has no terminator.
std::string entryBytes(const std::string& nameField, int32_t size, int32_t offset) {
    // resize pads a short name with NULs up to the field size. The name, size and offset are then
    // scrambled together as one record.
    std::string plain = nameField;
    plain.resize(PkdArchive::kNameFieldSize, '\0');
    return scrambled(plain + le32(size) + le32(offset));
}

// The header is never scrambled. With a four-byte magic it is 8 bytes long, which is where the 8
// in the offset arithmetic comes from.
std::string header(int32_t count, const std::string& magic = "PACK") {
    return magic + le32(count);
}

struct File {
    std::string name;
    std::string data;
};

// A well-formed archive: the directory in the given order, then the data back to back.
std::string archiveOf(const std::vector<File>& files) {
    const auto count = static_cast<int32_t>(files.size());
    std::string directory;
    std::string data;
    // Data starts after the 8-byte header and count entries of 136 bytes each. With two files, for
    // example, the first data byte is at 8 + 272 = 280, and the second is at 280 plus the first
    // file's size.
    int32_t offset = 8 + 136 * count;
    for (const File& f : files) {
        directory += entryBytes(f.name, static_cast<int32_t>(f.data.size()), offset);
        data += scrambled(f.data);
        offset += static_cast<int32_t>(f.data.size());
    }
    return header(count) + directory + data;
}

class PkdArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer of pattern. A
        // failed ASSERT here stops the test before it uses dir_.
        std::string pattern = (fs::temp_directory_path() / "kagami_pkd_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes bytes to a fresh file and returns its path.
    std::string write(const std::string& bytes) {
        // The counter gives every call a distinct file (a0.pkd, a1.pkd, ...), so one test can
        // write several images without overwriting one it still has open.
        const std::string path = (dir_ / ("a" + std::to_string(files_++) + ".pkd")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads name whole; "<-1>" when read fails.
    static std::string readText(const PkdArchive& archive, const std::string& name) {
        std::vector<uint8_t> out;
        // On failure the marker is returned instead; none of the payloads in these tests equals
        // it.
        if (!archive.readAll(name, out)) {
            return "<-1>";
        }
        return std::string(out.begin(), out.end());
    }

    fs::path dir_;
    int files_ = 0;
};

// Lookup folds Latin letter case but keeps '\\' and '/' distinct. A double-byte character whose
// second byte lies in the letter range must not be folded, and a full-width upper-case letter must
// not match its stored lower-case form.
TEST_F(PkdArchiveTest, LookupFoldsLatinLetterCaseOnly) {
    PkdArchive archive;
    ASSERT_TRUE(archive.open(write(archiveOf({
        {"SYSTEM\\Blank.png", "blank"},
        {"CHR\\" + kKatakanaA + "a.png", "A"},
        {"CHR\\" + kKatakanaDi + "a.png", "DI"},
        {"FW\\" + kFullWidthLowerA + ".png", "full"},
    }))));

    struct Case {
        std::string lookup;
        std::string expected;
    };
    const Case cases[] = {
        {"SYSTEM\\Blank.png", "blank"},
        {"system\\BLANK.PNG", "blank"},
        {"SYSTEM/Blank.png", "<-1>"},
        {"chr\\" + kKatakanaA + "A.PNG", "A"},
        {"chr\\" + kKatakanaDi + "A.PNG", "DI"},
        {"fw\\" + kFullWidthLowerA + ".PNG", "full"},
        {"FW\\" + kFullWidthUpperA + ".png", "<-1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        EXPECT_EQ(readText(archive, c.lookup), c.expected);
        // sizeOf agrees with readAll: the content length on a hit, -1 on a miss.
        EXPECT_EQ(archive.sizeOf(c.lookup),
                  c.expected == "<-1>" ? -1 : static_cast<int32_t>(c.expected.size()));
    }
    EXPECT_EQ(archive.entries().size(), 4u);
}

TEST_F(PkdArchiveTest, DataIsUnscrambledOnRead) {
    // Stored bytes written out by hand: each stored byte is the plain byte xor 0xDA.
    const std::string stored = "\x92\xB3\xFB\xDA\x25";
    // Offset 144 is the 8-byte header plus one 136-byte entry, so the data starts right after the
    // directory.
    const std::string path = write(header(1) + entryBytes("HI.TXT", 5, 144) + stored);
    PkdArchive archive;
    ASSERT_TRUE(archive.open(path));
    std::vector<uint8_t> out;
    // extra = 2 appends two zero bytes after the five data bytes, which is why the expected vector
    // has seven elements.
    ASSERT_TRUE(archive.readAll("hi.txt", out, /*extra=*/2));
    EXPECT_EQ(out, (std::vector<uint8_t>{'H', 'i', '!', 0x00, 0xFF, 0, 0}));
}

TEST_F(PkdArchiveTest, EmptyEntryReadsZeroBytes) {
    PkdArchive archive;
    ASSERT_TRUE(archive.open(write(archiveOf({{"EMPTY", ""}, {"NEXT", "x"}}))));
    EXPECT_EQ(archive.sizeOf("EMPTY"), 0);
    // An empty entry reads 0 even with a null buffer and zero capacity.
    EXPECT_EQ(archive.read("EMPTY", nullptr, 0), 0);
    EXPECT_EQ(readText(archive, "empty"), "");
}

TEST_F(PkdArchiveTest, LaterDuplicateWins) {
    PkdArchive archive;
    ASSERT_TRUE(
        archive.open(write(archiveOf({{"a.txt", "first"}, {"B.TXT", "b"}, {"A.TXT", "second"}}))));
    // entryCount is the number of directory records (3). "a.txt" and "A.TXT" fold to one key, so
    // entries() holds 2, and the later record supplies the data.
    EXPECT_EQ(archive.entryCount(), 3);
    EXPECT_EQ(archive.entries().size(), 2u);
    EXPECT_EQ(readText(archive, "a.txt"), "second");
}

TEST_F(PkdArchiveTest, OpenFailsWithoutPackHeader) {
    const std::string valid = archiveOf({{"A", "data"}});
    struct Case {
        const char* label;
        std::string path;
    };
    // substr(4) keeps the count and directory of a valid image and replaces only the magic.
    // "PACK\x01" is 5 bytes, fewer than the 8 the header needs.
    const Case cases[] = {
        {"lower-case magic", write("pack" + valid.substr(4))},
        {"reversed magic", write("KCAP" + valid.substr(4))},
        {"shorter than the header", write("PACK\x01")},
        {"empty file", write("")},
        {"missing file", (dir_ / "missing.pkd").string()},
        {"a directory", dir_.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PkdArchive archive;
        EXPECT_FALSE(archive.open(c.path));
        // A failed open leaves no entries behind, so lookups miss.
        EXPECT_TRUE(archive.entries().empty());
        EXPECT_EQ(archive.sizeOf("A"), -1);
    }
}

TEST_F(PkdArchiveTest, ZeroOrNegativeCountIsAnEmptyArchive) {
    // Every count of zero or below opens successfully as an empty archive, even though the bytes
    // that follow would parse as an entry named "A".
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        // A whole entry follows the header; it must not be read.
        PkdArchive archive;
        ASSERT_TRUE(archive.open(write(header(count) + entryBytes("A", 0, 8))));
        EXPECT_TRUE(archive.entries().empty());
        EXPECT_EQ(archive.sizeOf("A"), -1);
    }
}

TEST_F(PkdArchiveTest, TruncatedDirectoryKeepsWholeEntries) {
    // Three entries promised, one and a half present. The whole one points at the header.
    const std::string bytes =
        header(3) + entryBytes("WHOLE", 4, 0) + entryBytes("HALF", 1, 0).substr(0, 60);
    PkdArchive archive;
    ASSERT_TRUE(archive.open(write(bytes)));
    EXPECT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(readText(archive, "WHOLE"), scrambled("PACK"));
    EXPECT_EQ(archive.sizeOf("HALF"), -1);

    std::vector<PkdEntry> entries;
    int32_t count = 0;
    // open still succeeds on this image, while readDirectory reports Truncated. It also hands back
    // the count as stored (3) and only the one whole entry.
    EXPECT_EQ(PkdArchive::readDirectory(write(bytes), entries, count),
              PkdArchive::DirectoryStatus::Truncated);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(PkdArchiveTest, EntriesOutsideTheFileReadMinusOne) {
    // Header, one entry, then 10 data bytes: the file is 154 bytes long.
    constexpr int32_t kFileSize = 8 + 136 + 10;
    struct Case {
        int32_t size;
        int32_t offset;
        int32_t expected;
    };
    const Case cases[] = {
        {10, 144, 10},      {1, kFileSize - 1, 1}, {0, kFileSize, 0},
        {11, 144, -1},      {1, kFileSize, -1},    {0, kFileSize + 1, -1},
        {-1, 144, -1},      {4, -4, -1},           {INT32_MAX, INT32_MAX, -1},
        {INT32_MIN, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " offset " << c.offset);
        PkdArchive archive;
        ASSERT_TRUE(
            archive.open(write(header(1) + entryBytes("F", c.size, c.offset) + "0123456789")));
        EXPECT_EQ(archive.sizeOf("F"), c.expected);
        std::vector<uint8_t> buffer(64, 0xEE);
        // The 64-byte buffer holds every valid case. When the result is -1, the check below
        // requires that no byte was written.
        EXPECT_EQ(archive.read("F", buffer.data(), buffer.size()), c.expected);
        if (c.expected < 0) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xEE));
        }
    }
}

TEST_F(PkdArchiveTest, NameWithoutTerminatorIsCutAt127Bytes) {
    const std::string name127(127, 'n');
    struct Case {
        const char* label;
        std::string nameField;
    };
    const Case cases[] = {
        {"127 bytes and a NUL", name127},
        {"128 bytes, no NUL", name127 + "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PkdArchive archive;
        // The 128-byte case relies on entryBytes adding no terminator.
        ASSERT_TRUE(
            archive.open(write(header(1) + entryBytes(c.nameField, 3, 144) + scrambled("abc"))));
        ASSERT_EQ(archive.entries().size(), 1u);
        // Stored keys are upper-cased and cut to 127 bytes, so the 128th byte of an unterminated
        // field is dropped and a 128-byte lookup misses.
        EXPECT_EQ(archive.entries().begin()->first, std::string(127, 'N'));
        EXPECT_EQ(readText(archive, name127), "abc");
        EXPECT_EQ(archive.sizeOf(name127 + "X"), -1);
    }
}

TEST_F(PkdArchiveTest, TooSmallCapacityReadsNothing) {
    PkdArchive archive;
    ASSERT_TRUE(archive.open(write(archiveOf({{"F", "12345"}}))));
    std::vector<uint8_t> buffer(5, 0xEE);
    // A capacity of 4 is one short of the 5-byte entry. The read fails as a whole rather than
    // filling part of the buffer.
    EXPECT_EQ(archive.read("F", buffer.data(), 4), -1);
    EXPECT_EQ(buffer, std::vector<uint8_t>(5, 0xEE));
    EXPECT_EQ(archive.read("F", buffer.data(), 5), 5);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "12345");
}

TEST_F(PkdArchiveTest, EveryByteValueRoundTrips) {
    std::string all;
    // Covers all 256 values, including 0, so neither the scramble nor the read may treat any byte
    // as special.
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    PkdArchive archive;
    ASSERT_TRUE(archive.open(write(archiveOf({{"ALL.BIN", all}}))));
    EXPECT_EQ(readText(archive, "ALL.BIN"), all);
}

} // namespace
} // namespace kagami
