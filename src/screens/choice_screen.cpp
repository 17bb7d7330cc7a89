/*
 * Runs the scenario's plain and timed choice screens one frame at a time. run first resets the
 * per-set state when a new choice set appears, then moves the highlight by keys or pointer, draws
 * the rows and, for timed choices, the countdown, and finally hands the chosen or timed-out target
 * to the script. Which timed rows are offered depends on $[99] compared with each choice's value.
 * canDraw_ and labelsReady_ gate the panels, squares and labels, while the logic and the sound
 * requests run either way.
 */
#include "screens/choice_screen.h"

#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/renderer.h"
#include "script/choice_commands.h"
#include "script/scenario_context.h"
#include "script/variable_banks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kagami {
namespace {

constexpr uint32_t kRowFill = 0x000000;
constexpr uint32_t kRowFrame = 0x0040A0;
constexpr uint32_t kCursorFill = 0x0040A0;
constexpr uint32_t kCursorFrame = 0xFFFFFF;
constexpr int32_t kTextAlpha = 0xA0;
constexpr int32_t kCursorTextAlpha = 255;
constexpr uint32_t kUnlitSquare = 0x303030;
// Squares 0 to 14 are green, 15 to 20 yellow and 21 to 29 red; only the red ones beep as they
// light.
constexpr int kFirstYellowSquare = 15;
constexpr int kFirstRedSquare = 21;

} // namespace

void ChoiceScreen::init(QuadBatch* batch, Renderer* renderer, GlyphCache* glyphs) {
    // Both flags are cleared first, so any early return leaves the screen drawing nothing.
    canDraw_ = false;
    labelsReady_ = false;
    if (!batch || !renderer) {
        return;
    }
    if (glyphs) {
        labelsReady_ = true;
        for (TextLabel& label : labels_) {
            // create comes before the &&, so every label is created even after one fails; a single
            // failure is enough to keep all the labels off.
            labelsReady_ = label.create(batch, glyphs) && labelsReady_;
        }
    }
    // Without panels the screen cannot draw, but labels created above keep labelsReady_ and still
    // draw.
    if (!panels_.create(batch, renderer)) {
        return;
    }
    square_.init(0, 0, kSquareSize, kSquareSize);
    square_.setDevice(batch);
    canDraw_ = true;
}

void ChoiceScreen::release() {
    for (TextLabel& label : labels_) {
        label.release();
    }
    labelsReady_ = false;
    panels_.release();
    canDraw_ = false;
}

int ChoiceScreen::rowOffset(int count, int index) {
    // Rows sit 60 apart, centred on the box's middle row position.
    const int n = std::clamp(count, 1, ChoiceSet::kMaxChoices);
    // Two choices give 60 and 120; four give 0, 60, 120 and 180. The clamp puts counts outside 1
    // to kMaxChoices on the nearest valid layout.
    return 90 - 30 * (n - 1) + 60 * index;
}

bool ChoiceScreen::offered(const ChoiceSet& choices, int index, int32_t filter) {
    // Untimed choices are always offered; a timed one needs a value of at least $[99].
    return !choices.timed || filter <= choices.value[index];
}

bool ChoiceScreen::squareLit(int index, int32_t elapsedMs, int32_t limitMs) {
    // Square i lights once elapsed exceeds i/30 of the limit: with a 3000 ms limit and 1000 ms
    // elapsed, squares 0 to 9 are lit. The 64-bit products keep long limits from overflowing.
    return static_cast<int64_t>(elapsedMs) * kSquares > static_cast<int64_t>(limitMs) * index;
}

uint32_t ChoiceScreen::squareColor(int index) {
    if (index < kFirstYellowSquare) {
        return 0x55CC66;
    }
    return index < kFirstRedSquare ? 0xCCCC55 : 0xCC3300;
}

void ChoiceScreen::startIfNew(const ChoiceSet& choices) {
    // This is called every frame, but it resets the cursor, the clock and the red-beep count only
    // on the first frame of a set.
    if (choices.generation == generation_) {
        return;
    }
    generation_ = choices.generation;
    cursor_ = 0;
    elapsedMs_ = 0;
    redSquaresLit_ = 0;
    lastMouseX_ = lastMouseY_ = -1;
    // The texts are rendered once, when the choices appear, in white.
    if (labelsReady_) {
        for (int i = 0; i < ChoiceSet::kMaxChoices; ++i) {
            labels_[i].setText(choices.text[i]);
            labels_[i].setTextColor(0xFFF);
            labels_[i].render();
        }
    }
    if (choices.timed) {
        // The looping watch sound starts with a timed set, and take stops it.
        request("watch", /*loop=*/true);
    }
}

bool ChoiceScreen::rowRect(const ChoiceSet& choices, bool timed, int index,
                           ScreenRect& rect) const {
    if (index < 0 || index >= choices.count) {
        return false;
    }
    if (timed) {
        const int top = kTimedTop + kTimedPitch * index;
        rect = {kTimedLeft, top, kTimedRight, top + kRowHeight};
    } else {
        const int top = kBoxTop + rowOffset(choices.count, index);
        rect = {kBoxLeft, top, kBoxLeft + kRowWidth, top + kRowHeight};
    }
    return true;
}

void ChoiceScreen::moveCursor(ScenarioContext& context, const ChoiceSet& choices, bool timed,
                              int32_t filter) {
    const int n = choices.count;
    if (n <= 0) {
        return;
    }
    InputDevices& input = context.input();
    // Up and Down wrap around, passing over choices that are not offered.
    auto step = [&](int direction) {
        // The search takes at most n steps: if no choice is offered, the cursor comes back to
        // where it started, and run then declines to decide.
        for (int tries = 0; tries < n; ++tries) {
            cursor_ = (cursor_ + direction + n) % n;
            if (offered(choices, cursor_, filter)) {
                return;
            }
        }
    };
    if (input.KeyPressed(key::kUp)) {
        step(-1);
    }
    if (input.KeyPressed(key::kDown)) {
        step(+1);
    }
    // A cursor resting on a choice that $[99] no longer offers moves on to the next offered one.
    if (!offered(choices, cursor_, filter)) {
        step(+1);
    }
    // The mouse takes the highlight when it moves onto a row (strictly inside it), so a still
    // pointer does not fight the keys.
    const FrameInput& frame = context.frame();
    const bool moved = frame.cursorX != lastMouseX_ || frame.cursorY != lastMouseY_;
    lastMouseX_ = frame.cursorX;
    lastMouseY_ = frame.cursorY;
    // A click counts as a move here, so a click on a row highlights it before run tests the click
    // against the highlighted row.
    if (!frame.cursorInside || !(moved || frame.leftClicked)) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        ScreenRect r;
        if (rowRect(choices, timed, i, r) && offered(choices, i, filter) &&
            r.left < frame.cursorX && frame.cursorX < r.right && r.top < frame.cursorY &&
            frame.cursorY < r.bottom) {
            cursor_ = i;
        }
    }
}

void ChoiceScreen::drawRows(const ChoiceSet& choices, bool timed, int32_t filter) {
    for (int i = 0; i < choices.count; ++i) {
        ScreenRect r;
        if (!rowRect(choices, timed, i, r) || !offered(choices, i, filter)) {
            continue;
        }
        const bool highlighted = i == cursor_;
        const auto x = static_cast<float>(r.left);
        const auto y = static_cast<float>(r.top);
        const auto w = static_cast<float>(r.right - r.left);
        if (canDraw_) {
            panels_.painter().drawFramedPanel(x, y, w, kRowHeight,
                                              highlighted ? kCursorFill : kRowFill,
                                              highlighted ? kCursorFrame : kRowFrame);
        }
        if (labelsReady_) {
            // Centred in the row: the label's cells are 32 high over a 28-pixel row.
            TextLabel& label = labels_[i];
            label.setAlpha(highlighted ? kCursorTextAlpha : kTextAlpha);
            // With 32-pixel cells over a 28-pixel row, the label starts 2 pixels above the row's
            // top.
            label.draw(x + (w - static_cast<float>(label.width())) / 2,
                       y + (kRowHeight - TextLabel::kCell) / 2.0f);
        }
    }
}

void ChoiceScreen::drawCountdown(const ChoiceSet& choices) {
    int redLit = 0;
    for (int i = 0; i < kSquares; ++i) {
        const bool lit = squareLit(i, elapsedMs_, choices.timeLimitMs);
        if (lit && i >= kFirstRedSquare) {
            ++redLit;
        }
        if (canDraw_) {
            square_.setColor(lit ? squareColor(i) : kUnlitSquare);
            square_.setAlpha(lit ? 255 : 160);
            square_.drawAt(static_cast<float>(kSquareLeft + kSquarePitch * i), kSquareTop,
                           kSquareSize, kSquareSize);
        }
    }
    // Each red square beeps as it lights.
    for (; redSquaresLit_ < redLit; ++redSquaresLit_) {
        request("beep01", false);
    }
}

void ChoiceScreen::run(ScenarioContext& context, bool timed) {
    const ChoiceSet& choices = context.state().choices;
    startIfNew(choices);
    // Untimed choices ignore $[99]; a filter of 0 has no effect there because offered reads it
    // only when the set is timed.
    const int32_t filter = timed ? context.banks().local(kFilterVariable) : 0;
    moveCursor(context, choices, timed, filter);
    drawRows(choices, timed, filter);
    if (timed) {
        drawCountdown(choices);
        // The clock advances after drawing, so each frame shows the previous elapsed time. The
        // time-out fires on the first frame whose elapsed time exceeds the limit, and no decision
        // is taken in that frame.
        elapsedMs_ += context.frame().frameDelta;
        if (elapsedMs_ > choices.timeLimitMs) {
            take(context, ChoiceSet::kTimeoutTarget, timed);
            return;
        }
    }
    if (choices.count <= 0 || !offered(choices, cursor_, filter)) {
        return;
    }
    // Keys decide anywhere; a click only on the highlighted row, strictly inside it.
    const ScreenRect keysOnly{-1, -1, 0, 0};
    ScreenRect row;
    const FrameInput& frame = context.frame();
    const bool clicked = frame.leftClicked && frame.cursorInside &&
                         rowRect(choices, timed, cursor_, row) && row.left < frame.cursorX &&
                         frame.cursorX < row.right && row.top < frame.cursorY &&
                         frame.cursorY < row.bottom;
    // A click also needs no confirmation box open and frame.active set; the key path goes through
    // Triggered instead.
    if ((clicked && !frame.confirmOpen && frame.active) ||
        context.Triggered(TriggerKind::kDecide, &keysOnly)) {
        take(context, cursor_, timed);
    }
}

void ChoiceScreen::take(ScenarioContext& context, int index, bool timed) {
    if (timed) {
        request("watch", /*loop=*/false);
        request("beep02", false);
    }
    generation_ = 0; // the next set starts afresh even if it reuses a generation
    takeChoiceTarget(context, context.state().choices.target[index]);
}

void ChoiceScreen::request(const char* name, bool loop) {
    // With no callback set, the sound requests are dropped.
    if (soundRequest_) {
        soundRequest_(name, loop);
    }
}

} // namespace kagami
