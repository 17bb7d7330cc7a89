/*
 * Checks UnlockData's on-disk image: each CG, memory and movie flag becomes one byte at a fixed
 * offset of a kSize-byte file, with CG flags from offset 0, memory flags from 100 and movie flags
 * from 131, and saving then loading gives back the same bytes. clearForReset is expected to keep
 * only part of the CG range. A missing or wrongly sized file is expected to fail to load and leave
 * every flag zero; when the file is present it is also moved to a ".bad" copy and one line is
 * logged.
 */
#include "save/unlock_data.h"

#include "core/engine_log.h"
#include "save_test_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace kagami {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the offset table: a lambda that sets a single flag on a fresh UnlockData, and the
// byte offset where that flag's 1 must appear.
struct FlagCase {
    const char* name;
    std::function<void(UnlockData&)> set;
    size_t offset;
};

TEST(UnlockDataTest, FlagsLandAtTheirOffsetsAndLoadBack) {
    const FlagCase cases[] = {
        {"first CG", [](UnlockData& d) { d.setCgFlag(0, true); }, 0},
        {"last CG", [](UnlockData& d) { d.setCgFlag(99, true); }, 99},
        {"memory 0", [](UnlockData& d) { d.setMemoryFlag(0, true); }, 100},
        {"memory 1", [](UnlockData& d) { d.setMemoryFlag(1, true); }, 101},
        {"memory 30", [](UnlockData& d) { d.setMemoryFlag(30, true); }, 130},
        {"first movie", [](UnlockData& d) { d.setMovieFlag(0, true); }, 131},
        {"last movie", [](UnlockData& d) { d.setMovieFlag(29, true); }, 160},
    };
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    std::string path = dir.path("data.dat");
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        UnlockData data;
        c.set(data);
        ASSERT_TRUE(data.save(path));

        // Every byte but the one flag must stay 0, so a flag at a wrong offset or a stray write
        // fails the comparison.
        Bytes expected(UnlockData::kSize, 0);
        expected[c.offset] = 1;
        EXPECT_EQ(readBytes(path), expected);

        UnlockData loaded;
        ASSERT_TRUE(loaded.load(path));
        EXPECT_EQ(Bytes(loaded.bytes().begin(), loaded.bytes().end()), expected);
    }
}

TEST(UnlockDataTest, ClearForResetKeepsTheLaterCgFlagsOnly) {
    UnlockData data;
    for (int i = 0; i < UnlockData::kCgCount; ++i) {
        data.setCgFlag(i, true);
    }
    for (int i = 0; i < UnlockData::kMemoryCount; ++i) {
        data.setMemoryFlag(i, true);
    }
    for (int i = 0; i < UnlockData::kMovieCount; ++i) {
        data.setMovieFlag(i, true);
    }

    data.clearForReset();

    Bytes expected(UnlockData::kSize, 0);
    // Offsets 60 to 99 are CG flags 60 to 99; CG flags 0 to 59 and all memory and movie flags are
    // expected back at 0.
    std::fill(expected.begin() + 60, expected.begin() + 100, 1);
    EXPECT_EQ(Bytes(data.bytes().begin(), data.bytes().end()), expected);
}

TEST(UnlockDataTest, UnusableFileLoadsAllZero) {
    struct Case {
        const char* name;
        bool present;
        size_t size;
    };
    // Sizes 160 and 162 lie one byte either side of the 161 bytes that offsets 0 to 160 span.
    const Case cases[] = {{"missing", false, 0}, {"short", true, 160}, {"long", true, 162}};
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    std::string path = dir.path("data.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the quarantined copy left by the previous case, so each case checks only its own.
        std::filesystem::remove(path + ".bad");
        Bytes content(c.size, 1);
        if (c.present) {
            writeBytes(path, content);
        }
        EngineLog::instance().clear();
        UnlockData data;
        // A flag set beforehand shows that a failed load also wipes flags already held in memory.
        data.setCgFlag(5, true);

        EXPECT_FALSE(data.load(path));

        EXPECT_EQ(Bytes(data.bytes().begin(), data.bytes().end()), Bytes(UnlockData::kSize, 0));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(EngineLog::instance().lines().size(), c.present ? 1u : 0u);
        if (c.present) {
            EXPECT_EQ(readBytes(path + ".bad"), content);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        }
    }
}

} // namespace
} // namespace kagami
