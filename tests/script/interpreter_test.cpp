// The interpreter loop on a thin command context, frame by frame: which statements run in a frame,
// where the frame ends, and the log lines a script produces.
#include "render/ctextbox.h"
#include "support/test_command_context.h"

#include "audio/sound_channels.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/interpreter.h"
#include "script/system_commands.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kagami {
namespace {

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kagami-interp-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        EngineLog::instance().clear();
        game_.box = &box_;
        game_.soundChannels = &sound_; // without a device: every sound command fails quietly
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // Loads text as the current script (lines joined with CR LF).
    void load(const std::string& name, const std::vector<std::string>& lines) {
        game_.load(name, lines);
    }
    std::vector<std::string> takeLog() {
        auto lines = std::vector<std::string>(EngineLog::instance().lines().begin(),
                                              EngineLog::instance().lines().end());
        EngineLog::instance().clear();
        return lines;
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
    SoundChannels sound_;
    test::TestCommandContext game_;
    // Text statements hand their pages to a message window (never drawn here).
    CTEXTBOX box_;
};

TEST_F(InterpreterTest, ContinuingStatementsRunToTheEndInOneFrame) {
    load("SCP\\a.scp",
         {"start:", "$[0]++", "@jump *next", "$[0]++", "next:", "$[0]++", "@rollback_on"});
    RunScript(game_);
    EXPECT_EQ(game_.local[0], 2);
    EXPECT_TRUE(game_.scenario.rollbackFlag);
    // A label reached in execution is an unknown word, in the plain form.
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], std::string("[ : 0] ") + sjis("そのような命令はありません。(start:)") + "\n");
    EXPECT_EQ(log[2], std::string("[SCP\\a.scp : 3] ") + sjis("JUMP : ラベル *next ") + "\n");
    // The jump lands after the label: it is not read again.
    EXPECT_EQ(log[3],
              std::string("[SCP\\a.scp : 6] ") + sjis("ローカル変数 : $[0] (1) -> (2)") + "\n");
    // At the end the scenario stays put, reading "EOF" again each frame.
    const int end = game_.reader.Position();
    RunScript(game_);
    EXPECT_EQ(game_.reader.Position(), end);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(InterpreterTest, FrameEndsWhereTheCommandTableSays) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::vector<int> localsAfterEachFrame; // $[0] after each RunScript
        int scriptWait = 0;
    };
    const Case cases[] = {
        {"assignment ends the frame", {"$[0] = 5", "$[0]++"}, {5, 6}},
        {"wait ends the frame", {"$[0]++", "@wait 0", "$[0]++"}, {1, 2}},
        {"keywait ends with wait 3", {"@keywait", "$[0]++"}, {0}, 3},
        {"text statements end the frame", {"@text,1 {", "\"line\"", "}", "$[0]++"}, {0, 1}, 1},
        {"a token containing @text, is text", {"x@text,1 {", "}", "$[0]++"}, {0, 1}, 1},
        {"if ends the frame", {"if( 1 == 1 ){", "$[0]++", "}", "$[0]++"}, {0, 2}},
        {"effect play continues, music play ends",
         {"@se_play a,1", "$[0]++", "@bgm_play b", "$[0]++"},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_.local[0] = 0;
        game_.scenario.ScriptWait = 0;
        game_.scenario.waitTimer = {};
        load("SCP\\t.scp", c.script);
        for (int expected : c.localsAfterEachFrame) {
            RunScript(game_);
            EXPECT_EQ(game_.local[0], expected);
        }
        EXPECT_EQ(game_.scenario.ScriptWait, c.scriptWait);
        takeLog();
    }
}

TEST_F(InterpreterTest, FadeInHoldsTheInterpreterButFadeOutDoesNot) {
    load("SCP\\f.scp", {"$[0]++"});
    game_.scenario.effectRunning = true;
    for (int kind : {0, 2, 4}) {
        game_.scenario.effectKind = kind;
        RunScript(game_);
        EXPECT_EQ(game_.reader.Position(), 0) << kind;
    }
    game_.scenario.effectKind = 1;
    RunScript(game_);
    EXPECT_EQ(game_.local[0], 1);
}

TEST_F(InterpreterTest, LoadAndJumpLogLines) {
    load("SCP\\a.scp", {"@jump *nowhere", "@load missing"});
    RunScript(game_);
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    // The first line has no line marker before it: the number is still the previous one.
    EXPECT_EQ(log[0],
              std::string("[SCP\\a.scp : 0] ") +
                  sjis("ERROR : ラベル *nowhere はスクリプトファイル SCP\\a.scp にありません。") +
                  "\n");
    // A failed load keeps the line number and names the missing file.
    EXPECT_EQ(log[1], "[SCP\\missing.scp : 2] ERROR: Load fail [missing.scp]\n");
    // The read position of the script left behind was recorded.
    EXPECT_EQ(game_.readPositions.lineFor("SCP\\a.scp"), 2);
    // After a failed load the scenario reads the end of the script.
    RunScript(game_);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(InterpreterTest, CommandErrorLineFormat) {
    load("SCP\\e.scp", {"@se_play"});
    game_.NextToken();
    game_.LogCommandError("@se_play", "x", "コマンド引数に問題があります。");
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string("[SCP\\e.scp : 0] (SCP\\e.scp.SCP)0") +
                          sjis("行目 : error : '@se_play x' :　コマンド引数に問題があります。") +
                          "\n");
}

TEST(SaveComment, CutsAt62BytesAndTurnsBackslashIntoLineFeed) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // 0x95 0x5C is one double-byte character whose second byte is a backslash.
    const Case cases[] = {
        {"a\\b", "a\nb"},
        {"\x95\x5C"
         "x",
         "\x95\x5C"
         "x"},
        {std::string(70, 'z'), std::string(62, 'z')},
        // A lead byte left without its second byte at the cut is dropped.
        {std::string(61, 'z') + "\x95\x5C", std::string(61, 'z')},
    };
    for (const Case& c : cases) {
        char comment[64];
        std::memset(comment, 'q', sizeof(comment));
        setSaveComment(comment, c.text);
        EXPECT_EQ(std::string(comment), c.expected);
        EXPECT_EQ(comment[62], '\0');
        EXPECT_EQ(comment[63], '\0');
    }
}

TEST_F(InterpreterTest, WaitDurationsSaturateInsteadOfWrapping) {
    struct Case {
        const char* argument;
        int32_t duration;
    };
    const Case cases[] = {
        {"500", 500},
        {"0", 0},
        {"abc", 0},
        {"4294967296", INT32_MAX},
        {"4294967796", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        game_.scenario.waitTimer = {};
        load("SCP\\w.scp", {std::string("@wait ") + c.argument});
        RunScript(game_);
        EXPECT_TRUE(game_.scenario.waitTimer.on);
        EXPECT_EQ(game_.scenario.waitTimer.duration, c.duration);
    }
}

TEST_F(InterpreterTest, ALoopWithoutWaitEndsItsFrame) {
    load("SCP\\loop.scp", {"top:", "$[0]++", "@jump *top"});
    RunScript(game_);
    // The frame ended: the statements ran, and the next frame goes on from where it stopped.
    const int32_t afterFirst = game_.local[0];
    EXPECT_GT(afterFirst, 1000);
    const auto log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("[SCP\\loop.scp : ", 0), 0u) << log.back();
    EXPECT_NE(log.back().find(sjis("待ちのないループと見なしてフレームを終えます。")),
              std::string::npos)
        << log.back();
    RunScript(game_);
    EXPECT_GT(game_.local[0], afterFirst);
    takeLog();
}

} // namespace
} // namespace kagami
