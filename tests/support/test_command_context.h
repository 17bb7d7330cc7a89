#pragma once

#include "core/input_devices.h"
#include "core/triggered.h"
#include "movie/movie_layer.h"
#include "save/system_data.h"
#include "screens/choice_screen.h"
#include "script/command_context.h"
#include "script/message_text.h"
#include "script/read_position_map.h"
#include "script/scenario_context.h"
#include "script/script_reader.h"
#include "script/variable_banks.h"
#include "script/variable_statements.h"
#include "support/fake_input.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace kagami::test {

// A thin scenario context for handler, interpreter and screen tests: a real script reader,
// scenario state, variable banks and input devices over a fake input source, and records of the
// cross-subsystem operations. Subsystems are
// plugged in by pointer where a test needs them (the real layer on the recording renderer);
// asking for one that is not plugged in aborts the test.
class TestCommandContext : public ScenarioContext, public VariableStatements::Context {
public:
    TestCommandContext() {
        devices.Init(&source);
        frameInput.active = true;
    }

    // One frame of input: the keys held now (pressed when they were not held before) and the
    // click flags, as the frame procedure would set them.
    void setKeys(std::initializer_list<uint8_t> held) {
        std::fill(std::begin(source.keys), std::end(source.keys), 0);
        for (uint8_t code : held) {
            source.keys[code] = 0x80;
        }
        devices.PollKeyboard();
    }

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
    const SystemData& settings() const override { return systemData; }
    BackgroundLayer& background() override { return need(backgroundLayer); }
    RasterWave& rasterWave() override { return need(raster); }
    CTEXTBOX& textBox() override { return need(box); }
    MessageText& messageText() override { return message; }
    CharacterLayers& characters() override { return need(characterLayers); }
    ScreenEffect& effects() override { return need(screenEffect); }
    Quake& quake() override { return need(quakeEffect); }
    AnimationState& animation() override { return need(animationState); }
    SoundChannels& sound() override { return need(soundChannels); }
    MovieLayer& movie() override { return movieLayer; }
    void markCgSeen(const std::string& lowerKey) override { cgsSeen.push_back(lowerKey); }
    void recordReadPosition() override {
        readPositions.record(reader.FileName(), reader.LineNumber());
    }
    void returnToTitle() override { ++titleReturns; }
    void leaveReplay(ReplayOrigin origin) override {
        scenario.replayOrigin = ReplayOrigin::None;
        replaysLeft.push_back(origin);
    }

    InputDevices& input() override { return devices; }
    const FrameInput& frame() const override { return frameInput; }
    SceneTiming sceneTiming() const override { return timing; }
    bool Triggered(int kind, const ScreenRect* area) override {
        return kagami::Triggered(devices, frameInput, kind, area);
    }
    ChoiceScreen& choiceScreen() override { return choices; }
    bool currentLineRead() const override {
        return reader.LineNumber() < readPositions.lineFor(reader.FileName());
    }
    int32_t textSpeed() const override { return speed; }
    bool loadSpecialGlyphs(const std::string& name) override {
        specialGlyphLoads.push_back(name);
        return specialGlyphsLoad;
    }
    void clearPendingClicks() override { ++clickClears; }
    void takeSnapshot() override { ++snapshots; }
    void enterSaveLoad(bool isSave) override { screensOpened.push_back(isSave ? "save" : "load"); }
    void openSystemMenu() override { screensOpened.push_back("menu"); }
    void enterHistory() override { screensOpened.push_back("history"); }

    std::string NextToken() override { return CommandContext::NextToken(); }
    std::string scriptFileName() const override { return reader.FileName(); }
    int scriptLineNumber() const override { return reader.LineNumber(); }
    VariableBanks& banks() override { return variableBanks; }
    std::vector<IfBlock>& ifStack() override { return scenario.ifStack; }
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
    SystemData systemData;
    BackgroundLayer* backgroundLayer = nullptr;
    RasterWave* raster = nullptr;
    FakeInput source;
    InputDevices devices;
    FrameInput frameInput;
    SceneTiming timing;
    ChoiceScreen choices;
    CTEXTBOX* box = nullptr;
    MessageText message;
    int32_t speed = 4;
    bool specialGlyphsLoad = true;
    std::vector<std::string> specialGlyphLoads;
    int clickClears = 0;
    int snapshots = 0;
    std::vector<std::string> screensOpened;
    CharacterLayers* characterLayers = nullptr;
    ScreenEffect* screenEffect = nullptr;
    Quake* quakeEffect = nullptr;
    AnimationState* animationState = nullptr;
    SoundChannels* soundChannels = nullptr;
    // Idle unless a test attaches it: nothing plays.
    MovieLayer movieLayer;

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
