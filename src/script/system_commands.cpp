#include "script/system_commands.h"

#include "app/cadv.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/pending_commands.h"
#include "script/script_number.h"

#include <cstdlib>
#include <cstring>

namespace kagami {

ScriptFlow cmdRollbackOff(CADV& game, const std::string&) {
    game.rollbackFlag = false;
    return ScriptFlow::Continue;
}

ScriptFlow cmdRollbackOn(CADV& game, const std::string&) {
    game.rollbackFlag = true;
    return ScriptFlow::Continue;
}

ScriptFlow cmdEndingStart(CADV& game, const std::string&) {
    game.endingFlag = true;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdClickableEnd(CADV& game, const std::string&) {
    // The end of a clickable area's branch: wait for the next area to be clicked.
    game.ScriptWait = 6;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdExit(CADV&, const std::string&) {
    logLine("Starting QUIZ MODE");
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdKeyWait(CADV& game, const std::string&) {
    game.ScriptWait = 3;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdWait(CADV& game, const std::string&) {
    const std::string argument = game.NextToken();
    game.waitTimer.on = true;
    game.waitTimer.elapsed = 0;
    game.waitTimer.duration = parseSaturated(argument);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdQuitToOp(CADV& game, const std::string&) {
    game.RecordReadPosition(game.script.FileName(), game.script.LineNumber());
    game.ReturnToTitle();
    return ScriptFlow::EndFrame;
}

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

ScriptFlow cmdSetComment(CADV& game, const std::string&) {
    setSaveComment(game.saveComment, game.NextToken());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdCgQuit(CADV& game, const std::string&) {
    game.LeaveReplay(CADV::ReplayOrigin::CgGallery);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdHashIf(CADV& game, const std::string&) {
    return game.variableStatements().runHashIf();
}

ScriptFlow cmdHashEndif(CADV&, const std::string&) {
    return ScriptFlow::Continue;
}

ScriptFlow cmdOmoideFlagSet(CADV& game, const std::string&) {
    return game.variableStatements().runOmoideFlagSet();
}

ScriptFlow cmdLoad(CADV& game, const std::string&) {
    game.RecordReadPosition(game.script.FileName(), game.script.LineNumber());
    std::string name = game.NextToken();
    if (name.find(".scp") == std::string::npos) {
        name += ".scp";
    }
    if (game.script.Load("SCP\\" + name)) {
        game.ScriptWait = 0;
        game.LogScript(formatText("Load Script [%s]", name.c_str()));
    } else {
        game.LogScript(formatText("ERROR: Load fail [%s]", name.c_str()));
    }
    game.clickableActive = false;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdJump(CADV& game, const std::string&) {
    const std::string target = game.NextToken();
    switch (game.script.FindLabel(target, game.clickableActive)) {
    case -1:
        game.LogScript(formatText(sjis("ERROR : ラベル %s はスクリプトファイル %s にありません。"),
                                  target.c_str(), game.script.FileName().c_str()));
        break;
    case 1:
        game.clickableActive = false;
        game.LogScript(
            formatText(sjis("JUMP : ラベル %s は@clickableのスコープ外です"), target.c_str()));
        [[fallthrough]];
    default:
        game.LogScript(formatText(sjis("JUMP : ラベル %s "), target.c_str()));
        break;
    }
    return ScriptFlow::Continue;
}

ScriptFlow cmdPending(CADV& game, const std::string& token) {
    const PendingCommand* command = findPendingCommand(token);
    if (!command) {
        return ScriptFlow::Continue;
    }
    const bool ends = consumePendingCommand(*command, [&game] { return game.NextToken(); });
    return ends ? ScriptFlow::EndFrame : ScriptFlow::Continue;
}

} // namespace kagami
