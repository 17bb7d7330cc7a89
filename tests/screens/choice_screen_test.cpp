// The choice commands and the choice screens on a thin scenario context: what a script offers,
// how the highlight moves, what a decide or the countdown takes.
#include "screens/choice_screen.h"

#include "core/engine_log.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "script/interpreter.h"
#include "support/test_command_context.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

class ChoiceScreenTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::instance().clear(); }

    // Loads the script and runs it up to the choice command.
    void start(const std::vector<std::string>& lines) {
        game.load("SCP\\c.scp", lines);
        RunScript(game);
    }
    // One frame of the choice screen with these keys held.
    void frame(std::initializer_list<uint8_t> keys = {}) {
        game.setKeys(keys);
        game.choiceScreen().run(game, game.scenario.ScriptWait == ScriptWaitState::kTimedChoice);
        game.setKeys({});
        game.frameInput.leftClicked = false;
    }
    // Runs the script on to its next frame end and returns $[0].
    int32_t afterChoice() {
        RunScript(game);
        return game.local[0];
    }

    test::TestCommandContext game;
};

const std::vector<std::string> kThreeChoices = {"@select {", "one,*a", "two,*b",   "three,*c",
                                                "}",         "a:",     "$[0] = 1", "b:",
                                                "$[0] = 2",  "c:",     "$[0] = 3"};

TEST_F(ChoiceScreenTest, KeysMoveWithWrapAroundAndDecide) {
    struct Case {
        const char* name;
        std::vector<uint8_t> moves;
        int32_t taken;
    };
    const Case cases[] = {
        {"return takes the first", {}, 1},
        {"down then return takes the second", {key::kDown}, 2},
        {"up on the first highlights the last", {key::kUp}, 3},
        {"down past the last wraps to the first", {key::kDown, key::kDown, key::kDown}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.local[0] = 0;
        start(kThreeChoices);
        ASSERT_EQ(game.scenario.ScriptWait, ScriptWaitState::kChoice);
        ASSERT_EQ(game.scenario.choices.count, 3);
        for (uint8_t k : c.moves) {
            frame({k});
        }
        frame({key::kReturn});
        EXPECT_EQ(game.scenario.ScriptWait, ScriptWaitState::kRun);
        EXPECT_EQ(afterChoice(), c.taken);
    }
}

TEST_F(ChoiceScreenTest, RowsSitAroundTheMiddleAndClicksCountStrictlyInside) {
    EXPECT_EQ(ChoiceScreen::rowOffset(1, 0), 90);
    EXPECT_EQ(ChoiceScreen::rowOffset(2, 1), 120);
    EXPECT_EQ(ChoiceScreen::rowOffset(3, 0), 30);
    EXPECT_EQ(ChoiceScreen::rowOffset(4, 3), 180);

    // Row 2 of three: y from 172 + 90 to 172 + 118, x from 144 to 656.
    struct Case {
        int x, y;
        bool taken;
    };
    const Case cases[] = {{400, 280, true},
                          {144, 280, false},
                          {400, 262, false},
                          {656, 280, false},
                          {400, 289, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        game.local[0] = 0;
        start(kThreeChoices);
        game.frameInput.cursorX = c.x;
        game.frameInput.cursorY = c.y;
        game.frameInput.leftClicked = true;
        frame();
        EXPECT_EQ(game.scenario.ScriptWait,
                  c.taken ? ScriptWaitState::kRun : ScriptWaitState::kChoice);
        if (c.taken) {
            EXPECT_EQ(afterChoice(), 2);
        }
    }
}

TEST_F(ChoiceScreenTest, ParsingLimitsAndMessages) {
    // A fifth choice is dropped and said so; tokens without a comma are passed over.
    start({"@select {", "a,*x", "b,*x", "junk", "c,*x", "d,*x", "e,*x", "}", "x:"});
    EXPECT_EQ(game.scenario.choices.count, 4);
    EXPECT_EQ(game.scenario.choices.text[3], "d");
    const auto& log = EngineLog::instance().lines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(sjis("選択肢は4つまでです。")), std::string::npos);

    // Missing braces: the plain messages; the wait state is unchanged.
    struct Case {
        std::vector<std::string> script;
        const char* message;
    };
    const Case cases[] = {
        {{"@select"}, "[ : 0] not found { in @select\n"},
        {{"@select {", "a,*x"}, "[ : 0] not found } in @select\n"},
        {{"@battle_select"}, "[ : 0] not found { in @battle_select\n"},
        {{"@battle_select {", "a,*x,1", "}"}, "[ : 0] not found } in @battle_select\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EngineLog::instance().clear();
        game.scenario.ScriptWait = ScriptWaitState::kRun;
        start(c.script);
        EXPECT_EQ(game.scenario.ScriptWait, ScriptWaitState::kRun);
        ASSERT_FALSE(EngineLog::instance().lines().empty());
        EXPECT_EQ(EngineLog::instance().lines().back(), c.message);
    }

    // A missing label logs the jump message and the script goes on after the block.
    EngineLog::instance().clear();
    start({"@select {", "a,*nowhere", "}", "$[0] = 7"});
    frame({key::kSpace});
    EXPECT_EQ(game.scenario.ScriptWait, ScriptWaitState::kRun);
    EXPECT_EQ(afterChoice(), 7);
}

TEST_F(ChoiceScreenTest, ChoicesEndSkipAndAutoUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        game.systemData.setKeepSkipOnChoice(keep);
        game.systemData.setKeepAutoOnChoice(keep);
        game.scenario.skipMode = game.scenario.autoMode = true;
        start({"@select {", "a,*x", "}", "x:"});
        EXPECT_EQ(game.scenario.skipMode, keep);
        EXPECT_EQ(game.scenario.autoMode, keep);
    }
}

TEST_F(ChoiceScreenTest, TimedChoiceCountsDownAndTimesOut) {
    const std::vector<std::string> script = {
        "@battle_select {", "a,*a,5", "b,*b,5",   "},10,*late", "a:",
        "$[0] = 1",         "b:",     "$[0] = 2", "late:",      "$[0] = 9"};
    start(script);
    ASSERT_EQ(game.scenario.ScriptWait, ScriptWaitState::kTimedChoice);
    EXPECT_EQ(game.scenario.choices.timeLimitMs, 10000);

    // Square i lights once elapsed x 30 exceeds limit x i: the first after the first frame.
    EXPECT_FALSE(ChoiceScreen::squareLit(0, 0, 10000));
    EXPECT_TRUE(ChoiceScreen::squareLit(0, 16, 10000));
    EXPECT_FALSE(ChoiceScreen::squareLit(29, 9666, 10000));
    EXPECT_TRUE(ChoiceScreen::squareLit(29, 9667, 10000));
    EXPECT_EQ(ChoiceScreen::squareColor(14), 0x55CC66u);
    EXPECT_EQ(ChoiceScreen::squareColor(15), 0xCCCC55u);
    EXPECT_EQ(ChoiceScreen::squareColor(21), 0xCC3300u);

    std::vector<std::string> sounds;
    game.choiceScreen().setSoundRequest([&](const char* name, bool loop) {
        sounds.push_back(std::string(name) + (loop ? "+" : ""));
    });
    game.frameInput.frameDelta = 16;
    int frames = 0;
    while (game.scenario.ScriptWait == ScriptWaitState::kTimedChoice && frames < 1000) {
        frame();
        ++frames;
    }
    // 625 frames make 10000 ms; the next one exceeds the limit.
    EXPECT_EQ(frames, 626);
    EXPECT_EQ(afterChoice(), 9);
    // Nine red squares beeped once each; the clock stopped and the end beeped.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "beep01"), 9);
    EXPECT_EQ(sounds.back(), "beep02");
}

TEST_F(ChoiceScreenTest, TimedChoicesAboveTheFilterAreNeitherShownNorTaken) {
    game.local[99] = 5;
    start({"@battle_select {", "low,*a,3", "high,*b,10", "},10,*late", "a:", "$[0] = 1",
           "b:", "$[0] = 2"});
    frame({key::kUp});
    EXPECT_EQ(game.choiceScreen().cursor(), 1);
    frame({key::kDown});
    EXPECT_EQ(game.choiceScreen().cursor(), 1);
    frame({key::kReturn});
    EXPECT_EQ(afterChoice(), 2);

    // Fewer than three fields: the argument error, and the choice is still taken.
    EngineLog::instance().clear();
    start({"@battle_select {", "short,*a", "},1,*late"});
    EXPECT_EQ(game.scenario.choices.count, 1);
    EXPECT_EQ(game.scenario.choices.value[0], 0);
    ASSERT_FALSE(EngineLog::instance().lines().empty());
    EXPECT_NE(EngineLog::instance().lines().back().find(sjis("コマンド引数に問題があります。")),
              std::string::npos);
}

} // namespace
} // namespace kagami
