#pragma once

#include "script/command_context.h"
#include "script/read_position_map.h"
#include "script/script_reader.h"
#include "script/variable_banks.h"
#include "script/variable_statements.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kagami::test {

// A thin command context for handler and interpreter tests: a real script reader, scenario
// state and variable banks, and records of the cross-subsystem operations. Subsystems are
// plugged in by pointer where a test needs them (the real layer on the recording renderer);
// asking for one that is not plugged in aborts the test.
class TestCommandContext : public CommandContext, public VariableStatements::Context {
public:
    // Loads text as the current script (lines joined with CR LF).
    void load(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        reader.LoadFromText(name, text);
    }

    ScriptReader& script() override { return reader; }
    ScenarioState& state() override { return scenario; }
    int32_t gameMode() const override { return mode; }
    VariableStatements& variableStatements() override { return statements; }
    BackgroundLayer& background() override { return need(backgroundLayer); }
    SoundChannels& sound() override { return need(soundChannels); }
    void markCgSeen(const std::string& lowerKey) override { cgsSeen.push_back(lowerKey); }
    void recordReadPosition() override {
        readPositions.record(reader.FileName(), reader.LineNumber());
    }
    void returnToTitle() override { ++titleReturns; }
    void leaveReplay(ReplayOrigin origin) override {
        scenario.replayOrigin = ReplayOrigin::None;
        replaysLeft.push_back(origin);
    }

    std::string NextToken() override { return CommandContext::NextToken(); }
    std::string scriptFileName() const override { return reader.FileName(); }
    int scriptLineNumber() const override { return reader.LineNumber(); }
    VariableBanks& banks() override { return variableBanks; }
    std::vector<bool>& ifStack() override { return scenario.ifStack; }
    void systemDataChanged() override { ++systemWrites; }
    int cgIndex(const std::string&) const override { return -1; }
    bool cgSeen(int) const override { return false; }
    void setMemoryFlag(int number) override { memoryFlags.push_back(number); }
    void unlockDataChanged() override { ++unlockWrites; }

    ScriptReader reader;
    ScenarioState scenario;
    int32_t mode = 2; // the scenario
    int32_t local[VariableBanks::kLocalCount] = {};
    int32_t favour[VariableBanks::kFavourCount] = {};
    int32_t system[VariableBanks::kSystemCount] = {};
    VariableBanks variableBanks{local, favour, system};
    VariableStatements statements{*this};
    ReadPositionMap readPositions;
    BackgroundLayer* backgroundLayer = nullptr;
    SoundChannels* soundChannels = nullptr;

    std::vector<std::string> cgsSeen;
    std::vector<ReplayOrigin> replaysLeft;
    std::vector<int> memoryFlags;
    int titleReturns = 0;
    int systemWrites = 0;
    int unlockWrites = 0;

private:
    template <typename T> static T& need(T* subsystem) {
        if (!subsystem) {
            std::abort(); // the test did not plug this subsystem in
        }
        return *subsystem;
    }
};

} // namespace kagami::test
