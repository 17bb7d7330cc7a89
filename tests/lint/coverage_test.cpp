// Coverage of a branching script: a headless run whose timeline takes one branch reports that
// branch's lines and not the other's; merging two runs that took different branches covers both.
#include "lint/coverage_merge.h"

#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kagami {
namespace {

using test::GameFixture;

// Lines: 2 @select, 6 left:, 7 $[1] = 1, 8 @jump, 10 right:, 11 $[2] = 2, 12 end:, 13 @wait.
// The comment and the blank line emit no line marker: the lines must still be the true ones.
const char* const kBranching = "// two ways\r\n"
                               "@select {\r\n"
                               "Left,*left\r\n"
                               "Right,*right\r\n"
                               "}\r\n"
                               "left:\r\n"
                               "$[1] = 1\r\n"
                               "@jump *end\r\n"
                               "\r\n"
                               "right:\r\n"
                               "$[2] = 2\r\n"
                               "end:\r\n"
                               "@wait 10\r\n";

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs SCP\main.scp with the timeline and returns the coverage report's text.
std::string runWith(const GameFixture& game, const std::string& timeline, const std::string& tag) {
    const auto input = game.dir() / (tag + ".txt");
    const auto report = game.dir() / (tag + ".json");
    std::ofstream(input) << timeline;
    const auto result = test::runProgram(
        {KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless", "--start", "main",
         "--frames", "40", "--input", input.string(), "--coverage", report.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readAll(report);
}

TEST(CoverageTest, OneBranchPerRunAndTheMergeCoversBoth) {
    GameFixture game("coverage");
    game.writeMinimalGame({{"SCP\\main.scp", kBranching}});

    const std::string left = runWith(game, "10 key Return\n", "left");
    const std::string right = runWith(game, "10 key Down\n15 key Return\n", "right");

    EXPECT_NE(left.find("\"SCP\\\\main.scp\": {\"lines\": [2, 7, 8, 13], \"labels\": [\"end\", "
                        "\"left\"]}"),
              std::string::npos)
        << left;
    EXPECT_NE(right.find("\"SCP\\\\main.scp\": {\"lines\": [2, 11, 13], \"labels\": [\"end\", "
                         "\"right\"]}"),
              std::string::npos)
        << right;
    EXPECT_NE(left.find("{\"script\": \"SCP\\\\main.scp\", \"line\": 2, \"offered\": [\"*left\", "
                        "\"*right\"], \"taken\": [\"*left\"]}"),
              std::string::npos)
        << left;

    // The tool merges both runs against the script's statements.
    const auto one = test::runProgram({KAGAMI_LINT_PATH, "--game", game.dir().string(),
                                       "--coverage", (game.dir() / "left.json").string()});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("SCP\\main.scp: 4/5 statements (80%)\n"
                           "SCP\\main.scp:10: label 'right' never reached\n"),
              std::string::npos)
        << one.out;
    const auto both = test::runProgram({KAGAMI_LINT_PATH, "--game", game.dir().string(),
                                        "--coverage", (game.dir() / "left.json").string(),
                                        (game.dir() / "right.json").string()});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_NE(both.out.find("SCP\\main.scp: 5/5 statements (100%)\n"), std::string::npos)
        << both.out;
    EXPECT_EQ(both.out.find("never reached"), std::string::npos) << both.out;
}

TEST(CoverageTest, MergeRefusesReportsOfAnotherShape) {
    const char* const bad[] = {"", "[]", "{\"scripts\": []}",
                               "{\"scripts\": {\"a\": {\"lines\": [\"x\"], \"labels\": []}}}",
                               "{\"scripts\": {\"a\": {\"lines\": [1]"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        CoverageMerge merge;
        std::string error;
        EXPECT_FALSE(merge.add(text, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(merge.scripts().empty());
    }
}

} // namespace
} // namespace kagami
