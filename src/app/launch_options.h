#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kagami {

// What the command line asks for. The game's own options ("-window", "-full", "-low_movie")
// are found anywhere in the remaining command-line text by plain substring search; the
// harness flags (--game, --headless, ...) are taken out first; any other argument that starts
// with "--" is a mistake in a harness flag and is refused rather than passed on.
struct LaunchOptions {
    std::string gameDirectory;
    bool headless = false;
    int64_t frames = -1; // run until quit when negative
    uint32_t frameMs = 16;
    std::string inputTimeline;
    std::vector<std::pair<uint32_t, std::string>> screenshots; // frame, PNG path
    std::string audioOut; // headless: the WAV file the whole mix is written to at the end
    bool logStdout = false;
    // The coverage report written when the run ends (empty: none is gathered).
    std::string coverageOut;
    std::string startScript; // NAME or NAME:LABEL
    // A system screen to open after start-up instead of the opening: "config", "cg",
    // "memories", "sound" or "movies" (each goes back to the title when left).
    std::string startScreen;
    // Draw and present every frame whole instead of only what changed (for comparisons).
    bool fullRedraw = false;
    // At exit, print the frames run and the pictures presented to stderr.
    bool frameStats = false;
    bool help = false;
    // Every argument that is not a harness flag, joined with spaces.
    std::string commandLine;

    // False with a message for an unknown "--" flag, a flag without its value or a malformed
    // value.
    bool parse(int argc, const char* const* argv, std::string& error);

    static const char* usage();
};

} // namespace kagami
