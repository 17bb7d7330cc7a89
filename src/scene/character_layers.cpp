/*
 * Keeps the character slots, each a set of image channels drawn as tile grids with shadows, where
 * `current` is the shown channel and hidden() names the other. It also runs their change, fade,
 * slide and turn transitions. Command methods fill a slot's transition state and raise a running
 * flag. Once per frame, update advances one kind of transition and fills drawn_, which draw then
 * renders with the quake offsets. create must succeed before images load or draw works. Names are
 * written to the SaveRecord as they load, and restore reloads them after cancelling all
 * transitions.
 */
#include "scene/character_layers.h"

#include "core/engine_log.h"
#include "platform/clock.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "save/save_record.h"
#include "scene/animation_state.h"
#include "scene/raster_wave.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace kagami {

namespace {

// The log names the loader by the game object's operation, as every character load always has.
constexpr const char* kLoaderSource = "CADV::SubChrLoadFromPNG";
// Joined in front of every character name before it is looked up in the archive.
constexpr const char* kPathPrefix = "CHR\\";
// Slides start and end this far outside the screen.
constexpr int32_t kOffTop = -608;
// Slide-outs downward end at kOffBottomOut, and upward slide-outs use it as their distance.
constexpr int32_t kOffBottom = 600;
constexpr int32_t kOffBottomOut = 608;
constexpr int32_t kOffLeft = -512;
constexpr int32_t kOffRight = 800;

// The unsigned subtraction stays right across a clock wrap before the result is narrowed.
int32_t millisecondsSince(const Clock& clock, uint32_t start) {
    return static_cast<int32_t>(clock.now() - start);
}

bool validSlot(int slot) {
    return slot >= 0 && slot < CharacterLayers::kSlots;
}

// How far a character clock moves this frame: plain time in the ending sequence, otherwise
// doubled under the fast setting; under "none" or while skipping it covers what is left.
int32_t stepOf(const SceneTiming& timing, int32_t left) {
    // Under skipping the step is at least `left`: with left 300 and a 16 ms frame the step is 300,
    // which finishes at once.
    if (timing.endingSequence) {
        return timing.frameDelta;
    }
    if (timing.skipsEffects()) {
        return std::max(left, timing.frameDelta);
    }
    return timing.fastDelta();
}

// NaN and anything below 1 give 0; otherwise the value is truncated and capped, e.g. 127.9 gives
// 127 and 300 gives 255.
int32_t clampAlpha(float alpha) {
    if (!(alpha >= 1)) {
        return 0;
    }
    return alpha >= 255 ? 255 : static_cast<int32_t>(alpha);
}

} // namespace

// Refuses a second create, which it detects by batch_ already being set, and any null dependency.
// The pointers are stored only after every grid and shadow has been built, so a failed create
// leaves batch_ null.
bool CharacterLayers::create(QuadBatch* batch, const Clock* clock,
                             const PkdArchive* characterArchive, RasterWave* wave,
                             const AnimationState* animation, SaveRecord* record) {
    if (batch_ != nullptr || batch == nullptr || clock == nullptr || characterArchive == nullptr ||
        wave == nullptr || animation == nullptr || record == nullptr) {
        return false;
    }
    const uint32_t start = clock->now();
    for (CharacterSlot& slot : slots_) {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (!slot.grids[channel].create(batch, kColumns, kRows) ||
                !slot.shadows[channel].createShadowOf(batch, slot.grids[channel])) {
                return false;
            }
        }
        resetSlot(slot);
    }
    logLine(formatText("CHR_INIT %d ms", millisecondsSince(*clock, start)));
    batch_ = batch;
    clock_ = clock;
    archive_ = characterArchive;
    wave_ = wave;
    animation_ = animation;
    record_ = record;
    return true;
}

// Clears display and transition state but keeps loaded images and file names.
void CharacterLayers::resetSlot(CharacterSlot& slot) {
    slot.current = 0;
    slot.visible = false;
    slot.shadowFlag = true;
    slot.position = 0;
    slot.change = {};
    slot.fade = {};
    slot.slide = {};
    slot.turn = {};
}

int CharacterLayers::slotIndex(const std::string& word) {
    if (word == "A") {
        return 0;
    }
    if (word == "B") {
        return 1;
    }
    if (word == "C") {
        return 2;
    }
    return -1;
}

// Bit i stands for slot i, e.g. "AC" gives 1|4 = 5. Letters must be in the table's order, so "CA"
// gives 0.
unsigned CharacterLayers::slotMask(const std::string& word) {
    struct Group {
        const char* word;
        unsigned mask;
    };
    static constexpr Group kGroups[] = {{"A", 1},  {"B", 2},  {"C", 4},  {"AB", 3},
                                        {"BC", 6}, {"AC", 5}, {"ABC", 7}};
    for (const Group& g : kGroups) {
        if (word == g.word) {
            return g.mask;
        }
    }
    return 0;
}

// On an unknown word `out` is left as it was.
bool CharacterLayers::directionOf(const std::string& word, Direction& out) {
    struct Word {
        const char* word;
        Direction direction;
    };
    static constexpr Word kWords[] = {{"top", Direction::Top},
                                      {"bottom", Direction::Bottom},
                                      {"left", Direction::Left},
                                      {"right", Direction::Right}};
    for (const Word& w : kWords) {
        if (word == w.word) {
            out = w.direction;
            return true;
        }
    }
    return false;
}

bool CharacterLayers::loadCharacter(int slot, int channel, const std::string& path) {
    // The release check only asserts; the test below also returns false for these cases and for a
    // layer not yet created.
    assert(validSlot(slot) && channel >= 0 && channel < kChannels && "character slot out of range");
    if (!validSlot(slot) || channel < 0 || channel >= kChannels || clock_ == nullptr) {
        return false;
    }
    // Both timings are reset first, so a cache hit or an early failure reports 0 ms.
    diskMs_ = 0;
    vramMs_ = 0;
    CharacterSlot& s = slots_[slot];
    // The cache is per channel: loading the same path that channel already holds skips decoding.
    if (s.fileName[channel] == path) {
        report("@chr_load PNG load cache.");
        return true;
    }
    const uint32_t start = clock_->now();
    const int decoded = image_.LoadPng(path, *archive_);
    const uint32_t decodedAt = clock_->now();
    diskMs_ = static_cast<int32_t>(decodedAt - start);
    // A failed decode leaves the channel's previous image and file name in place.
    if (decoded != 0) {
        logLine(formatText("PNG Load failed. -> %s", path.c_str()), kLoaderSource, /*line=*/0);
        return false;
    }
    // The path is recorded before tiling, so it stays set even when loadImage fails.
    s.fileName[channel] = path;
    const bool tiled = s.grids[channel].loadImage(image_.Pixels(), image_.Width(), image_.Height(),
                                                  static_cast<int>(image_.pitch()));
    vramMs_ = millisecondsSince(*clock_, decodedAt);
    if (!tiled) {
        logLine(formatText("PNG Load failed. -> %s", path.c_str()), kLoaderSource, /*line=*/0);
        return false;
    }
    return true;
}

bool CharacterLayers::commandLoad(int slot, const std::string& name) {
    if (!validSlot(slot)) {
        return false;
    }
    CharacterSlot& s = slots_[slot];
    // New images always go to the hidden channel, so the picture on screen stays until a change,
    // fade, slide-in, turn or swap shows it.
    const int channel = s.hidden();
    const bool loaded = loadCharacter(slot, channel, kPathPrefix + name);
    if (loaded) {
        report(formatText("@chr_load. no(%d) channel(%d) : %s (DISK %dms/VRAM %dms)", slot, channel,
                          name.c_str(), diskMs_, vramMs_));
        s.savedName[channel] = name;
        if (record_ != nullptr) {
            record_->setCharacterName(slot, channel, name);
            // savedName is taken back from the record, so it always matches what a save will
            // store.
            s.savedName[channel] = record_->characterName(slot, channel);
        }
    } else {
        report(
            formatText("@chr_load failed. no(%d) channel(%d) : %s", slot, channel, name.c_str()));
    }
    return loaded;
}

// The animation buffer number selects a slot and channel through AnimationState; otherwise this is
// the same as commandLoad.
bool CharacterLayers::commandAnimationLoad(int buffer, const std::string& name) {
    if (!AnimationState::validBuffer(buffer)) {
        return false;
    }
    const int slot = AnimationState::slotOf(buffer);
    const int channel = AnimationState::channelOf(buffer);
    const bool loaded = loadCharacter(slot, channel, kPathPrefix + name);
    if (loaded) {
        report(formatText("@anime_load. ANIME_NO(%d) [CHR(%d) BUFFER(%d)] : %s", buffer, slot,
                          channel, name.c_str()));
        CharacterSlot& s = slots_[slot];
        s.savedName[channel] = name;
        if (record_ != nullptr) {
            record_->setCharacterName(slot, channel, name);
            s.savedName[channel] = record_->characterName(slot, channel);
        }
    } else {
        report(formatText("@anime_load failed. ANIME_NO(%d) [CHR(%d) BUFFER(%d)] : %s", buffer,
                          slot, channel, name.c_str()));
    }
    return loaded;
}

// For 400 ms, rate is 0.6375 per ms while the new picture rises over 400 ms. After that the old
// picture falls over halfRemaining, 200 ms, at rate2 1.275. With d of 1, halfRemaining is 0 and
// rate2 is 0.
bool CharacterLayers::commandChange(int slot, int32_t durationMs) {
    if (!validSlot(slot)) {
        return false;
    }
    CharacterSlot& s = slots_[slot];
    const int32_t d = std::max(durationMs, 0);
    CharacterSlot::Change& c = s.change;
    c.remaining = d;
    // A change without a duration still needs a rate that marks it as running; it then ends on
    // the next frame with the new picture opaque at once.
    c.rate = d > 0 ? 255.0f / static_cast<float>(d) : 255.0f;
    c.newAlpha = 0;
    c.halfRemaining = d / 2;
    c.oldAlpha = 255;
    c.rate2 = c.halfRemaining > 0 ? 255.0f / static_cast<float>(c.halfRemaining) : 0.0f;
    s.visible = true;
    // The incoming picture starts fully transparent on the hidden channel.
    s.grids[s.hidden()].setAlpha(0);
    changeRunning_ = true;
    return true;
}

// A fade-in first shows the hidden channel, so it brings in the most recently loaded picture from
// alpha 0.
bool CharacterLayers::commandFadeIn(unsigned mask, int32_t durationMs) {
    for (int i = 0; i < kSlots; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        CharacterSlot& s = slots_[i];
        s.current = s.hidden();
        s.fade.active = true;
        s.fade.elapsed = 0;
        // Without a duration the fade is over once the next frame has passed.
        s.fade.remaining = durationMs > 0 ? durationMs : -1;
        s.fade.rate = durationMs > 0 ? 255.0f / static_cast<float>(durationMs) : 255.0f;
        s.fade.alpha = 0;
        s.visible = true;
        s.grids[s.current].setAlpha(0);
    }
    // Only when the mask is exactly slot "B" and an animation runs: the buffer grids of slots 1
    // and up go to alpha 0, and both "B" and "C" are marked visible.
    if (mask == 2 && animation_ != nullptr && animation_->running()) {
        setBufferAlpha(0);
        slots_[1].visible = true;
        slots_[2].visible = true;
    }
    fadeRunning_ = true;
    return true;
}

// A fade-out keeps the shown channel and counts down from 255 with a negative rate; stepFade hides
// the slot when it ends.
bool CharacterLayers::commandFadeOut(unsigned mask, int32_t durationMs) {
    for (int i = 0; i < kSlots; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        CharacterSlot& s = slots_[i];
        s.fade.active = true;
        s.fade.elapsed = 0;
        s.fade.remaining = durationMs > 0 ? durationMs : -1;
        s.fade.rate = durationMs > 0 ? -255.0f / static_cast<float>(durationMs) : -255.0f;
        s.fade.alpha = 0;
        s.visible = true;
        s.grids[s.current].setAlpha(255);
    }
    if (mask == 2 && animation_ != nullptr && animation_->running()) {
        setBufferAlpha(0);
        slots_[1].visible = true;
        slots_[2].visible = true;
    }
    fadeRunning_ = true;
    return true;
}

// Callers validate the slot; this only records the path and raises slideRunning_.
bool CharacterLayers::startSlide(int slot, int32_t startX, int32_t startY, int32_t endX,
                                 int32_t endY, int32_t distance, int32_t speed, bool slideOut) {
    CharacterSlot& s = slots_[slot];
    CharacterSlot::Slide& sl = s.slide;
    sl.active = true;
    sl.startX = startX;
    sl.startY = startY;
    sl.endX = endX;
    sl.endY = endY;
    sl.x = startX;
    sl.y = startY;
    sl.elapsed = 0;
    // Speeds are pixels per 10 ms; a speed of 0 or less arrives at once.
    sl.duration = speed > 0 ? distance / speed * 10 : 0;
    sl.slideOut = slideOut;
    slideRunning_ = true;
    s.visible = true;
    return true;
}

bool CharacterLayers::commandSlideIn(int slot, Direction from, int32_t position, int32_t speed) {
    if (!validSlot(slot) || !validPosition(position)) {
        return false;
    }
    CharacterSlot& s = slots_[slot];
    s.position = position;
    // kPositionX gives the screen x of each standing position.
    const int32_t x = kPositionX[position];
    int32_t startX = x;
    int32_t startY = 0;
    int32_t distance = 0;
    // "top" rises from below the screen and "bottom" comes down from above, as scripts
    // written for this engine expect.
    switch (from) {
    case Direction::Top:
        startY = kOffBottom;
        distance = kOffBottom;
        break;
    case Direction::Bottom:
        startY = kOffTop;
        distance = -kOffTop;
        break;
    case Direction::Left:
        startX = kOffLeft;
        distance = std::abs(x - kOffLeft);
        break;
    case Direction::Right:
        startX = kOffRight;
        distance = std::abs(kOffRight - x);
        break;
    }
    // The slide-in shows the hidden channel at full alpha, so the newly loaded picture is the one
    // that enters.
    s.current = s.hidden();
    s.grids[s.current].setAlpha(255);
    return startSlide(slot, startX, startY, x, 0, distance, speed, /*slideOut=*/false);
}

bool CharacterLayers::commandSlideOut(int slot, Direction to, int32_t speed) {
    if (!validSlot(slot)) {
        return false;
    }
    CharacterSlot& s = slots_[slot];
    // An invalid stored position falls back to the x of position 0.
    const int32_t x = kPositionX[validPosition(s.position) ? s.position : 0];
    int32_t endX = x;
    int32_t endY = 0;
    int32_t distance = 0;
    switch (to) {
    case Direction::Top:
        endY = kOffTop;
        distance = kOffBottomOut;
        break;
    case Direction::Bottom:
        endY = kOffBottomOut;
        distance = kOffBottomOut;
        break;
    case Direction::Left:
        endX = kOffLeft;
        distance = std::abs(x - kOffLeft);
        break;
    case Direction::Right:
        endX = kOffRight;
        distance = std::abs(kOffRight - x);
        break;
    }
    // The slide-out moves the shown picture; updateSlides empties the slot when it arrives.
    s.grids[s.current].setAlpha(255);
    return startSlide(slot, x, 0, endX, endY, distance, speed, /*slideOut=*/true);
}

bool CharacterLayers::commandMove(int slot, int32_t position, int32_t speed) {
    if (!validSlot(slot) || !validPosition(position)) {
        return false;
    }
    CharacterSlot& s = slots_[slot];
    const int32_t from = kPositionX[validPosition(s.position) ? s.position : 0];
    const int32_t to = kPositionX[position];
    // The position is stored before the slide starts, so a later command already sees the target.
    s.position = position;
    s.grids[s.current].setAlpha(255);
    return startSlide(slot, from, 0, to, 0, std::abs(to - from), speed, /*slideOut=*/false);
}

bool CharacterLayers::commandTurn(unsigned mask, int32_t durationMs) {
    for (int i = 0; i < kSlots; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        CharacterSlot& s = slots_[i];
        // The incoming channel is made opaque now because updateTurns draws it for the second
        // half.
        s.grids[s.hidden()].setAlpha(255);
        s.turn.active = true;
        s.turn.elapsed = 0;
        s.turn.duration = std::max(durationMs, 0);
    }
    turnRunning_ = true;
    return true;
}

bool CharacterLayers::commandRaster(bool withBackground, float rowStep, float amplitude,
                                    float durationMs, float fourth) {
    if (wave_ == nullptr) {
        return false;
    }
    // The four values are passed on unchanged. The record's raster flags are only raised here,
    // never cleared.
    wave_->start(rowStep, amplitude, durationMs, fourth,
                 withBackground ? RasterWave::Target::Both : RasterWave::Target::Characters);
    if (record_ != nullptr) {
        record_->setCharacterRaster(true);
        if (withBackground) {
            record_->setBackgroundRaster(true);
        }
    }
    return true;
}

// The setters below ignore an invalid slot or position without a report.
void CharacterLayers::setPosition(int slot, int32_t position) {
    if (validSlot(slot) && validPosition(position)) {
        slots_[slot].position = position;
    }
}

void CharacterLayers::setVisible(int slot, bool visible) {
    if (validSlot(slot)) {
        slots_[slot].visible = visible;
    }
}

void CharacterLayers::swapScreen(int slot) {
    if (validSlot(slot)) {
        slots_[slot].current = slots_[slot].hidden();
    }
}

void CharacterLayers::setShadowFlag(int slot, bool on) {
    if (validSlot(slot)) {
        slots_[slot].shadowFlag = on;
    }
}

// Slot 0 is left alone; every channel of each later slot is set.
void CharacterLayers::setBufferAlpha(int32_t alpha) {
    for (int slot = 1; slot < kSlots; ++slot) {
        for (TileGrid& grid : slots_[slot].grids) {
            grid.setAlpha(alpha);
        }
    }
}

// The cached file name is cleared too, so loading the same image again decodes it afresh.
void CharacterLayers::clearChannel(int slot, int channel) {
    if (!validSlot(slot) || channel < 0 || channel >= kChannels) {
        return;
    }
    CharacterSlot& s = slots_[slot];
    s.grids[channel].clearImage();
    s.fileName[channel].clear();
    s.savedName[channel].clear();
    if (record_ != nullptr) {
        record_->setCharacterName(slot, channel, "");
    }
}

void CharacterLayers::clearShownChannels() {
    for (int slot = 0; slot < kSlots; ++slot) {
        clearChannel(slot, slots_[slot].current);
    }
}

// Rebuilds the slot's draw record for this frame from its resting state. The slot index is not
// checked, so callers pass 0 up to kSlots - 1.
void CharacterLayers::standing(int slot, int32_t alpha) {
    const CharacterSlot& s = slots_[slot];
    Drawn& d = drawn_[slot];
    d = {};
    d.on = s.visible;
    d.slot = slot;
    d.channel = s.current;
    d.alpha = alpha;
    d.x = static_cast<float>(kPositionX[validPosition(s.position) ? s.position : 0]);
    d.wave = wave_ != nullptr && wave_->charactersOn;
}

// One kind advances per frame, in the order slides, changes, turns, fades; e.g. a fade started
// during a slide waits until every slide ends. The result is true only on the frame that kind
// finishes.
bool CharacterLayers::update(const SceneTiming& timing) {
    if (slideRunning_) {
        return updateSlides(timing);
    }
    if (changeRunning_) {
        return updateChanges(timing);
    }
    if (turnRunning_) {
        return updateTurns(timing);
    }
    return updateFades(timing, animation_ != nullptr && animation_->running());
}

// Every slot is drawn at full alpha and without the raster wave while any slide runs.
bool CharacterLayers::updateSlides(const SceneTiming& timing) {
    bool allDone = true;
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        CharacterSlot::Slide& sl = s.slide;
        standing(i, 255);
        drawn_[i].wave = false;
        if (!sl.active) {
            continue;
        }
        if (sl.duration > 0) {
            // Whole pixels, truncated, never past the end.
            const int64_t elapsed = std::min(sl.elapsed, sl.duration);
            // From -512 to 200 over 850 ms, at 425 ms elapsed x is -512 + 712 * 425 / 850 = -156.
            sl.x = sl.startX +
                   static_cast<int32_t>(int64_t{sl.endX - sl.startX} * elapsed / sl.duration);
            sl.y = sl.startY +
                   static_cast<int32_t>(int64_t{sl.endY - sl.startY} * elapsed / sl.duration);
        } else {
            sl.x = sl.endX;
            sl.y = sl.endY;
        }
        drawn_[i].x = static_cast<float>(sl.x);
        drawn_[i].y = static_cast<float>(sl.y);
        // Time advances after the position is taken, so the end position is drawn on the frame
        // that finishes the slide.
        if (sl.elapsed >= sl.duration) {
            sl.active = false;
            sl.duration = 0;
            if (sl.slideOut) {
                // The slot is left empty: its other channel is cleared and shown.
                clearChannel(i, s.hidden());
                s.current = s.hidden();
                sl.slideOut = false;
            }
            continue;
        }
        allDone = false;
        if (!timing.suspended) {
            // The step is sized to the whole duration, so under skipping one step completes the
            // slide.
            sl.elapsed = std::min(sl.duration, sl.elapsed + stepOf(timing, sl.duration));
        }
    }
    if (allDone) {
        slideRunning_ = false;
        return true;
    }
    return false;
}

bool CharacterLayers::updateChanges(const SceneTiming& timing) {
    bool allDone = true;
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        CharacterSlot::Change& c = s.change;
        standing(i, 255);
        // A rate of 0 means no change is running for this slot.
        if (c.rate == 0) {
            continue;
        }
        // The new picture rises as remaining falls: for 400 ms with 100 left, 255 - 63.75 gives
        // alpha 191. Once remaining passes 0 the value goes above 255 and clampAlpha caps it.
        c.newAlpha = 255.0f - static_cast<float>(c.remaining) * c.rate;
        drawn_[i].alpha = clampAlpha(c.oldAlpha);
        drawn_[i].overlay = true;
        drawn_[i].overlayChannel = s.hidden();
        drawn_[i].overlayAlpha = clampAlpha(c.newAlpha);
        if (!timing.suspended) {
            if (c.remaining > 0) {
                c.remaining -= stepOf(timing, c.remaining);
            } else {
                c.halfRemaining -= stepOf(timing, c.halfRemaining);
                c.oldAlpha = static_cast<float>(c.halfRemaining) * c.rate2;
                if (c.halfRemaining <= 0) {
                    c.rate = 0;
                    // Once the old picture is gone the new channel becomes the shown one and the
                    // overlay stops.
                    s.current = s.hidden();
                }
            }
        }
        allDone = allDone && c.rate == 0;
    }
    if (allDone) {
        changeRunning_ = false;
        return true;
    }
    return false;
}

bool CharacterLayers::updateTurns(const SceneTiming& timing) {
    bool allDone = true;
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        CharacterSlot::Turn& t = s.turn;
        standing(i, 255);
        if (!t.active) {
            continue;
        }
        // The old picture narrows to nothing, then the new one widens from nothing.
        const float progress =
            t.duration > 0 ? std::min(1.0f, static_cast<float>(t.elapsed) / t.duration) : 1.0f;
        if (progress < 0.5f) {
            drawn_[i].scale = 1.0f - 2.0f * progress;
        } else {
            drawn_[i].channel = s.hidden();
            drawn_[i].scale = 2.0f * progress - 1.0f;
        }
        drawn_[i].wave = false;
        if (t.elapsed >= t.duration) {
            t.active = false;
            // The channel that widened in becomes the shown one.
            s.current = s.hidden();
            continue;
        }
        allDone = false;
        if (!timing.suspended) {
            t.elapsed = std::min(t.duration, t.elapsed + stepOf(timing, t.duration - t.elapsed));
        }
    }
    if (allDone) {
        turnRunning_ = false;
        return true;
    }
    return false;
}

int32_t CharacterLayers::stepFade(CharacterSlot& s, const SceneTiming& timing) {
    CharacterSlot::Fade& f = s.fade;
    // Time is advanced before alpha is taken, so even the first frame of a fade has moved.
    if (!timing.suspended) {
        if (timing.endingSequence) {
            f.elapsed += timing.frameDelta;
        } else if (timing.skipsEffects()) {
            f.elapsed = std::max(f.remaining, f.elapsed + timing.frameDelta);
        } else {
            f.elapsed += timing.fastDelta();
        }
    }
    const float elapsed = static_cast<float>(f.elapsed);
    // Fading in over 500 ms, 250 ms elapsed gives 127.5; fading out gives 255 - 127.5. A
    // zero-duration fade takes one frame's time times 255, which clamps to 255 or falls to 0.
    f.alpha = f.rate > 0 ? f.rate * elapsed : 255.0f + f.rate * elapsed;
    if (f.alpha < 1) {
        f.alpha = 0;
    }
    const int32_t alpha = clampAlpha(f.alpha);
    if (!timing.suspended) {
        if (timing.endingSequence) {
            f.remaining -= timing.frameDelta;
        } else if (timing.skipsEffects()) {
            f.remaining = -1;
        } else {
            f.remaining -= timing.fastDelta();
        }
    }
    // remaining starts at -1 for a zero duration, and skipping forces it to -1, so either ends the
    // fade on this call.
    if (f.remaining < 0) {
        f.active = false;
        if (f.rate < 0) {
            // Only a fade-out hides the slot when it ends.
            s.visible = false;
        }
        f.rate = 0;
        // The picture keeps the alpha the fade ended on for a later ordinary draw.
        f.alpha = f.alpha >= 255 ? 255 : f.alpha;
    }
    return alpha;
}

bool CharacterLayers::updateFades(const SceneTiming& timing, bool animation) {
    bool anyActive = false;
    // Slots with no running fade draw fully opaque.
    int32_t alphas[kSlots] = {255, 255, 255};
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        if (fadeRunning_ && s.fade.active) {
            alphas[i] = stepFade(s, timing);
            // Only fades still active after this step keep the fade running.
            anyActive = anyActive || s.fade.active;
        } else if (animation && i > 0) {
            // The animation keeps the alpha its last fade left.
            alphas[i] = clampAlpha(s.fade.alpha);
        }
        standing(i, alphas[i]);
    }
    if (animation) {
        // Slots "B" and "C" give their place to the buffer on show, drawn at the position of
        // its own slot with the fade alpha of slot "B".
        const int32_t buffer = animation_->shownBuffer();
        drawn_[1].on = false;
        drawn_[2].on = false;
        // With no buffer shown both "B" and "C" draw nothing. Otherwise record 1 draws the
        // buffer's slot and channel at that slot's position.
        if (buffer >= 0) {
            const int s = AnimationState::slotOf(buffer);
            standing(1, alphas[1]);
            drawn_[1].on = slots_[s].visible;
            drawn_[1].slot = s;
            drawn_[1].channel = AnimationState::channelOf(buffer);
            drawn_[1].x = static_cast<float>(
                kPositionX[validPosition(slots_[s].position) ? slots_[s].position : 0]);
        }
    }
    // True only on the frame the last running fade ends; false when nothing was fading.
    if (fadeRunning_ && !anyActive) {
        fadeRunning_ = false;
        return true;
    }
    return false;
}

bool CharacterLayers::drawPicture(const Drawn& d, int channel, int32_t alpha, float quakeX,
                                  float quakeY) {
    TileGrid& grid = slots_[d.slot].grids[channel];
    if (alpha <= 0) {
        // A picture at alpha 0 covers nothing; its tiles keep 0 for the next draw.
        grid.setAlpha(0);
        return true;
    }
    const float x = d.x + quakeX;
    const float y = d.y + quakeY;
    // For a turn, each tile's left and right edges are pulled toward the picture's centre x +
    // kWidth / 2, and rows keep their height. At scale 0.5 the picture's left edge moves to centre
    // - kWidth / 4.
    if (d.scale != 1.0f) {
        grid.setAlpha(alpha);
        const float centre = x + kWidth / 2.0f;
        const float scale = std::max(0.0f, d.scale);
        // At scale 0 nothing is drawn, and that counts as success.
        if (scale <= 0) {
            return true;
        }
        bool ok = true;
        constexpr float kTile = TileGrid::kTileSize;
        for (int row = 0; row < kRows; ++row) {
            const float top = y + static_cast<float>(row) * kTile;
            for (int column = 0; column < kColumns; ++column) {
                const float left = centre + (x + column * kTile - centre) * scale;
                const float right = left + kTile * scale;
                ok = grid.tile(column, row)
                         .drawCorners({left, top}, {right, top}, {left, top + kTile},
                                      {right, top + kTile}) &&
                     ok;
            }
        }
        return ok;
    }
    if (d.wave && wave_ != nullptr) {
        // The wave supplies one offset per row boundary, so there is one more than there are rows.
        float offsets[kRows + 1];
        wave_->rowOffsets(offsets, kRows + 1);
        return grid.drawRaster(x, y, alpha, offsets);
    }
    return grid.draw(x, y, alpha);
}

// Shadows come first, for visible unscaled records only, so none show while a turn narrows or
// widens. Pictures then draw in slot order with the change overlay above its base. Any failed draw
// makes the result false, but drawing carries on.
bool CharacterLayers::draw(float quakeX, float quakeY, bool drawShadows) {
    if (batch_ == nullptr) {
        return false;
    }
    bool ok = true;
    if (drawShadows) {
        for (const Drawn& d : drawn_) {
            if (d.on && d.scale == 1.0f) {
                ok = slots_[d.slot].shadows[d.channel].drawShadow(d.x + quakeX, d.y + quakeY) && ok;
            }
        }
    }
    for (const Drawn& d : drawn_) {
        if (!d.on) {
            continue;
        }
        ok = drawPicture(d, d.channel, d.alpha, quakeX, quakeY) && ok;
        if (d.overlay) {
            ok = drawPicture(d, d.overlayChannel, d.overlayAlpha, quakeX, quakeY) && ok;
        }
    }
    return ok;
}

// Transition state is dropped and all grids return to alpha 255. Shown channels are not switched,
// so a change cut short keeps its old picture.
void CharacterLayers::cancelTransitions() {
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        s.change = {};
        s.fade = {};
        s.slide = {};
        s.turn = {};
        for (TileGrid& grid : s.grids) {
            grid.setAlpha(255);
        }
        standing(i, 255);
    }
    changeRunning_ = false;
    fadeRunning_ = false;
    slideRunning_ = false;
    turnRunning_ = false;
}

// Image names are not written here; load and clearChannel keep them current in the record.
void CharacterLayers::snapshot(SaveRecord& record) const {
    for (int i = 0; i < kSlots; ++i) {
        const CharacterSlot& s = slots_[i];
        record.setCharacterShownChannel(i, s.current);
        for (int channel = 0; channel < kChannels; ++channel) {
            record.setCharacterAlpha(i, channel, s.channelAlpha(channel));
        }
        record.setCharacterPosition(i, s.position);
        record.setCharacterVisible(i, s.visible);
    }
}

bool CharacterLayers::restore(const SaveRecord& record) {
    cancelTransitions();
    bool ok = true;
    for (int i = 0; i < kSlots; ++i) {
        CharacterSlot& s = slots_[i];
        for (int channel = 0; channel < kChannels; ++channel) {
            const std::string name = record.characterName(i, channel);
            // A read record names its own images: the cache must not stand in for them.
            s.fileName[channel].clear();
            if (name.empty()) {
                s.grids[channel].clearImage();
            } else {
                ok = loadCharacter(i, channel, kPathPrefix + name) && ok;
            }
            s.savedName[channel] = name;
        }
        // Any stored shown channel other than 1 becomes 0.
        s.current = record.characterShownChannel(i) == 1 ? 1 : 0;
        const int32_t position = record.characterPosition(i);
        s.position = validPosition(position) ? position : 0;
        s.visible = record.characterVisible(i);
        standing(i, 255);
    }
    return ok;
}

// Only the image grids are released; batch_ and the other pointers keep their values, so create
// still refuses to run again.
void CharacterLayers::release() {
    for (CharacterSlot& slot : slots_) {
        for (TileGrid& grid : slot.grids) {
            grid.release();
        }
    }
}

// While a LogSource is alive, reports carry its script file name and line.
void CharacterLayers::report(const std::string& message) const {
    if (logFile_.empty()) {
        logLine(message);
    } else {
        logLine(message, logFile_, logLine_);
    }
}

} // namespace kagami
