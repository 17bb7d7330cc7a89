#pragma once

#include "script/command_lint_rules.h"

#include <string>
#include <vector>

namespace kagami {

// One problem the checker found: where (file as the engine names it, in UTF-8, and line; 0 for
// the file as a whole), how bad, and what.
struct LintProblem {
    std::string file;
    int line = 0;
    LintSeverity severity = LintSeverity::Error;
    std::string message;
};

// The problems of one run of the checker, printed sorted by file and line, as text for people
// or as JSON for editors.
class LintReport {
public:
    void add(const std::string& file, int line, LintSeverity severity, std::string message);
    // Sorts by file, then line, then message, dropping exact repeats.
    void sort();

    const std::vector<LintProblem>& problems() const { return problems_; }
    int errorCount() const;
    int warningCount() const;

    // One "file:line: severity: message" line per problem, then the summary line.
    std::string text(int scriptCount) const;
    // [{"file": ..., "line": ..., "severity": "error"|"warning", "message": ...}, ...]
    std::string json() const;

private:
    std::vector<LintProblem> problems_;
};

} // namespace kagami
