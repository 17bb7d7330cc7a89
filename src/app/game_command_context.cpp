/*
 * Implements the command and variable-statement context by handing each request to the game
 * object's members. Most methods return a game member or forward a call unchanged. The few with
 * logic join several members: read positions against the script's current place, CG and memory
 * unlock flags with the coverage recorder and the saved unlock data, and input edges with the
 * frame's click flags.
 */
#include "app/game_command_context.h"

#include "app/cadv.h"

namespace kagami {

ScriptReader& GameCommandContext::script() {
    return game_.script;
}

ScenarioState& GameCommandContext::state() {
    return game_.scenario;
}

int32_t GameCommandContext::gameMode() const {
    return game_.mode;
}

BackgroundLayer& GameCommandContext::background() {
    return game_.background;
}

RasterWave& GameCommandContext::rasterWave() {
    return game_.rasterWave;
}

CTEXTBOX& GameCommandContext::textBox() {
    return game_.textBox;
}

MessageText& GameCommandContext::messageText() {
    return game_.messageText;
}

int32_t GameCommandContext::textSpeed() const {
    return game_.systemData.textSpeed();
}

bool GameCommandContext::loadSpecialGlyphs(const std::string& name) {
    // Returns false without trying when the game has no archives; otherwise the glyphs are loaded
    // from the archives' system member.
    return game_.archives() && game_.glyphs.loadSpecialGlyphs(name, game_.archives()->system);
}

void GameCommandContext::clearPendingClicks() {
    // Reading the button edges takes them.
    if (game_.input()) {
        game_.input()->ButtonPressed(0);
        game_.input()->ButtonPressed(1);
    }
    // The frame's copied click flags are cleared too, so a click already read into this frame is
    // not seen by handlers that run later in it.
    game_.frame.leftClicked = false;
    game_.frame.rightClicked = false;
}

void GameCommandContext::takeSnapshot() {
    game_.TakeSnapshot();
}

void GameCommandContext::enterSaveLoad(bool isSave) {
    game_.EnterSaveLoad(isSave, GameMode::kScenario);
}

void GameCommandContext::openSystemMenu() {
    game_.OpenSystemMenu();
}

void GameCommandContext::enterHistory() {
    game_.EnterHistory();
}

CharacterLayers& GameCommandContext::characters() {
    return game_.characters;
}

ScreenEffect& GameCommandContext::effects() {
    return game_.effects;
}

Quake& GameCommandContext::quake() {
    return game_.quake;
}

AnimationState& GameCommandContext::animation() {
    return game_.animation;
}

InputDevices& GameCommandContext::input() {
    // Dereferences without a check, so callers may use it only while the game has input devices;
    // clearPendingClicks tests first.
    return *game_.input();
}

const FrameInput& GameCommandContext::frame() const {
    return game_.frame;
}

const SystemData& GameCommandContext::settings() const {
    return game_.systemData;
}

SceneTiming GameCommandContext::sceneTiming() const {
    return game_.sceneTiming();
}

bool GameCommandContext::Triggered(int kind, const ScreenRect* area) {
    return game_.Triggered(kind, area);
}

ChoiceScreen& GameCommandContext::choiceScreen() {
    return game_.choiceScreen;
}

SoundChannels& GameCommandContext::sound() {
    return game_.sound;
}

MovieLayer& GameCommandContext::movie() {
    return game_.movie;
}

bool GameCommandContext::currentLineRead() const {
    return game_.script.LineNumber() < game_.readPositions.lineFor(game_.script.FileName());
}

CoverageRecorder* GameCommandContext::coverage() {
    return game_.coverage.get();
}

void GameCommandContext::markCgSeen(const std::string& lowerKey) {
    // An unknown key (index below zero) changes nothing. A known key is reported to the coverage
    // recorder when one is gathering, then flagged, and the unlock data is saved at once. This
    // happens on every call, even when the flag was already set.
    const int index = game_.extraModes.cgIndexLower(lowerKey);
    if (index >= 0) {
        if (game_.coverage) {
            game_.coverage->cgUnlocked(lowerKey);
        }
        game_.unlockData.setCgFlag(index, true);
        game_.SaveUnlockData();
    }
}

void GameCommandContext::recordReadPosition() {
    // Stores the position that currentLineRead later compares lines against.
    game_.readPositions.record(game_.script.FileName(), game_.script.LineNumber());
}

void GameCommandContext::returnToTitle() {
    game_.ReturnToTitle();
}

void GameCommandContext::leaveReplay(ReplayOrigin origin) {
    game_.LeaveReplay(origin);
}

std::string GameCommandContext::scriptFileName() const {
    return game_.script.FileName();
}

int GameCommandContext::scriptLineNumber() const {
    return game_.script.LineNumber();
}

VariableBanks& GameCommandContext::banks() {
    return game_.banks;
}

std::vector<IfBlock>& GameCommandContext::ifStack() {
    return game_.scenario.ifStack;
}

void GameCommandContext::systemDataChanged() {
    // Written once, at the end of the frame's logic (CADV::FrameProcedure).
    game_.systemData.markChanged();
}

int GameCommandContext::cgIndex(const std::string& upperName) const {
    // Looks names up in upper case through the game, while markCgSeen looks up lower-case keys in
    // the extra-mode lists.
    return game_.CgIndexUpper(upperName);
}

bool GameCommandContext::cgSeen(int index) const {
    return game_.unlockData.cgFlag(index);
}

void GameCommandContext::setMemoryFlag(int number) {
    // Unlike markCgSeen, this does not save. The caller saves through unlockDataChanged, which
    // lets several flags be set before one write.
    game_.unlockData.setMemoryFlag(number, true);
    if (game_.coverage) {
        game_.coverage->memoryUnlocked(number);
    }
}

void GameCommandContext::unlockDataChanged() {
    game_.SaveUnlockData();
}

} // namespace kagami
