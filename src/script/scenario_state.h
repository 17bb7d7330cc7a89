#pragma once

#include "script/choice_set.h"

#include <cstdint>
#include <vector>

namespace kagami {

// The values of ScriptWait, the scenario's wait state. It stays a plain integer because the
// scenario's rules compare it as one (and a saved game keeps it), but no rule names a bare
// number: each value the game uses has a name here.
namespace ScriptWaitState {
constexpr int32_t kRun = 0;            // nothing is waited for: the interpreter runs
constexpr int32_t kTyping = 1;         // a text page is being typed
constexpr int32_t kStopMarker = 2;     // typing stopped at a "▽" marker, more text follows
constexpr int32_t kPageEnd = 3;        // the page is complete (also "@keywait")
constexpr int32_t kScene = 4;          // a scene transition runs (with sceneBusy)
constexpr int32_t kChoice = 5;         // the choices of "@select" are shown
constexpr int32_t kClickable = 6;      // the areas of a clickable block wait for a click
constexpr int32_t kMovieChoice = 7;    // a movie with the choice screen over it, no layers
constexpr int32_t kPlayerHide = 10;    // the player hides the message window (fade out)
constexpr int32_t kPlayerShow = 11;    // the player shows it again (fade in)
constexpr int32_t kWindowClose = 12;   // "@textwindow_fx*" close animation
constexpr int32_t kWindowOpen = 13;    // "@textwindow_fx*" open animation
constexpr int32_t kWindowFadeOut = 14; // "@textwindow" hide fade
constexpr int32_t kWindowFadeIn = 15;  // "@textwindow" show fade
constexpr int32_t kTimedChoice = 50;   // the timed choices of "@battle_select"
constexpr int32_t kTextReset = 200;    // reset the text box for the next text
constexpr int32_t kResting = 201;      // after kTextReset: nothing handles it
constexpr int32_t kEndingBreak = 999;  // the ending is being broken off (black fade)
} // namespace ScriptWaitState

// The full-screen effect kinds ("effect kind" of the interpreter state).
namespace EffectKind {
constexpr int32_t kWhiteIn = 0;
constexpr int32_t kWhiteOut = 1;
constexpr int32_t kBlackIn = 2;
constexpr int32_t kBlackOut = 3;
constexpr int32_t kWipeIn = 4;
constexpr int32_t kWipeOut = 5;
constexpr int32_t kPageIn = 6;
constexpr int32_t kPageOut = 7;
} // namespace EffectKind

// Where a replayed scene returns when its script ends.
enum class ReplayOrigin { None, CgGallery, Memories };

// The interpreter's and the scenario's state: what the scenario waits for, the "@wait" timer,
// the scene and effect flags, the ending, rollback, skip and auto modes, clickable mode and the
// if stack. Owned by the game object; the command handlers and the scenario's per-frame
// procedure read and change it. Main thread only.
struct ScenarioState {
    struct WaitTimer {
        bool on = false;
        int32_t elapsed = 0;
        int32_t duration = 0;
    };

    int32_t ScriptWait = ScriptWaitState::kRun;
    WaitTimer waitTimer;
    // A scene transition the script waits for runs; cleared by the animation when it ends.
    bool sceneBusy = false;
    bool effectRunning = false;
    int32_t effectKind = EffectKind::kWhiteIn;
    bool endingFlag = false;
    bool rollbackFlag = false;
    bool skipMode = false;
    bool autoMode = false;
    bool clickableActive = false;
    // True for an entered if block, false for an entered else block.
    std::vector<bool> ifStack;
    char saveComment[64] = {};
    ReplayOrigin replayOrigin = ReplayOrigin::None;
    // The choices being offered (or last offered).
    ChoiceSet choices;
};

} // namespace kagami
