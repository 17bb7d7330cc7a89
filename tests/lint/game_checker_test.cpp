// The checker on small games built in a temporary folder: one problem per broken game, at its
// exact line; a clean game reports nothing; the tool's output formats and exit codes.
#include "lint/game_checker.h"

#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kagami {
namespace {

using test::GameFixture;

// Script text written with "\n" for readability; the game stores CR LF.
std::string crlf(const std::string& text) {
    // Puts a '\r' before each '\n', so "a\nb" becomes "a\r\nb"; text that already holds "\r\n"
    // would come out as "\r\r\n", so callers pass bare "\n" only.
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Each name this script uses has a match that writeGame provides: room.png in bg.pkd, akane.png in
// chr.pkd, theme.ogg, door.wav and voice v01 as loose files, op.mpg as DATA/1/op, "other" as
// SCP\other.scp, "*left" as the label below, and "#if room" as the CGMODE.TXT entry. Its indices
// ($SYS[32], $[2], $FAV[5], text 0) sit inside the limits the broken cases go past.
const char* const kCleanScript = "@def_text {\n"
                                 "0 Akane FFFF on\n"
                                 "}\n"
                                 "@bg_load room.png\n"
                                 "@chr_load A,akane.png\n"
                                 "@bgm_play theme.ogg\n"
                                 "@se_load 0,door.wav\n"
                                 "@text,0,v01 {\n"
                                 "Hello\n"
                                 "}\n"
                                 "#if room\n"
                                 "$SYS[32]++\n"
                                 "#endif\n"
                                 "if( $[1] == 0 ){\n"
                                 "$[2] = 1\n"
                                 "}else{\n"
                                 "$FAV[5] = 2\n"
                                 "}\n"
                                 "@movie_load op.mpg\n"
                                 "@select {\n"
                                 "Left,*left\n"
                                 "Right,other\n"
                                 "}\n"
                                 "left:\n"
                                 "@load other\n";

// A small game that the checker finds clean; entries of the system archive can be replaced.
void writeGame(const GameFixture& game, const GameFixture::Entries& system) {
    // Defaults that make a clean game. A same-named entry in system overwrites one of these, and a
    // new name is added beside them.
    GameFixture::Entries entries = {
        {"CONFIG\\APPDATA.TXT", "APP_TITLE Lint\r\n"},
        {"CONFIG\\CGMODE.TXT", "room\r\n"},
        {"CONFIG\\OMOIDEMODE.TXT", "1,6\r\n"},
        {"CONFIG\\SOUNDMODE.TXT", "theme.ogg,Theme\r\n"},
        {"SCP\\main.scp", crlf(kCleanScript)},
        {"SCP\\other.scp", "@wait 10\r\n"},
        {"SCP\\OMOIDE\\01.scp", "@wait 10\r\n"},
    };
    // Runs after the defaults are filled in, so a case can swap out exactly one file.
    for (const auto& [name, text] : system) {
        entries[name] = text;
    }
    game.writeArchive("system.pkd", entries);
    game.writeArchive("bg.pkd", {{"BG\\room.png", "png"}});
    game.writeArchive("chr.pkd", {{"CHR\\akane.png", "png"}});
    game.writeArchive("thumb.pkd",
                      {{"THUMB\\CGMODE\\01.png", "png"}, {"THUMB\\OMOIDEMODE\\01.png", "png"}});
    // Loose files use '/' and live outside the archives. "DATA/1/op" has no extension because
    // "@movie_load op.mpg" is checked against DATA\1\op, as the "DATA\\1\\gone" case shows.
    for (const char* loose :
         {"SOUND/BGM/theme.ogg", "SOUND/SE/door.wav", "SOUND/VOICE/v01.ogg", "DATA/1/op"}) {
        const std::filesystem::path path = game.dir() / loose;
        std::filesystem::create_directories(path.parent_path());
        // The content is irrelevant; these files only need to exist.
        std::ofstream(path) << "x";
    }
}

TEST(GameCheckerTest, CleanGameReportsNothing) {
    GameFixture game("lint-clean");
    writeGame(game, {});
    GameChecker checker;
    ASSERT_TRUE(checker.run(game.dir().string()));
    EXPECT_TRUE(checker.report().problems().empty()) << checker.report().text(0);
    // The three scripts are SCP\main.scp, SCP\other.scp and SCP\OMOIDE\01.scp.
    EXPECT_EQ(checker.scriptCount(), 3);
}

// Each case rebuilds the clean game with one entry replaced. The case must therefore yield exactly
// one problem and leave every other check passing.
TEST(GameCheckerTest, EachBrokenGameReportsItsOneProblem) {
    struct Case {
        const char* file; // the entry replaced
        std::string text; // its text ("\n" line ends)
        int line;         // where the problem is reported
        LintSeverity severity;
        const char* message; // a part of the message
    };
    // 31 characters, one past the 30-character limit the "longer than 30" case expects.
    const std::string longLine(31, 'a');
    const Case cases[] = {
        {"SCP\\main.scp", "@wait 1\n@bg_laod room.png\n", 2, LintSeverity::Error,
         "did you mean '@bg_load'"},
        {"SCP\\main.scp", "// a comment\n\n@bg_laod room.png\n", 3, LintSeverity::Error,
         "unknown command"},
        {"SCP\\main.scp", "@wait 1\n\n\n@wait x\n", 4, LintSeverity::Warning, "not a number"},
        {"SCP\\main.scp", "@jump *nowhere\n", 1, LintSeverity::Error, "label '*nowhere'"},
        {"SCP\\main.scp", "@load nothere\n", 1, LintSeverity::Error, "SCP\\nothere.scp"},
        {"SCP\\main.scp", "a:\n@wait 1\na:\n", 3, LintSeverity::Error, "defined twice"},
        {"SCP\\main.scp", "@bg_load gone.png\n", 1, LintSeverity::Error, "BG\\gone.png"},
        {"SCP\\main.scp", "@chr_load A,gone.png\n", 1, LintSeverity::Error, "CHR\\gone.png"},
        {"SCP\\main.scp", "@anime_load 0,gone.png\n", 1, LintSeverity::Error, "CHR\\gone.png"},
        {"SCP\\main.scp", "@bgm_play gone.ogg\n", 1, LintSeverity::Error, "SOUND\\BGM\\gone.ogg"},
        {"SCP\\main.scp", "@se_load 0,gone.wav\n", 1, LintSeverity::Error, "SOUND\\SE\\gone.wav"},
        {"SCP\\main.scp", "@movie_load gone.mpg\n", 1, LintSeverity::Error, "DATA\\1\\gone"},
        {"SCP\\main.scp", "@font_load gone.png\n", 1, LintSeverity::Error, "textbox\\gone.png"},
        {"SCP\\main.scp", "@text,0,gone {\nHi\n}\n", 1, LintSeverity::Warning,
         "SOUND\\VOICE\\gone.ogg"},
        {"SCP\\main.scp", "@wait 1\n@chr_show D\n", 2, LintSeverity::Error, "not A, B or C"},
        {"SCP\\main.scp", "@chr_setpos A,7\n", 1, LintSeverity::Error, "outside 0..4"},
        {"SCP\\main.scp", "@se_play 9\n", 1, LintSeverity::Error, "outside 0..7"},
        {"SCP\\main.scp", "$[101] = 1\n", 1, LintSeverity::Error, "above 100"},
        {"SCP\\main.scp", "if( $SYS[33] == 1 ){\n}\n", 1, LintSeverity::Error, "above 32"},
        {"SCP\\main.scp", "@text,200 {\nHi\n}\n", 1, LintSeverity::Error, "outside 0..127"},
        {"SCP\\main.scp", "@bg_scroll left500\n", 1, LintSeverity::Error, "comma is missing"},
        {"SCP\\main.scp", "@text,0 {\n" + longLine + "\n}\n", 2, LintSeverity::Warning,
         "longer than 30"},
        {"SCP\\main.scp", "@text,0 {\na\nb\nc\nd\n}\n", 5, LintSeverity::Error,
         "more than three lines"},
        {"SCP\\main.scp", "@def_text {\n0 Abcdefgh FFFF on\n}\n", 2, LintSeverity::Warning,
         "longer than 7"},
        {"SCP\\main.scp", "@wait 1\nif( $[1] == 0\n$[2] = 1\n", 2, LintSeverity::Error,
         "without its ){"},
        {"SCP\\main.scp", "if( $[1] == 0 ){\n$[2] = 1\n", 1, LintSeverity::Error,
         "without its closing }"},
        {"SCP\\main.scp", "#if room\n@wait 1\n", 1, LintSeverity::Error, "without its #endif"},
        {"SCP\\main.scp", "@select {\nA,*nowhere\n}\n", 2, LintSeverity::Error, "label '*nowhere'"},
        {"SCP\\main.scp", "@select {\nA,nowhere\n}\n", 2, LintSeverity::Error, "SCP\\nowhere.scp"},
        {"SCP\\main.scp", "@text,0 {\nHi\n", 1, LintSeverity::Error, "without its closing }"},
        {"SCP\\main.scp", "@wait 1 // \xE3\x81\x82\n", 1, LintSeverity::Error, "not Shift-JIS"},
        {"CONFIG\\CGMODE.TXT", "room,gone\n", 1, LintSeverity::Error, "'gone'"},
        {"CONFIG\\SOUNDMODE.TXT", "theme.ogg,Theme\ngone.ogg,Gone\n", 2, LintSeverity::Error,
         "SOUND\\BGM\\gone.ogg"},
        {"CONFIG\\OMOIDEMODE.TXT", "2,6\n", 1, LintSeverity::Error, "SCP\\OMOIDE\\02.scp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameFixture game("lint-case");
        // crlf is applied here, so the case texts keep readable "\n" endings.
        writeGame(game, {{c.file, crlf(c.text)}});
        GameChecker checker;
        ASSERT_TRUE(checker.run(game.dir().string()));
        const auto& problems = checker.report().problems();
        // The report text is only printed when the count check fails, listing every problem found.
        ASSERT_EQ(problems.size(), 1u) << checker.report().text(0);
        EXPECT_EQ(problems[0].file, c.file);
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_EQ(problems[0].severity, c.severity);
        // Only part of the message is matched, so the wording around the key phrase can change
        // without breaking the test.
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
    }
}

// The folders the archives are packed from, with UTF-8 scripts, read as the packed game.
TEST(GameCheckerTest, AuthoringFoldersWithUtf8Scripts) {
    // Here the game is kept as plain folders (system/, bg/, ...) instead of .pkd archives, with
    // UTF-8 scripts that use bare "\n" line ends.
    GameFixture game("lint-folders");
    auto write = [&](const std::string& name, const std::string& text) {
        const std::filesystem::path path = game.dir() / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode writes the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << text;
    };
    write("system/SCP/main.scp", "@bg_load room.png\n@text,0 {\n\xE9\x8F\xA1\n}\n"
                                 "@text,0 {\n\xF0\x9F\x98\x80\n}\n@bg_load gone.png\n");
    write("bg/BG/room.png", "png");
    std::filesystem::create_directories(game.dir() / "chr");
    std::filesystem::create_directories(game.dir() / "thumb");
    GameChecker checker;
    ASSERT_TRUE(checker.run(game.dir().string()));
    const auto& problems = checker.report().problems();
    ASSERT_EQ(problems.size(), 2u) << checker.report().text(1);
    EXPECT_EQ(problems[0].line, 6);
    EXPECT_NE(problems[0].message.find("no Shift-JIS form"), std::string::npos);
    EXPECT_EQ(problems[1].line, 8);
    // In folder form the message names the folder, "bg/", where the file was looked for.
    EXPECT_NE(problems[1].message.find("'BG\\gone.png' is not in bg/"), std::string::npos)
        << problems[1].message;
}

TEST(GameCheckerTest, ToolFormatsAndExitCodes) {
    GameFixture game("lint-tool");
    writeGame(game, {{"SCP\\other.scp", crlf("@wait 1\n@bg_laod room.png\n@jump *x\n")}});
    const std::string dir = game.dir().string();

    // Text format gives one "file:line: severity: message" line per problem, then a summary. The
    // exit code is 1 when any error is reported.
    const auto text = test::runProgram({KAGAMI_LINT_PATH, "--game", dir});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, "SCP\\other.scp:2: error: unknown command '@bg_laod' (did you mean "
                        "'@bg_load'?)\n"
                        "SCP\\other.scp:3: error: @jump: label '*x' is not in this script\n"
                        "2 error(s), 0 warning(s) in 3 script(s)\n");

    const auto json = test::runProgram({KAGAMI_LINT_PATH, "--game", dir, "--format", "json"});
    EXPECT_EQ(json.exitCode, 1);
    // JSON escapes the backslash, so SCP\other.scp shows up as "SCP\\other.scp" in the output.
    EXPECT_NE(json.out.find("{\"file\": \"SCP\\\\other.scp\", \"line\": 2, \"severity\": "
                            "\"error\", \"message\": "),
              std::string::npos)
        << json.out;

    // An unknown --format value gives exit code 2, even without --game.
    EXPECT_EQ(test::runProgram({KAGAMI_LINT_PATH, "--format", "xml"}).exitCode, 2);
    // An unknown option also gives exit code 2, so bad usage can be told apart from a game with
    // errors (1).
    EXPECT_EQ(test::runProgram({KAGAMI_LINT_PATH, "--bogus"}).exitCode, 2);

    GameFixture clean("lint-tool-clean");
    writeGame(clean, {});
    const auto ok = test::runProgram({KAGAMI_LINT_PATH, "--game", clean.dir().string()});
    EXPECT_EQ(ok.exitCode, 0) << ok.out;
    // A clean run prints only the summary line and exits with 0.
    EXPECT_EQ(ok.out, "0 error(s), 0 warning(s) in 3 script(s)\n");
}

} // namespace
} // namespace kagami
