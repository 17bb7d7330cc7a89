/*
 * Tests SystemData, the 252-byte settings file. Each setter writes a fixed offset, save writes the
 * bytes as they are, and load reads them back. resetSystemData restores defaults for the fields it
 * owns and leaves the rest. A missing file fails without a log line, while a file of another size
 * is moved aside under a free .bad name and logged. The tests compare raw file bytes with
 * hand-built expectations, so any moved offset shows as a mismatch.
 */
#include "save/system_data.h"

#include "core/engine_log.h"
#include "save_test_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace kagami {
namespace {

using Bytes = std::vector<uint8_t>;

// The file as the format describes it: 252 bytes, integers little-endian.
struct FieldCase {
    const char* name;
    std::function<void(SystemData&)> set;
    size_t offset;
    Bytes expected;
};

TEST(SystemDataTest, SavedFieldsLandAtTheirOffsetsAndLoadBack) {
    // Four distinct bytes, so both byte order and field width show. Stored little-endian,
    // 0x0A0B0C0D becomes 0D 0C 0B 0A.
    const Bytes kInt = {0x0D, 0x0C, 0x0B, 0x0A};
    const int32_t kIntValue = 0x0A0B0C0D;
    // Bool fields take one byte. Voice category flags are one byte each from 52, and volumes four
    // bytes each from 64, so category 8 sits at 60 and 96. $SYS[i] is at 120 + 4i, so $SYS[32] at
    // 248 fills the file's last four bytes.
    const FieldCase cases[] = {
        {"window mode", [](SystemData& d) { d.setWindowMode(true); }, 0, {1}},
        {"text speed", [&](SystemData& d) { d.setTextSpeed(kIntValue); }, 4, kInt},
        {"auto speed", [&](SystemData& d) { d.setAutoSpeed(kIntValue); }, 12, kInt},
        {"text style", [&](SystemData& d) { d.setTextStyle(kIntValue); }, 16, kInt},
        {"skip unread", [](SystemData& d) { d.setSkipUnread(true); }, 20, {1}},
        {"effect speed", [&](SystemData& d) { d.setEffectSpeed(kIntValue); }, 24, kInt},
        {"keep auto", [](SystemData& d) { d.setKeepAutoOnChoice(true); }, 28, {1}},
        {"keep skip", [](SystemData& d) { d.setKeepSkipOnChoice(true); }, 29, {1}},
        {"bgm on", [](SystemData& d) { d.setBgmOn(true); }, 30, {1}},
        {"bgm volume", [&](SystemData& d) { d.setBgmVolume(kIntValue); }, 32, kInt},
        {"se on", [](SystemData& d) { d.setSeOn(true); }, 36, {1}},
        {"se volume", [&](SystemData& d) { d.setSeVolume(kIntValue); }, 40, kInt},
        {"voice on", [](SystemData& d) { d.setVoiceOn(true); }, 44, {1}},
        {"voice volume", [&](SystemData& d) { d.setVoiceVolume(kIntValue); }, 48, kInt},
        {"voice category 0 on", [](SystemData& d) { d.setVoiceCategoryOn(0, true); }, 52, {1}},
        {"voice category 8 on", [](SystemData& d) { d.setVoiceCategoryOn(8, true); }, 60, {1}},
        {"voice category 0 volume", [&](SystemData& d) { d.setVoiceCategoryVolume(0, kIntValue); },
         64, kInt},
        {"voice category 8 volume", [&](SystemData& d) { d.setVoiceCategoryVolume(8, kIntValue); },
         96, kInt},
        {"movie volume", [&](SystemData& d) { d.setMovieVolume(kIntValue); }, 104, kInt},
        {"movie quality", [](SystemData& d) { d.setMovieHighQuality(true); }, 109, {1}},
        {"confirm overwrite", [](SystemData& d) { d.setConfirmOverwrite(true); }, 110, {1}},
        {"file cache", [&](SystemData& d) { d.setFileCacheSize(kIntValue); }, 112, kInt},
        {"vsync", [](SystemData& d) { d.setVsync(true); }, 116, {1}},
        {"$SYS[0]", [&](SystemData& d) { d.setSysVar(0, kIntValue); }, 120, kInt},
        {"$SYS[32]", [](SystemData& d) { d.setSysVar(32, -2); }, 248, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    std::string path = dir.path("system.dat");
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        SystemData data;
        c.set(data);
        // Every case saves over the same path. The expectation is a whole zero file with only this
        // case's field set, so save writes the full image and nothing carries over from the
        // previous case.
        ASSERT_TRUE(data.save(path));

        Bytes expected(SystemData::kSize, 0);
        std::copy(c.expected.begin(), c.expected.end(), expected.begin() + c.offset);
        EXPECT_EQ(readBytes(path), expected);

        SystemData loaded;
        ASSERT_TRUE(loaded.load(path));
        EXPECT_EQ(Bytes(loaded.bytes().begin(), loaded.bytes().end()), expected);
        // Only the window mode case writes offset 0, so windowMode reads true there and false in
        // every other case.
        EXPECT_EQ(loaded.windowMode(), c.offset == 0);
    }
}

TEST(SystemDataTest, DefaultsMatchTheTable) {
    Bytes expected(SystemData::kSize, 0);
    // Every default integer is small: little-endian, it is its low byte.
    auto putInt = [&](size_t offset, uint8_t value) { expected[offset] = value; };
    putInt(4, 5);  // text speed
    putInt(12, 3); // auto speed
    putInt(16, 1); // text style: drop shadow
    // BGM, SE and voice default to on, each with volume 8.
    expected[30] = 1;
    putInt(32, 8);
    expected[36] = 1;
    putInt(40, 8);
    expected[44] = 1;
    putInt(48, 8);
    // All nine voice categories default to on with volume 8.
    for (size_t category = 0; category < 9; ++category) {
        expected[52 + category] = 1;
        putInt(64 + 4 * category, 8);
    }
    putInt(104, 8);
    // High-quality movies and overwrite confirmation default to on.
    expected[109] = 1;
    expected[110] = 1;

    SystemData data;
    // Called on a fresh, all-zero object, reset yields exactly the defaults, so every byte not set
    // above stays zero.
    data.resetSystemData();
    EXPECT_EQ(Bytes(data.bytes().begin(), data.bytes().end()), expected);
}

TEST(SystemDataTest, ResetKeepsTheFieldsItDoesNotOwn) {
    SystemData data;
    // The window mode byte, skip unread, both keep-on-choice flags, cache size and vsync survive a
    // reset. Text speed, BGM on and the category volumes return to their defaults.
    data.setWindowModeByte(true);
    data.setSkipUnread(true);
    data.setKeepAutoOnChoice(true);
    data.setKeepSkipOnChoice(true);
    data.setFileCacheSize(3);
    data.setVsync(true);
    data.setTextSpeed(1);
    data.setBgmOn(false);
    data.setVoiceCategoryVolume(4, 2);
    for (int i = 0; i < SystemData::kSysVarCount; ++i) {
        data.setSysVar(i, 100 + i);
    }

    data.resetSystemData();

    EXPECT_TRUE(data.windowModeByte());
    EXPECT_TRUE(data.skipUnread());
    EXPECT_TRUE(data.keepAutoOnChoice());
    EXPECT_TRUE(data.keepSkipOnChoice());
    EXPECT_EQ(data.fileCacheSize(), 3);
    EXPECT_TRUE(data.vsync());
    EXPECT_EQ(data.textSpeed(), 5);
    EXPECT_TRUE(data.bgmOn());
    EXPECT_EQ(data.voiceCategoryVolume(4), 8);
    for (int i = 0; i < SystemData::kSysVarCount; ++i) {
        SCOPED_TRACE(i);
        // $SYS[0] to $SYS[7] are reset to 0, and higher indices keep their values.
        EXPECT_EQ(data.sysVar(i), i < 8 ? 0 : 100 + i);
    }
}

TEST(SystemDataTest, MissingFileFailsQuietly) {
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    EngineLog::instance().clear();
    SystemData data;
    // A value set before the load must survive the failed load.
    data.setTextSpeed(7);

    EXPECT_FALSE(data.load(dir.path("system.dat")));

    EXPECT_EQ(data.textSpeed(), 7);
    EXPECT_TRUE(EngineLog::instance().lines().empty());
    // A failed load creates no file.
    EXPECT_TRUE(dir.names().empty());
}

// A file of another size is not ours to overwrite: it is kept as ".bad", or under the next
// free number when an older damaged copy holds that name (both are kept), the load fails so that
// the defaults are written, and the log names the file.
TEST(SystemDataTest, WrongSizeFileIsKeptAsideAndLogged) {
    // Empty, one byte short, one byte long and much larger all count as the wrong size.
    const size_t sizes[] = {0, 251, 253, 4096};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        SaveTestDir dir;
        ASSERT_TRUE(dir.valid());
        const std::string path = dir.path("system.dat");
        Bytes content(size, 0x33);
        writeBytes(path, content);
        // An older damaged copy already holds .bad, so the new copy must go to .bad.2.
        writeBytes(path + ".bad", {'o', 'l', 'd'});
        EngineLog::instance().clear();
        SystemData data;
        data.setWindowMode(true);

        EXPECT_FALSE(data.load(path));

        // The rejected content is not adopted and no defaults are applied, so text speed stays 0
        // and the window mode set before the load is kept.
        EXPECT_EQ(data.textSpeed(), 0);
        EXPECT_TRUE(data.windowMode());
        EXPECT_EQ(readBytes(path + ".bad"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(readBytes(path + ".bad.2"), content);
        // system.dat itself is gone: it was moved aside, not copied.
        EXPECT_EQ(dir.names(), (std::set<std::string>{"system.dat.bad", "system.dat.bad.2"}));
        ASSERT_EQ(EngineLog::instance().lines().size(), 1u);
        EXPECT_NE(EngineLog::instance().lines().front().find(path), std::string::npos);

        // Resetting and saving, as the caller does after a failed load, writes a file of the right
        // size and leaves the kept copy unchanged.
        data.resetSystemData();
        ASSERT_TRUE(data.save(path));
        EXPECT_EQ(readBytes(path).size(), SystemData::kSize);
        EXPECT_EQ(readBytes(path + ".bad.2"), content);
    }
}

} // namespace
} // namespace kagami
