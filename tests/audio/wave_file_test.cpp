/*
 * Feeds WaveFile::parse edited copies of the 44-byte WAV file from test::wavBytes and checks
 * whether each copy is accepted and how many data bytes it keeps.
 */
#include "audio/wave_file.h"

#include "audio/sound_fixtures.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

// Writes value little-endian into the four existing bytes starting at at.
void putLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Offsets in the 44-byte header test::wavBytes writes.
constexpr size_t kFmtLength = 16;
// With kFmtLength, these are the header positions of the fmt chunk's length, bits per sample,
// channel count and data chunk's length.
constexpr size_t kBits = 34;
constexpr size_t kChannels = 22;
constexpr size_t kDataLength = 40;

TEST(WaveFile, ChunkLengthsAreCheckedAgainstTheFile) {
    // Six 16-bit samples in two channels make 12 data bytes in 4-byte frames.
    const std::string good = test::wavBytes({1, -1, 2, -2, 3, -3}, 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
        size_t dataBytes;
    };
    auto edit = [&good](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // A data length of 13 overruns the 12 bytes present. 0xFFFFFFF0 and 0x7FFFFFFF are huge
    // lengths that must be refused, not followed. A length of 10 keeps two whole frames, 8 bytes.
    // Cuts at 42 or 18 bytes end inside the length fields. Bytes 12 and 36 begin the fmt and data
    // chunk identifiers.
    const Case cases[] = {
        {"a well-formed file", good, true, 12},
        {"data chunk running past the end",
         edit([](std::string& b) { putLe32(b, kDataLength, 13); }), false, 0},
        {"data length near 4 GiB",
         edit([](std::string& b) { putLe32(b, kDataLength, 0xFFFFFFF0u); }), false, 0},
        {"fmt chunk running past the end",
         edit([](std::string& b) { putLe32(b, kFmtLength, 0x7FFFFFFFu); }), false, 0},
        {"fmt chunk too short for a format",
         edit([](std::string& b) { putLe32(b, kFmtLength, 4); }), false, 0},
        {"truncated inside the data length", good.substr(0, 42), false, 0},
        {"truncated inside the fmt length", good.substr(0, 18), false, 0},
        {"no fmt chunk", edit([](std::string& b) { b[12] = 'x'; }), false, 0},
        {"no data chunk", edit([](std::string& b) { b[36] = 'x'; }), false, 0},
        {"24-bit samples", edit([](std::string& b) { b[kBits] = 24; }), false, 0},
        {"no channels", edit([](std::string& b) { b[kChannels] = 0; }), false, 0},
        {"bits given as 0 read as 16", edit([](std::string& b) { b[kBits] = 0; }), true, 12},
        {"a partial last frame is dropped",
         edit([](std::string& b) { putLe32(b, kDataLength, 10); }), true, 8},
        {"empty", std::string(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveFile wave;
        std::string error;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(WaveFile::parse(bytes, c.bytes.size(), wave, error), c.accepted) << error;
        // Every refusal must leave data empty.
        EXPECT_EQ(wave.data.size(), c.dataBytes);
    }
}

TEST(WaveFile, LongFormatChunkUsesItsFirst18Bytes) {
    // A 40-byte extensible-style format chunk: the record's 18 bytes, then 22 more that are
    // skipped to reach the data chunk.
    std::string bytes = test::wavBytes({100, 200, 300, 400}, 1, 22050);
    // The fmt body grows from 16 to 40 bytes: 24 bytes go in at offset 36, where the data chunk
    // began, and the RIFF length at offset 4 becomes the new size less 8.
    putLe32(bytes, kFmtLength, 40);
    bytes.insert(36, std::string(24, '\x7f')); // 2 extra-size bytes + 22 more
    putLe32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    WaveFile wave;
    std::string error;
    ASSERT_TRUE(
        WaveFile::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wave, error))
        << error;
    EXPECT_EQ(wave.format.channels, 1);
    EXPECT_EQ(wave.format.sampleRate, 22050);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(wave.data.size(), 8u);
    // data holds bytes, so its first entry is the low byte of the sample 100.
    EXPECT_EQ(wave.data[0], 100);
}

} // namespace
} // namespace kagami
