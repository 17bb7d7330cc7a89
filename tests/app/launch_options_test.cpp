/*
 * Checks the command-line parser of the engine's test harness. One call takes argv with the
 * program name first and fills the options: harness flags go into fields, and the rest is passed
 * on as the game's own command line. A malformed value or an unknown double-dash flag makes the
 * call return false with a message.
 */
#include "app/launch_options.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kagami {
namespace {

// Prepends a program name as argv[0] so the case lists hold only flags; the parse result is
// checked against expectOk, and the options are returned even when parsing was refused.
LaunchOptions parse(std::vector<const char*> args, bool expectOk = true) {
    args.insert(args.begin(), "kagami");
    LaunchOptions options;
    std::string error;
    EXPECT_EQ(options.parse(static_cast<int>(args.size()), args.data(), error), expectOk) << error;
    return options;
}

TEST(LaunchOptions, HarnessFlagsAreTakenOutOfTheCommandLine) {
    LaunchOptions o = parse(
        {"--game",       "g",        "-full",        "--headless", "--frames",     "120",
         "--frame-ms",   "20",       "--input",      "in.txt",     "--screenshot", "60:/tmp/a.png",
         "--screenshot", "90:b.png", "--log-stdout", "-window",    "--start",      "a01:scene2",
         "--audio-out",  "out.wav",  "--coverage",   "cov.json",   "--screen",     "memories"});
    EXPECT_EQ(o.gameDirectory, "g");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.frameMs, 20u);
    EXPECT_EQ(o.inputTimeline, "in.txt");
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0], std::make_pair(60u, std::string("/tmp/a.png")));
    EXPECT_EQ(o.screenshots[1], std::make_pair(90u, std::string("b.png")));
    EXPECT_TRUE(o.logStdout);
    EXPECT_EQ(o.startScript, "a01:scene2");
    EXPECT_EQ(o.startScreen, "memories");
    // Taken from the directory the harness started in, before --game changes it.
    EXPECT_EQ(std::filesystem::path(o.audioOut).filename(), "out.wav");
    EXPECT_TRUE(std::filesystem::path(o.audioOut).is_absolute());
    EXPECT_EQ(std::filesystem::path(o.coverageOut).filename(), "cov.json");
    EXPECT_TRUE(std::filesystem::path(o.coverageOut).is_absolute());
    // Only the single-dash flags the harness does not know remain, joined by one space in the
    // order they were given.
    EXPECT_EQ(o.commandLine, "-full -window");
}

TEST(LaunchOptions, MalformedFlagsAreRefused) {
    // Each case fails for one reason: a missing or non-numeric value, a negative frame count, a
    // zero frame period, a screenshot with no colon, at frame 0 or with no path, an empty script
    // before the colon, a refused screen name, an empty coverage path, or an unknown double-dash
    // flag.
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "x"},
        {"--frames", "-3"},
        {"--frame-ms", "0"},
        {"--screenshot", "60"},
        {"--screenshot", "0:a.png"},
        {"--screenshot", "5:"},
        {"--start", ":label"},
        {"--screen", "title"},
        {"--screen"},
        {"--game"},
        {"--audio-ot", "x.wav"},
        {"--audio-out"},
        {"--coverage"},
        {"--coverage", ""},
        {"--fullscreen"},
        {"--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        parse(c, /*expectOk=*/false);
    }
}

} // namespace
} // namespace kagami
