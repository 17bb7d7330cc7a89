/*
 * Reads the two choice statements into a fresh ChoiceSet and stores it in the scenario state with
 * a bumped generation. It notes the offer in the coverage report when one is kept, and sets the
 * wait state the choice screen answers. takeChoiceTarget later carries out the picked target and
 * sets the interpreter running again. Both readers share the brace search, the four-row limit and
 * the common ending.
 */
#include "script/choice_commands.h"

#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "save/system_data.h"
#include "script/command_context.h"
#include "script/command_fields.h"
#include "script/script_number.h"
#include "script/script_reader.h"
#include "script/system_commands.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kagami {
namespace {

// Reads up to "{"; false (after the plain message) when the script ends first.
bool seekOpeningBrace(CommandContext& context, const char* command) {
    // Every token before "{" is skipped unread, line ends included.
    for (;;) {
        const std::string token = context.NextToken();
        if (token == "{") {
            return true;
        }
        if (token == "EOF") {
            logLine(formatText("not found { in %s", command));
            return false;
        }
    }
}

// A choice beyond the fourth has nowhere to go: it is dropped, and said so.
bool roomForChoice(CommandContext& context, int count, const std::string& token) {
    if (count < ChoiceSet::kMaxChoices) {
        return true;
    }
    context.LogScript(formatText(sjis("選択肢は4つまでです。無視します。(%s)"), token.c_str()));
    return false;
}

// The coverage report notes which targets a choice statement offered.
void recordOffer(CommandContext& context, int line, const ChoiceSet& read) {
    CoverageRecorder* coverage = context.coverage();
    if (coverage == nullptr) {
        return;
    }
    // Only the read rows' targets are reported, plus the time-out target of a timed set.
    std::vector<std::string> targets(read.target, read.target + read.count);
    if (read.timed) {
        targets.push_back(read.target[ChoiceSet::kTimeoutTarget]);
    }
    coverage->choiceOffered(context.script().FileName(), line, targets);
}

ScriptFlow commonEnd(CommandContext& context) {
    ScenarioState& state = context.state();
    if (!context.settings().keepAutoOnChoice()) {
        state.autoMode = false;
    }
    if (!context.settings().keepSkipOnChoice()) {
        state.skipMode = false;
    }
    context.recordReadPosition();
    return ScriptFlow::EndFrame;
}

} // namespace

void resetChoiceTexts(ChoiceSet& choices) {
    const char* texts[ChoiceSet::kMaxChoices] = {"選択肢①", "選択肢②", "選択肢③", "選択肢④"};
    for (int i = 0; i < ChoiceSet::kMaxChoices; ++i) {
        choices.text[i] = sjis(texts[i]);
    }
    // Only the texts and the count change; targets and values keep what they held.
    choices.count = ChoiceSet::kMaxChoices;
}

ScriptFlow cmdSelect(CommandContext& context, const std::string&) {
    // The source line is read before the braces are consumed, and only when a coverage report is
    // kept.
    const int line = context.coverage() ? context.script().SourceLine() : 0;
    if (!seekOpeningBrace(context, "@select")) {
        return ScriptFlow::EndFrame;
    }
    ChoiceSet read;
    read.count = 0;
    for (;;) {
        const std::string token = context.NextToken();
        if (token == "}") {
            break;
        }
        if (token == "EOF") {
            logLine("not found } in @select");
            // Leaving here stores nothing: the previous choices and the wait state stay as they
            // were.
            return ScriptFlow::EndFrame;
        }
        const size_t comma = token.find(',');
        // A token without a comma is dropped silently; the limit is checked last, so only
        // well-formed rows past the fourth are logged. For "Yes,*yes" the text is "Yes" and the
        // target "*yes".
        if (token == "\n" || comma == std::string::npos ||
            !roomForChoice(context, read.count, token)) {
            continue;
        }
        read.text[read.count] = token.substr(0, comma);
        read.target[read.count] = token.substr(comma + 1);
        ++read.count;
    }
    ScenarioState& state = context.state();
    // The whole set is replaced, so with fewer than four rows the unread texts and targets become
    // empty; the new generation makes the screen start afresh.
    read.generation = state.choices.generation + 1;
    state.choices = read;
    recordOffer(context, line, read);
    state.ScriptWait = ScriptWaitState::kChoice;
    return commonEnd(context);
}

ScriptFlow cmdBattleSelect(CommandContext& context, const std::string& command) {
    const int line = context.coverage() ? context.script().SourceLine() : 0;
    if (!seekOpeningBrace(context, "@battle_select")) {
        return ScriptFlow::EndFrame;
    }
    ChoiceSet read;
    read.count = 0;
    read.timed = true;
    std::string closing;
    for (;;) {
        const std::string token = context.NextToken();
        if (token.find("},") != std::string::npos) {
            // The first token holding "}," ends the rows; for "},10,*late" the closing fields are
            // "10" and "*late".
            closing = token.substr(token.find("},") + 2);
            break;
        }
        if (token == "EOF") {
            logLine("not found } in @battle_select");
            return ScriptFlow::EndFrame;
        }
        if (token == "\n") {
            continue;
        }
        const std::vector<std::string> fields = splitCommandFields(token);
        if (fields.size() < 3) {
            // Taken all the same: the missing target reads empty and the value 0.
            context.LogCommandError(command, token, "コマンド引数に問題があります。");
        }
        if (!roomForChoice(context, read.count, token)) {
            continue;
        }
        // splitCommandFields always yields at least one field, so fields[0] exists even for a
        // short token.
        read.text[read.count] = fields[0];
        read.target[read.count] = fields.size() > 1 ? fields[1] : "";
        read.value[read.count] = fields.size() > 2 ? parseSaturated(fields[2]) : 0;
        ++read.count;
    }
    const std::vector<std::string> fields = splitCommandFields(closing);
    // Seconds become milliseconds in 64-bit arithmetic and are clamped into int32: 10 gives 10000.
    read.timeLimitMs = static_cast<int32_t>(
        std::clamp<long long>(parseSaturated(fields[0]) * 1000LL, INT32_MIN, INT32_MAX));
    read.target[ChoiceSet::kTimeoutTarget] = fields.size() > 1 ? fields[1] : "";
    ScenarioState& state = context.state();
    // The texts of unread rows stay as they were: only the offered rows are shown.
    for (int i = read.count; i < ChoiceSet::kMaxChoices; ++i) {
        read.text[i] = state.choices.text[i];
    }
    read.generation = state.choices.generation + 1;
    state.choices = read;
    recordOffer(context, line, read);
    state.ScriptWait = ScriptWaitState::kTimedChoice;
    return commonEnd(context);
}

void takeChoiceTarget(CommandContext& context, const std::string& target) {
    if (CoverageRecorder* coverage = context.coverage()) {
        coverage->choiceTaken(target);
    }
    // An empty target is not a label and goes to the script loader.
    if (!target.empty() && target[0] == '*') {
        jumpToLabel(context, target);
    } else {
        loadScenarioScript(context, target);
    }
    // The wait state returns to running whichever way the target was taken.
    context.state().ScriptWait = ScriptWaitState::kRun;
}

} // namespace kagami
