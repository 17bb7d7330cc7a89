#include "script/interpreter.h"

#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/command_context.h"
#include "script/command_table.h"
#include "script/script_reader.h"

namespace kagami {
namespace {

// A script that loops without any statement that waits (a backward @jump over continuing
// statements) would otherwise never give the frame back: the window would freeze and a timed
// run would never end. No real scene comes near this many statements in one frame.
constexpr int kMaxStatementsPerFrame = 100000;

void endOfScript(CommandContext& context) {
    const ReplayOrigin origin = context.state().replayOrigin;
    if (origin == ReplayOrigin::None) {
        // The scenario stays where it is; the next run reads "EOF" again.
        return;
    }
    context.LogScript(sjis("スクリプトのEOFを検知しました。強制的に復帰します。"));
    context.leaveReplay(origin);
}

// A statement's line counts as run; a label passed on the way counts as reached. Block ends
// ("}", "}else{") are not statements of their own.
void recordCoverage(CoverageRecorder& coverage, const ScriptReader& script,
                    const std::string& token) {
    if (token == "\n" || token == "\r" || token.empty() || token == "}" || token == "}else{") {
        return;
    }
    if (token.size() > 1 && token.back() == ':') {
        coverage.labelReached(script.FileName(), token.substr(0, token.size() - 1));
        return;
    }
    coverage.statementRan(script.FileName(), script.SourceLine());
}

} // namespace

void RunScript(CommandContext& context) {
    ScenarioState& state = context.state();
    // While a fade or wipe in runs, nothing below it may change.
    if (state.effectRunning &&
        (state.effectKind == EffectKind::kWhiteIn || state.effectKind == EffectKind::kBlackIn ||
         state.effectKind == EffectKind::kWipeIn)) {
        return;
    }
    VariableStatements& statements = context.variableStatements();
    for (int executed = 0;; ++executed) {
        if (executed == kMaxStatementsPerFrame) {
            context.LogScript(formatText(sjis("1フレームに%d個を超える命令を実行しました。"
                                              "待ちのないループと見なしてフレームを終えます。"),
                                         kMaxStatementsPerFrame));
            return;
        }
        std::string token = context.NextToken();
        if (token == "EOF") {
            endOfScript(context);
            return;
        }
        if (!state.ifStack.empty() && statements.applyElseRule(token) == ScriptFlow::EndFrame) {
            return;
        }
        if (CoverageRecorder* coverage = context.coverage()) {
            recordCoverage(*coverage, context.script(), token);
        }
        ScriptFlow flow = ScriptFlow::Continue;
        if (token.rfind("if(", 0) == 0) {
            flow = statements.runIfStatement();
        } else if (token.rfind("$", 0) == 0) {
            flow = statements.runVariableStatement(token);
        } else if (const CommandEntry* entry = dispatchCommand(state, token)) {
            if (entry->handler) {
                flow = entry->handler(context, token);
            } else {
                const bool ends =
                    consumeArguments(entry->shape, [&context] { return context.NextToken(); });
                flow = ends ? ScriptFlow::EndFrame : ScriptFlow::Continue;
            }
        } else if (token != "\n" && token != "\r" && !token.empty()) {
            logLine(formatText(sjis("そのような命令はありません。(%s)"), token.c_str()));
        }
        if (flow == ScriptFlow::EndFrame) {
            return;
        }
    }
}

} // namespace kagami
