#include "script/scenario_mode.h"

#include "core/game_mode.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "render/ctextbox.h"
#include "scene/animation_state.h"
#include "scene/background_layer.h"
#include "scene/character_layers.h"
#include "scene/quake.h"
#include "scene/raster_wave.h"
#include "screens/choice_screen.h"
#include "scene/screen_effect.h"
#include "script/interpreter.h"
#include "script/scenario_context.h"

namespace kagami {
namespace {

using L = ScenarioMode::Layer;
namespace W = ScriptWaitState;

constexpr L kText[] = {L::Background, L::Movie, L::Characters, L::Controls};
constexpr L kScene[] = {L::QuakeOffsets, L::Background, L::Movie,
                        L::Characters,   L::Controls,   L::QuakeBorder};
constexpr L kChoice[] = {L::Background, L::Movie, L::Characters, L::Choice, L::Controls};
constexpr L kClickable[] = {L::Background, L::Movie, L::Characters, L::Controls, L::Clickable};
constexpr L kMovieChoice[] = {L::Movie, L::Choice, L::Controls};
// While the player hides or shows the window the choice screen is drawn too when the state to
// return to is a choice; the hide/show procedure adds it.
constexpr L kWindow[] = {L::Background, L::Characters, L::Controls};
constexpr L kTimedChoice[] = {L::Background, L::Movie, L::Characters, L::TimedChoice, L::Controls};
constexpr L kEndingBreak[] = {L::Background, L::Characters, L::BlackFade};

// Wait state -> what is drawn, in order. After the row, a running full-screen effect is drawn
// over everything.
constexpr ScenarioMode::DrawRow kDrawTable[] = {
    {W::kRun, W::kPageEnd, kText},
    {W::kScene, W::kScene, kScene},
    {W::kChoice, W::kChoice, kChoice},
    {W::kClickable, W::kClickable, kClickable},
    {W::kMovieChoice, W::kMovieChoice, kMovieChoice},
    {W::kPlayerHide, W::kPlayerShow, kWindow},
    {W::kWindowClose, W::kWindowFadeIn, kWindow},
    {W::kTimedChoice, W::kTimedChoice, kTimedChoice},
    {W::kEndingBreak, W::kEndingBreak, kEndingBreak},
};

bool skipKeyHeld(InputDevices& input) {
    return input.KeyHeld(key::kLeftCtrl) || input.KeyHeld(key::kRightCtrl);
}

} // namespace

std::span<const ScenarioMode::DrawRow> ScenarioMode::drawTable() {
    return kDrawTable;
}

std::span<const ScenarioMode::Layer> ScenarioMode::layersFor(int32_t scriptWait) {
    for (const DrawRow& row : kDrawTable) {
        if (row.firstWait <= scriptWait && scriptWait <= row.lastWait) {
            return row.layers;
        }
    }
    return kDrawTable[0].layers;
}

void ScenarioMode::ScenarioFrame() {
    ScenarioState& state = context_.state();
    // The sprite animation's sequence moves on before the script can change it.
    context_.animation().update(context_.frame().frameDelta);
    if (state.ScriptWait == W::kRun && !state.waitTimer.on && !state.sceneBusy &&
        !context_.background().holdsScript()) {
        RunScript(context_);
        return;
    }
    if (state.ScriptWait == W::kTyping) {
        typeText();
        return;
    }
    if (state.ScriptWait == W::kStopMarker || state.ScriptWait == W::kPageEnd) {
        // A click wait ends on the advance input or while the skip key is held.
        if (context_.Triggered(TriggerKind::kDecide, nullptr) || skipKeyHeld(context_.input()) ||
            state.skipMode || state.autoMode) {
            leavePageWait();
        }
    }
}

// The message window's part of the scenario: typing a page, leaving the wait at its end, and
// the window animations that hold the script.

void ScenarioMode::typeText() {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    if (box.flow.windowClosed) {
        return;
    }
    CTEXTBOX::Flow& flow = box.flow;
    if (context_.Triggered(TriggerKind::kDecide, nullptr)) {
        // The advance input finishes the page at once.
        state.skipMode = false;
        flow.textState = box.advance(CTEXTBOX::kShowAll);
    } else if (flow.charDelayMs <= 0) {
        flow.textState = box.advance(CTEXTBOX::kShowAll);
    } else {
        // At most one character a frame, one whenever the delay has run out.
        flow.countdown -= context_.frame().frameDelta;
        flow.textState = CTEXTBOX::kMore;
        if (flow.countdown < 0) {
            flow.textState = box.advance(CTEXTBOX::kShowOne);
            flow.countdown = flow.charDelayMs;
        }
    }
    if (flow.textState == CTEXTBOX::kPageComplete) {
        box.setCursorVisible(!flow.noWait);
        state.ScriptWait = W::kPageEnd;
    } else if (flow.textState == CTEXTBOX::kStopped) {
        box.setCursorVisible(true);
        state.ScriptWait = W::kStopMarker;
    }
}

void ScenarioMode::leavePageWait() {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    box.setCursorVisible(false);
    if (state.ScriptWait == W::kStopMarker && box.flow.textState == CTEXTBOX::kStopped) {
        // More text follows the stop marker: typing resumes.
        state.ScriptWait = W::kTyping;
        box.flow.textState = CTEXTBOX::kMore;
        return;
    }
    state.ScriptWait = W::kRun;
}

void ScenarioMode::updateTextWindow() {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    const int32_t frameMs = context_.frame().frameDelta;
    auto closeWindow = [&box] {
        box.flow.windowClosed = true;
        box.advance(CTEXTBOX::kResetPage);
        box.setNameVisible(false);
    };
    switch (state.ScriptWait) {
    case W::kPageEnd:
        // A page closed with "},nowait" does not wait for the player.
        if (box.flow.noWait && !box.flow.playerHidden) {
            state.ScriptWait = W::kRun;
        }
        break;
    case W::kWindowClose:
        if (!box.transitionActive()) {
            state.ScriptWait = W::kRun;
            closeWindow();
        }
        break;
    case W::kWindowOpen:
        if (!box.transitionActive()) {
            state.ScriptWait = W::kRun;
        }
        break;
    case W::kWindowFadeOut:
        if (box.stepFade(frameMs, /*fadeIn=*/false, /*perMs=*/1)) {
            state.ScriptWait = box.flow.resumeState;
            closeWindow();
        }
        break;
    case W::kWindowFadeIn:
        if (box.stepFade(frameMs, /*fadeIn=*/true, /*perMs=*/1)) {
            state.ScriptWait = box.flow.resumeState;
        }
        break;
    default:
        break;
    }
}

void ScenarioMode::ScenarioDraw() {
    ScenarioState& state = context_.state();
    const SceneTiming timing = context_.sceneTiming();
    // The scene's animations advance by the frame time before anything is drawn; one that ends
    // releases the script.
    if (context_.rasterWave().update(timing)) {
        state.sceneBusy = false;
    }
    if (context_.background().update(timing)) {
        state.sceneBusy = false;
    }
    if (context_.characters().update(timing)) {
        state.sceneBusy = false;
    }
    quakeX_ = 0;
    quakeY_ = 0;
    for (Layer layer : layersFor(state.ScriptWait)) {
        drawLayer(layer);
    }
    // A running full-screen effect covers everything, the message window included.
    const ScreenEffect::Outcome effect = context_.effects().frame(timing);
    if (effect.ended) {
        state.sceneBusy = false;
    }
    if (effect.emptyScene) {
        // Behind the black the scene is emptied, so that what comes next starts from nothing.
        BackgroundLayer& background = context_.background();
        background.loadBackground(background.current(), "SYSTEM\\blank.png",
                                  context_.gameMode() == GameMode::kScenario);
        context_.characters().clearShownChannels();
    }
    state.effectRunning = context_.effects().active();
    state.effectKind = context_.effects().kind();
    updateWaitTimer();
    updateTextWindow();
    if (state.ScriptWait == W::kScene && !state.sceneBusy) {
        state.ScriptWait = W::kRun;
    }
}

void ScenarioMode::drawLayer(Layer layer) {
    switch (layer) {
    case Layer::QuakeOffsets:
        if (context_.quake().update(context_.sceneTiming())) {
            context_.state().sceneBusy = false;
        }
        quakeX_ = static_cast<float>(context_.quake().offsetX());
        quakeY_ = static_cast<float>(context_.quake().offsetY());
        break;
    case Layer::Background:
        context_.background().draw(quakeX_, quakeY_);
        break;
    case Layer::Characters:
        // The shadows belong to the memories selection screen, not to the scenario.
        context_.characters().draw(quakeX_, quakeY_, /*drawShadows=*/false);
        break;
    case Layer::QuakeBorder:
        context_.effects().drawQuakeBorder(context_.quake());
        break;
    case Layer::Choice:
        context_.choiceScreen().run(context_, /*timed=*/false);
        break;
    case Layer::TimedChoice:
        context_.choiceScreen().run(context_, /*timed=*/true);
        break;
    case Layer::Controls:
        context_.textBox().draw(context_.frame().frameDelta);
        break;
    case Layer::Movie:
    case Layer::Clickable:
    case Layer::BlackFade:
        // Drawn by their subsystems as they arrive.
        break;
    }
}

void ScenarioMode::updateWaitTimer() {
    ScenarioState& state = context_.state();
    if (!state.waitTimer.on) {
        return;
    }
    state.waitTimer.elapsed += context_.frame().frameDelta;
    // The skip key cuts a wait short, except during the ending.
    if (state.waitTimer.elapsed >= state.waitTimer.duration ||
        (skipKeyHeld(context_.input()) && !state.endingFlag)) {
        state.waitTimer.on = false;
    }
}

} // namespace kagami
