#pragma once

#include "script/command_context.h"
#include "script/variable_statements.h"

namespace kagami {

class CADV;

// The command context of the game: what the command handlers and the variable statements reach
// of the game object. Owned by the game object; one for the run.
class GameCommandContext : public CommandContext, public VariableStatements::Context {
public:
    explicit GameCommandContext(CADV& game) : game_(game) {}

    // CommandContext.
    ScriptReader& script() override;
    ScenarioState& state() override;
    int32_t gameMode() const override;
    VariableStatements& variableStatements() override { return statements_; }
    BackgroundLayer& background() override;
    SoundChannels& sound() override;
    void markCgSeen(const std::string& lowerKey) override;
    void recordReadPosition() override;
    void returnToTitle() override;
    void leaveReplay(ReplayOrigin origin) override;

    // VariableStatements::Context.
    std::string NextToken() override { return CommandContext::NextToken(); }
    std::string scriptFileName() const override;
    int scriptLineNumber() const override;
    VariableBanks& banks() override;
    std::vector<bool>& ifStack() override;
    void systemDataChanged() override;
    int cgIndex(const std::string& upperName) const override;
    bool cgSeen(int index) const override;
    void setMemoryFlag(int number) override;
    void unlockDataChanged() override;

private:
    CADV& game_;
    VariableStatements statements_{*this};
};

} // namespace kagami
