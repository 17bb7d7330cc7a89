/*
 * Turns the process arguments into LaunchOptions in one pass from left to right. Harness flags are
 * matched exactly and take their value from the next argument. Numbers are checked for form and
 * range, the two output files are made absolute against the start-up directory, and any other "--"
 * argument is refused. Everything else is joined into commandLine, and one check runs after all
 * arguments are read.
 */
#include "app/launch_options.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kagami {
namespace {

// Accepts only a base-ten number that fills the whole text and lies within min..max inclusive.
// With 0..INT32_MAX, "12" gives 12, while "12x", "-3" and "" fail. Leading spaces are skipped by
// strtoll.
bool parseNumber(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0' || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

} // namespace

const char* LaunchOptions::usage() {
    return "usage: kagami [--game DIR] [--headless] [--frames N] [--frame-ms MS] [--input FILE]\n"
           "              [--screenshot N:FILE.png]... [--audio-out FILE.wav] [--log-stdout]\n"
           "              [--start NAME[:LABEL]] [--screen config|cg|memories|sound|movies]\n"
           "              [--full-redraw] [--frame-stats] [--coverage FILE.json]\n"
           "              [-window] [-full] [-low_movie]\n";
}

bool LaunchOptions::parse(int argc, const char* const* argv, std::string& error) {
    // Starts at 1 to pass over the program name. A flag given twice keeps its last value, except
    // --screenshot, which adds one entry each time.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so that argument is never read
        // as a flag. When no argument is left, it sets the error and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        if (arg == "--game") {
            if (!value(gameDirectory)) {
                return false;
            }
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (!value(v) || !parseNumber(v, 0, INT32_MAX, n)) {
                // Keeps the "needs a value" message when the value was missing; only a present but
                // bad number gets this message.
                error = error.empty() ? "--frames takes a whole number" : error;
                return false;
            }
            frames = n;
        } else if (arg == "--frame-ms") {
            if (!value(v) || !parseNumber(v, 1, 10000, n)) {
                error = error.empty() ? "--frame-ms takes a whole number from 1 to 10000" : error;
                return false;
            }
            frameMs = static_cast<uint32_t>(n);
        } else if (arg == "--input") {
            if (!value(inputTimeline)) {
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(v)) {
                return false;
            }
            size_t colon = v.find(':');
            // Splits at the first colon: "30:shot.png" gives frame 30 and "shot.png", and
            // "5:a:b.png" keeps "a:b.png". A frame below 1 or an empty file name fails.
            if (colon == std::string::npos || !parseNumber(v.substr(0, colon), 1, INT32_MAX, n) ||
                colon + 1 >= v.size()) {
                error = "--screenshot takes N:FILE.png";
                return false;
            }
            screenshots.emplace_back(static_cast<uint32_t>(n), v.substr(colon + 1));
        } else if (arg == "--audio-out") {
            if (!value(v) || v.empty()) {
                error = error.empty() ? "--audio-out takes FILE.wav" : error;
                return false;
            }
            // Taken from where the engine was started, before --game changes the directory.
            std::error_code ec;
            // The error_code form does not throw; when it fails, the text is kept as given.
            const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
            audioOut = ec ? v : absolute.string();
        } else if (arg == "--coverage") {
            if (!value(v) || v.empty()) {
                error = error.empty() ? "--coverage takes FILE.json" : error;
                return false;
            }
            // Taken from where the engine was started, before --game changes the directory.
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
            coverageOut = ec ? v : absolute.string();
        } else if (arg == "--log-stdout") {
            logStdout = true;
        } else if (arg == "--start") {
            if (!value(startScript)) {
                return false;
            }
            // ":intro" is refused because it has no name. "intro" and "intro:label" both pass, and
            // the label is not split out here.
            if (startScript.empty() || startScript.front() == ':') {
                error = "--start takes NAME or NAME:LABEL";
                return false;
            }
        } else if (arg == "--screen") {
            if (!value(startScreen)) {
                return false;
            }
            if (startScreen != "config" && startScreen != "cg" && startScreen != "memories" &&
                startScreen != "sound" && startScreen != "movies") {
                error = "--screen takes config, cg, memories, sound or movies";
                return false;
            }
        } else if (arg == "--full-redraw") {
            fullRedraw = true;
        } else if (arg == "--frame-stats") {
            frameStats = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg.starts_with("--")) {
            // A misspelt harness flag would otherwise be searched for game options and ignored.
            error = "unknown option " + arg;
            return false;
        } else {
            if (!commandLine.empty()) {
                commandLine.push_back(' ');
            }
            commandLine += arg;
        }
    }
    // Checked after the loop, so the order of the two flags does not matter: "--audio-out a.wav
    // --headless" is accepted.
    if (!audioOut.empty() && !headless) {
        error = "--audio-out needs --headless";
        return false;
    }
    return true;
}

} // namespace kagami
