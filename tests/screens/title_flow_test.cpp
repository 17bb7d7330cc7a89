// The title screen, the system menu, the confirmation box and the button bar, driven through the
// headless engine with scripted input: what the player sees (screenshots) and what the game does
// (log lines of marker statements, the read marks on disk, the end of the run).
#include "support/game_fixture.h"

#include "save/system_data.h"
#include "support/screen_picture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kagami {
namespace {

using test::GameFixture;

// A page of one short line, then its marker statement.
std::string page(int marker) {
    return "@text,0 {\r\nあ\r\n}\r\n$[" + std::to_string(marker) + "]++\r\n";
}

std::string marker(int n) {
    return "$[" + std::to_string(n) + "] (0) -> (1)";
}

constexpr test::Rgb kTitleColour{40, 80, 120};

struct GameRun {
    std::string log;
    std::filesystem::path dir;
    int exitCode = -1;
};

class TitleFlowTest : public ::testing::Test {
protected:
    // Writes the game (title picture, item 0 a white plate, startup.scp and main.scp), then runs
    // it for frames with the timeline. start: "" for the title, or a script to start in.
    GameRun run(GameFixture& game, const std::string& timeline, int frames,
                const std::string& start, const std::vector<std::string>& extra = {},
                bool skipUnread = false, int unlockedSpecial = 0) {
        const std::string plate = test::rgbaPng(256, 48, [](int, int) { return 0xFFFFFFFFu; });
        game.writeMinimalGame({{"SYSTEM\\TITLE\\title.png", test::solidPng(40, 80, 120)},
                               {"SYSTEM\\TITLE\\0.png", plate},
                               {"SCP\\startup.scp", "$[1]++\r\n" + page(2) + page(3)},
                               {"SCP\\main.scp", page(5) + page(6) + page(7)},
                               {"SCP\\special02.scp", "$[9]++\r\n" + page(10)}});
        SystemData data;
        data.resetSystemData();
        data.setSkipUnread(skipUnread);
        if (unlockedSpecial > 0) {
            data.setSysVar(unlockedSpecial, 1);
        }
        EXPECT_TRUE(data.save((game.dir() / "system.dat").string()));
        const std::filesystem::path input = game.dir() / "input.txt";
        std::ofstream(input) << timeline;
        std::vector<std::string> args = {KAGAMI_ENGINE_PATH, "--game",       game.dir().string(),
                                         "--headless",       "--frames",     std::to_string(frames),
                                         "--input",          input.string(), "--log-stdout"};
        if (!start.empty()) {
            args.insert(args.end(), {"--start", start});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        auto result = test::runProgram(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return {result.out, game.dir(), result.exitCode};
    }
    static std::string shot(const GameFixture& game, const std::string& name) {
        return (game.dir() / name).string();
    }
};

TEST_F(TitleFlowTest, NewGameFadesFromTheTitleIntoTheFirstPage) {
    GameFixture game("title-new");
    // The pointer rests on item 1, then moves onto item 0 and clicks it; the fade to black takes
    // half a second.
    const std::string title = shot(game, "title.png");
    const std::string hovered = shot(game, "hovered.png");
    const std::string fading = shot(game, "fading.png");
    const GameRun r = run(game, "2 move 100 280\n10 move 100 240\n12 click left 100 240\n", 80, "",
                          {"--screenshot", "5:" + title, "--screenshot", "11:" + hovered,
                           "--screenshot", "27:" + fading});
    // The title picture with item 0 in the item colour, then in white under the pointer.
    const test::ScreenPicture before = test::readScreenshot(title);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(test::near(before.at(700, 100), kTitleColour, 2))
        << test::describe(before.at(700, 100));
    EXPECT_TRUE(test::near(before.at(100, 240), {0xCC, 0xCC, 0x55}, 2))
        << test::describe(before.at(100, 240));
    const test::ScreenPicture over = test::readScreenshot(hovered);
    EXPECT_TRUE(test::near(over.at(100, 240), {255, 255, 255}, 2))
        << test::describe(over.at(100, 240));
    // Half way through the fade the picture is darker, not yet black.
    const test::Rgb mid = test::readScreenshot(fading).at(700, 100);
    EXPECT_LT(mid.b, kTitleColour.b - 20) << test::describe(mid);
    EXPECT_GT(mid.b, 5) << test::describe(mid);
    // startup.scp ran and stopped at its first page.
    EXPECT_NE(r.log.find(marker(1)), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find(marker(2)), std::string::npos) << r.log;
}

TEST_F(TitleFlowTest, TheKeysChooseOnTheTitleToo) {
    GameFixture game("title-keys");
    // Down and Up come back to item 0; Return decides on it with the pointer away from the menu.
    const GameRun r = run(game, "2 move 600 500\n5 key Down\n7 key Up\n9 key Return\n", 60, "");
    EXPECT_NE(r.log.find(marker(1)), std::string::npos) << r.log;
}

TEST_F(TitleFlowTest, SpecialScriptsAreOfferedOnceUnlocked) {
    // Item 7 (y 476 to 508) opens the special menu: three slots from (228, 272), 36 apart. Only
    // special script 2 is unlocked; a click on the locked first slot does nothing.
    const std::string timeline = "2 move 100 490\n4 click left 100 490\n10 click left 300 290\n"
                                 "20 click left 300 326\n";
    struct Case {
        const char* name;
        int unlocked;
        bool started;
    };
    const Case cases[] = {{"locked: no eighth item", 0, false}, {"special 2 unlocked", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("special");
        const GameRun r = run(game, timeline, 70, "", {}, false, c.unlocked);
        EXPECT_EQ(r.log.find(marker(9)) != std::string::npos, c.started) << r.log;
        EXPECT_EQ(r.log.find(marker(1)), std::string::npos) << r.log;
    }
}

TEST_F(TitleFlowTest, BackspaceOpensTheMenuAndEscClosesIt) {
    GameFixture game("menu");
    const std::string open = shot(game, "open.png");
    const std::string closed = shot(game, "closed.png");
    // At the first page: Backspace opens the menu; Esc closes it without passing the page (a
    // decide under the menu is the menu's: it would open its first item, the save screen); then
    // Space advances the page.
    const GameRun r =
        run(game,
            "2 move 400 300\n10 key Backspace\n40 key Escape\n"
            "70 key Space\n",
            90, "main", {"--screenshot", "30:" + open, "--screenshot", "65:" + closed});
    const test::ScreenPicture withMenu = test::readScreenshot(open);
    const test::ScreenPicture without = test::readScreenshot(closed);
    ASSERT_FALSE(withMenu.empty());
    ASSERT_FALSE(without.empty());
    // The menu's panel lies across the top of the screen while it is open, and is gone after.
    const int x = 400;
    const int y = 20;
    EXPECT_FALSE(test::near(withMenu.at(x, y), without.at(x, y), 8))
        << test::describe(withMenu.at(x, y));
    EXPECT_TRUE(test::near(without.at(x, y), {0, 0, 0}, 2)) << test::describe(without.at(x, y));
    const auto at70 = r.log.find(marker(5));
    EXPECT_NE(at70, std::string::npos) << "the page went on after the menu closed\n" << r.log;
    // Escape did not pass the page: the marker is the only one.
    EXPECT_EQ(r.log.find(marker(6)), std::string::npos) << r.log;
}

TEST_F(TitleFlowTest, ReturnToTitleAndQuitThroughTheConfirmationBox) {
    GameFixture game("menu-title");
    const std::string question = shot(game, "question.png");
    const std::string back = shot(game, "back.png");
    const std::string late = shot(game, "late.png");
    // The menu's fourth item asks; Left picks yes and Return says it: the title comes back.
    // On the title, the quit item asks again; yes ends the run at once.
    const auto item3 = std::to_string(160 + 104 * 3 + 40);
    const GameRun r =
        run(game,
            "2 move 400 300\n10 key Backspace\n30 click left " + item3 +
                " 40\n40 key Left\n42 key Return\n"
                "60 move 100 456\n62 click left 100 456\n70 key Left\n72 key Return\n",
            150, "main",
            {"--screenshot", "35:" + question, "--screenshot", "55:" + back, "--screenshot",
             "100:" + late});
    // The question's panel darkens the middle of the screen (x 240 to 560, y 236 to 364).
    const test::ScreenPicture asked = test::readScreenshot(question);
    ASSERT_FALSE(asked.empty());
    EXPECT_FALSE(test::near(asked.at(250, 250), {0, 0, 0}, 4))
        << test::describe(asked.at(250, 250));
    EXPECT_TRUE(test::near(asked.at(200, 250), {0, 0, 0}, 2)) << test::describe(asked.at(200, 250));
    // Back at the title.
    const test::ScreenPicture title = test::readScreenshot(back);
    ASSERT_FALSE(title.empty());
    EXPECT_TRUE(test::near(title.at(700, 100), kTitleColour, 2))
        << test::describe(title.at(700, 100));
    // The quit ended the run before frame 100 and the read marks were saved.
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
}

TEST_F(TitleFlowTest, TheCloseButtonAsksBeforeQuitting) {
    struct Case {
        const char* name;
        std::string timeline;
        bool ends;
    };
    const Case cases[] = {
        {"closing asks; no keeps the game", "5 close\n20 key Return\n", false},
        {"Esc closes the question", "5 close\n20 key Escape\n", false},
        {"yes quits", "5 close\n20 key Left\n22 key Return\n", true},
        {"a second close while asking quits", "5 close\n20 close\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("close");
        const std::string asking = shot(game, "asking.png");
        const std::string late = shot(game, "late.png");
        run(game, c.timeline, 60, "",
            {"--screenshot", "15:" + asking, "--screenshot", "50:" + late});
        const test::ScreenPicture shown = test::readScreenshot(asking);
        ASSERT_FALSE(shown.empty());
        // The question's panel over the title picture.
        EXPECT_FALSE(test::near(shown.at(400, 250), kTitleColour, 4))
            << test::describe(shown.at(400, 250));
        EXPECT_EQ(std::filesystem::exists(late), !c.ends);
        EXPECT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
    }
}

TEST_F(TitleFlowTest, ButtonBarClicks) {
    // The bar's buttons lie above the window's right end: save, load, skip, auto, menu from
    // x 592, 40 apart, y 412 to 444.
    const auto centre = [](int button) { return std::to_string(592 + 40 * button + 16) + " 428"; };
    struct Case {
        const char* name;
        std::string timeline;
        int frames;
        bool skipUnread;
        std::vector<int> passed;
        std::vector<int> notPassed;
    };
    const Case cases[] = {
        {"skip passes every page", "10 click left " + centre(2) + "\n", 60, true, {5, 6, 7}, {}},
        {"the click on skip is no decide", "10 click left " + centre(2) + "\n", 60, false, {}, {5}},
        {"auto waits, then advances", "10 click left " + centre(3) + "\n", 300, false, {5}, {7}},
        {"a second click on auto stops it",
         "10 click left " + centre(3) + "\n20 click left " + centre(3) + "\n",
         300,
         false,
         {},
         {5}},
        {"the menu button advances nothing",
         "10 click left " + centre(4) + "\n",
         60,
         false,
         {},
         {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("bar");
        const GameRun r = run(game, c.timeline, c.frames, "main", {}, c.skipUnread);
        for (int n : c.passed) {
            EXPECT_NE(r.log.find(marker(n)), std::string::npos) << "page " << n << "\n" << r.log;
        }
        for (int n : c.notPassed) {
            EXPECT_EQ(r.log.find(marker(n)), std::string::npos) << "page " << n << "\n" << r.log;
        }
    }
}

} // namespace
} // namespace kagami
