#pragma once

#include "lint/lint_report.h"

#include <map>
#include <set>
#include <string>

namespace kagami {

class GameFiles;

// What the checker learnt of a script's shape: the lines where statements start and the labels
// it defines. Coverage reports measure a run against it.
struct ScriptOutline {
    std::set<int> statementLines;
    std::map<std::string, int> labels; // label name without its ':' -> line
};

// Checks one script without running it: reads its tokens with the engine's reader and
// recognises statements with the engine's command table, in the interpreter's order, then
// checks each statement's arguments and the files, scripts and labels they name. Problems go
// into the report under the script's name (UTF-8).
class ScriptChecker {
public:
    // cgNames: the CG list of the gallery, upper-cased, for "#if".
    ScriptChecker(const GameFiles& files, const std::set<std::string>& cgNames, LintReport& report)
        : files_(files), cgNames_(cgNames), report_(report) {}

    // path is the script's name as the engine spells it ("SCP\a01.scp", Shift-JIS); text its
    // bytes as stored in the archive.
    ScriptOutline check(const std::string& path, const std::string& text);

    // The known word nearest to an unknown one (by edit distance), or "" when none is close.
    static std::string closestCommand(const std::string& word);

private:
    const GameFiles& files_;
    const std::set<std::string>& cgNames_;
    LintReport& report_;
};

} // namespace kagami
