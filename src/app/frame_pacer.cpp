#include "app/frame_pacer.h"

#include "app/cadv.h"
#include "script/scenario_state.h"

#include <algorithm>

namespace kagami {

uint32_t FramePacer::afterFrame(uint32_t frameStart, uint32_t now, bool presented,
                                bool pacedByDisplay, const FrameSchedule& schedule) {
    if (presented || !seenChange_) {
        seenChange_ = true;
        lastChange_ = now;
    }
    const uint32_t spent = now - frameStart;
    const uint32_t restOfFrame = spent < kFrameMs ? kFrameMs - spent : 0;
    if (schedule.isAnimating() || now - lastChange_ < kSettleMs) {
        // A presented frame already waited for the retrace where the display paces us.
        return presented && pacedByDisplay ? 0 : restOfFrame;
    }
    uint32_t sleep = kLongestSleepMs;
    if (schedule.hasWake()) {
        const int32_t due = static_cast<int32_t>(schedule.wakeTime() - now);
        sleep = due <= 0 ? 0 : std::min(sleep, static_cast<uint32_t>(due));
    }
    // Never faster than the frame period, even when a wake is due at once.
    return std::max(sleep, restOfFrame);
}

void ScheduleGameState(const CADV& game, uint32_t now, FrameSchedule& schedule) {
    if (!game.ready) {
        schedule.animating();
        return;
    }
    // A playing movie shows a new picture at its own pace: frames keep coming.
    if (game.movie.active()) {
        schedule.animating();
    }
    if (game.mode != GameMode::kScenario && game.mode != GameMode::kHistory) {
        return;
    }
    const ScenarioState& state = game.scenario;
    const BackgroundLayer& background = game.background;
    const bool sceneMoves = state.sceneBusy || state.effectRunning || background.crossfade().on ||
                            background.scroll().on || background.wipe().on ||
                            background.rasterOn() || game.characters.busy() ||
                            game.effects.active() || game.quake.active() ||
                            (game.animation.running() && !game.animation.paused());
    if (game.mode == GameMode::kHistory) {
        // Over the history the scene's animations go on; the screen says when it slides.
        if (sceneMoves) {
            schedule.animating();
        }
        return;
    }
    const bool interpreterRuns = state.ScriptWait == ScriptWaitState::kRun && !state.waitTimer.on &&
                                 !state.sceneBusy && !background.holdsScript();
    // Every wait state but the click waits (page end, marker, choices) moves on by itself.
    const int32_t wait = state.ScriptWait;
    const bool waitMoves = wait != ScriptWaitState::kRun && wait != ScriptWaitState::kStopMarker &&
                           wait != ScriptWaitState::kPageEnd && wait != ScriptWaitState::kChoice &&
                           wait != ScriptWaitState::kClickable &&
                           wait != ScriptWaitState::kMovieChoice &&
                           wait != ScriptWaitState::kResting;
    if (interpreterRuns || sceneMoves || waitMoves || state.skipMode || state.autoMode) {
        schedule.animating();
    }
    if (state.waitTimer.on) {
        const int32_t left = std::max(state.waitTimer.duration - state.waitTimer.elapsed, 0);
        schedule.wakeAt(now + static_cast<uint32_t>(left));
    }
}

} // namespace kagami
