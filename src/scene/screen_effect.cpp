#include "scene/screen_effect.h"

#include "render/quad_batch.h"
#include "render/tile_grid.h"
#include "scene/quake.h"
#include "script/scenario_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kagami {

namespace {

constexpr float kScreenWidth = 800;
constexpr float kScreenHeight = 600;
constexpr int kCellSize = 16;
// The white fades reach 255 and the black ones 256 at the end of their duration, so a black
// fade covers the screen fully exactly at its end.
constexpr float kWhiteSpan = 255;
constexpr float kBlackSpan = 256;
// The level a wipe's last cell needs to travel: 255 of fading plus its head start (10 per
// column, and for the page 10 per row too), plus a little so it is clear before the end.
constexpr float kWipeSpan = 755;
constexpr float kPageSpan = 1135;
// Rows 12 to 25 form the middle band of the three-band wipe.
constexpr int kMiddleFirstRow = 12;
constexpr int kMiddleLastRow = 25;
// A fade left past its end keeps the screen covered.
constexpr int32_t kFadeEnd = 256;

bool isOutKind(int32_t kind) {
    return kind == EffectKind::kWhiteOut || kind == EffectKind::kBlackOut;
}

} // namespace

bool ScreenEffect::create(QuadBatch* batch) {
    if (batch_ != nullptr || batch == nullptr) {
        return false;
    }
    batch_ = batch;
    for (SpriteQuad* quad : {&black_, &white_}) {
        quad->init(0, 0, 8, 8);
        quad->setDevice(batch);
        quad->setBlend(BlendMode::Normal);
    }
    black_.setColor(0x000000);
    white_.setColor(0xFFFFFF);
    return true;
}

bool ScreenEffect::isWipe(int32_t kind) {
    return kind >= EffectKind::kWipeIn && kind <= EffectKind::kPageOut;
}

void ScreenEffect::startFade(int32_t kind, int32_t durationMs) {
    const bool white = kind == EffectKind::kWhiteIn || kind == EffectKind::kWhiteOut;
    const float span = white ? kWhiteSpan : kBlackSpan;
    kind_ = kind;
    value_ = 0;
    elapsed_ = 0;
    // Without a duration the whole span passes in one millisecond: the next frame ends it.
    rate_ = durationMs > 0 ? span / static_cast<float>(durationMs) : span;
    active_ = true;
    waiting_ = true;
}

void ScreenEffect::startWipe(int32_t kind, int32_t durationMs) {
    const bool page = kind == EffectKind::kPageIn || kind == EffectKind::kPageOut;
    const bool uncover = kind == EffectKind::kWipeIn || kind == EffectKind::kPageIn;
    for (int row = 0; row < kRows; ++row) {
        const bool middle = row >= kMiddleFirstRow && row <= kMiddleLastRow;
        for (int column = 0; column < kColumns; ++column) {
            // How long the cell waits before it starts to change, in levels.
            const int lead =
                page ? 10 * row + 10 * column : 10 * (middle ? column : kColumns - 1 - column);
            cells_[row * kColumns + column] = static_cast<float>(uncover ? 255 + lead : -lead);
        }
    }
    const float span = page ? kPageSpan : kWipeSpan;
    cellRate_ = durationMs > 0 ? span / static_cast<float>(durationMs) : span;
    remaining_ = durationMs > 0 ? static_cast<float>(durationMs) : 0.0f;
    kind_ = kind;
    active_ = true;
    waiting_ = true;
}

void ScreenEffect::cancel() {
    active_ = false;
    waiting_ = false;
    value_ = 0;
    elapsed_ = 0;
}

ScreenEffect::Outcome ScreenEffect::frame(const SceneTiming& timing) {
    Outcome outcome;
    if (!active_) {
        return outcome;
    }
    const float step = timing.suspended ? 0.0f : static_cast<float>(timing.fastDelta());
    if (!isWipe(kind_)) {
        drawFade();
        outcome.ended = stepFade(timing);
        return outcome;
    }

    const bool uncover = kind_ == EffectKind::kWipeIn || kind_ == EffectKind::kPageIn;
    const float change = step * cellRate_;
    for (float& level : cells_) {
        level += uncover ? -change : change;
    }
    drawCells();
    if (remaining_ < 0) {
        waiting_ = false;
        outcome.ended = true;
        if (uncover) {
            active_ = false;
        } else {
            // The screen stays black as after a black fade out, whatever fade ran before.
            outcome.emptyScene = true;
            kind_ = EffectKind::kBlackOut;
            value_ = kFadeEnd;
            rate_ = kBlackSpan;
            elapsed_ = 1;
            black_.setAlpha(255);
        }
        return outcome;
    }
    remaining_ -= step;
    return outcome;
}

bool ScreenEffect::stepFade(const SceneTiming& timing) {
    if (value_ <= 255) {
        if (!timing.suspended) {
            elapsed_ += static_cast<float>(timing.fastDelta());
        }
        value_ = static_cast<int32_t>(elapsed_ * rate_);
        return false;
    }
    if (!isOutKind(kind_)) {
        active_ = false;
    }
    // The end is reported once: an out fade stays drawn, but must not release later waits.
    const bool ended = waiting_;
    waiting_ = false;
    return ended;
}

bool ScreenEffect::drawFade() {
    if (batch_ == nullptr) {
        return false;
    }
    const int32_t alpha = isOutKind(kind_) ? value_ : 255 - value_;
    if (alpha <= 0) {
        return true;
    }
    const bool white = kind_ == EffectKind::kWhiteIn || kind_ == EffectKind::kWhiteOut;
    SpriteQuad& overlay = white ? white_ : black_;
    overlay.setAlpha(alpha);
    return overlay.drawAt(0, 0, kScreenWidth, kScreenHeight);
}

bool ScreenEffect::drawCells() {
    if (batch_ == nullptr) {
        return false;
    }
    // Each cell's corners take the levels of the cell and its right, lower and lower-right
    // neighbours, so the wipe's edge is a soft gradient; at the right and bottom edges the
    // carried corners repeat the edge cells' own levels.
    const int32_t first = TileGrid::levelToAlpha(cells_[0]);
    int32_t carried[4] = {first, first, first, first};
    bool ok = true;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            TileGrid::cornerAlphasFromLevels(cells_, kColumns, kRows, column, row, carried);
            if (carried[0] == 0 && carried[1] == 0 && carried[2] == 0 && carried[3] == 0) {
                continue; // covers nothing
            }
            std::copy(std::begin(carried), std::end(carried), black_.alpha);
            ok = black_.drawAt(static_cast<float>(column * kCellSize),
                               static_cast<float>(row * kCellSize), kCellSize, kCellSize) &&
                 ok;
        }
    }
    return ok;
}

bool ScreenEffect::drawBlack(float x, float y, float width, float height, int32_t alpha) {
    if (batch_ == nullptr) {
        return false;
    }
    black_.setAlpha(alpha);
    return black_.drawAt(x, y, width, height);
}

bool ScreenEffect::drawQuakeBorder(const Quake& quake) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (!quake.border(x, y, width, height)) {
        return true;
    }
    return drawBlack(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height), 255);
}

} // namespace kagami
