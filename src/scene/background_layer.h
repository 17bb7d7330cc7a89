#pragma once

#include "render/tile_grid.h"
#include "resource/image_buffer.h"
#include "scene/scene_timing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kagami {

class Clock;
class PkdArchive;
class QuadBatch;
class RasterWave;
class SaveRecord;

// The lowest layer of the scene: two 800 x 600 image channels, one shown and one that the next
// image is loaded into, and the transitions that bring the hidden one forward (cut, crossfade,
// scroll, three-band wipe) plus the raster wave. Part of the game object, created once at
// start-up; the script's command handlers call the command* operations, and the scenario's
// drawing procedure calls update and then draw once per frame.
class BackgroundLayer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kColumns = 50;
    static constexpr int kRows = 38;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    // The save data keeps each channel's name in a 64-byte text field.
    static constexpr size_t kSavedNameLength = 63;

    enum class ScrollDirection : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

    // "@bg_change": the hidden channel fades in over the shown one (or the shown channel 1 fades
    // out over channel 0).
    struct Crossfade {
        bool on = false;
        int32_t remaining = 0; // ms
        float alpha = 0;       // channel 1's tile alpha last set
        float rate = 0;        // alpha per ms
    };
    // "@bg_scroll": both channels move together until the new one covers the screen.
    struct Scroll {
        bool on = false;
        float offset = 0; // px moved so far
        float speed = 0;  // px per ms
        ScrollDirection direction = ScrollDirection::Up;
        int32_t pages = 2;
        bool sync = false;
        bool running = false;
    };
    // "@bg_wipe3": per-tile levels of the shown channel, falling at `rate` per ms.
    struct Wipe {
        bool on = false;
        float cells[kCells] = {};
        float remaining = 0; // ms
        float rate = 0;      // level per ms
    };

    // What "@bg_load" tells its handler.
    struct LoadOutcome {
        bool loaded = false;
        // The name up to its first '.', the key of the CG-seen lookup.
        std::string cgKey;
        // False when the key is "BLACK" (any letter case): that image marks no CG as seen.
        bool marksCg = false;
    };

    BackgroundLayer() = default;
    BackgroundLayer(const BackgroundLayer&) = delete;
    BackgroundLayer& operator=(const BackgroundLayer&) = delete;

    // Creates both channels' tiles and atlases (logs "BG_INIT %d ms"). The clock times the
    // loads; paths containing "SYSTEM" are read from systemArchive, all others from
    // backgroundArchive; wave is the raster wave shared with the character layer. Everything
    // passed in must outlive the layer. False when called twice or a grid cannot be created.
    bool create(QuadBatch* batch, const Clock* clock, const PkdArchive* systemArchive,
                const PkdArchive* backgroundArchive, RasterWave* wave);

    // Decodes the PNG at path into the channel's tiles. In the scenario game mode a path equal
    // byte for byte to the one last loaded into that channel is taken from the cache: nothing
    // is decoded and both timing figures are 0. The path is recorded for the cache before
    // decoding, so a failed decode still counts as that channel's file. A file that cannot be
    // decoded logs an error naming it and returns false; the channel keeps its old picture.
    // Also used by the title screen, the menus and the extra modes.
    bool loadBackground(int channel, const std::string& path, bool scenarioMode);
    // Timing figures of the last loadBackground: decode time and tiling/upload time in ms.
    int32_t diskMs() const { return diskMs_; }
    int32_t vramMs() const { return vramMs_; }

    // "@bg_load name": loads "BG\" + name into the hidden channel and logs the outcome; on
    // success savedName of that channel becomes name. Never waits. The caller marks the CG as
    // seen from the outcome (also when the load failed).
    LoadOutcome commandLoad(const std::string& name, bool scenarioMode);
    // The name up to its first '.' (the whole name when there is none).
    static std::string cgKeyOf(const std::string& name);
    // True for "BLACK" in any letter case.
    static bool isBlackKey(const std::string& key);

    // The commands below return true when the script must wait (the handler sets sceneBusy
    // and ScriptWait 4; update reports when to clear it).

    // "@bg_change": a crossfade of durationMs; below 2 ms the channels swap at once (false).
    bool commandChange(int32_t durationMs);
    // "@bg_scroll": "up", "down", "left" or "right". Any other word (also an empty one) keeps
    // the previous direction and speed; before any scroll has set a speed, the previous
    // direction (up at first) takes its speed from this duration. A duration of 0 or less
    // reaches the end on the next frame. Always waits.
    bool commandScroll(const std::string& direction, int32_t durationMs);
    // "@bg_sync": while a scroll runs, the script waits for its end (true); otherwise the sync
    // flag is cleared and nothing waits.
    bool commandSync();
    // "@bg_wipe3": three-band wipe of durationMs (no speed setting applies); 0 or less ends on
    // the next frame. Always waits.
    bool commandWipe3(int32_t durationMs);
    // "@bg_raster": starts the shared wave on the background. Always waits; the wave's own
    // update reports its end.
    bool commandRaster(float rowStep, float amplitude, float durationMs, float fourth);

    // The per-frame clock work of the crossfade, the scroll and the wipe, run before draw.
    // Returns true when a transition ended this frame: the caller then clears sceneBusy. Each
    // ending transition flips current. A suspended frame moves no clock.
    bool update(const SceneTiming& timing);

    // True while the script is held by a synchronised scroll (running and sync both on).
    bool holdsScript() const { return scroll_.running && scroll_.sync; }

    // Draws the layer into the batch: a crossfade alone if one runs; otherwise the wipe (when
    // on), then exactly one of the raster wave, the scroll, or the shown channel at the quake
    // offset. Resets the batch's last-bound texture first. False when a quad failed to draw or
    // the layer was never created.
    bool draw(float quakeX, float quakeY);

    // Gives every texture back to the device (at shutdown).
    void release();

    // Where the loader's report lines come from: the script file and line of the command that
    // loads, or none (empty file name: the plain form) for loads outside a script.
    void setLogSource(const std::string& fileName, int line) {
        logFile_ = fileName;
        logLine_ = line;
    }

    // The live save record that "@bg_load" writes the channel's name into and "@bg_raster" its
    // raster flag; none (the default) writes nothing. The record must outlive the layer.
    void attachRecord(SaveRecord* record) { record_ = record; }
    // Copies the shown channel into the record (the text command's snapshot).
    void snapshot(SaveRecord& record) const;
    // Rebuilds the picture from a record's shown channel and channel names.
    bool restore(const SaveRecord& record);

    // Brings the hidden channel forward at once, opaque (the screen effects' wipe in uncovers
    // it from under black).
    void showHidden();

    // Rebuilds the picture from save data: stops every transition, loads "BG\" + name into
    // each channel (an empty name clears the channel), sets current. True when every named
    // image loaded.
    bool restore(int32_t shownChannel, const std::string& name0, const std::string& name1);

    int32_t current() const { return current_; }
    const std::string& savedName(int channel) const { return savedName_[channel]; }
    const std::string& fileName(int channel) const { return fileName_[channel]; }
    bool rasterOn() const;
    const Crossfade& crossfade() const { return crossfade_; }
    const Scroll& scroll() const { return scroll_; }
    const Wipe& wipe() const { return wipe_; }
    TileGrid& grid(int channel) { return grids_[channel]; }
    const TileGrid& grid(int channel) const { return grids_[channel]; }

private:
    // Logs a report line in the form setLogSource chose.
    void report(const std::string& message) const;
    bool updateCrossfade(const SceneTiming& timing);
    bool updateScroll(const SceneTiming& timing);
    bool updateWipe(const SceneTiming& timing);
    bool drawCrossfade();
    bool drawWipe();
    bool drawScroll();
    bool drawRaster();
    float scrollEnd() const;
    void flipCurrent() { current_ = 1 - current_; }

    TileGrid grids_[kChannels];
    int32_t current_ = 0;
    std::string fileName_[kChannels];
    std::string savedName_[kChannels];
    Crossfade crossfade_;
    Scroll scroll_;
    Wipe wipe_;

    QuadBatch* batch_ = nullptr;
    const Clock* clock_ = nullptr;
    const PkdArchive* systemArchive_ = nullptr;
    const PkdArchive* backgroundArchive_ = nullptr;
    RasterWave* wave_ = nullptr;
    SaveRecord* record_ = nullptr;
    ImageBuffer image_;
    int32_t diskMs_ = 0;
    int32_t vramMs_ = 0;
    std::string logFile_;
    int logLine_ = 0;
};

} // namespace kagami
