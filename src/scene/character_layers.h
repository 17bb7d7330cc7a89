#pragma once

#include "resource/image_buffer.h"
#include "scene/character_slot.h"
#include "scene/scene_timing.h"

#include <cstdint>
#include <string>

namespace kagami {

class AnimationState;
class Clock;
class PkdArchive;
class QuadBatch;
class RasterWave;
class SaveRecord;

// The character layer of the scene: the three slots "A", "B", "C", the five standing positions,
// the character image loader with its cache, and the crossfades, fades, slides and turns that
// bring a slot's hidden picture forward. Part of the game object, created once at start-up; the
// script's command handlers call the command* operations, the scenario's drawing procedure
// calls update and then draw once per frame. The sprite animation borrows slots "B" and "C"
// as its four picture buffers and is drawn from here while it runs.
class CharacterLayers {
public:
    static constexpr int kSlots = 3;
    static constexpr int kChannels = CharacterSlot::kChannels;
    static constexpr int kColumns = 32;
    static constexpr int kRows = 38;
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 600;
    static constexpr int kPositions = 5;
    // The x of a standing character's left edge at each position; its top is at y = 0.
    static constexpr int32_t kPositionX[kPositions] = {-86, 0, 144, 288, 376};

    enum class Direction { Top, Bottom, Left, Right };

    CharacterLayers() = default;
    CharacterLayers(const CharacterLayers&) = delete;
    CharacterLayers& operator=(const CharacterLayers&) = delete;

    // Creates both channels of every slot with their shadows and resets the slots (logs
    // "CHR_INIT %d ms"). Images are read from characterArchive; wave is the raster wave shared
    // with the background, animation the sprite animation drawn in place of slots "B" and "C",
    // record the live save record that the loads write their names into. Everything passed in
    // must outlive the layer. False when called twice or a grid cannot be created.
    bool create(QuadBatch* batch, const Clock* clock, const PkdArchive* characterArchive,
                RasterWave* wave, const AnimationState* animation, SaveRecord* record);

    // Slot words: "A", "B", "C" name one slot (0..2); -1 for any other word.
    static int slotIndex(const std::string& word);
    // Slot groups for the commands that act on several slots: the single words and "AB", "BC",
    // "AC", "ABC", as a bit mask (bit 0 = "A"); 0 for any other word.
    static unsigned slotMask(const std::string& word);
    // "top", "bottom", "left", "right"; false for any other word.
    static bool directionOf(const std::string& word, Direction& out);
    static bool validPosition(int32_t position) { return position >= 0 && position < kPositions; }

    // Decodes the PNG at path into a channel of a slot. A path equal byte for byte to the one
    // last loaded into that channel is taken from the cache (in every game mode): nothing is
    // decoded and both timing figures are 0. A file that cannot be decoded logs an error naming
    // it and returns false; the channel keeps its old picture and cache name.
    bool loadCharacter(int slot, int channel, const std::string& path);
    int32_t diskMs() const { return diskMs_; }
    int32_t vramMs() const { return vramMs_; }

    // The commands take checked arguments (slot 0..2, a non-empty mask, position 0..4); the
    // handlers log the argument errors. The waiting ones return true: the handler then sets
    // sceneBusy and ScriptWait 4, and update reports when to clear it.

    // "@chr_load slot,name": "CHR\" + name into the hidden channel, with its report lines; on
    // success the channel's saved name (and the record's) becomes name.
    bool commandLoad(int slot, const std::string& name);
    // Loads into a given channel with the animation's report lines (buffer n = slot n div 2 +
    // 1, channel n mod 2).
    bool commandAnimationLoad(int buffer, const std::string& name);
    // "@chr_change": crossfade of durationMs to the hidden channel, then the old picture fades
    // out in half that time. 0 or less ends on the next frame.
    bool commandChange(int slot, int32_t durationMs);
    // "@chr_fade_in" / "@chr_fade_out" on the slots of a mask. 0 or less ends on the next frame.
    bool commandFadeIn(unsigned mask, int32_t durationMs);
    bool commandFadeOut(unsigned mask, int32_t durationMs);
    // "@chr_slide_in": the hidden channel slides in from a direction to a position at speed
    // pixels per 10 ms. A speed of 0 or less arrives at once (on the next frame).
    bool commandSlideIn(int slot, Direction from, int32_t position, int32_t speed);
    // "@chr_slide_out": the shown channel slides off the screen; at its end the slot is empty.
    bool commandSlideOut(int slot, Direction to, int32_t speed);
    // "@chr_move": slides horizontally to a new position.
    bool commandMove(int slot, int32_t position, int32_t speed);
    // "@chr_turn": the slots of the mask turn about their vertical axis to the hidden channel
    // in durationMs (0 or less: on the next frame).
    bool commandTurn(unsigned mask, int32_t durationMs);
    // "@chr_raster" (characters) and "@all_raster" (characters and background): starts the
    // shared wave and records the raster flags. Always waits.
    bool commandRaster(bool withBackground, float rowStep, float amplitude, float durationMs,
                       float fourth);
    // The commands that act at once.
    void setPosition(int slot, int32_t position);
    void setVisible(int slot, bool visible);
    void swapScreen(int slot);
    void setShadowFlag(int slot, bool on);
    // Every tile of both channels of slots "B" and "C" (the animation buffers) to alpha.
    void setBufferAlpha(int32_t alpha);

    // Clears a channel to transparent and forgets its cache and saved names (so a later load of
    // the same file decodes it again).
    void clearChannel(int slot, int channel);
    // After a wipe-out: the shown channel of every slot is cleared.
    void clearShownChannels();

    // The per-frame clock work, run before draw: exactly one of the slides, the crossfades,
    // the turns, the animation or the fades, in that order of priority. Returns true when the
    // running transition ended this frame (the caller clears sceneBusy). A suspended frame
    // moves no clock.
    bool update(const SceneTiming& timing);
    // Draws the slots as update left them, shifted by the quake offsets; the shadows only when
    // drawShadows (the memories selection screen). False when a quad failed to draw.
    bool draw(float quakeX, float quakeY, bool drawShadows);

    // Stops every transition and the clocks (a loaded save, leaving the scenario).
    void cancelTransitions();
    // Copies the fields the text command records into the record: per slot the shown channel,
    // the channel alphas, the position and visible.
    void snapshot(SaveRecord& record) const;
    // Rebuilds the slots from a record: stops every transition, sets shown channel, position
    // and visible, and reloads "CHR\" + name into every channel with a name (clearing the
    // others). True when every named image loaded.
    bool restore(const SaveRecord& record);

    // Gives every texture back to the device (at shutdown).
    void release();

    // Where the report lines come from (the command's script file and line), or none.
    void setLogSource(const std::string& fileName, int line) {
        logFile_ = fileName;
        logLine_ = line;
    }

    const CharacterSlot& slot(int index) const { return slots_[index]; }
    CharacterSlot& slot(int index) { return slots_[index]; }
    bool changeRunning() const { return changeRunning_; }
    bool fadeRunning() const { return fadeRunning_; }
    bool slideRunning() const { return slideRunning_; }
    bool turnRunning() const { return turnRunning_; }
    bool busy() const { return changeRunning_ || fadeRunning_ || slideRunning_ || turnRunning_; }

    // What draw puts on screen for a slot this frame (for tests and the drawing itself).
    struct Drawn {
        bool on = false;
        int slot = 0;    // whose grids
        int channel = 0; // the picture drawn
        int32_t alpha = 255;
        float x = 0;
        float y = 0;
        bool wave = false;    // drawn as the raster wave
        float scale = 1;      // horizontal scale about the picture's centre (turns)
        bool overlay = false; // a second picture above (the new one of a crossfade)
        int overlayChannel = 0;
        int32_t overlayAlpha = 0;
    };
    const Drawn& drawn(int slot) const { return drawn_[slot]; }

private:
    void report(const std::string& message) const;
    void resetSlot(CharacterSlot& slot);
    bool startSlide(int slot, int32_t startX, int32_t startY, int32_t endX, int32_t endY,
                    int32_t distance, int32_t speed, bool slideOut);
    bool updateSlides(const SceneTiming& timing);
    bool updateChanges(const SceneTiming& timing);
    bool updateTurns(const SceneTiming& timing);
    // Steps a slot's fade and returns the alpha it is drawn with this frame.
    int32_t stepFade(CharacterSlot& slot, const SceneTiming& timing);
    bool updateFades(const SceneTiming& timing, bool animation);
    void standing(int slot, int32_t alpha);
    bool drawPicture(const Drawn& d, int channel, int32_t alpha, float quakeX, float quakeY);

    CharacterSlot slots_[kSlots];
    Drawn drawn_[kSlots];
    bool changeRunning_ = false;
    bool fadeRunning_ = false;
    bool slideRunning_ = false;
    bool turnRunning_ = false;

    QuadBatch* batch_ = nullptr;
    const Clock* clock_ = nullptr;
    const PkdArchive* archive_ = nullptr;
    RasterWave* wave_ = nullptr;
    const AnimationState* animation_ = nullptr;
    SaveRecord* record_ = nullptr;
    ImageBuffer image_;
    int32_t diskMs_ = 0;
    int32_t vramMs_ = 0;
    std::string logFile_;
    int logLine_ = 0;
};

} // namespace kagami
