#pragma once

#include "core/frame_input.h"
#include "render/rounded_panels.h"
#include "render/sprite_quad.h"
#include "render/text_label.h"
#include "resource/managed_texture.h"
#include "script/choice_set.h"

#include <cstdint>
#include <functional>

namespace kagami {

class QuadBatch;
class GlyphCache;
class Renderer;
class ScenarioContext;

// The choice screens of the scenario: the choices of "@select" (wait state 5) and the timed
// choices of "@battle_select" (wait state 50) with their countdown bar. Each frame the scenario
// draws the screen in its layer order; the screen moves the highlight, draws the rows and takes
// a choice when the player decides (or, for timed choices, when the time is up). Owned by the
// game object, main thread only.
class ChoiceScreen {
public:
    // The choice box's top-left corner.
    static constexpr int kBoxLeft = 144;
    static constexpr int kBoxTop = 172;
    static constexpr int kRowWidth = 512;
    static constexpr int kRowHeight = 28;
    // Timed choices: rows 32 pixels apart from y = 220; the mouse picks a row between these x.
    static constexpr int kTimedTop = 220;
    static constexpr int kTimedPitch = 32;
    static constexpr int kTimedLeft = 64;
    static constexpr int kTimedRight = 734;
    // The countdown bar: 30 squares of 16 x 16 at x = 186 + 10 i, y = 191.
    static constexpr int kSquares = 30;
    static constexpr int kSquareLeft = 186;
    static constexpr int kSquarePitch = 10;
    static constexpr int kSquareTop = 191;
    static constexpr int kSquareSize = 16;
    // $[99] decides which timed choices are offered.
    static constexpr int kFilterVariable = 99;

    // Draws a choice's text label centred at (x, y) (the label's top-left for its width) at the
    // alpha; set by the game once the text labels exist. Returns the label's width in pixels.
    using LabelPainter =
        std::function<int(int index, const ChoiceSet& choices, float x, float y, int32_t alpha)>;
    // Asks for a system sound: "watch" (start looping, or stop when loop is false), "beep01" or
    // "beep02" (once).
    using SoundRequest = std::function<void(const char* name, bool loop)>;

    // Creates the panel corners and the four choice labels (drawn from glyphs). Without a
    // renderer the screen still runs its logic.
    void init(QuadBatch* batch, Renderer* renderer, GlyphCache* glyphs);
    void release();
    void setSoundRequest(SoundRequest request) { soundRequest_ = std::move(request); }

    // One frame of the choice screen (wait state 5) or the timed choice screen (wait state 50):
    // input, drawing, and taking a choice.
    void run(ScenarioContext& context, bool timed);

    // The top of row i of n choices, relative to the box top (90 for a single choice).
    static int rowOffset(int count, int index);
    // Whether a timed choice is offered at this $[99].
    static bool offered(const ChoiceSet& choices, int index, int32_t filter);
    // The lit state of countdown square i after elapsedMs of limitMs.
    static bool squareLit(int index, int32_t elapsedMs, int32_t limitMs);
    // The colour of countdown square i (0xRRGGBB).
    static uint32_t squareColor(int index);

    int cursor() const { return cursor_; }
    int32_t elapsed() const { return elapsedMs_; }

private:
    void startIfNew(const ChoiceSet& choices);
    bool rowRect(const ChoiceSet& choices, bool timed, int index, ScreenRect& rect) const;
    void moveCursor(ScenarioContext& context, const ChoiceSet& choices, bool timed, int32_t filter);
    void drawRows(const ChoiceSet& choices, bool timed, int32_t filter);
    void drawCountdown(const ChoiceSet& choices);
    void take(ScenarioContext& context, int index, bool timed);
    void request(const char* name, bool loop);

    RoundedPanels panels_;
    SpriteQuad square_;
    bool canDraw_ = false;
    TextLabel labels_[ChoiceSet::kMaxChoices];
    bool labelsReady_ = false;
    SoundRequest soundRequest_;

    uint32_t generation_ = 0;
    int cursor_ = 0;
    int32_t elapsedMs_ = 0;
    int redSquaresLit_ = 0;
    int lastMouseX_ = -1;
    int lastMouseY_ = -1;
};

} // namespace kagami
