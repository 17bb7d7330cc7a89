/*
 * Tests SaveRecord, the 6640-byte image of a save slot. A fresh record is all zero except for a
 * version of 1000 in its first four bytes, and each setter writes only its own field at a fixed
 * offset. The helpers read raw bytes without the record's own getters: int32At assembles a
 * little-endian integer, textAt reads a NUL-terminated string, and nonZeroBytes counts changed
 * bytes past the version, which lets a test prove that a write touched nothing else. Later tests
 * check how texts are cut to fit their field, and that out-of-range indices and offsets neither
 * read nor write.
 */
#include "save/save_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kagami {
namespace {

// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more never shifts
// into an int's sign bit before the final cast.
int32_t int32At(const SaveRecord& record, size_t offset) {
    const auto bytes = record.bytes();
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) |
                                static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

std::string textAt(const SaveRecord& record, size_t offset) {
    // Reads up to the first zero byte, so it depends on the field being terminated inside the
    // record.
    return std::string(reinterpret_cast<const char*>(record.bytes().data() + offset));
}

// Bytes of the record that differ from zero, outside the version.
int nonZeroBytes(const SaveRecord& record) {
    int count = 0;
    // Starts at 4 to skip the version, which is nonzero in every record.
    for (size_t i = 4; i < SaveRecord::kSize; ++i) {
        count += record.bytes()[i] != 0;
    }
    return count;
}

TEST(SaveRecord, IsZeroWithTheVersionWhenCreated) {
    SaveRecord record;
    EXPECT_EQ(record.bytes().size(), 6640u);
    EXPECT_EQ(int32At(record, 0), 1000);
    EXPECT_EQ(nonZeroBytes(record), 0);
}

TEST(SaveRecord, SceneFieldsLandAtTheirOffsets) {
    // Each write sets exactly the bytes of its field, little-endian, at the offset slot files
    // have always used.
    struct Case {
        const char* name;
        void (*write)(SaveRecord&);
        size_t offset;
        int32_t intValue; // checked when text is null
        const char* text;
        // A width of 1 marks a bool flag, compared as a single byte. Other non-text fields are
        // compared as 32-bit integers.
        int width; // bytes the field may change
    };
    // Name fields are 64 bytes from 72, two channels per character, so character 2 channel 1 is
    // slot 2*2+1 = 5 at 72 + 5*64 = 392. Alphas are 4 bytes from 468 in the same order: B1 at 480,
    // C0 at 484. Local 100 at 6636 fills the record's last four bytes.
    const Case cases[] = {
        {"name C channel 1", [](SaveRecord& r) { r.setCharacterName(2, 1, "c1.png"); }, 72 + 5 * 64,
         0, "c1.png", 64},
        {"name A channel 0", [](SaveRecord& r) { r.setCharacterName(0, 0, "a0.png"); }, 72, 0,
         "a0.png", 64},
        {"shown B", [](SaveRecord& r) { r.setCharacterShownChannel(1, 1); }, 460, 1, nullptr, 4},
        {"alpha B channel 1", [](SaveRecord& r) { r.setCharacterAlpha(1, 1, 200); }, 480, 200,
         nullptr, 4},
        {"alpha C channel 0", [](SaveRecord& r) { r.setCharacterAlpha(2, 0, 255); }, 484, 255,
         nullptr, 4},
        {"position C", [](SaveRecord& r) { r.setCharacterPosition(2, 4); }, 500, 4, nullptr, 4},
        {"visible B", [](SaveRecord& r) { r.setCharacterVisible(1, true); }, 505, 1, nullptr, 1},
        {"animation", [](SaveRecord& r) { r.setAnimationRunning(true); }, 507, 1, nullptr, 1},
        {"character raster", [](SaveRecord& r) { r.setCharacterRaster(true); }, 508, 1, nullptr, 1},
        {"background 1", [](SaveRecord& r) { r.setBackgroundName(1, "bg1.png"); }, 573, 0,
         "bg1.png", 64},
        {"background shown", [](SaveRecord& r) { r.setBackgroundShownChannel(1); }, 704, 1, nullptr,
         4},
        {"background raster", [](SaveRecord& r) { r.setBackgroundRaster(true); }, 709, 1, nullptr,
         1},
        {"fav 5", [](SaveRecord& r) { r.setFavVar(5, -7); }, 6220, -7, nullptr, 4},
        {"local 100", [](SaveRecord& r) { r.setLocalVar(100, 0x01020304); }, 6636, 0x01020304,
         nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRecord record;
        c.write(record);
        // Texts are compared as strings, 1-byte flags as one byte, and everything else as a
        // little-endian 32-bit integer.
        if (c.text) {
            EXPECT_EQ(textAt(record, c.offset), c.text);
        } else if (c.width == 1) {
            EXPECT_EQ(record.bytes()[c.offset], c.intValue);
        } else {
            EXPECT_EQ(int32At(record, c.offset), c.intValue);
        }
        int changed = 0;
        // Every nonzero byte past the version must fall inside [offset, offset + width), so a
        // setter that spills into a neighbouring field fails here.
        for (size_t i = 4; i < SaveRecord::kSize; ++i) {
            if (record.bytes()[i] != 0) {
                ++changed;
                EXPECT_TRUE(i >= c.offset && i < c.offset + c.width) << "byte " << i << " changed";
            }
        }
        // Catches a setter that writes nothing, which the range check above would pass on its own.
        EXPECT_GT(changed, 0);
    }
}

TEST(SaveRecord, TextsAreCutInsideTheirFieldAndNeverInsideACharacter) {
    SaveRecord record;
    // 62 single bytes and a double-byte character: the character would end at byte 64, where
    // the terminating zero must go, so it is left out.
    const std::string name = std::string(62, 'x') + "\x83\x41";
    record.setCharacterName(0, 1, name);
    EXPECT_EQ(record.characterName(0, 1), std::string(62, 'x'));
    // Byte 62 of channel 1's field, just after the kept x's, holds the terminating zero.
    EXPECT_EQ(record.bytes()[72 + 64 + 62], 0);
    // The neighbouring field is untouched.
    EXPECT_EQ(record.bytes()[72 + 128], 0);
    // A shorter name clears what a longer one left behind.
    record.setCharacterName(0, 1, "ab");
    // Byte 3 held an 'x' of the longer name and must now be zero.
    EXPECT_EQ(record.bytes()[72 + 64 + 3], 0);
    EXPECT_EQ(record.characterName(0, 1), "ab");
}

TEST(SaveRecord, OutOfRangeAccessReadsNothing) {
    SaveRecord record;
    // Only characters 0 to 2 and channels 0 and 1 exist, so these read as empty text and zero.
    EXPECT_EQ(record.characterName(3, 0), "");
    EXPECT_EQ(record.characterAlpha(0, 2), 0);
    // A 4-byte read at kSize - 2 and a 64-byte text at kSize - 10 would both run past the end.
    // Both return nothing rather than a partial value.
    EXPECT_EQ(record.int32At(SaveRecord::kSize - 2), 0);
    EXPECT_EQ(record.text(SaveRecord::kSize - 10, 64), "");
    // Fav index 6 and local index -1 are both rejected, so the record stays all zero past the
    // version.
    record.setFavVar(6, 1);
    record.setLocalVar(-1, 1);
    EXPECT_EQ(nonZeroBytes(record), 0);
}

} // namespace
} // namespace kagami
