/*
 * Collects what a run reached into sorted maps and sets, filled by the recording hooks, and writes
 * all of it as one JSON text on request. Each hook only inserts, so a repeated event is stored
 * once. A choice is paired with the answer that follows it through lastChoice_, so choiceOffered
 * must come before its choiceTaken. Names are converted from Shift-JIS to UTF-8 only when the
 * report is written.
 */
#include "core/coverage_recorder.h"

#include "core/json_string.h"
#include "platform/text_encoding.h"


namespace kagami {
namespace {

// Names are kept as the engine spells them (Shift-JIS); the report is UTF-8.
std::string quoted(const std::string& sjisText) {
    return jsonString(sjisToUtf8(sjisText));
}

// Writes a JSON array of quoted strings in the container's iteration order: sorted for a set, as
// given for a vector. An empty container gives [].
template <typename Container> std::string stringList(const Container& items) {
    std::string out = "[";
    bool first = true;
    for (const std::string& item : items) {
        out += (first ? "" : ", ") + quoted(item);
        first = false;
    }
    return out + "]";
}

} // namespace

void CoverageRecorder::statementRan(const std::string& script, int line) {
    scripts_[script].lines.insert(line);
}

void CoverageRecorder::labelReached(const std::string& script, const std::string& label) {
    scripts_[script].labels.insert(label);
}

void CoverageRecorder::choiceOffered(const std::string& script, int line,
                                     const std::vector<std::string>& targets) {
    // Remembers the key so the following choiceTaken finds this entry. Offering the same script
    // and line again replaces its targets but keeps the answers already taken.
    lastChoice_ = {script, line};
    Choice& choice = choices_[lastChoice_];
    choice.offered = targets;
}

void CoverageRecorder::choiceTaken(const std::string& target) {
    // An answer with no matching offered choice is dropped.
    auto it = choices_.find(lastChoice_);
    if (it != choices_.end()) {
        it->second.taken.insert(target);
    }
}

void CoverageRecorder::cgUnlocked(const std::string& name) {
    cgs_.insert(name);
}

void CoverageRecorder::memoryUnlocked(int number) {
    memories_.insert(number);
}

void CoverageRecorder::soundPlayed(const std::string& path) {
    sounds_.insert(path);
}

void CoverageRecorder::moviePlayed(const std::string& name) {
    movies_.insert(name);
}

std::string CoverageRecorder::json() const {
    std::string out = "{\"scripts\": {";
    bool first = true;
    for (const auto& [name, coverage] : scripts_) {
        out += std::string(first ? "\n" : ",\n") + "  " + quoted(name) + ": {\"lines\": [";
        bool firstLine = true;
        for (int line : coverage.lines) {
            out += (firstLine ? "" : ", ") + std::to_string(line);
            firstLine = false;
        }
        out += "], \"labels\": " + stringList(coverage.labels) + "}";
        first = false;
    }
    // Only a non-empty object gets its closing brace on a line of its own, so an empty one is
    // written as {}.
    out += scripts_.empty() ? "},\n" : "\n},\n";
    out += "\"choices\": [";
    first = true;
    for (const auto& [where, choice] : choices_) {
        out += std::string(first ? "\n" : ",\n") + "  {\"script\": " + quoted(where.first) +
               ", \"line\": " + std::to_string(where.second) +
               ", \"offered\": " + stringList(choice.offered) +
               ", \"taken\": " + stringList(choice.taken) + "}";
        first = false;
    }
    out += choices_.empty() ? "],\n" : "\n],\n";
    out += "\"cgs\": " + stringList(cgs_) + ",\n";
    out += "\"memories\": [";
    first = true;
    for (int memory : memories_) {
        out += (first ? "" : ", ") + std::to_string(memory);
        first = false;
    }
    out += "],\n";
    out += "\"sounds\": " + stringList(sounds_) + ",\n";
    out += "\"movies\": " + stringList(movies_) + "}\n";
    return out;
}

} // namespace kagami
