/*
 * Declares the object that stands for the game on the script side: it implements the scenario
 * context and the variable-statement context over a reference to the game object. The
 * variable-statement handler it owns is built on this same object. Statement code therefore calls
 * back into it for tokens, variable banks, the if stack and unlock flags.
 */
#pragma once

#include "script/scenario_context.h"
#include "script/variable_statements.h"

namespace kagami {

// Only a reference to the game object is held here, so this declaration is enough.
class CADV;

// The command context of the game: what the command handlers, the scenario mode and the
// variable statements reach of the game object. Owned by the game object; one for the run.
class GameCommandContext : public ScenarioContext, public VariableStatements::Context {
public:
    // Stores only a reference, so the game object must outlive this context.
    explicit GameCommandContext(CADV& game) : game_(game) {}

    // CommandContext.
    ScriptReader& script() override;
    ScenarioState& state() override;
    int32_t gameMode() const override;
    // Always returns the handler owned here, which is bound to this context.
    VariableStatements& variableStatements() override { return statements_; }
    const SystemData& settings() const override;
    BackgroundLayer& background() override;
    RasterWave& rasterWave() override;
    CTEXTBOX& textBox() override;
    MessageText& messageText() override;
    CharacterLayers& characters() override;
    ScreenEffect& effects() override;
    Quake& quake() override;
    AnimationState& animation() override;
    SoundChannels& sound() override;
    MovieLayer& movie() override;
    void markCgSeen(const std::string& lowerKey) override;
    void recordReadPosition() override;
    void returnToTitle() override;
    void leaveReplay(ReplayOrigin origin) override;
    int32_t textSpeed() const override;
    bool loadSpecialGlyphs(const std::string& name) override;
    void clearPendingClicks() override;
    void takeSnapshot() override;
    CoverageRecorder* coverage() override;

    // ScenarioContext.
    InputDevices& input() override;
    const FrameInput& frame() const override;
    SceneTiming sceneTiming() const override;
    bool Triggered(int kind, const ScreenRect* area) override;
    ChoiceScreen& choiceScreen() override;
    bool currentLineRead() const override;
    void enterSaveLoad(bool isSave) override;
    void openSystemMenu() override;
    void enterHistory() override;

    // VariableStatements::Context.
    std::string NextToken() override { return CommandContext::NextToken(); }
    std::string scriptFileName() const override;
    int scriptLineNumber() const override;
    VariableBanks& banks() override;
    std::vector<IfBlock>& ifStack() override;
    void systemDataChanged() override;
    int cgIndex(const std::string& upperName) const override;
    bool cgSeen(int index) const override;
    void setMemoryFlag(int number) override;
    void unlockDataChanged() override;

private:
    CADV& game_;
    // Members start in declaration order, so game_ is bound before this handler is built from
    // *this.
    VariableStatements statements_{*this};
};

} // namespace kagami
