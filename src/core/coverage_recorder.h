#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kagami {

// What a test run reached, for the --coverage report: per script the lines whose statements
// ran and the labels reached; the choices offered and taken; the CGs and memories unlocked; the
// sounds and movies played. Owned by the game object only when the report was asked for;
// everything that records reaches it through a pointer that is null otherwise, so a normal run
// pays one test per hook. Names arrive as the engine spells them (Shift-JIS) and are written
// as UTF-8.
class CoverageRecorder {
public:
    void statementRan(const std::string& script, int line);
    void labelReached(const std::string& script, const std::string& label);
    // A choice statement at script:line offers these targets; the next choiceTaken belongs to it.
    void choiceOffered(const std::string& script, int line,
                       const std::vector<std::string>& targets);
    void choiceTaken(const std::string& target);
    void cgUnlocked(const std::string& name);
    void memoryUnlocked(int number);
    void soundPlayed(const std::string& path);
    void moviePlayed(const std::string& name);

    // The report: {"scripts": {name: {"lines": [...], "labels": [...]}}, "choices": [{"script",
    // "line", "offered", "taken"}], "cgs", "memories", "sounds", "movies"}; lists sorted.
    std::string json() const;

private:
    struct ScriptCoverage {
        std::set<int> lines;
        std::set<std::string> labels;
    };
    struct Choice {
        std::vector<std::string> offered;
        std::set<std::string> taken;
    };
    std::map<std::string, ScriptCoverage> scripts_;
    std::map<std::pair<std::string, int>, Choice> choices_;
    std::pair<std::string, int> lastChoice_;
    std::set<std::string> cgs_;
    std::set<int> memories_;
    std::set<std::string> sounds_;
    std::set<std::string> movies_;
};

} // namespace kagami
