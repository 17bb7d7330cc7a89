// Reading a scenario end to end, headless with scripted input: typing pages finish and advance
// on a decide, the player hides and shows the window, the skip key, skip and auto modes, and
// pages that go on alone. Each page is followed by a marker statement ($[n]++) whose log line
// shows that the page was passed.
#include "support/game_fixture.h"

#include "save/system_data.h"
#include "support/screen_picture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace kagami {
namespace {

using test::GameFixture;

// A page of one short line, then its marker.
std::string page(const std::string& text, int marker, const char* close = "}") {
    return "@text,0 {\r\n" + text + "\r\n" + close + "\r\n$[" + std::to_string(marker) + "]++\r\n";
}

std::string marker(int n) {
    return "$[" + std::to_string(n) + "] (0) -> (1)";
}

struct Settings {
    int32_t textSpeed = 5;
    bool skipUnread = false;
};

class ReadingTest : public ::testing::Test {
protected:
    // Runs SCP\main.scp for frames frames with the timeline and returns the log.
    std::string run(GameFixture& game, const std::string& script, const std::string& timeline,
                    int frames, const Settings& settings = {}) {
        game.writeMinimalGame({{"SCP\\main.scp", script}});
        SystemData data;
        data.resetSystemData();
        data.setTextSpeed(settings.textSpeed);
        data.setSkipUnread(settings.skipUnread);
        EXPECT_TRUE(data.save((game.dir() / "system.dat").string()));
        const std::filesystem::path input = game.dir() / "input.txt";
        std::ofstream(input) << timeline;
        auto result = test::runProgram(
            {KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless", "--start", "main",
             "--frames", std::to_string(frames), "--input", input.string(), "--log-stdout"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }
};

TEST_F(ReadingTest, InputsAtAPage) {
    const std::string longLine = "あいうえおかきくけこさしすせそたちつてと";
    struct Case {
        const char* name;
        std::string script;
        std::string timeline;
        int frames;
        int32_t textSpeed;
        std::vector<int> passed;
        std::vector<int> notPassed;
    };
    const Case cases[] = {
        {"a decide at a typing page completes it",
         page(longLine, 1),
         "10 key Space\n",
         40,
         0,
         {},
         {1}},
        {"the next decide advances",
         page(longLine, 1),
         "10 key Space\n20 key Space\n",
         40,
         0,
         {1},
         {}},
        {"Tab hides the window and a click only shows it",
         page("あ", 1),
         "20 key Tab\n60 click left 400 300\n",
         120,
         5,
         {},
         {1}},
        {"after showing, a click advances",
         page("あ", 1),
         "20 key Tab\n60 click left 400 300\n100 click left 400 300\n",
         140,
         5,
         {1},
         {}},
        {"Esc hides it too", page("あ", 1), "20 key Escape\n40 key Space\n", 80, 5, {}, {1}},
        {"holding Ctrl passes every page and cuts a wait short",
         page("あ", 1) + "@wait 100000\r\n$[2]++\r\n" + page("い", 3),
         "5 keydown Left Ctrl\n",
         60,
         5,
         {1, 2, 3},
         {}},
        {"a nowait page goes on alone", page("あ", 1, "},nowait"), "", 30, 5, {1}, {}},
        {"auto mode (speed 3) waits 4000 ms at a finished page",
         page("あ", 1),
         "3 key 4\n",
         240,
         5,
         {},
         {1}},
        {"and then advances", page("あ", 1), "3 key 4\n", 275, 5, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("reading");
        Settings settings;
        settings.textSpeed = c.textSpeed;
        const std::string log = run(game, c.script, c.timeline, c.frames, settings);
        for (int n : c.passed) {
            EXPECT_NE(log.find(marker(n)), std::string::npos) << "page " << n << "\n" << log;
        }
        for (int n : c.notPassed) {
            EXPECT_EQ(log.find(marker(n)), std::string::npos) << "page " << n << "\n" << log;
        }
    }
}

TEST_F(ReadingTest, SkipModePassesReadPagesAndStopsAtTheFirstUnread) {
    const std::string readPart = page("あ", 1) + page("い", 2);
    for (bool skipUnread : {false, true}) {
        SCOPED_TRACE(skipUnread);
        GameFixture game("skipping");
        // A first run reads the first two pages and leaves the script (the read marks are kept
        // at the end of the run).
        run(game, readPart + "@load elsewhere\r\n", "3 keydown Left Ctrl\n", 40);
        ASSERT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
        // The script has grown by a page; key 3 switches skip mode on.
        Settings settings;
        settings.skipUnread = skipUnread;
        const std::string log = run(game, readPart + page("う", 3), "5 key 3\n", 60, settings);
        EXPECT_NE(log.find(marker(1)), std::string::npos) << log;
        EXPECT_NE(log.find(marker(2)), std::string::npos) << log;
        EXPECT_EQ(log.find(marker(3)) != std::string::npos, skipUnread) << log;
    }
}

TEST_F(ReadingTest, ChoiceScreenPicture) {
    GameFixture game("choice-picture");
    const std::string shot = (game.dir() / "choices.png").string();
    const std::string countdown = (game.dir() / "countdown.png").string();
    game.writeMinimalGame({{"SCP\\main.scp", "@select {\r\nA,*a\r\nB,*b\r\n}\r\na:\r\nb:\r\n"
                                             "@battle_select {\r\nC,*c,0\r\n},10,*c\r\nc:\r\n"}});
    const std::filesystem::path input = game.dir() / "input.txt";
    std::ofstream(input) << "20 key Down\n30 key Return\n";
    auto result =
        test::runProgram({KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless",
                          "--start", "main", "--frames", "340", "--input", input.string(),
                          "--screenshot", "25:" + shot, "--screenshot", "340:" + countdown});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // Two rows at 172 + 60 and 172 + 120, 28 high, from x = 144; the second is highlighted: its
    // fill is the frame blue at 192 over the black screen, the first's is black.
    const test::ScreenPicture choices = test::readScreenshot(shot);
    const test::Rgb blue = test::mix({0x00, 0x40, 0xA0}, {0, 0, 0}, 192 / 255.0);
    EXPECT_TRUE(test::near(choices.at(160, 306), blue, 3)) << test::describe(choices.at(160, 306));
    EXPECT_TRUE(test::near(choices.at(160, 246), {0, 0, 0}, 3))
        << test::describe(choices.at(160, 246));
    // The first row's frame bar above it is blue.
    EXPECT_TRUE(test::near(choices.at(300, 225), blue, 3)) << test::describe(choices.at(300, 225));

    // About 5 s into the 10 s countdown the first square is lit green and the last is still
    // dark.
    const test::ScreenPicture bar = test::readScreenshot(countdown);
    const int y = 191 + 8;
    EXPECT_TRUE(test::near(bar.at(186 + 2, y), {0x55, 0xCC, 0x66}, 3))
        << test::describe(bar.at(188, y));
    EXPECT_TRUE(test::near(bar.at(186 + 10 * 29 + 12, y),
                           test::mix({0x30, 0x30, 0x30}, {0, 0, 0}, 160 / 255.0), 3))
        << test::describe(bar.at(186 + 10 * 29 + 12, y));
}

} // namespace
} // namespace kagami
