// The interpreter's run loop and the game object's side of the script statements.
#include "app/cadv.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"
#include "script/command_table.h"

namespace kagami {
namespace {

// A script that loops without any statement that waits (a backward @jump over continuing
// statements) would otherwise never give the frame back: the window would freeze and a timed
// run would never end. No real scene comes near this many statements in one frame.
constexpr int kMaxStatementsPerFrame = 100000;

// What the variable, if and unlock-flag statements see of the game object.
class GameStatementContext : public VariableStatements::Context {
public:
    explicit GameStatementContext(CADV& game) : game_(game) {}

    std::string NextToken() override { return game_.NextToken(); }
    std::string scriptFileName() const override { return game_.script.FileName(); }
    int scriptLineNumber() const override { return game_.script.LineNumber(); }
    VariableBanks& banks() override { return game_.banks; }
    std::vector<IfBlock>& ifStack() override { return game_.ifStack; }
    // The file is written once, when the run of the frame ends (CADV::RunScript).
    void systemDataChanged() override { game_.systemData.markChanged(); }
    int cgIndex(const std::string& upperName) const override {
        return game_.CgIndexUpper(upperName);
    }
    bool cgSeen(int index) const override { return game_.unlockData.cgFlag(index); }
    void setMemoryFlag(int number) override { game_.unlockData.setMemoryFlag(number, true); }
    void unlockDataChanged() override { game_.SaveUnlockData(); }

private:
    CADV& game_;
};

} // namespace

VariableStatements& CADV::variableStatements() {
    if (!statements_) {
        statementContext_ = std::make_unique<GameStatementContext>(*this);
        statements_ = std::make_unique<VariableStatements>(*statementContext_);
    }
    return *statements_;
}

void CADV::LogScript(const std::string& message) {
    logLine(message, script.FileName(), script.LineNumber());
}

void CADV::LogCommandError(const std::string& command, const std::string& argument,
                           const char* reasonUtf8) {
    LogScript(formatText(sjis("(%s.SCP)%d行目 : error : '%s %s' :　"), script.FileName().c_str(),
                         script.LineNumber(), command.c_str(), argument.c_str()) +
              sjis(reasonUtf8));
}

void CADV::RecordReadPosition(const std::string& fileName, int line) {
    readPositions.record(fileName, line);
}

void CADV::RunScript() {
    RunStatements();
    // Each write of system.dat is synced to disk and costs milliseconds: the $SYS changes of
    // one frame go out together. A crash loses at most this frame's changes, and the file on
    // disk is then the consistent state of the frame before.
    systemData.flushIfChanged();
}

void CADV::RunStatements() {
    // While a fade or wipe in runs, nothing below it may change.
    if (effectRunning && (effectKind == 0 || effectKind == 2 || effectKind == 4)) {
        return;
    }
    for (int statements = 0;; ++statements) {
        if (statements == kMaxStatementsPerFrame) {
            LogScript(formatText(sjis("1フレームに%d個を超える命令を実行しました。"
                                      "待ちのないループと見なしてフレームを終えます。"),
                                 kMaxStatementsPerFrame));
            return;
        }
        std::string token = NextToken();
        if (token == "EOF") {
            EndOfScript();
            return;
        }
        if (!ifStack.empty() && variableStatements().applyElseRule(token) == ScriptFlow::EndFrame) {
            return;
        }
        ScriptFlow flow = ScriptFlow::Continue;
        if (token.rfind("if(", 0) == 0) {
            flow = variableStatements().runIfStatement();
        } else if (token.rfind("$", 0) == 0) {
            flow = variableStatements().runVariableStatement(token);
        } else if (const CommandEntry* entry = dispatchCommand(*this, token)) {
            flow = entry->handler(*this, token);
        } else if (token != "\n" && token != "\r" && !token.empty()) {
            logLine(formatText(sjis("そのような命令はありません。(%s)"), token.c_str()));
        }
        if (flow == ScriptFlow::EndFrame) {
            return;
        }
    }
}

void CADV::EndOfScript() {
    if (replayOrigin == ReplayOrigin::None) {
        // The scenario stays where it is; the next run reads "EOF" again.
        return;
    }
    LogScript(sjis("スクリプトのEOFを検知しました。強制的に復帰します。"));
    LeaveReplay(replayOrigin);
}

int CADV::CgIndexUpper(const std::string& upperName) const {
    return extraModes.cgIndexUpper(upperName);
}

} // namespace kagami
