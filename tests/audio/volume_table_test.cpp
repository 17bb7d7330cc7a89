/*
 * Pins VolumeTable's attenuation law and its settings-to-level tables to exact numbers.
 */
#include "audio/volume_table.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

TEST(VolumeTable, LawGivesHundredthsOfADecibelThroughTheNaturalLogarithm) {
    struct Case {
        float level;
        float progress;
        int32_t expected;
    };
    // The expected values match 2000·ln(level·(1−progress/100)/100), truncated toward zero and
    // floored at -10000. For example, 73 at progress 95 gives 3.65, which is -6620.8 and becomes
    // -6620, and 1 at progress 90 gives -13815, which becomes -10000.
    const Case cases[] = {
        {100, 0, 0},      {99, 0, -20},    {73, 0, -629},   {50, 0, -1386},     {1, 0, -9210},
        {100, 50, -1386}, {73, 95, -6620}, {1, 90, -10000}, {100, 100, -10000}, {100, 105, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " progress " << c.progress);
        EXPECT_EQ(VolumeTable::attenuation(c.level, c.progress), c.expected);
    }
}

TEST(VolumeTable, SettingsMapToChannelLevels) {
    const int bgm[] = {0, 30, 36, 42, 48, 54, 60, 66, 72};
    const int effect[] = {0, 30, 40, 50, 60, 70, 80, 90, 98};
    for (int setting = 0; setting < VolumeTable::kSettingCount; ++setting) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(VolumeTable::bgm(setting), bgm[setting]);
        EXPECT_EQ(VolumeTable::effect(setting), effect[setting]);
    }
    // A corrupt settings file never indexes past the tables.
    EXPECT_EQ(VolumeTable::bgm(-3), 0);
    // Out-of-range settings clamp to the first or last entry of each table.
    EXPECT_EQ(VolumeTable::effect(42), 98);
}

} // namespace
} // namespace kagami
