#pragma once

#include "lint/script_checker.h"

#include <map>
#include <set>
#include <string>

namespace kagami {

// Several --coverage reports of the engine merged: per script the statement lines run and the
// labels reached in any of them. Measured against the checker's outlines of the game, it tells
// a tester which statements and labels no run reached.
class CoverageMerge {
public:
    // Adds one report's text. False (with a reason) when it is not a report of that shape; the
    // merge then keeps what it held.
    bool add(const std::string& json, std::string& error);

    struct Reached {
        std::set<int> lines;
        std::set<std::string> labels;
    };
    // By script name in UTF-8.
    const std::map<std::string, Reached>& scripts() const { return scripts_; }

    // Per script of the game: "SCP\a.scp: 12/20 statements (60%)", then one line per label never
    // reached; a total line at the end.
    std::string summary(const std::map<std::string, ScriptOutline>& outlines) const;

private:
    std::map<std::string, Reached> scripts_;
};

} // namespace kagami
