// The message history run headless with scripted input: when it opens, paging back and forth
// (seen by the scroll thumb's place), leaving with the page put back, the return-to-page button
// only where the page allows it, and the return itself (background, variables and the script
// position of the earlier page). The fixture game has no interface images, so the screen draws
// its buttons as plain shapes and the message window shows only its glyphs.
#include "support/game_fixture.h"

#include "save/system_data.h"
#include "screens/history_screen.h"
#include "support/screen_picture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace kagami {
namespace {

using test::GameFixture;
using test::Rgb;
using test::ScreenPicture;

// A page of one line, then a marker statement whose log line shows that the page was passed.
std::string page(const std::string& text, int marker) {
    return "@text,0 {\r\n" + text + "\r\n}\r\n$[" + std::to_string(marker) + "]++\r\n";
}

std::string marker(int n, int from) {
    return "$[" + std::to_string(n) + "] (" + std::to_string(from) + ") -> (" +
           std::to_string(from + 1) + ")";
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The plain shapes the screen draws without its button sheet.
constexpr Rgb kButtonLit{0x60, 0x70, 0xA8};
constexpr Rgb kButton{0x30, 0x38, 0x50};
constexpr Rgb kBlack{0, 0, 0};

::testing::AssertionResult looks(Rgb actual, Rgb expected) {
    if (test::near(actual, expected, 0)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << test::describe(actual) << " instead of " << test::describe(expected);
}

Rgb closeButton(const ScreenPicture& p) {
    return p.at(736, 580);
}
Rgb returnButton(const ScreenPicture& p) {
    return p.at(640, 580);
}

// The top of the thumb (white, or orange while selected) in the scroll track, -1 when none is
// drawn. The thumb may touch the up arrow above it, never the down arrow, so it is found from
// below.
int thumbTop(const ScreenPicture& p) {
    for (int y = HistoryScreen::kDownArrowTop - 1; y > HistoryScreen::kUpArrowTop + 16; --y) {
        if (p.at(768, y).r > 200) {
            return y - (HistoryScreen::kArrowSize - 1);
        }
    }
    return -1;
}

int expectedThumb(int index, int count) {
    return static_cast<int>(HistoryScreen::thumbTop(index, count) + 0.5f);
}

// Whether the message window (name plate and lines) looks the same in both pictures.
bool sameWindow(const ScreenPicture& a, const ScreenPicture& b) {
    for (int y = 396; y < 572; ++y) {
        for (int x = 0; x < 750; ++x) {
            if (!test::near(a.at(x, y), b.at(x, y), 0)) {
                return false;
            }
        }
    }
    return true;
}

bool windowHasText(const ScreenPicture& p) {
    for (int y = 450; y < 572; ++y) {
        for (int x = 20; x < 750; ++x) {
            if (p.at(x, y).r > 128) {
                return true;
            }
        }
    }
    return false;
}

class HistoryScreenTest : public ::testing::Test {
protected:
    struct Run {
        std::string log;
        std::map<int, ScreenPicture> shots;
    };

    // Runs SCP\main.scp at text speed 7 (pages appear at once) with the timeline, taking the
    // screenshots asked for.
    Run run(GameFixture& game, const std::string& script, const std::string& timeline, int frames,
            const std::vector<int>& shots, const GameFixture::Entries& backgrounds = {}) {
        game.writeMinimalGame({{"SCP\\main.scp", script}});
        if (!backgrounds.empty()) {
            game.writeArchive("bg.pkd", backgrounds);
        }
        SystemData data;
        data.resetSystemData();
        data.setTextSpeed(7);
        // Auto mode, where a test turns it on, waits 1000 ms at a finished page.
        data.setAutoSpeed(0);
        EXPECT_TRUE(data.save((game.dir() / "system.dat").string()));
        const std::filesystem::path input = game.dir() / "input.txt";
        std::ofstream(input) << timeline;
        std::vector<std::string> args = {
            KAGAMI_ENGINE_PATH, "--game",       game.dir().string(), "--headless",
            "--start",          "main",         "--frames",          std::to_string(frames),
            "--input",          input.string(), "--log-stdout"};
        for (int n : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(n) + ":" +
                           (game.dir() / ("shot" + std::to_string(n) + ".png")).string());
        }
        const test::RunResult result = test::runProgram(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Run out;
        out.log = result.out;
        for (int n : shots) {
            out.shots[n] = test::readScreenshot(game.dir() / ("shot" + std::to_string(n) + ".png"));
            EXPECT_FALSE(out.shots[n].empty()) << "screenshot " << n;
        }
        return out;
    }
};

const std::string kThreePages = "@rollback_on\r\n" + page("いちまいめ", 1) +
                                page("にまいめのページ", 2) + page("さんまいめ", 3);

TEST_F(HistoryScreenTest, OpensOnlyWithAPageBeforeTheOneOnScreen) {
    struct Case {
        const char* name;
        std::string timeline;
        bool opens;
    };
    const Case cases[] = {
        {"one page: Page Up does nothing", "10 key PageUp\n", false},
        {"two pages: Page Up opens", "10 key Space\n20 key PageUp\n", true},
        {"two pages: keypad 9 opens", "10 key Space\n20 key Keypad 9\n", true},
        {"two pages: the wheel turned away opens", "10 key Space\n20 wheel up\n", true},
        {"two pages: the wheel turned towards does not", "10 key Space\n20 wheel down\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("history-open");
        const Run r = run(game, kThreePages, c.timeline, 62, {60});
        if (c.opens) {
            EXPECT_TRUE(looks(closeButton(r.shots.at(60)), kButtonLit));
            EXPECT_EQ(thumbTop(r.shots.at(60)), -1) << "no thumb with two pages";
        } else {
            EXPECT_TRUE(looks(closeButton(r.shots.at(60)), kBlack));
        }
    }
}

TEST_F(HistoryScreenTest, PagesBackAndForthAndLeavesWithThePagePutBack) {
    GameFixture game("history-paging");
    // Three pages read; the history opens on the second (index 1 of 3 entries).
    const std::string timeline = "10 key Space\n20 key Space\n"
                                 "30 key PageUp\n"
                                 "72 key PageUp\n"   // to index 0
                                 "78 key Keypad 9\n" // stays at 0
                                 "84 key PageDown\n" // back to index 1, the last
                                 "90 key PageDown\n" // leaves
                                 "100 key Space\n";  // the game reads on
    const Run r = run(game, kThreePages, timeline, 104, {28, 70, 76, 82, 88, 96});
    EXPECT_EQ(thumbTop(r.shots.at(70)), expectedThumb(1, 3));
    EXPECT_TRUE(looks(closeButton(r.shots.at(70)), kButtonLit));
    EXPECT_FALSE(sameWindow(r.shots.at(70), r.shots.at(28))) << "an earlier page is shown";
    EXPECT_TRUE(windowHasText(r.shots.at(70)));
    EXPECT_EQ(thumbTop(r.shots.at(76)), expectedThumb(0, 3));
    EXPECT_FALSE(sameWindow(r.shots.at(76), r.shots.at(70)));
    EXPECT_EQ(thumbTop(r.shots.at(82)), expectedThumb(0, 3)) << "paging back from 0 stays";
    EXPECT_TRUE(sameWindow(r.shots.at(82), r.shots.at(76)));
    EXPECT_EQ(thumbTop(r.shots.at(88)), expectedThumb(1, 3));
    EXPECT_TRUE(sameWindow(r.shots.at(88), r.shots.at(70)));
    // Paging forward from the last entry leaves: no buttons, the page on screen as before.
    EXPECT_TRUE(looks(closeButton(r.shots.at(96)), kBlack));
    EXPECT_EQ(thumbTop(r.shots.at(96)), -1);
    EXPECT_TRUE(sameWindow(r.shots.at(96), r.shots.at(28)));
    EXPECT_EQ(occurrences(r.log, marker(3, 0)), 1) << r.log;
}

TEST(HistoryScreenGeometryTest, TheTrackSpansEveryEntry) {
    struct Case {
        int count;
        int y;
        int index;
    };
    // The top of the bar's hit area is entry 0, its bottom the last entry (count - 2).
    const Case cases[] = {{3, 465, 0},  {3, 530, 1},   {5, 465, 0},  {5, 530, 3}, {5, 497, 1},
                          {50, 465, 0}, {50, 530, 48}, {50, 468, 0}, {50, 469, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " y " << c.y);
        EXPECT_EQ(HistoryScreen::dragIndex(c.y, c.count), c.index);
    }
    EXPECT_FLOAT_EQ(HistoryScreen::thumbTop(0, 5), 462);
    EXPECT_FLOAT_EQ(HistoryScreen::thumbTop(3, 5), 517);
}

TEST_F(HistoryScreenTest, ArrowsAndTheScrollBarTakeThePointer) {
    GameFixture game("history-pointer");
    const std::string script = kThreePages + page("よんまいめ", 4) + page("ごまいめ", 5);
    // Five pages: the history opens on entry 3.
    const std::string timeline = "10 key Space\n14 key Space\n18 key Space\n22 key Space\n"
                                 "30 key PageUp\n"
                                 "70 click left 768 454\n"  // the up arrow: entry 2
                                 "76 click left 768 466\n"  // the top of the bar: entry 0
                                 "82 click left 768 540\n"  // the down arrow: entry 1
                                 "88 click left 768 529\n"; // the bottom of the bar: entry 3
    const Run r = run(game, script, timeline, 96, {66, 74, 80, 86, 94});
    EXPECT_EQ(thumbTop(r.shots.at(66)), expectedThumb(3, 5));
    EXPECT_EQ(thumbTop(r.shots.at(74)), expectedThumb(2, 5));
    EXPECT_EQ(thumbTop(r.shots.at(80)), expectedThumb(0, 5));
    EXPECT_EQ(thumbTop(r.shots.at(86)), expectedThumb(1, 5));
    EXPECT_EQ(thumbTop(r.shots.at(94)), expectedThumb(3, 5));
}

TEST_F(HistoryScreenTest, ReturnButtonOnlyWhereThePageAllowsIt) {
    struct Case {
        const char* name;
        std::string script;
        Rgb button;
        // After Left and Return: whether the game went back to the first page (it reads the
        // first page's marker again), or the screen just closed.
        bool returned;
    };
    const Case cases[] = {
        {"rollback on: shown and taken", kThreePages, kButton, true},
        {"rollback off: hidden, and the keys take the close button instead",
         "@rollback_off\r\n" + page("いちまいめ", 1) + page("にまいめのページ", 2) +
             page("さんまいめ", 3),
         kBlack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("history-return");
        const std::string timeline = "10 key Space\n20 key Space\n30 key PageUp\n"
                                     "72 key PageUp\n76 key Left\n80 key Return\n"
                                     "90 key Space\n";
        const Run r = run(game, c.script, timeline, 100, {74, 84});
        EXPECT_TRUE(looks(returnButton(r.shots.at(74)), c.button));
        EXPECT_TRUE(looks(closeButton(r.shots.at(84)), kBlack)) << "the screen has ended";
        // Page 1's marker runs once on the way in, and once more after a return to page 1
        // (with $[1] back at 0); after a close the next page is page 3's marker.
        EXPECT_EQ(occurrences(r.log, marker(1, 0)), c.returned ? 2 : 1) << r.log;
        EXPECT_EQ(occurrences(r.log, marker(3, 0)), c.returned ? 0 : 1) << r.log;
    }
}

TEST_F(HistoryScreenTest, ReturnRestoresTheEarlierPage) {
    GameFixture game("history-rollback");
    const std::string script = "@rollback_on\r\n"
                               "@bg_load red.png\r\n@bg_change 0\r\n" +
                               page("あかいへや", 1) + "@bg_load blue.png\r\n@bg_change 0\r\n" +
                               page("あおいへや", 2) + page("まだあおい", 3);
    const std::string timeline = "10 key Space\n20 key Space\n"
                                 "30 key PageUp\n72 key PageUp\n" // page 1
                                 "76 key Left\n80 key Return\n"   // return to it
                                 "100 key Space\n";
    const Run r = run(
        game, script, timeline, 110, {8, 28, 90, 104},
        {{"BG\\red.png", test::solidPng(200, 0, 0)}, {"BG\\blue.png", test::solidPng(0, 0, 200)}});
    const Rgb red{200, 0, 0};
    const Rgb blue{0, 0, 200};
    EXPECT_TRUE(looks(r.shots.at(8).at(400, 200), red));
    EXPECT_TRUE(looks(r.shots.at(28).at(400, 200), blue));
    // Back on page 1: its background and its text, waiting at its end.
    EXPECT_TRUE(looks(r.shots.at(90).at(400, 200), red));
    EXPECT_TRUE(sameWindow(r.shots.at(90), r.shots.at(8)));
    // Reading on runs page 1's marker again from the value it had then, and the scene moves on.
    EXPECT_EQ(occurrences(r.log, marker(1, 0)), 2) << r.log;
    EXPECT_TRUE(looks(r.shots.at(104).at(400, 200), blue));
}

TEST_F(HistoryScreenTest, ReturnEndsAutoMode) {
    GameFixture game("history-auto");
    // Auto mode goes on at page 3, the history opens before it advances, and the game returns to
    // page 1. Left on, auto mode would pass page 1 about 63 frames later.
    const std::string timeline = "10 key Space\n20 key Space\n24 key 4\n"
                                 "30 key PageUp\n72 key PageUp\n76 key Left\n80 key Return\n";
    const Run r = run(game, kThreePages, timeline, 200, {});
    EXPECT_EQ(occurrences(r.log, marker(1, 0)), 1) << r.log;
    EXPECT_EQ(occurrences(r.log, marker(3, 0)), 0) << r.log;
}

} // namespace
} // namespace kagami
