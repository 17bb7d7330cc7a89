#include "script/scenario_mode.h"

#include "audio/sound_channels.h"
#include "core/game_mode.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "movie/movie_layer.h"
#include "platform/key_codes.h"
#include "render/ctextbox.h"
#include "save/system_data.h"
#include "scene/animation_state.h"
#include "scene/background_layer.h"
#include "scene/character_layers.h"
#include "scene/quake.h"
#include "scene/raster_wave.h"
#include "scene/screen_effect.h"
#include "screens/choice_screen.h"
#include "script/interpreter.h"
#include "script/message_text.h"
#include "script/scenario_context.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The menu button beside the message window.
constexpr ScreenRect kMenuButton = ButtonBar::rect(ButtonBar::kMenu);
// The auto delay of each auto-speed setting.
constexpr int32_t kAutoDelayMs[8] = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000};
// Breaking off the ending: the black's value grows by 4 a millisecond; past this the game
// returns to the title.
constexpr int32_t kEndingFadeEnd = 300;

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
    CTEXTBOX& box = context_.textBox();
    input_ = {};
    handOverVoices();

    // 1. A window closed by the script cannot stay hidden by the player as well.
    if (box.flow.windowClosed && box.flow.playerHidden) {
        box.flow.playerHidden = false;
    }
    // 2. The ending sequence can be broken off with the cancel input.
    if (state.endingFlag) {
        if (state.ScriptWait == W::kEndingBreak) {
            return;
        }
        if (cancelInput()) {
            state.ScriptWait = W::kEndingBreak;
            endingFade_ = 0;
            return;
        }
    }
    // 3. A playing movie holds the script until it ends or is skipped.
    if (context_.movie().playing()) {
        return;
    }
    // 4. The sprite animation's sequence moves on before the script can change it.
    context_.animation().update(context_.frame().frameDelta);
    // 5. Nothing moves under an open dialog or the system menu.
    if (context_.frame().confirmOpen || context_.frame().menuOpen) {
        return;
    }
    // 6. The button bar takes Backspace and the clicks on its buttons; over the menu button
    // the text takes no input.
    if (handleButtonBar() || pointerOnMenuButton()) {
        return;
    }
    handleModeKeys();
    if (context_.gameMode() != GameMode::kScenario) {
        return; // a system screen was opened
    }
    // 7. Skip mode shows each page at once until the player decides or cancels.
    if (state.skipMode) {
        if (state.ScriptWait == W::kTyping) {
            showPageAtOnce();
        }
        const bool keptAtChoice =
            state.ScriptWait == W::kChoice && context_.settings().keepSkipOnChoice();
        if (!keptAtChoice && (advanceInput() || cancelInput())) {
            state.skipMode = false;
        }
    }
    // 8. The skip key passes every page while it is held.
    skipKey_ = skipKeyHeld(context_.input());
    if (skipKey_) {
        if (!state.waitTimer.on && state.ScriptWait == W::kTyping) {
            showPageAtOnce();
        }
        state.skipMode = false;
    }
    // 9. By wait state.
    switch (state.ScriptWait) {
    case W::kRun:
        if (!state.waitTimer.on && !state.sceneBusy && !context_.background().holdsScript()) {
            RunScript(context_);
        }
        break;
    case W::kTyping:
        typeText();
        break;
    case W::kStopMarker:
    case W::kPageEnd:
        waitAtPageEnd();
        break;
    case W::kTextReset:
        box.setTextColor(0xFFF);
        box.advance(CTEXTBOX::kResetPage);
        box.setNameVisible(true);
        box.setCursorVisible(false);
        state.ScriptWait = W::kResting;
        break;
    default:
        break;
    }
}

void ScenarioMode::handOverVoices() {
    // A text statement names its page's voices; the sound side queues them (fading out what
    // still sounds) and plays the first when the page is shown.
    VoiceList& voices = context_.messageText().voices;
    if (!voices.stopRequested && !voices.pending) {
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < voices.count; ++i) {
        names.emplace_back(voices.names[i]);
    }
    context_.sound().queueVoices(names);
    voices.stopRequested = false;
    voices.pending = false;
}

bool ScenarioMode::advanceInput() {
    if (!input_.advanceAsked) {
        input_.advanceAsked = true;
        input_.advance = context_.Triggered(TriggerKind::kDecide, nullptr);
    }
    return input_.advance;
}

bool ScenarioMode::cancelInput() {
    if (!input_.cancelAsked) {
        input_.cancelAsked = true;
        input_.cancel = context_.Triggered(TriggerKind::kCancel, nullptr);
    }
    return input_.cancel;
}

bool ScenarioMode::buttonBarUsable() const {
    // While the text runs or the scene changes; choices, hidden windows and the window's own
    // animations keep their input.
    const int32_t wait = context_.state().ScriptWait;
    return !context_.textBox().flow.windowClosed && !context_.textBox().flow.playerHidden &&
           wait >= W::kRun && wait <= W::kScene;
}

bool ScenarioMode::handleButtonBar() {
    if (!buttonBarUsable()) {
        return false;
    }
    if (context_.input().KeyPressed(key::kBackspace)) {
        context_.openSystemMenu();
        return true;
    }
    const FrameInput& frame = context_.frame();
    const int button = ButtonBar::hit(frame);
    if (button < 0 || !frame.leftClicked || !frame.active) {
        return false;
    }
    // The click is the button's: nothing else of this frame may take it as a decide.
    context_.clearPendingClicks();
    ScenarioState& state = context_.state();
    switch (button) {
    case ButtonBar::kSave:
        context_.enterSaveLoad(/*isSave=*/true);
        break;
    case ButtonBar::kLoad:
        context_.enterSaveLoad(/*isSave=*/false);
        break;
    case ButtonBar::kSkip:
        state.skipMode = !state.skipMode;
        state.autoMode = false;
        break;
    case ButtonBar::kAuto:
        state.autoMode = !state.autoMode;
        autoTimer_ = 0;
        break;
    default:
        context_.openSystemMenu();
        break;
    }
    return true;
}

bool ScenarioMode::pointerOnMenuButton() const {
    const int32_t wait = context_.state().ScriptWait;
    if (context_.textBox().flow.windowClosed || context_.textBox().flow.playerHidden ||
        wait < W::kTyping || wait > W::kPageEnd) {
        return false;
    }
    const FrameInput& frame = context_.frame();
    return frame.cursorInside && kMenuButton.left < frame.cursorX &&
           frame.cursorX < kMenuButton.right && kMenuButton.top < frame.cursorY &&
           frame.cursorY < kMenuButton.bottom;
}

void ScenarioMode::handleModeKeys() {
    ScenarioState& state = context_.state();
    const int32_t wait = state.ScriptWait;
    if (historyAsked()) {
        context_.enterHistory();
        if (context_.gameMode() != GameMode::kScenario) {
            return;
        }
    }
    if (wait > W::kScene) {
        return; // choices, hidden windows and the window's own animations keep their keys
    }
    InputDevices& input = context_.input();
    if (input.KeyPressed(key::k1)) {
        context_.enterSaveLoad(/*isSave=*/true);
        return;
    }
    if (input.KeyPressed(key::k2)) {
        context_.enterSaveLoad(/*isSave=*/false);
        return;
    }
    if (input.KeyPressed(key::k3)) {
        state.skipMode = !state.skipMode;
        state.autoMode = false;
    }
    if (input.KeyPressed(key::k4)) {
        state.autoMode = !state.autoMode;
        autoTimer_ = 0;
    }
}

bool ScenarioMode::historyAsked() {
    InputDevices& input = context_.input();
    // Every key is asked, so that none lingers into a later frame.
    const bool pageUp = input.KeyPressed(key::kPageUp);
    const bool keypad9 = input.KeyPressed(key::kKeypad9);
    const bool wheelAway = input.Wheel() > 0;
    if (!pageUp && !keypad9 && !wheelAway) {
        return false;
    }
    // Not over a running effect or a scene change, nor while the window hides, shows or
    // animates, and only with a page before the one on screen.
    const ScenarioState& state = context_.state();
    const int32_t wait = state.ScriptWait;
    return !context_.frame().confirmOpen && !state.effectRunning && wait < W::kPlayerHide &&
           wait != W::kScene && context_.messageText().history.count() > 1;
}

void ScenarioMode::showPageAtOnce() {
    CTEXTBOX& box = context_.textBox();
    box.flow.textState = box.advance(CTEXTBOX::kShowAll);
    settleTyping();
}

void ScenarioMode::settleTyping() {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    if (box.flow.textState == CTEXTBOX::kPageComplete) {
        box.setCursorVisible(!box.flow.noWait);
        state.ScriptWait = W::kPageEnd;
        autoTimer_ = 0;
    } else if (box.flow.textState == CTEXTBOX::kStopped) {
        box.setCursorVisible(true);
        state.ScriptWait = W::kStopMarker;
        autoTimer_ = 0;
    }
}

bool ScenarioMode::handleHideShow(int32_t resumeState) {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    InputDevices& input = context_.input();
    // Ask every key so that a press of one does not linger for the next frame.
    const bool tab = input.KeyPressed(key::kTab);
    const bool leftShift = input.KeyPressed(key::kLeftShift);
    const bool rightShift = input.KeyPressed(key::kRightShift);
    if (cancelInput() || tab || leftShift || rightShift) {
        if (!box.flow.playerHidden) {
            savedNameVisible_ = box.nameVisible();
            box.flow.playerHidden = true;
            box.flow.fadeValue = 255.0f;
            box.flow.resumeState = resumeState;
            state.ScriptWait = W::kPlayerHide;
        } else {
            showWindowAgain(resumeState);
        }
        state.skipMode = false;
        return true;
    }
    if (box.flow.playerHidden) {
        // A click shows the window again and advances nothing.
        if (advanceInput()) {
            context_.clearPendingClicks();
            showWindowAgain(resumeState);
        }
        return true;
    }
    return false;
}

void ScenarioMode::showWindowAgain(int32_t resumeState) {
    CTEXTBOX& box = context_.textBox();
    box.flow.resumeState = resumeState;
    box.flow.fadeValue = 0.0f;
    box.flow.playerHidden = false;
    box.setNameVisible(savedNameVisible_);
    context_.state().ScriptWait = W::kPlayerShow;
}

void ScenarioMode::typeText() {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    SoundChannels& sound = context_.sound();
    if (sound.voicePending()) {
        sound.playPendingVoice();
    }
    if (box.flow.windowClosed) {
        // A page in a closed window is finished by the advance input alone.
        if (advanceInput()) {
            state.skipMode = false;
            showPageAtOnce();
        }
        return;
    }
    if (handleHideShow(W::kTyping)) {
        return;
    }
    CTEXTBOX::Flow& flow = box.flow;
    if (flow.charDelayMs <= 0) {
        flow.textState = box.advance(CTEXTBOX::kShowAll);
    } else {
        // The countdown runs down and is tested in the same frame, so a short delay types one
        // character every frame: at most one a frame, one whenever the delay has run out.
        flow.countdown -= context_.frame().frameDelta;
        flow.textState = CTEXTBOX::kMore;
        if (flow.countdown < 0) {
            flow.textState = box.advance(CTEXTBOX::kShowOne);
            flow.countdown = flow.charDelayMs;
        }
    }
    settleTyping();
    if (state.ScriptWait == W::kTyping && advanceInput()) {
        // The advance input finishes the page at once.
        state.skipMode = false;
        showPageAtOnce();
        box.setCursorVisible(true);
    }
}

void ScenarioMode::waitAtPageEnd() {
    ScenarioState& state = context_.state();
    if (!context_.textBox().flow.windowClosed && handleHideShow(state.ScriptWait)) {
        return;
    }
    if (advanceInput() || skipKey_) {
        state.skipMode = false;
        advancePage(/*byAuto=*/false);
        return;
    }
    if (state.autoMode) {
        autoTimer_ += context_.frame().frameDelta;
        const int32_t speed = std::clamp(context_.settings().autoSpeed(), 0, 7);
        if (autoTimer_ > kAutoDelayMs[speed]) {
            advancePage(/*byAuto=*/true);
        }
    }
}

void ScenarioMode::advancePage(bool byAuto) {
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    const bool textComplete = box.flow.textState == CTEXTBOX::kPageComplete;
    const bool wantVoice = byAuto || !skipKey_;
    if (state.ScriptWait == W::kStopMarker) {
        box.setCursorVisible(false);
        if (textComplete) {
            state.ScriptWait = W::kRun;
        } else {
            // Typing resumes after the stop marker, with the voice of what follows.
            state.ScriptWait = W::kTyping;
            box.flow.textState = CTEXTBOX::kMore;
            if (wantVoice) {
                context_.sound().requestVoice();
            }
        }
    } else if (textComplete) {
        box.setCursorVisible(false);
        state.ScriptWait = W::kRun;
        if (wantVoice && !byAuto) {
            context_.sound().requestVoice();
        }
    }
}

void ScenarioMode::checkSkipAndAuto() {
    // The skip-read and auto checks at the end of a page, after the frame's input.
    CTEXTBOX& box = context_.textBox();
    ScenarioState& state = context_.state();
    const int32_t wait = state.ScriptWait;
    if ((wait != W::kStopMarker && wait != W::kPageEnd) || box.flow.playerHidden ||
        pointerOnMenuButton()) {
        return;
    }
    if (wait == W::kPageEnd && box.flow.noWait) {
        state.ScriptWait = W::kRun;
        return;
    }
    const bool passRead =
        state.skipMode && (context_.currentLineRead() || context_.settings().skipUnread());
    if (passRead || (state.autoMode && autoTimer_ < 0)) {
        box.setCursorVisible(false);
        if (wait == W::kStopMarker && box.flow.textState == CTEXTBOX::kStopped) {
            state.ScriptWait = W::kTyping;
            box.flow.textState = CTEXTBOX::kMore;
        } else {
            state.ScriptWait = W::kRun;
        }
    }
}

void ScenarioMode::updateEndingBreak() {
    // The black closes over the ending; past full black the game returns to the title.
    endingFade_ += 4 * context_.frame().frameDelta;
    context_.effects().drawBlack(0, 0, 800, 600, std::min(endingFade_, 255));
    if (endingFade_ > kEndingFadeEnd) {
        context_.state().endingFlag = false;
        context_.state().ScriptWait = W::kRun;
        context_.returnToTitle();
    }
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
    case W::kPlayerHide:
        if (box.stepFade(frameMs, /*fadeIn=*/false, /*perMs=*/2)) {
            box.setNameVisible(false);
            state.ScriptWait = box.flow.resumeState;
        }
        break;
    case W::kPlayerShow:
        if (box.stepFade(frameMs, /*fadeIn=*/true, /*perMs=*/2)) {
            state.ScriptWait = box.flow.resumeState;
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
    // A movie covers the whole screen: while it plays nothing else of the scene is drawn,
    // except over a movie with choices.
    const bool movieOnly = context_.movie().active() && state.ScriptWait != W::kMovieChoice;
    if (movieOnly) {
        drawLayer(Layer::Movie);
    } else {
        for (Layer layer : layersFor(state.ScriptWait)) {
            drawLayer(layer);
        }
    }
    // A running full-screen effect covers everything, the message window included.
    const ScreenEffect::Outcome effect = context_.effects().frame(timing);
    if (effect.ended) {
        state.sceneBusy = false;
    }
    if (effect.emptyScene) {
        // Behind the black the scene is emptied, so that what comes next starts from nothing:
        // a blank background, no characters, an empty page without a name plate.
        BackgroundLayer& background = context_.background();
        background.loadBackground(background.current(), "SYSTEM\\blank.png",
                                  context_.gameMode() == GameMode::kScenario);
        context_.characters().clearShownChannels();
        // The message window's page goes with it.
        context_.textBox().advance(CTEXTBOX::kResetPage);
        context_.textBox().setNameVisible(false);
    }
    state.effectRunning = context_.effects().active();
    state.effectKind = context_.effects().kind();
    updateWaitTimer();
    updateTextWindow();
    checkSkipAndAuto();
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
    case Layer::Controls: {
        CTEXTBOX& box = context_.textBox();
        box.draw(context_.frame().frameDelta);
        if (!box.flow.windowClosed && !box.flow.playerHidden) {
            const ScenarioState& state = context_.state();
            buttonBar_.draw(context_.frame(), state.skipMode, state.autoMode, box.alpha());
        }
        break;
    }
    case Layer::BlackFade:
        updateEndingBreak();
        break;
    case Layer::Movie: {
        // Only a playing movie asks for Esc: asking takes the key press from what runs after.
        MovieLayer& movie = context_.movie();
        const bool skip =
            movie.active() && MovieLayer::skipRequested(context_.input(), context_.frame());
        movie.frame(context_.frame().frameDelta, skip);
        break;
    }
    case Layer::Clickable:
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
