// Slot files on disk: what a save writes, which files a load refuses, the summaries, and slots
// that survive a process killed while saving.
#include "save/save_slots.h"

#include "save/save_record_check.h"
#include "save_test_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kagami {
namespace {

// Every local variable gets mark, so a record written partly from two saves would show two values.
// The paths are relative names that a read accepts.
SaveRecord sampleRecord(int32_t mark) {
    SaveRecord record;
    record.setScriptName("SCP\\a01.scp");
    record.setTokenPosition(42);
    record.setBackgroundName(0, "hall.png");
    record.setCharacterName(1, 0, "akane_normal.png");
    record.setCharacterPosition(1, 3);
    for (int i = 0; i < SaveRecord::kLocalCount; ++i) {
        record.setLocalVar(i, mark);
    }
    return record;
}

SaveThumbnail sampleThumbnail(uint8_t shade) {
    // An 800x600 screen with four bytes per pixel, every byte set to shade.
    std::vector<uint8_t> screen(800 * 600 * 4, shade);
    SaveThumbnail thumbnail;
    thumbnail.captureFrom(screen);
    return thumbnail;
}

TEST(SaveSlots, WritesTheRecordUnchangedAndTheThumbnailBeside) {
    SaveTestDir dir;
    SaveSlots slots(dir.path("SAVE"));
    const SaveRecord record = sampleRecord(7);
    ASSERT_TRUE(slots.write(3, record, sampleThumbnail(0x40)));
    const std::vector<uint8_t> dat = readBytes(dir.path("SAVE/3.dat"));
    // The .dat holds exactly the 6640 record bytes, with no header.
    ASSERT_EQ(dat.size(), 6640u);
    EXPECT_TRUE(std::equal(dat.begin(), dat.end(), record.bytes().begin()));
    // 76857 bytes are a 57-byte header plus 160*120*4 = 76800 pixel bytes.
    EXPECT_EQ(readBytes(dir.path("SAVE/3.bmp")).size(), 76857u);

    SaveRecord back;
    EXPECT_EQ(slots.read(3, back), SaveSlots::ReadStatus::Ok);
    EXPECT_TRUE(std::equal(back.bytes().begin(), back.bytes().end(), record.bytes().begin()));
    // readSlotInfos scans the slots. Slot 4 has no files, so it shows as not valid.
    slots.readSlotInfos();
    EXPECT_TRUE(slots.info(3).valid);
    EXPECT_FALSE(slots.info(4).valid);
    // The thumbnail keeps the shade in the colour bytes but stores 0 in each pixel's fourth byte,
    // although the screen had 0x40 there.
    EXPECT_EQ(slots.info(3).thumbnail.pixels()[0], 0x40);
    EXPECT_EQ(slots.info(3).thumbnail.pixels()[3], 0);
}

TEST(SaveSlots, ThumbnailIsEveryFifthPixelInTheBitmapLayout) {
    std::vector<uint8_t> screen(800 * 600 * 4);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = screen.data() + (static_cast<size_t>(y) * 800 + x) * 4;
            // Each pixel carries its coordinates, cut to 8 bits, so a thumbnail pixel shows which
            // screen pixel it came from. The fourth byte is 0xFF to show that the thumbnail writes
            // 0 there.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = 0xFF;
        }
    }
    SaveThumbnail thumbnail;
    ASSERT_TRUE(thumbnail.captureFrom(screen));
    const std::vector<uint8_t> file = thumbnail.fileBytes();
    ASSERT_EQ(file.size(), 76857u);
    auto le32 = [&file](size_t at) {
        return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                     file[at + 3] << 24);
    };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(2), 76854u);
    EXPECT_EQ(le32(6), 0u);
    // Pixels start at 57: the 14-byte file header, the 40-byte info header, and three more bytes
    // that must be zero.
    EXPECT_EQ(le32(10), 57u);
    EXPECT_EQ(le32(14), 40u);
    // 160 by 120 is the 800x600 screen divided by five in each direction, stored as one plane at
    // 32 bits per pixel.
    EXPECT_EQ(le32(18), 160u);
    EXPECT_EQ(le32(22), 120u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 32);
    for (size_t i = 30; i < 57; ++i) {
        EXPECT_EQ(file[i], 0) << i;
    }
    // The first row in the file is the top of the screen.
    for (int y : {0, 1, 119}) {
        for (int x : {0, 3, 159}) {
            // Thumbnail pixel (x, y) comes from screen pixel (5x, 5y), so its bytes are the low 8
            // bits of 5x, 5y and their XOR. For example, x = 3, y = 1 gives 15, 5 and 10.
            const uint8_t* p = file.data() + 57 + (static_cast<size_t>(y) * 160 + x) * 4;
            EXPECT_EQ(p[0], static_cast<uint8_t>(5 * x));
            EXPECT_EQ(p[1], static_cast<uint8_t>(5 * y));
            EXPECT_EQ(p[2], static_cast<uint8_t>((5 * x) ^ (5 * y)));
            EXPECT_EQ(p[3], 0);
        }
    }
    SaveThumbnail back;
    // parse accepts the bytes fileBytes produced and restores the same pixels. One byte short is
    // refused.
    ASSERT_TRUE(back.parse(file.data(), file.size()));
    EXPECT_EQ(back.pixels(), thumbnail.pixels());
    EXPECT_FALSE(back.parse(file.data(), file.size() - 1));
}

TEST(SaveSlots, RefusesBrokenForeignAndHostileFilesAndShowsThemEmpty) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        SaveSlots::ReadStatus expected;
        bool shownValid;
    };
    // Zeroes the 64-byte field first, then copies text without a terminator, so termination comes
    // from the zeros and text must stay under 64 bytes.
    auto putText = [](std::vector<uint8_t>& b, size_t at, const std::string& text) {
        std::memset(b.data() + at, 0, 64);
        std::memcpy(b.data() + at, text.data(), text.size());
    };
    auto putInt = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        }
    };
    using S = SaveSlots::ReadStatus;
    // Each case spoils one field of a good slot 0 file. A wrong size or version makes the slot
    // show empty. Refused means the file is the right size and version but names a path or index a
    // load must not follow, and the summary still shows the slot as valid.
    const Case cases[] = {
        {"truncated", [](auto& b) { b.resize(6639); }, S::WrongSize, false},
        {"oversized", [](auto& b) { b.push_back(0); }, S::WrongSize, false},
        {"empty", [](auto& b) { b.clear(); }, S::WrongSize, false},
        {"version 999", [&](auto& b) { putInt(b, 0, 999); }, S::WrongVersion, false},
        {"script with ..", [&](auto& b) { putText(b, 4, "SCP\\..\\..\\etc.scp"); }, S::Refused,
         true},
        {"absolute BGM", [&](auto& b) { putText(b, 3168, "/etc/passwd"); }, S::Refused, true},
        {"drive in a background", [&](auto& b) { putText(b, 509 + 64, "C:\\windows\\a.png"); },
         S::Refused, true},
        {"unterminated SE path", [](auto& b) { std::memset(b.data() + 2605 + 64 * 7, 'a', 64); },
         S::Refused, true},
        {"unterminated character", [](auto& b) { std::memset(b.data() + 72 + 64 * 5, 'a', 64); },
         S::Refused, true},
        {"clickable name with ..", [&](auto& b) { putText(b, 2541, "../x"); }, S::Refused, true},
        {"background channel 2", [&](auto& b) { putInt(b, 704, 2); }, S::Refused, true},
        {"character channel -1", [&](auto& b) { putInt(b, 456 + 8, -1); }, S::Refused, true},
        {"character position 5", [&](auto& b) { putInt(b, 492 + 4, 5); }, S::Refused, true},
        {"negative token position", [&](auto& b) { putInt(b, 68, -3); }, S::Refused, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTestDir dir;
        SaveSlots slots(dir.path("SAVE"));
        // Each case starts from a good saved file, so only the spoiled field differs.
        ASSERT_TRUE(slots.write(0, sampleRecord(1), sampleThumbnail(1)));
        std::vector<uint8_t> bytes = readBytes(dir.path("SAVE/0.dat"));
        c.spoil(bytes);
        writeBytes(dir.path("SAVE/0.dat"), bytes);
        // The output is preloaded with 99, so any change made by a failed read shows.
        SaveRecord out = sampleRecord(99);
        EXPECT_EQ(slots.read(0, out), c.expected);
        EXPECT_EQ(out.localVar(0), 99) << "a refused read must not change the record";
        slots.readSlotInfos();
        EXPECT_EQ(slots.info(0).valid, c.shownValid);
        // The file is kept as it was.
        EXPECT_EQ(readBytes(dir.path("SAVE/0.dat")), bytes);
    }
}

TEST(SaveSlots, PlainNames) {
    // Accepted names are relative with backslash separators, and dots inside a name are fine. A
    // whole ".." component, a leading slash or backslash, a drive colon or a tab is rejected.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"hall.png", true},
        {"SCP\\a01.scp", true},
        {"SOUND\\SE\\a.wav", true},
        {"a..b.png", true},
        {"..", false},
        {"a\\..", false},
        {"../a", false},
        {"\\a", false},
        {"/a", false},
        {"C:a", false},
        {"a\tb", false},
        {"\x95\x5c..\\a", false}, // a trail byte 0x5C is a separator to the file layer
    };
    for (const auto& [name, plain] : cases) {
        EXPECT_EQ(SaveRecordCheck::plainName(name), plain) << name;
    }
}

TEST(SaveSlots, SummaryTextFormat) {
    // tm_mon counts from 0, so 11 prints as 12. tm_wday 4 selects the weekday text in brackets.
    std::tm when{};
    when.tm_year = 2007 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 6;
    when.tm_wday = 4;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    // The date with the weekday in brackets, a newline, the time, an empty line, then the caller's
    // text unchanged.
    EXPECT_EQ(SaveSlots::formatSlotText(when, "ab\ncd"),
              "2007/12/06(\x96\xd8)\n09:05:03\n\nab\ncd");
    // The whole summary, header included, is cut to 255 bytes.
    EXPECT_EQ(SaveSlots::formatSlotText(when, std::string(300, 'x')).size(), 255u);
}

TEST(SaveSlots, FailedWriteKeepsThePreviousSave) {
    SaveTestDir dir;
    SaveSlots slots(dir.path("SAVE"));
    ASSERT_TRUE(slots.write(2, sampleRecord(1), sampleThumbnail(1)));
    const std::vector<uint8_t> picture = readBytes(dir.path("SAVE/2.bmp"));
    // The record cannot be replaced (its name is taken by a folder that is not empty): the
    // write fails; a new record for another slot in a folder that cannot be made fails too.
    std::filesystem::create_directories(dir.path("SAVE/3.dat/x"));
    // 3.dat is a folder that is not empty, so no record can be put in its place.
    EXPECT_FALSE(slots.write(3, sampleRecord(2), sampleThumbnail(2)));
    // This root lies under the file 2.dat, so its folder can never be made.
    SaveSlots nowhere(dir.path("SAVE/2.dat/sub"));
    EXPECT_FALSE(nowhere.write(0, sampleRecord(3), sampleThumbnail(3)));
    SaveRecord back;
    EXPECT_EQ(slots.read(2, back), SaveSlots::ReadStatus::Ok);
    EXPECT_EQ(back.localVar(0), 1);
    // The earlier thumbnail survives as well as the record.
    EXPECT_EQ(readBytes(dir.path("SAVE/2.bmp")), picture);
    // A folder that cannot be written (unless the tests run as a user who writes anywhere).
    std::filesystem::permissions(dir.path("SAVE"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // access checks the real right to write, which a privileged user keeps despite the removed
    // bit. The checks run only when writing is actually denied.
    if (::access(dir.path("SAVE").c_str(), W_OK) != 0) {
        EXPECT_FALSE(slots.write(2, sampleRecord(4), sampleThumbnail(4)));
        // The denied overwrite leaves slot 2 holding the record saved with mark 1.
        EXPECT_EQ(slots.read(2, back), SaveSlots::ReadStatus::Ok);
        EXPECT_EQ(back.localVar(0), 1);
    }
}

// A child saves generation after generation into a used slot and is killed at a random moment
// after its first save, many times; whatever it left, the slot reads whole: one generation
// throughout, never older than the last one read, and newer than before the child started.
TEST(SaveSlots, KilledWhileSavingNeverLeavesAHalfSlot) {
    SaveTestDir dir;
    const std::string root = dir.path("SAVE");
    // How long one save takes here, so that the kills fall inside the saves that follow.
    const auto start = std::chrono::steady_clock::now();
    // This first save also creates the folder and leaves slot 5 at generation 0, which every later
    // read must exceed.
    ASSERT_TRUE(SaveSlots(root).write(5, sampleRecord(0), sampleThumbnail(0)));
    // At least 100 microseconds, so the random delay keeps a spread even when the first save is
    // very quick.
    const auto saveUs = std::max<long>(100, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
    // A fixed seed makes the kill delays the same on every run of the test.
    std::mt19937 random(12345);
    int32_t last = 0;
    constexpr int kRuns = 30;
    for (int run = 1; run <= kRuns; ++run) {
        // The child writes one byte to the pipe after each finished save. The parent waits for the
        // first byte before choosing when to kill.
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves forever, one generation higher each time, starting at run*1000 so this
        // run's generations are above every earlier run's.
        if (child == 0) {
            close(done[0]);
            SaveSlots slots(root);
            for (int32_t generation = run * 1000;; ++generation) {
                if (slots.write(5, sampleRecord(generation),
                                sampleThumbnail(static_cast<uint8_t>(generation & 0xFF)))) {
                    const char byte = 1;
                    (void)!::write(done[1], &byte, 1);
                }
            }
        }
        close(done[1]);
        char byte = 0;
        // Blocks until the child has finished at least one save, so a generation of this run is on
        // disk.
        ASSERT_EQ(::read(done[0], &byte, 1), 1) << "the child never saved";
        // A random delay of up to three save durations, so the kill can land anywhere inside one
        // of the saves that follow.
        usleep(static_cast<useconds_t>(random() % static_cast<unsigned long>(3 * saveUs)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(done[0]);

        SaveSlots slots(root);
        SaveRecord record;
        // Whatever the kill interrupted, the slot must read Ok: a torn or missing file would fail
        // here.
        ASSERT_EQ(slots.read(5, record), SaveSlots::ReadStatus::Ok) << "run " << run;
        const int32_t generation = record.localVar(0);
        // All locals must share one generation. A mix would mean the record combined parts of two
        // saves.
        for (int i = 1; i < SaveRecord::kLocalCount; ++i) {
            ASSERT_EQ(record.localVar(i), generation) << "run " << run;
        }
        // At least the first generation of this run, since the parent saw that save complete.
        ASSERT_GE(generation, run * 1000) << "run " << run;
        ASSERT_GT(generation, last) << "run " << run;
        last = generation;
        // readSlotInfo refreshes this one slot, and its summary must also show it valid.
        slots.readSlotInfo(5);
        ASSERT_TRUE(slots.info(5).valid);
    }
    // What the killed saves left beside the slot goes at the next start, and only that.
    SaveSlots(root).removeStaleTemporaries();
    // Collects every name left in the folder after the cleanup.
    const std::set<std::string> left = [&root] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }();
    // Only the slot's pair remains: the temporaries are gone and the slot itself was kept.
    EXPECT_EQ(left, (std::set<std::string>{"5.bmp", "5.dat"}));
}

} // namespace
} // namespace kagami
