/*
 * Collects lint problems in the order they are added, sorts and dedupes them once, and renders
 * them either as lines of text or as a JSON array of objects.
 */
#include "lint/lint_report.h"

#include "core/json_string.h"

#include <algorithm>
#include <tuple>

namespace kagami {

void LintReport::add(const std::string& file, int line, LintSeverity severity,
                     std::string message) {
    problems_.push_back({file, line, severity, std::move(message)});
}

void LintReport::sort() {
    // The key orders by file, line, severity and message. std::unique removes only neighbours, so
    // sorting first is what makes every exact repeat adjacent and therefore removed.
    auto key = [](const LintProblem& p) { return std::tie(p.file, p.line, p.severity, p.message); };
    std::sort(problems_.begin(), problems_.end(),
              [&](const LintProblem& a, const LintProblem& b) { return key(a) < key(b); });
    problems_.erase(
        std::unique(problems_.begin(), problems_.end(),
                    [&](const LintProblem& a, const LintProblem& b) { return key(a) == key(b); }),
        problems_.end());
}

int LintReport::errorCount() const {
    return static_cast<int>(std::count_if(problems_.begin(), problems_.end(), [](const auto& p) {
        return p.severity == LintSeverity::Error;
    }));
}

int LintReport::warningCount() const {
    // Any problem that is not an error counts as a warning.
    return static_cast<int>(problems_.size()) - errorCount();
}

// The caller passes scriptCount, since the report itself does not know how many scripts were
// checked.
std::string LintReport::text(int scriptCount) const {
    std::string out;
    for (const LintProblem& p : problems_) {
        out += p.file + ":" + std::to_string(p.line) + ": " +
               (p.severity == LintSeverity::Error ? "error: " : "warning: ") + p.message + "\n";
    }
    out += std::to_string(errorCount()) + " error(s), " + std::to_string(warningCount()) +
           " warning(s) in " + std::to_string(scriptCount) + " script(s)\n";
    return out;
}

std::string LintReport::json() const {
    std::string out = "[";
    for (size_t i = 0; i < problems_.size(); ++i) {
        const LintProblem& p = problems_[i];
        // Each object gets its own indented line. An empty list prints "[]", and otherwise the
        // closing bracket stands on a line of its own.
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"file\": " + jsonString(p.file) + ", \"line\": " + std::to_string(p.line) +
               ", \"severity\": \"" + (p.severity == LintSeverity::Error ? "error" : "warning") +
               "\", \"message\": " + jsonString(p.message) + "}";
    }
    out += problems_.empty() ? "]\n" : "\n]\n";
    return out;
}

} // namespace kagami
