// kagami-lint: checks a game before anyone plays it. Reads the game's archives and loose files
// with the engine's own reader, tokenizer and command table, and reports every problem it can
// find without running the game: unknown commands, missing labels, scripts, pictures, sounds and
// movies, arguments the handlers would refuse, text that does not fit the window, unclosed
// blocks, and extra-mode lists naming missing files. With --coverage it merges the engine's
// --coverage reports and tells which statements and labels no run reached.
#include "lint/coverage_merge.h"
#include "lint/game_checker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: kagami-lint [--game DIR] [--format text|json]\n"
    "       kagami-lint [--game DIR] --coverage FILE.json [FILE.json ...]\n"
    "  Checks the game in DIR (default: the current directory). Text output is one problem per\n"
    "  line, 'file:line: severity: message', sorted, then a summary line; JSON output is an\n"
    "  array of {file, line, severity, message}. Exit 0 without errors, 1 with, 2 for a usage\n"
    "  error. --coverage merges the engine's coverage reports and prints per script the share\n"
    "  of statements reached and the labels never reached.\n";

int usage(const std::string& message) {
    std::fprintf(stderr, "kagami-lint: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string directory = ".";
    std::string format = "text";
    std::vector<std::string> coverageFiles;
    bool coverage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitClean;
        }
        if (arg == "--game" || arg == "--format") {
            if (i + 1 >= argc) {
                return usage(arg + " needs a value");
            }
            (arg == "--game" ? directory : format) = argv[++i];
            continue;
        }
        if (arg == "--coverage") {
            coverage = true;
            continue;
        }
        if (coverage && arg.rfind("--", 0) != 0) {
            coverageFiles.push_back(arg);
            continue;
        }
        return usage("unknown argument " + arg);
    }
    if (format != "text" && format != "json") {
        return usage("--format takes text or json");
    }
    if (coverage && coverageFiles.empty()) {
        return usage("--coverage needs at least one FILE.json");
    }

    kagami::GameChecker checker;
    const bool opened = checker.run(directory);

    if (coverage) {
        if (!opened) {
            std::fputs(checker.report().text(0).c_str(), stderr);
            return kExitProblems;
        }
        kagami::CoverageMerge merge;
        for (const std::string& file : coverageFiles) {
            std::string text;
            std::string error;
            if (!readFile(file, text)) {
                return usage("cannot read " + file);
            }
            if (!merge.add(text, error)) {
                return usage(file + ": " + error);
            }
        }
        std::fputs(merge.summary(checker.outlines()).c_str(), stdout);
        return kExitClean;
    }

    const kagami::LintReport& report = checker.report();
    const std::string out = format == "json" ? report.json() : report.text(checker.scriptCount());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return report.errorCount() > 0 ? kExitProblems : kExitClean;
}
