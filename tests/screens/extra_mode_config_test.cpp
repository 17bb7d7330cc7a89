/*
 * Tests for ExtraModeConfig, the loader for the CG, memories and sound mode files. Each case packs
 * its files with PkdWriter into a new .pkd under a temporary directory, opens it with PkdArchive,
 * clears the log and calls load. The assertions then read the parsed thumbnails, the flat CG list,
 * the two memories numbers, the sound tracks and the log lines that load alone wrote. Lookups and
 * unlock checks run on the loaded configuration; unlock checks take an UnlockData built for the
 * case.
 */
#include "screens/extra_mode_config.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"
#include "save/unlock_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The archive paths are taken from the class, so every file is packed under the name that load
// looks up.
const char* const kCg = ExtraModeConfig::kCgModePath;
const char* const kMemories = ExtraModeConfig::kMemoriesModePath;
const char* const kSound = ExtraModeConfig::kSoundModePath;

// A log line as the plain log form writes it.
std::string logged(const char* utf8) {
    // Builds a whole expected log line, with the prefix, the text passed through sjis, and the
    // newline, so that comparisons are exact and not substring matches.
    return std::string("[ : 0] ") + sjis(utf8) + "\n";
}

class ExtraModeConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer of pattern. A null
        // result fails SetUp before any archive is written.
        std::string pattern = (fs::temp_directory_path() / "kagami_extra_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes every archive that the test wrote.
    void TearDown() override { fs::remove_all(dir_); }

    // Packs files into a system archive and loads the configuration from it; the log holds only
    // what the load wrote.
    ExtraModeConfig loadFrom(const Files& files) {
        // A fresh writer for each load, so the files of one case never leak into the next.
        PkdWriter writer;
        std::string error;
        for (const auto& [name, text] : files) {
            // A failed add reports the writer's error text but still goes on to build the archive.
            EXPECT_TRUE(writer.add(name, {text.begin(), text.end()}, error)) << error;
        }
        const std::vector<uint8_t> bytes = writer.build();
        // The archives_ counter gives each load its own file name, so an archive from earlier in
        // the same test is never reopened or overwritten.
        const std::string path =
            (dir_ / ("system" + std::to_string(archives_++) + ".pkd")).string();
        // The temporary ofstream is closed at the end of this statement, so the bytes are on disk
        // before archive.open reads the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        PkdArchive archive;
        EXPECT_TRUE(archive.open(path));
        // The log is cleared after open and before load, so logLines holds only the lines that
        // load wrote.
        EngineLog::instance().clear();
        ExtraModeConfig config;
        config.load(archive);
        return config;
    }

    // Copies the log into Names so it can be compared with a whole expected vector.
    static Names logLines() {
        const auto& lines = EngineLog::instance().lines();
        return {lines.begin(), lines.end()};
    }

    fs::path dir_;
    int archives_ = 0;
};

// Each line of text yields records. Commas split a record into names and keep empty fields, spaces
// start a new record, and blank lines and // comments are skipped. For example, "CG03 CG04,CG05"
// gives the thumbnails {CG03} and {CG04, CG05}. cgList is all names in order.
TEST_F(ExtraModeConfigTest, CgModeRecordsBecomeThumbnailsAndTheFlatCgList) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Names> thumbnails;
        Names cgList;
    };
    const std::vector<Case> cases = {
        {"no comma: one thumbnail, one name", "CG01\r\n", {{"CG01"}}, {"CG01"}},
        {"trailing comma: empty last name",
         "CG01,CG02,\r\n",
         {{"CG01", "CG02", ""}},
         {"CG01", "CG02", ""}},
        {"every comma cuts, empty fields kept",
         ",CG01,,CG02",
         {{"", "CG01", "", "CG02"}},
         {"", "CG01", "", "CG02"}},
        {"records across lines and on one line, comments skipped",
         "CG01,CG02 // first\r\n\r\nCG03 CG04,CG05\r\n",
         {{"CG01", "CG02"}, {"CG03"}, {"CG04", "CG05"}},
         {"CG01", "CG02", "CG03", "CG04", "CG05"}},
        {"a duplicate keeps its position",
         "CG01,CG02\r\nCG01,CG03\r\n",
         {{"CG01", "CG02"}, {"CG01", "CG03"}},
         {"CG01", "CG02", "CG01", "CG03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtraModeConfig config =
            loadFrom({{kCg, c.text}, {kMemories, "1,1"}, {kSound, "a,b"}});
        EXPECT_EQ(config.thumbnails(), c.thumbnails);
        EXPECT_EQ(config.cgList(), c.cgList);
    }
}

// The files are packed as sound, CG, memories, yet the log reads CG, memories, sound, so load
// reads them in its own order. CG totals: CG01,CG02,CG03 / CG04 / CG05 plus the empty name after
// the trailing comma give 6 names in 3 thumbnails.
TEST_F(ExtraModeConfigTest, LogsTheTotalsOfEachFileInOrder) {
    const ExtraModeConfig config = loadFrom({
        {kSound, "bgm01.ogg,Opening\r\nbgm02.ogg\r\n"},
        {kCg, "CG01,CG02,CG03\r\nCG04\r\nCG05,\r\n"},
        {kMemories, "12,6\r\n"},
    });
    EXPECT_EQ(logLines(),
              (Names{
                  logged("CGモード 全CG数 6枚/サムネイル枚数 3枚"),
                  logged("思いでモード 全サムネイル枚数 12枚/1ページの表示サムネイル数 6枚"),
                  logged("サウンドモード 全BGM数 2曲"),
              }));
}

// An empty file counts the same as a missing one. Its failure line takes the place of its totals
// line, and the other files still load and log.
TEST_F(ExtraModeConfigTest, AnUnreadableFileLogsItsFailureInsteadOfItsTotalsAndStaysEmpty) {
    const std::string cgFail =
        logged("コンフィグファイル CONFIG\\CGMODE.TXT の読み込みに失敗しました");
    const std::string memoriesFail =
        logged("コンフィグファイル CONFIG\\OMOIDEMODE.TXT の読み込みに失敗しました");
    const std::string soundFail =
        logged("コンフィグファイル CONFIG\\SOUNDMODE.TXT の読み込みに失敗しました");
    struct Case {
        const char* name;
        Files files;
        Names log;
        size_t thumbnails;
        size_t tracks;
    };
    const std::vector<Case> cases = {
        {"all three missing", {}, {cgFail, memoriesFail, soundFail}, 0, 0},
        {"empty files count as unreadable",
         {{kCg, ""}, {kMemories, ""}, {kSound, ""}},
         {cgFail, memoriesFail, soundFail},
         0,
         0},
        {"only the memories file missing",
         {{kCg, "CG01"}, {kSound, "bgm01.ogg,Opening"}},
         {logged("CGモード 全CG数 1枚/サムネイル枚数 1枚"), memoriesFail,
          logged("サウンドモード 全BGM数 1曲")},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtraModeConfig config = loadFrom(c.files);
        EXPECT_EQ(logLines(), c.log);
        EXPECT_EQ(config.thumbnails().size(), c.thumbnails);
        // Each record here holds one name, so the cgList size equals the thumbnail count.
        EXPECT_EQ(config.cgList().size(), c.thumbnails);
        // The memories numbers stay 0 in every case, because each case here has its memories file
        // missing or empty.
        EXPECT_EQ(config.memoriesThumbnailCount(), 0);
        EXPECT_EQ(config.memoriesPerPage(), 0);
        EXPECT_EQ(config.soundTracks().size(), c.tracks);
    }
}

// Only the last record counts: "12,6\r\n20,10 30,5" gives 30 and 5. Fields read like atoi, so
// "+08x" gives 8 and "3rd" gives 3. A record without a comma ("20") gives a per-page count of 0.
TEST_F(ExtraModeConfigTest, MemoriesNumbersComeFromTheLastRecord) {
    struct Case {
        const char* name;
        std::string text;
        int total;
        int perPage;
    };
    const std::vector<Case> cases = {
        {"one record", "12,6", 12, 6},
        {"several records keep the last", "12,6\r\n20,10 30,5\r\n", 30, 5},
        {"read like atoi", "+08x,3rd", 8, 3},
        {"a missing field reads 0", "12,6\r\n20", 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtraModeConfig config =
            loadFrom({{kCg, "CG01"}, {kMemories, c.text}, {kSound, "a"}});
        EXPECT_EQ(config.memoriesThumbnailCount(), c.total);
        EXPECT_EQ(config.memoriesPerPage(), c.perPage);
    }
}

// The first token is the music file and the second is the label. A missing label is empty, and
// anything after a second comma is dropped.
TEST_F(ExtraModeConfigTest, SoundTracksAreMusicFileThenLabel) {
    const ExtraModeConfig config = loadFrom({
        {kCg, "CG01"},
        {kMemories, "1,1"},
        {kSound, "bgm01.ogg,Opening\r\nbgm02.ogg\r\nbgm03.ogg,\"Main Theme\"\r\n"
                 "bgm04.ogg,Ending,extra\r\n"},
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"bgm01.ogg", "Opening"},
        {"bgm02.ogg", ""},
        {"bgm03.ogg", "\"Main Theme\""}, // quotes stay part of the token
        {"bgm04.ogg", "Ending"},
    };
    std::vector<std::pair<std::string, std::string>> tracks;
    for (const ExtraModeConfig::SoundTrack& t : config.soundTracks()) {
        tracks.emplace_back(t.musicFile, t.label);
    }
    EXPECT_EQ(tracks, expected);
}

// Both lookups fold Latin letters only and return the first position that matches exactly: no
// prefix match, no extension stripping, and -1 for no match.
TEST_F(ExtraModeConfigTest, CgLookupsFoldLatinLettersAndFindTheFirstPosition) {
    const std::string katakanaA = "\x83\x41";
    // katakanaDi matches nothing, which shows trail bytes are not case-folded, so one double-byte
    // character is never taken for another.
    const std::string katakanaDi = "\x83\x61"; // differs from A only in a trail byte 'a'
    const ExtraModeConfig config = loadFrom({
        {kCg, "cg01,Ev_02\r\n" + katakanaA + ",CG01\r\n"},
        {kMemories, "1,1"},
        {kSound, "a"},
    });
    struct Case {
        std::string query;
        int upper; // cgIndexUpper(query)
        int lower; // cgIndexLower(query)
    };
    const std::vector<Case> cases = {
        {"CG01", 0, 0}, // the second CG01 at position 3 is never found
        {"cg01", 0, 0},
        {"EV_02", 1, 1},
        {"ev_02", 1, 1},
        {katakanaA, 2, 2},
        {katakanaDi, -1, -1},
        {"CG0", -1, -1},
        {"CG01.png", -1, -1}, // the caller cuts the
                              // extension
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(config.cgIndexUpper(c.query), c.upper);
        EXPECT_EQ(config.cgIndexLower(c.query), c.lower);
    }
}

// The text holds kCgCount + 1 records, CG000 to CG100, each one a thumbnail.
TEST_F(ExtraModeConfigTest, CgListStopsAtTheLastCgFlag) {
    std::string text;
    for (int i = 0; i <= UnlockData::kCgCount; ++i) {
        text += formatText("CG%03d\r\n", i);
    }
    const ExtraModeConfig config = loadFrom({{kCg, text}, {kMemories, "1,1"}, {kSound, "a"}});
    EXPECT_EQ(config.thumbnails().size(), 101u);
    // cgList stops at kCgCount names, so CG100 at position 100 is cut off and both lookups miss
    // it. The log still counts all 101.
    EXPECT_EQ(config.cgList().size(), 100u);
    EXPECT_EQ(config.cgIndexUpper("CG099"), 99);
    EXPECT_EQ(config.cgIndexUpper("CG100"), -1);
    EXPECT_EQ(config.cgIndexLower("cg100"), -1);
    EXPECT_EQ(logLines()[0], logged("CGモード 全CG数 101枚/サムネイル枚数 101枚"));
}

// The thumbnails are {CG01,CG02}, {CG02}, {CG03,CG01} and {cg01}, and cgList is CG01, CG02, CG02,
// CG03, CG01, cg01. A thumbnail unlocks with the flag at the lookup index of its first name. So
// {CG02} uses flag 1, {CG03,CG01} uses flag 3, and {cg01} folds to CG01 and uses flag 0. Flag 5,
// the position of cg01 itself, is never read.
TEST_F(ExtraModeConfigTest, ThumbnailUnlocksWithTheFlagOfItsFirstName) {
    const ExtraModeConfig config = loadFrom({
        {kCg, "CG01,CG02\r\nCG02\r\nCG03,CG01\r\ncg01\r\n"},
        {kMemories, "1,1"},
        {kSound, "a"},
    });
    struct Case {
        const char* name;
        std::vector<int> cgFlags;
        std::vector<bool> unlocked; // thumbnails 0..3
    };
    const std::vector<Case> cases = {
        {"nothing seen", {}, {false, false, false, false}},
        {"a later name does not count", {1}, {false, true, false, false}},
        {"a repeated first name shares the first flag", {0}, {true, false, false, true}},
        {"the repeat's own position is never looked at", {5}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnlockData unlock;
        for (int flag : c.cgFlags) {
            unlock.setCgFlag(flag, true);
        }
        std::vector<bool> unlocked;
        for (int thumb = 0; thumb < 4; ++thumb) {
            unlocked.push_back(config.thumbnailUnlocked(thumb, unlock));
        }
        EXPECT_EQ(unlocked, c.unlocked);
        // Indices outside 0..3 report locked rather than reading a flag.
        EXPECT_FALSE(config.thumbnailUnlocked(-1, unlock));
        EXPECT_FALSE(config.thumbnailUnlocked(4, unlock));
    }
}

} // namespace
} // namespace kagami
