// The CG gallery, the memories mode, the sound room and the movie room driven by clicks on a thin
// host: what shows as unlocked, locked or missing, what a click replays or plays, how long lists
// and bad counts are kept within the screens, and the way back to the title.
#include "screens/cg_gallery_screen.h"
#include "screens/memories_screen.h"
#include "screens/movie_room_screen.h"
#include "screens/sound_room_screen.h"

#include "core/engine_log.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"
#include "save/unlock_data.h"
#include "screens/extra_mode_config.h"
#include "screens/extra_mode_host.h"
#include "support/fake_input.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kagami {
namespace {

// Stands in for the engine behind the extra-mode screens: each action a screen asks for is
// recorded in a list or counter, and each existence check answers from a set the test fills. The
// screens can then be driven without audio, video or a title screen.
class TestExtraHost : public ExtraModeHost {
public:
    // Binds the device layer to the fake source, so setting a byte in source.keys and calling
    // PollKeyboard makes the devices report that key, as the Escape step of the memories test
    // does.
    TestExtraHost() {
        devices.Init(&source);
        input.active = true;
    }
    const FrameInput& frame() const override { return input; }
    // Hands off to the engine's own Triggered with the real devices and the hand-set frame, so hit
    // testing of clicks and keys is not faked here.
    bool Triggered(int kind, const ScreenRect* area) override {
        return kagami::Triggered(devices, input, kind, area);
    }
    const ExtraModeConfig& extraModes() const override { return config; }
    const UnlockData& unlockData() const override { return unlock; }
    void playSystemSound(int slot) override { sounds.push_back(slot); }
    // Every replay request is recorded with its origin and reported as started, so the tests can
    // check the script path a click produced.
    bool startReplay(const std::string& path, ReplayOrigin origin) override {
        replays.emplace_back(path, origin);
        return true;
    }
    void returnToTitle() override { ++titleReturns; }
    bool musicExists(const std::string& file) override { return musicFiles.count(file) != 0; }
    // Every request is recorded, even for a file not in musicFiles, and only files in musicFiles
    // report success.
    bool playMusic(const std::string& file) override {
        music.push_back(file);
        return musicFiles.count(file) != 0;
    }
    // Stops go into the same list as plays, so one vector shows the order, e.g. {"a.ogg", "b.ogg",
    // "stop"} in the sound room test.
    void stopMusic() override { music.push_back("stop"); }
    // The movie room prefixes card file names with this, giving paths such as DATA\2\f3add that
    // the tests match exactly.
    std::string movieDirectory() const override { return "DATA\\2\\"; }
    bool movieExists(const std::string& path) override { return movieFiles.count(path) != 0; }
    // Records each attempt; only the path equal to brokenMovie leaves playing false, which is how
    // a player refusal is simulated. playing then keeps the last result until a test clears it.
    bool playMovie(const std::string& path) override {
        movies.push_back(path);
        playing = path != brokenMovie;
        return playing;
    }
    bool moviePlaying() const override { return playing; }
    // Counts the frames the screen hands to the movie, so a test can tell whether drawing drove
    // playback.
    void runMovie() override { ++movieFrames; }

    test::FakeInput source;
    InputDevices devices;
    FrameInput input;
    ExtraModeConfig config;
    UnlockData unlock;
    std::set<std::string> musicFiles;
    std::vector<int> sounds;
    std::vector<std::pair<std::string, ReplayOrigin>> replays;
    std::vector<std::string> music;
    std::set<std::string> movieFiles;
    std::string brokenMovie;
    std::vector<std::string> movies;
    bool playing = false;
    int movieFrames = 0;
    int titleReturns = 0;
};

class ExtraModesTest : public ::testing::Test {
protected:
    // Reads the lists from a system archive holding these files.
    void loadLists(const std::vector<std::pair<std::string, std::string>>& files) {
        // Builds the archive in memory, writes it into the fixture directory, and reopens it by
        // path, so the config is read through the real archive reader.
        PkdWriter writer;
        std::string error;
        for (const auto& [name, text] : files) {
            ASSERT_TRUE(writer.add(name, {text.begin(), text.end()}, error)) << error;
        }
        const std::string path = (fixture.dir() / "system.pkd").string();
        fixture.writeFile("system.pkd", writer.build());
        PkdArchive archive;
        ASSERT_TRUE(archive.open(path));
        host.config.load(archive);
        // Clearing here keeps load messages out of the log, so a later logged() or empty-log check
        // sees only what the screen's Init wrote, case by case in the memories table.
        EngineLog::instance().clear();
    }
    // A left click at (x, y) (keys: none), then the screen's procedure.
    template <typename Proc> void click(int x, int y, Proc proc, bool right = false) {
        // The click flags hold for exactly one call of proc and are cleared afterwards, so the
        // next call sees no stale click; a right click sets only rightClicked.
        host.input.cursorX = x;
        host.input.cursorY = y;
        host.input.leftClicked = !right;
        host.input.rightClicked = right;
        proc();
        host.input.leftClicked = host.input.rightClicked = false;
    }
    // Integer midpoint: a rect from left 10 to right 21 gives x 15.
    static std::pair<int, int> centre(const ScreenRect& r) {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The UTF-8 fragment is converted with sjis before the substring search, so it is compared in
    // the encoding the log lines hold.
    static bool logged(const char* utf8Part) {
        const auto& lines = EngineLog::instance().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(sjis(utf8Part)) != std::string::npos;
        });
    }

    test::GameFixture fixture{"extra-modes"};
    TestExtraHost host;
};

TEST_F(ExtraModesTest, GalleryShowsUnlockedThumbnailsAndReplaysOnlyThose) {
    loadLists({{ExtraModeConfig::kCgModePath, "garden,night\r\nroom\r\nhall\r\n"}});
    // "night" alone does not unlock the first thumbnail: its first name decides.
    host.unlock.setCgFlag(1, true);
    host.unlock.setCgFlag(2, true);
    CgGalleryScreen gallery;
    gallery.CGMODE_Init(host.config, host.unlock);
    const ThumbnailPages& pages = gallery.pages();
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.slot(0), ThumbnailPages::Slot::kLocked);
    EXPECT_EQ(pages.slot(1), ThumbnailPages::Slot::kShown);
    EXPECT_EQ(pages.slot(2), ThumbnailPages::Slot::kLocked);
    EXPECT_EQ(pages.slot(3), ThumbnailPages::Slot::kEmpty);

    auto proc = [&] { gallery.CGMODE_Proc(host); };
    // Locked slots 0 and 2 and empty slot 3 are all clicked; none may replay or play a sound.
    for (int slot : {0, 2, 3}) {
        const auto [x, y] = centre(ThumbnailPages::slotRect(slot));
        click(x, y, proc);
    }
    EXPECT_TRUE(host.replays.empty());
    EXPECT_TRUE(host.sounds.empty());
    const auto [x, y] = centre(ThumbnailPages::slotRect(1));
    click(x, y, proc);
    ASSERT_EQ(host.replays.size(), 1u);
    // Thumbnail index 1 maps to script 02: the file number is the index plus one, written with two
    // digits.
    EXPECT_EQ(host.replays[0].first, "SCP\\CG\\02.scp");
    EXPECT_EQ(host.replays[0].second, ReplayOrigin::CgGallery);
    EXPECT_EQ(host.sounds, std::vector<int>{ThumbnailPages::kOkSound});
}

// 35 entries: 30 are kept and the log names the other 35 - 30 = 5; three pages means 10 per page.
TEST_F(ExtraModesTest, GalleryKeepsThePagesItCanShowAndLogsTheRest) {
    std::string list;
    for (int i = 0; i < 35; ++i) {
        list += "cg" + std::to_string(i) + "\r\n";
    }
    loadLists({{ExtraModeConfig::kCgModePath, list}});
    // Flag 20 is thumbnail 20, the first slot of page index 2 (20 / 10 = 2, 20 % 10 = 0), which
    // replays 21.scp.
    host.unlock.setCgFlag(20, true);
    CgGalleryScreen gallery;
    gallery.CGMODE_Init(host.config, host.unlock);
    EXPECT_TRUE(logged("残りの5枚は表示しません"));
    const ThumbnailPages& pages = gallery.pages();
    EXPECT_EQ(pages.count(), 30);
    EXPECT_EQ(pages.pageCount(), 3);
    // The third page button shows the third page, whose first thumbnail is number 21.
    auto proc = [&] { gallery.CGMODE_Proc(host); };
    const auto [px, py] = centre(ThumbnailPages::pageButtonRect(2));
    click(px, py, proc);
    EXPECT_EQ(pages.page(), 2);
    EXPECT_EQ(pages.slot(0), ThumbnailPages::Slot::kShown);
    EXPECT_EQ(pages.slot(1), ThumbnailPages::Slot::kLocked);
    const auto [x, y] = centre(ThumbnailPages::slotRect(0));
    click(x, y, proc);
    ASSERT_EQ(host.replays.size(), 1u);
    EXPECT_EQ(host.replays[0].first, "SCP\\CG\\21.scp");
    // No fourth page button.
    const auto [qx, qy] = centre(ThumbnailPages::pageButtonRect(3));
    click(qx, qy, proc);
    EXPECT_EQ(pages.page(), 2);
}

TEST_F(ExtraModesTest, MemoriesCountsAreBroughtWithinTheScreen) {
    struct Case {
        const char* record;
        int count;
        int perPage;
        int pageCount;
        bool logs;
    };
    // Each record is "count,perPage". The expected values keep perPage in 1..10 and count in 0..3
    // * perPage. For example, 2147483647,6 becomes 18 over 3 pages, 5,0 becomes 1 per page and so
    // 3 memories, and 40,10 becomes 30. A count of 0 still shows one page, and only records that
    // needed a change log.
    const Case cases[] = {
        {"1,6", 1, 6, 1, false}, {"13,6", 13, 6, 3, false},        {"0,6", 0, 6, 1, false},
        {"-5,6", 0, 6, 1, true}, {"2147483647,6", 18, 6, 3, true}, {"5,0", 3, 1, 3, true},
        {"5,-3", 3, 1, 3, true}, {"5,2147483647", 5, 10, 1, true}, {"40,10", 30, 10, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        loadLists({{ExtraModeConfig::kMemoriesModePath, std::string(c.record) + "\r\n"}});
        MemoriesScreen memories;
        memories.OMOIDEMODE_Init(host.config, host.unlock);
        EXPECT_EQ(memories.pages().count(), c.count);
        EXPECT_EQ(memories.pages().perPage(), c.perPage);
        EXPECT_EQ(memories.pages().pageCount(), c.pageCount);
        EXPECT_EQ(!EngineLog::instance().lines().empty(), c.logs);
    }
}

TEST_F(ExtraModesTest, AMemoryReplaysByItsFlagAndCancelGoesToTheTitle) {
    // Four memories at two per page make two pages; flag 3 is memory index 2, the first place of
    // the second page, and replays 03.scp.
    loadLists({{ExtraModeConfig::kMemoriesModePath, "4,2\r\n"}});
    // Memory i is flag i + 1: the third memory (second page, first place) is unlocked.
    host.unlock.setMemoryFlag(3, true);
    MemoriesScreen memories;
    memories.OMOIDEMODE_Init(host.config, host.unlock);
    auto proc = [&] { memories.OMOIDEMODE_Proc(host); };
    EXPECT_EQ(memories.pages().slot(0), ThumbnailPages::Slot::kLocked);
    const auto [px, py] = centre(ThumbnailPages::pageButtonRect(1));
    click(px, py, proc);
    EXPECT_EQ(memories.pages().slot(0), ThumbnailPages::Slot::kShown);
    // Slot 2 lies past the two places a page holds, so it shows as empty.
    EXPECT_EQ(memories.pages().slot(2), ThumbnailPages::Slot::kEmpty);
    const auto [x, y] = centre(ThumbnailPages::slotRect(0));
    click(x, y, proc);
    ASSERT_EQ(host.replays.size(), 1u);
    EXPECT_EQ(host.replays[0].first, "SCP\\OMOIDE\\03.scp");
    EXPECT_EQ(host.replays[0].second, ReplayOrigin::Memories);

    // The way back: the exit button, a right click or Escape.
    const auto [ex, ey] = centre(ThumbnailPages::kExitRect);
    click(ex, ey, proc);
    click(10, 10, proc, /*right=*/true);
    // Escape is fed through the fake source and a keyboard poll, and proc runs with no click set.
    host.source.keys[key::kEscape] = 0x80;
    host.devices.PollKeyboard();
    proc();
    EXPECT_EQ(host.titleReturns, 3);
    EXPECT_EQ(host.sounds.back(), ThumbnailPages::kCancelSound);
}

TEST_F(ExtraModesTest, SoundRoomPlaysAndStopsTracksAndShowsMissingFiles) {
    // 3 + 12 = 15 entries, of which the log says 3 are dropped, so kMaxTracks tracks are kept.
    // Entry 1 names a file absent from musicFiles, and entry 2 has no label.
    std::string list = "a.ogg,Alpha\r\nmissing.ogg,Gone\r\nb.ogg\r\n";
    for (int i = 0; i < 12; ++i) {
        list += "x.ogg,More\r\n";
    }
    loadLists({{ExtraModeConfig::kSoundModePath, list}});
    host.musicFiles = {"a.ogg", "b.ogg", "x.ogg"};
    SoundRoomScreen room;
    room.SOUNDMODE_Init(host.config, host);
    EXPECT_TRUE(logged("残りの3曲は表示しません"));
    ASSERT_EQ(room.tracks().size(), static_cast<size_t>(SoundRoomScreen::kMaxTracks));
    EXPECT_FALSE(room.tracks()[0].missing);
    EXPECT_TRUE(room.tracks()[1].missing);
    EXPECT_EQ(room.tracks()[2].label, "b.ogg") << "a track without a label shows its file";

    auto proc = [&] { room.SOUNDMODE_Proc(host); };
    auto clickRow = [&](int row) {
        const auto [x, y] = centre(SoundRoomScreen::rowRect(row));
        click(x, y, proc);
    };
    // A missing track's row makes no music call at all.
    clickRow(1);
    EXPECT_TRUE(host.music.empty());
    clickRow(0);
    EXPECT_EQ(room.playing(), 0);
    // Choosing another row plays it with no stop request first; clicking the playing row again
    // stops it and sets playing to -1.
    clickRow(2);
    EXPECT_EQ(room.playing(), 2);
    clickRow(2);
    EXPECT_EQ(room.playing(), -1);
    EXPECT_EQ(host.music, (std::vector<std::string>{"a.ogg", "b.ogg", "stop"}));
    const auto [ex, ey] = centre(SoundRoomScreen::kExitRect);
    click(ex, ey, proc);
    EXPECT_EQ(host.titleReturns, 1);
}

TEST_F(ExtraModesTest, MovieRoomPlaysOnlyUnlockedMoviesThatExist) {
    // Movie 1 locked with its file there, 2 unlocked and there, 3 unlocked but missing, 4
    // unlocked but refused by the player.
    host.movieFiles = {"DATA\\2\\f1add", "DATA\\2\\f2add", "DATA\\2\\f4add"};
    host.brokenMovie = "DATA\\2\\f4add";
    for (int i : {1, 2, 3}) {
        host.unlock.setMovieFlag(i, true);
    }
    EngineLog::instance().clear();
    MovieRoomScreen room;
    room.MOVIEMODE_Init(host.unlock);
    auto proc = [&] { room.MOVIEMODE_Proc(host); };
    auto clickCard = [&](int index) {
        const auto [x, y] = centre(MovieRoomScreen::cardRect(index));
        click(x, y, proc);
    };
    using Card = MovieRoomScreen::Card;
    EXPECT_EQ(room.card(0), Card::kLocked);
    EXPECT_EQ(room.card(1), Card::kReady);
    EXPECT_EQ(room.card(8), Card::kLocked);

    // Neither the locked card nor the card with no file reaches the player or plays a sound; the
    // missing file turns card 2 to kMissing and is logged with its path.
    clickCard(0);
    clickCard(2);
    EXPECT_TRUE(host.movies.empty());
    EXPECT_TRUE(host.sounds.empty());
    EXPECT_EQ(room.card(2), Card::kMissing);
    EXPECT_TRUE(
        logged("[CADV::MOVIEMODE_Proc : 0] 指定されたファイル(DATA\\2\\f3add)がありません。"));

    clickCard(3);
    EXPECT_EQ(room.card(3), Card::kBroken);
    clickCard(1);
    EXPECT_EQ(host.movies, (std::vector<std::string>{"DATA\\2\\f4add", "DATA\\2\\f2add"}));
    EXPECT_EQ(host.sounds,
              (std::vector<int>{MovieRoomScreen::kOkSound, MovieRoomScreen::kOkSound}));

    // While the movie plays the room takes no cancel; the drawing runs the movie.
    click(400, 300, proc, /*right=*/true);
    EXPECT_EQ(host.titleReturns, 0);
    room.MOVIEMODE_Draw(host);
    EXPECT_EQ(host.movieFrames, 1);

    // Once playback reports finished, Draw runs no frame, and right click and the exit button each
    // return to the title.
    host.playing = false;
    room.MOVIEMODE_Draw(host);
    EXPECT_EQ(host.movieFrames, 1);
    click(400, 300, proc, /*right=*/true);
    EXPECT_EQ(host.titleReturns, 1);
    const auto [x, y] = centre(MovieRoomScreen::kExitRect);
    click(x, y, proc);
    EXPECT_EQ(host.titleReturns, 2);
}

} // namespace
} // namespace kagami
