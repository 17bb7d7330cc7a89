/*
 * Handlers for script commands that switch scenario flags, set what the scenario waits for, set
 * the save comment, load a script and jump to a label. Each handler reads its own arguments
 * through context.NextToken. It returns Continue to let the interpreter read on in the same frame,
 * or EndFrame to stop it for this frame. The waits set here live in ScenarioState, where the
 * scenario's per-frame procedure handles them.
 */
#include "script/system_commands.h"

#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/command_context.h"
#include "script/script_number.h"
#include "script/script_reader.h"

#include <cstdlib>
#include <cstring>

namespace kagami {

ScriptFlow cmdRollbackOff(CommandContext& context, const std::string&) {
    context.state().rollbackFlag = false;
    return ScriptFlow::Continue;
}

ScriptFlow cmdRollbackOn(CommandContext& context, const std::string&) {
    context.state().rollbackFlag = true;
    return ScriptFlow::Continue;
}

ScriptFlow cmdEndingStart(CommandContext& context, const std::string&) {
    context.state().endingFlag = true;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdClickableEnd(CommandContext& context, const std::string&) {
    // The end of a clickable area's branch: wait for the next area to be clicked.
    context.state().ScriptWait = ScriptWaitState::kClickable;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdExit(CommandContext&, const std::string&) {
    logLine("Starting QUIZ MODE");
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdKeyWait(CommandContext& context, const std::string&) {
    context.state().ScriptWait = ScriptWaitState::kPageEnd;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdWait(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    context.state().waitTimer.on = true;
    context.state().waitTimer.elapsed = 0;
    // Read the way atoi reads: a non-number gives 0 and an over-long number gives INT32_MAX.
    // Setting elapsed to 0 restarts a wait that was still running.
    context.state().waitTimer.duration = parseSaturated(argument);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdQuitToOp(CommandContext& context, const std::string&) {
    context.recordReadPosition();
    context.returnToTitle();
    return ScriptFlow::EndFrame;
}

// Clears all 64 bytes and copies at most 62, so the text always ends in zero bytes. A single-byte
// backslash becomes a line break: "ab\cd" is stored as "ab", LF, "cd". If the 62nd byte is a lead
// byte, only 61 bytes are kept.
void setSaveComment(char (&comment)[64], const std::string& text) {
    constexpr size_t kMaxBytes = 62;
    std::memset(comment, 0, sizeof(comment));
    const std::string cut = text.substr(0, kMaxBytes);
    size_t out = 0;
    for (size_t i = 0; i < cut.size();) {
        const auto c = static_cast<unsigned char>(cut[i]);
        if (isSjisLeadByte(c)) {
            // A double-byte character is copied whole; its second byte may be 0x5C and is
            // not a backslash. A lead byte cut off from its second byte is dropped.
            if (i + 1 >= cut.size()) {
                break;
            }
            comment[out++] = cut[i];
            comment[out++] = cut[i + 1];
            i += 2;
        } else {
            comment[out++] = c == '\\' ? '\n' : cut[i];
            ++i;
        }
    }
}

ScriptFlow cmdSetComment(CommandContext& context, const std::string&) {
    setSaveComment(context.state().saveComment, context.NextToken());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdCgQuit(CommandContext& context, const std::string&) {
    context.leaveReplay(ReplayOrigin::CgGallery);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdHashIf(CommandContext& context, const std::string&) {
    return context.variableStatements().runHashIf();
}

ScriptFlow cmdHashEndif(CommandContext&, const std::string&) {
    return ScriptFlow::Continue;
}

ScriptFlow cmdOmoideFlagSet(CommandContext& context, const std::string&) {
    return context.variableStatements().runOmoideFlagSet();
}

void loadScenarioScript(CommandContext& context, std::string name) {
    // A name holding ".scp" anywhere is kept as it is; "a01" becomes the archive path
    // "SCP\a01.scp".
    if (name.find(".scp") == std::string::npos) {
        name += ".scp";
    }
    // On failure ScriptWait stays as it was, but Load has already emptied the stream, so the next
    // read gives "EOF". clickableActive is cleared either way.
    if (context.script().Load("SCP\\" + name)) {
        context.state().ScriptWait = ScriptWaitState::kRun;
        context.LogScript(formatText("Load Script [%s]", name.c_str()));
    } else {
        context.LogScript(formatText("ERROR: Load fail [%s]", name.c_str()));
    }
    context.state().clickableActive = false;
}

void jumpToLabel(CommandContext& context, const std::string& target) {
    ScenarioState& state = context.state();
    switch (context.script().FindLabel(target, state.clickableActive)) {
    case -1:
        context.LogScript(
            formatText(sjis("ERROR : ラベル %s はスクリプトファイル %s にありません。"),
                       target.c_str(), context.script().FileName().c_str()));
        break;
    // Leaving the clickable scope clears clickable mode, then shares the log and coverage record
    // of a plain hit. Here substr(1) cannot fail, because an empty target always returns -1.
    case 1:
        state.clickableActive = false;
        context.LogScript(
            formatText(sjis("JUMP : ラベル %s は@clickableのスコープ外です"), target.c_str()));
        [[fallthrough]];
    default:
        context.LogScript(formatText(sjis("JUMP : ラベル %s "), target.c_str()));
        if (CoverageRecorder* coverage = context.coverage()) {
            coverage->labelReached(context.script().FileName(), target.substr(1));
        }
        break;
    }
}

ScriptFlow cmdLoad(CommandContext& context, const std::string&) {
    // Recorded while the old script is still loaded, before Load drops its stream.
    context.recordReadPosition();
    loadScenarioScript(context, context.NextToken());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdJump(CommandContext& context, const std::string&) {
    // Continue reads on from the label in the same frame. A missing label keeps the position, so
    // reading resumes after the argument.
    jumpToLabel(context, context.NextToken());
    return ScriptFlow::Continue;
}

} // namespace kagami
