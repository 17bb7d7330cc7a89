// The configuration screen and the extra modes in the whole engine, run headless on small
// fixture games with scripted clicks: the settings system.dat holds after leaving, what the
// gallery shows, a memory replayed and returned from, a track heard in the sound room.
#include "audio/sound_fixtures.h"
#include "save/system_data.h"
#include "support/game_fixture.h"
#include "support/screen_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;
using test::GameFixture;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t int32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

class ScreensRun : public ::testing::Test {
protected:
    // Runs the engine at screen for frames frames with the clicks of timeline (one event a
    // line, see the input timeline) and the extra arguments; returns the log.
    std::string run(const std::string& screen, int frames, const std::string& timeline,
                    std::vector<std::string> extra = {}) {
        const fs::path input = game.dir() / "input.txt";
        std::ofstream(input) << timeline;
        std::vector<std::string> args = {
            KAGAMI_ENGINE_PATH, "--game",  game.dir().string(), "--headless",
            "--screen",         screen,    "--frames",          std::to_string(frames),
            "--log-stdout",     "--input", input.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const test::RunResult result = test::runProgram(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }
    std::string shot(const std::string& name) const { return (game.dir() / name).string(); }

    GameFixture game{"screens-run"};
};

TEST_F(ScreensRun, ConfigurationClicksReachSystemDatAtTheirOffsets) {
    game.writeMinimalGame();
    // Page 0: text speed 3, style none, auto speed 8, skip unread, keep auto and skip at a
    // choice, effects none; page 1: BGM off, SE 4, voice 1; then the exit button.
    const std::string timeline = "3 click left 240 136\n"
                                 "5 click left 280 200\n"
                                 "7 click left 640 264\n"
                                 "9 click left 600 328\n"
                                 "11 click left 600 392\n"
                                 "13 click left 600 456\n"
                                 "15 click left 280 520\n"
                                 "17 click left 744 230\n"
                                 "19 click left 76 72\n"
                                 "21 click left 360 136\n"
                                 "23 click left 147 200\n"
                                 "25 click left 752 552\n";
    run("config", 30, timeline, {"--screenshot", "4:" + shot("config.png")});
    // After the first click the orange bar has moved to the new text speed.
    const test::ScreenPicture picture = test::readScreenshot(shot("config.png"));
    ASSERT_FALSE(picture.empty());
    const test::Rgb chosen = picture.at(216 + 6, 128 + 8);
    const test::Rgb before = picture.at(456 + 6, 128 + 8);
    EXPECT_TRUE(test::near(chosen, {0xFF, 0xB0, 0x60}, 4)) << test::describe(chosen);
    EXPECT_TRUE(test::near(before, {0x8F, 0x8F, 0x8F}, 4)) << test::describe(before);
    const std::string bytes = slurp(game.dir() / "system.dat");
    ASSERT_EQ(bytes.size(), SystemData::kSize);
    struct Case {
        const char* name;
        size_t offset;
        bool isFlag;
        int32_t value;
    };
    const Case cases[] = {
        {"text speed", SystemData::kTextSpeedOffset, false, 2},
        {"text style", SystemData::kTextStyleOffset, false, 0},
        {"auto speed", SystemData::kAutoSpeedOffset, false, 7},
        {"skip unread", SystemData::kSkipUnreadOffset, true, 1},
        {"keep auto", SystemData::kKeepAutoOnChoiceOffset, true, 1},
        {"keep skip", SystemData::kKeepSkipOnChoiceOffset, true, 1},
        {"effect speed", SystemData::kEffectSpeedOffset, false, 2},
        {"BGM volume", SystemData::kBgmVolumeOffset, false, 0},
        {"SE volume", SystemData::kSeVolumeOffset, false, 4},
        {"voice volume", SystemData::kVoiceVolumeOffset, false, 1},
        {"movie volume (not on the screen)", SystemData::kMovieVolumeOffset, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.isFlag ? static_cast<uint8_t>(bytes[c.offset]) : int32At(bytes, c.offset),
                  c.value);
    }
}

TEST_F(ScreensRun, GalleryShowsTheUnlockedThumbnailAndThePlaceholderForTheLocked) {
    game.writeMinimalGame({{"CONFIG\\CGMODE.TXT", "red\r\ngreen\r\n"}});
    game.writeArchive("thumb.pkd", {{"THUMB\\CGMODE\\01.png", test::solidPng(255, 0, 0)},
                                    {"THUMB\\CGMODE\\02.png", test::solidPng(0, 255, 0)}});
    std::vector<uint8_t> unlock(161, 0);
    unlock[0] = 1; // "red" seen
    game.writeFile("data.dat", unlock);
    run("cg", 6, "", {"--screenshot", "4:" + shot("cg.png")});
    const test::ScreenPicture picture = test::readScreenshot(shot("cg.png"));
    ASSERT_FALSE(picture.empty());
    const test::Rgb unlocked = picture.at(133, 204);
    const test::Rgb locked = picture.at(310, 204);
    EXPECT_TRUE(test::near(unlocked, {255, 0, 0}, 8)) << test::describe(unlocked);
    EXPECT_FALSE(test::near(locked, {0, 255, 0}, 100)) << test::describe(locked);
}

TEST_F(ScreensRun, AMemoryReplaysAndReturnsToTheMemoriesScreen) {
    game.writeMinimalGame({{"CONFIG\\OMOIDEMODE.TXT", "1,6\r\n"},
                           {"SCP\\OMOIDE\\01.scp", "$[0] = 1\r\n@wait 300\r\n"}});
    game.writeArchive("thumb.pkd", {{"THUMB\\OMOIDEMODE\\01.png", test::solidPng(0, 0, 255)}});
    std::vector<uint8_t> unlock(161, 0);
    unlock[101] = 1; // memory 1
    game.writeFile("data.dat", unlock);
    const std::string log =
        run("memories", 50, "3 click left 133 204\n",
            {"--screenshot", "8:" + shot("during.png"), "--screenshot", "45:" + shot("after.png")});
    // The log comes out in UTF-8.
    EXPECT_NE(log.find("スクリプトのEOFを検知しました。強制的に復帰します。"), std::string::npos)
        << log;
    const test::ScreenPicture during = test::readScreenshot(shot("during.png"));
    const test::ScreenPicture after = test::readScreenshot(shot("after.png"));
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(after.empty());
    // During the replay the scene (an empty one) is shown; afterwards the memories screen with
    // its thumbnail again.
    EXPECT_FALSE(test::near(during.at(133, 204), {0, 0, 255}, 60))
        << test::describe(during.at(133, 204));
    EXPECT_TRUE(test::near(after.at(133, 204), {0, 0, 255}, 8))
        << test::describe(after.at(133, 204));
}

TEST_F(ScreensRun, TheSoundRoomPlaysAClickedTrack) {
    game.writeMinimalGame({{"CONFIG\\SOUNDMODE.TXT", "music.ogg,Music\r\n"}});
    fs::create_directories(game.dir() / "SOUND" / "BGM");
    ASSERT_TRUE(test::writeOgg((game.dir() / "SOUND" / "BGM" / "music.ogg").string(),
                               test::sinePcm(2.0, 440, 0.5), 2));
    const std::string out = shot("mix.wav");
    // 16 ms frames: the click at frame 20 is about 0.32 s in.
    run("sound", 60, "20 click left 400 134\n", {"--audio-out", out});
    const std::string bytes = slurp(out);
    ASSERT_GT(bytes.size(), 44u);
    std::vector<int16_t> mix((bytes.size() - 44) / 2);
    std::memcpy(mix.data(), bytes.data() + 44, mix.size() * 2);
    const auto at = [](double seconds) { return static_cast<size_t>(seconds * 44100); };
    EXPECT_EQ(test::rms(mix, 0, at(0.25)), 0.0);
    EXPECT_GT(test::rms(mix, at(0.6), at(0.9)), 1000.0);
}

} // namespace
} // namespace kagami
