// The text commands on a thin command context with the real message window (recording
// renderer): the speaker table, text statements with their log lines, the history, the voices
// and the window commands.
#include "support/recording_renderer.h"
#include "support/test_command_context.h"

#include "core/engine_log.h"
#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "render/ctextbox.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "script/interpreter.h"
#include "script/text_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kagami {
namespace {

namespace W = ScriptWaitState;

// Each test gets a fresh message window that draws through a recording renderer, with an empty
// archive and a glyph cache that has no face. The test command context points at that window.
class TextCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is wired to the batch, archive and glyphs before it is placed and handed to
        // the context. The log is one object for the whole process, so it is cleared here to keep
        // each test to its own lines.
        box.create(&batch, archive, &glyphs);
        box.setPosition(0, 444);
        game.box = &box;
        EngineLog::instance().clear();
    }

    // Loads UTF-8 lines as a Shift-JIS script.
    void load(const std::vector<std::string>& lines) {
        std::vector<std::string> converted;
        for (const std::string& line : lines) {
            std::string text;
            // A line that fails to convert fails the test with the line printed. Its output is
            // still pushed, so the script keeps its line count.
            EXPECT_TRUE(utf8ToSjis(line, text)) << line;
            converted.push_back(text);
        }
        // Every script goes under this one name, which the expected log lines and resumeFile
        // compare against.
        game.load("SCP\\t.scp", converted);
    }
    // Runs the interpreter for one frame.
    void frame() { RunScript(game); }
    std::vector<std::string> takeLog() {
        // Copies the lines, then clears the log, so the next call returns only what was logged
        // after this one.
        std::vector<std::string> lines(EngineLog::instance().lines().begin(),
                                       EngineLog::instance().lines().end());
        EngineLog::instance().clear();
        return lines;
    }
    // Turns Shift-JIS back into UTF-8 so the expectations can be written as UTF-8 literals.
    static std::string utf8(const std::string& sjisText) { return sjisToUtf8(sjisText); }

    test::RecordingRenderer renderer;
    // Members are built in declaration order, so the renderer exists before the batch takes its
    // address.
    QuadBatch batch{&renderer};
    PkdArchive archive;
    GlyphCache glyphs; // no face: the commands do not need to see the letters
    CTEXTBOX box;
    test::TestCommandContext game;
};

TEST_F(TextCommandsTest, DefTextFillsTheSpeakerTable) {
    load({"@def_text", "{", "5 Name 0FF0 on", "6 茜 FFF off", "7 長い長い長い長い長い名前 1 ON",
          "200 Far 0F0 On", "}", "@rollback_on"});
    frame();
    const CharNameTable& names = game.message.names;
    struct Case {
        int number;
        const char* name;
        uint16_t colour;
        uint8_t window;
    };
    const Case cases[] = {
        {5, "Name", 0x0FF0, 1},
        {6, "茜", 0x0FFF, 0},
        {7, "長い長い長い長", 0x0001, 1}, // cut to 15 bytes, whole characters
        {0, "Far", 0x00F0, 1},            // out of range: entry 0
        {1, "", 0xFFFF, 0},               // not named: defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(utf8(names.entry(c.number).name), c.name);
        EXPECT_EQ(names.entry(c.number).colour, c.colour);
        EXPECT_EQ(names.entry(c.number).showNameWindow, c.window);
    }
    // @rollback_on ran in the same frame, so @def_text does not end the frame.
    EXPECT_TRUE(game.scenario.rollbackFlag); // continues in the same frame
    EXPECT_TRUE(game.message.savedNames == names);
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string("[ : 0] ") +
                          sjis("@def_text: errror SCP\\t.scp(6行): "
                               "キャラ名番号が(0-127)の範囲にありません") +
                          "\n");

    // A later table without speaker 5 resets it.
    load({"@def_text", "{", "6 蓮 FFF on", "}"});
    frame();
    EXPECT_EQ(utf8(names.entry(5).name), "");
    EXPECT_EQ(names.entry(5).colour, 0xFFFF);
}

TEST_F(TextCommandsTest, DefTextMissingBraces) {
    load({"@def_text", "5 Name 0FF0 on"});
    frame();
    load({"@def_text", "{", "5 Name 0FF0 on"});
    frame();
    const auto log = takeLog();
    // At least two lines are required because other lines may be logged between the two checked
    // ones.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "[ : 0] not found { in @def_text\n");
    EXPECT_EQ(log.back(), "[ : 0] not found } in @def_text\n");
}

// Speaker 3 gives the name, the visible name window and colour 0x0F80. Both voices are stored and
// marked pending. The resume point is the @text token itself. @text ends the frame, so the
// trailing @rollback_on never runs.
TEST_F(TextCommandsTest, TextStatementShowsAPage) {
    load({"@def_text", "{", "3 茜 0F80 on", "}", "@text,3,v01,v02", "{", "一行目", "二行目", "}",
          "@rollback_on"});
    frame();
    EXPECT_EQ(game.scenario.ScriptWait, W::kTyping);
    EXPECT_FALSE(game.scenario.rollbackFlag); // the frame ended
    // Each stored line starts with one space before its text.
    EXPECT_EQ(utf8(box.line(0)), " 一行目");
    EXPECT_EQ(utf8(box.line(1)), " 二行目");
    EXPECT_EQ(utf8(box.name()), "茜");
    EXPECT_TRUE(box.nameVisible());
    EXPECT_EQ(box.textColor(), 0xF80);
    EXPECT_FALSE(box.flow.noWait);
    EXPECT_EQ(box.flow.charDelayMs, 33); // text speed 4
    EXPECT_EQ(game.message.voices.count, 2);
    EXPECT_STREQ(game.message.voices.names[1], "v02");
    EXPECT_TRUE(game.message.voices.pending);
    EXPECT_EQ(game.message.resumeFile, "SCP\\t.scp");
    EXPECT_EQ(game.script().Tokens().at(game.message.resumeToken), "@text,3,v01,v02");
    ASSERT_EQ(game.message.history.count(), 1);
    EXPECT_EQ(utf8(game.message.history.entry(0).name), "茜");
    EXPECT_EQ(utf8(game.message.history.entry(0).lines[1]), "二行目");
    EXPECT_EQ(game.readPositions.lineFor("SCP\\t.scp") > 0, true);
    EXPECT_TRUE(takeLog().empty());
}

// The box is not reset between cases, so each case checks only the first log line and how many of
// the window's three lines are non-empty afterwards.
TEST_F(TextCommandsTest, TextStatementLogLines) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::string log; // UTF-8
        int lines;       // lines stored in the window
    };
    const std::string long31(31 * 3, 'x');
    std::string longLine;
    for (int i = 0; i < 31; ++i) {
        longLine += "あ";
    }
    const Case cases[] = {
        {"speaker range",
         {"@rollback_on", "@text,200", "{", "a", "}"},
         "[ : 0] @text: errror SCP\\t.scp(2行): キャラ名番号が(0-127)の範囲にありません\n",
         1},
        {"speaker number too long to wrap into range",
         {"@rollback_on", "@text,4294967297", "{", "a", "}"},
         "[ : 0] @text: errror SCP\\t.scp(2行): キャラ名番号が(0-127)の範囲にありません\n",
         1},
        {"four lines",
         {"@text,0", "{", "a", "b", "c", "d", "}"},
         "[SCP\\t.scp : 6] テキストが3行以上設定されています。\n",
         3},
        {"too long", {"@text,0", "{", longLine, "}"}, "[SCP\\t.scp : 3] テキストが長すぎます\n", 1},
        {"no opening", {"@text,0", "a"}, "[ : 0] not found { in @text\n", 0},
        {"no closing", {"@text,0", "{", "a"}, "[ : 0] nor found } in @text\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.script);
        frame();
        const auto log = takeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(utf8(log[0]), c.log);
        int stored = 0;
        for (int i = 0; i < 3; ++i) {
            stored += !box.line(i).empty();
        }
        EXPECT_EQ(stored, c.lines);
    }
}

TEST_F(TextCommandsTest, NowaitAndParsing) {
    // A ",nowait" after the closing brace turns off the per-character delay for this page.
    load({"@text,0", "{", "a", "},nowait"});
    frame();
    EXPECT_TRUE(box.flow.noWait);
    struct Case {
        const char* token;
        const char* speaker;
        const char* voices;
        bool hasVoices;
    };
    // The speaker is the field after the first comma and the voices are everything after the next
    // comma. A trailing comma with nothing after it still sets hasVoices, with empty voices.
    for (const Case& c : {Case{"@text,3", "3", "", false}, Case{"@text,3,a,b", "3", "a,b", true},
                          Case{"@text,12,", "12", "", true}}) {
        SCOPED_TRACE(c.token);
        const TextStatementFields f = parseTextStatement(c.token);
        EXPECT_EQ(f.speaker, c.speaker);
        EXPECT_EQ(f.voices, c.voices);
        EXPECT_EQ(f.hasVoices, c.hasVoices);
    }
}

TEST_F(TextCommandsTest, VoiceListLimits) {
    // The empty item right after the speaker is skipped. v0 to v15 fill the 16 slots, and v16, v17
    // and the 100-character name are dropped.
    std::string token = "@text,0,,";
    for (int i = 0; i < 18; ++i) {
        token += "v" + std::to_string(i) + ",";
    }
    token += std::string(100, 'n');
    load({token, "{", "a", "}"});
    frame();
    const VoiceList& voices = game.message.voices;
    EXPECT_EQ(voices.count, 16); // the empty item at the start is passed over; extras dropped
    EXPECT_STREQ(voices.names[0], "v0");
    EXPECT_STREQ(voices.names[15], "v15");

    // voices is a reference, so it sees the list from this new statement. The 100-character second
    // name is kept cut to 63 characters.
    load({"@text,0,,v1," + std::string(100, 'n'), "{", "a", "}"});
    frame();
    EXPECT_EQ(std::string(voices.names[1]), std::string(63, 'n'));
}

TEST_F(TextCommandsTest, HistoryKeepsTheLast50Pages) {
    struct Case {
        int pages;
        int count;
        int firstPage; // the page number shown by entry 0
    };
    // The history keeps the newest 50 pages in order. After 51 pages entry 0 shows page 1, after
    // 60 pages it shows page 10, and the newest page is always at count - 1.
    for (const Case& c : {Case{1, 1, 0}, Case{50, 50, 0}, Case{51, 50, 1}, Case{60, 50, 10}}) {
        SCOPED_TRACE(c.pages);
        game.message.history.clear();
        for (int p = 0; p < c.pages; ++p) {
            load({"@text,0", "{", "p" + std::to_string(p), "}"});
            frame();
        }
        EXPECT_EQ(game.message.history.count(), c.count);
        EXPECT_EQ(std::string(game.message.history.entry(0).lines[0]),
                  "p" + std::to_string(c.firstPage));
        EXPECT_EQ(std::string(game.message.history.entry(c.count - 1).lines[0]),
                  "p" + std::to_string(c.pages - 1));
    }
    // A line over 60 bytes is kept as the replacement text.
    game.message.history.clear();
    // A 61-byte line is replaced by the marker, while a 60-byte line is kept whole, so 60 bytes is
    // the largest line stored.
    load({"@text,0", "{", std::string(61, 'x'), std::string(60, 'y'), "}"});
    frame();
    EXPECT_EQ(utf8(game.message.history.entry(0).lines[0]), "◆文字数制限オーバー◆");
    EXPECT_EQ(std::string(game.message.history.entry(0).lines[1]), std::string(60, 'y'));
}

TEST_F(TextCommandsTest, WindowCommands) {
    struct Case {
        const char* statement;
        int wait;
        bool closed;
        int alpha;
        bool transition;
    };
    // The fast forms close or open the window at once, set alpha 0 or 255 and leave the wait at
    // kRun. fx1 and fx2 start a transition and wait for close or open. The plain forms only set a
    // fade wait and leave alpha as it was.
    const Case cases[] = {
        {"@textwindow_fast hide", W::kRun, true, 0, false},
        {"@textwindow_fast show", W::kRun, false, 255, false},
        {"@textwindow_fx1 hide", W::kWindowClose, false, 255, true},
        {"@textwindow_fx2 show", W::kWindowOpen, false, 255, true},
        {"@textwindow hide", W::kWindowFadeOut, false, 255, false},
        {"@textwindow show", W::kWindowFadeIn, false, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Wait and rollback flag are reset each case. The trailing @rollback_on would set the flag
        // if the frame went on, so a false flag proves the command ended the frame.
        game.scenario.ScriptWait = W::kRun;
        load({c.statement, "@rollback_on"});
        game.scenario.rollbackFlag = false;
        frame();
        EXPECT_FALSE(game.scenario.rollbackFlag); // every one ends the frame
        EXPECT_EQ(game.scenario.ScriptWait, c.wait);
        EXPECT_EQ(box.flow.windowClosed, c.closed);
        EXPECT_EQ(box.alpha(), c.alpha);
        if (c.transition) {
            EXPECT_TRUE(box.transitionActive());
        }
    }
    EXPECT_EQ(box.flow.fadeValue, 0.0f);
    // Over the six commands the context recorded two click clears.
    EXPECT_EQ(game.clickClears, 2);
}

TEST_F(TextCommandsTest, ClearsAndNameWindow) {
    // Each of these commands ends its frame, so the four frames run them one at a time: @text, the
    // name window, @text_clear, then @text_cls.
    load({"@text,0", "{", "あ", "}", "@charname_window show", "@text_clear", "@text_cls"});
    frame();
    frame();
    EXPECT_TRUE(box.nameVisible());
    frame();
    EXPECT_EQ(box.glyphCount(), 0);
    EXPECT_EQ(box.flow.textState, CTEXTBOX::kPageComplete);
    // The wait left by @text is still kTyping after the clear.
    EXPECT_EQ(game.scenario.ScriptWait, W::kTyping); // @text_clear sets no wait
    frame();
    EXPECT_FALSE(box.nameVisible());
}

TEST_F(TextCommandsTest, FontLoadLogsBothWays) {
    load({"@font_load good.bmp", "@font_load bad.bmp"});
    frame();
    // From here on the context reports a failed load, so the second file takes the failure path.
    // Both names are still passed to the context.
    game.specialGlyphsLoad = false;
    frame();
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "[ : 0] @font_load. : good.bmp\n");
    EXPECT_EQ(log[1], "[ : 0] @font_load. failed. : bad.bmp\n");
    EXPECT_EQ(game.specialGlyphLoads, (std::vector<std::string>{"good.bmp", "bad.bmp"}));
}

} // namespace
} // namespace kagami
