#pragma once

#include "render/sprite_quad.h"
#include "scene/scene_timing.h"

#include <cstdint>

namespace kagami {

class QuadBatch;
class Quake;

// The full-screen effects drawn over the whole frame, message window included: fades to and
// from white and black, and the three-band and diagonal page wipes to and from black, whose
// soft edge comes from a level per 16 x 16 cell with per-corner alphas. One effect runs at a
// time; a new one replaces it. Also owns the two overlay quads (black and white) that the
// quake border uses. Part of the game object, created once at start-up; the effect commands
// start it and the scenario's drawing procedure calls frame once per frame after everything
// else has been drawn.
class ScreenEffect {
public:
    static constexpr int kColumns = 50;
    static constexpr int kRows = 38;
    static constexpr int kCells = kColumns * kRows;

    // What the frame's step tells the drawing procedure.
    struct Outcome {
        // The effect the script waits for has ended: clear sceneBusy.
        bool ended = false;
        // A wipe out has covered the screen: the scene behind it is to be emptied (blank
        // background, no characters, the message window cleared and hidden).
        bool emptyScene = false;
    };

    ScreenEffect() = default;
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;

    // Creates the overlay quads. False when called twice or without a batch.
    bool create(QuadBatch* batch);

    // The fades: kind is EffectKind kWhiteIn, kWhiteOut, kBlackIn or kBlackOut. The screen
    // reaches full colour (or clears) after durationMs; 0 or less ends on the next frame. The
    // out kinds stay drawn until an in kind replaces them.
    void startFade(int32_t kind, int32_t durationMs);
    // The wipes: kind is EffectKind kWipeIn, kWipeOut, kPageIn or kPageOut. The in kinds
    // uncover the next background (the caller brings it forward), the out kinds cover the
    // screen with black and then ask for the scene to be emptied. A wipe holds the script until
    // its own end; 0 or less ends on the next frame.
    void startWipe(int32_t kind, int32_t durationMs);
    // Forgets the running effect (a loaded save): nothing is drawn.
    void cancel();

    // Draws the running effect as its clocks stand, then advances them (doubled under the fast
    // setting; skip and "none" change nothing; a suspended frame stands still).
    Outcome frame(const SceneTiming& timing);

    // Draws the quake's black band, when it has one.
    bool drawQuakeBorder(const Quake& quake);
    // The black overlay stretched over a rectangle at an alpha.
    bool drawBlack(float x, float y, float width, float height, int32_t alpha);

    bool active() const { return active_; }
    int32_t kind() const { return kind_; }
    int32_t value() const { return value_; }
    float remaining() const { return remaining_; }
    float cell(int column, int row) const { return cells_[row * kColumns + column]; }
    static bool isWipe(int32_t kind);

private:
    bool drawFade();
    bool drawCells();
    bool stepFade(const SceneTiming& timing);

    bool active_ = false;
    // The script waits for the effect's end (reported once).
    bool waiting_ = false;
    int32_t kind_ = 0;
    float elapsed_ = 0;
    float rate_ = 0;
    int32_t value_ = 0;
    float cells_[kCells] = {};
    float remaining_ = 0;
    float cellRate_ = 0;
    SpriteQuad black_;
    SpriteQuad white_;
    QuadBatch* batch_ = nullptr;
};

} // namespace kagami
