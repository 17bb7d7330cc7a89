#include "scene/background_layer.h"

#include "core/engine_log.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "save/save_record.h"
#include "scene/raster_wave.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kagami {

namespace {

// The log names the loader by the game object's operation, as every background load always has.
constexpr const char* kLoaderSource = "CADV::SubBGLoadFromPNG";

// The save data holds each name in a 64-byte field; a longer name is cut there, never inside a
// double-byte character.
std::string cutToSavedName(const std::string& name) {
    size_t length = 0;
    while (length < name.size()) {
        const size_t step = isSjisLeadByte(static_cast<unsigned char>(name[length])) ? 2 : 1;
        if (length + step > BackgroundLayer::kSavedNameLength) {
            break;
        }
        length += step;
    }
    return name.substr(0, std::min(length, name.size()));
}

int32_t millisecondsSince(const Clock& clock, uint32_t start) {
    // Unsigned subtraction keeps the figure right across the 32-bit wrap of the clock.
    return static_cast<int32_t>(clock.now() - start);
}

} // namespace

bool BackgroundLayer::create(QuadBatch* batch, const Clock* clock, const PkdArchive* systemArchive,
                             const PkdArchive* backgroundArchive, RasterWave* wave) {
    if (batch_ != nullptr || batch == nullptr || clock == nullptr || systemArchive == nullptr ||
        backgroundArchive == nullptr || wave == nullptr) {
        return false;
    }
    const uint32_t start = clock->now();
    for (TileGrid& grid : grids_) {
        if (!grid.create(batch, kColumns, kRows)) {
            return false;
        }
    }
    logLine(formatText("BG_INIT %d ms", millisecondsSince(*clock, start)));
    batch_ = batch;
    clock_ = clock;
    systemArchive_ = systemArchive;
    backgroundArchive_ = backgroundArchive;
    wave_ = wave;
    return true;
}

bool BackgroundLayer::loadBackground(int channel, const std::string& path, bool scenarioMode) {
    assert(channel >= 0 && channel < kChannels && "background channel out of range");
    if (channel < 0 || channel >= kChannels || clock_ == nullptr) {
        return false;
    }
    diskMs_ = 0;
    vramMs_ = 0;
    if (scenarioMode && fileName_[channel] == path) {
        report("@bg_load PNG load cache.");
        return true;
    }

    const uint32_t start = clock_->now();
    // System images (the blank picture of the screen effects, the menus' backdrops) live in
    // the system archive even when shown on the background layer.
    const PkdArchive& archive =
        path.find("SYSTEM") != std::string::npos ? *systemArchive_ : *backgroundArchive_;
    const int decoded = image_.LoadPng(path, archive);
    fileName_[channel] = path;
    const uint32_t decodedAt = clock_->now();
    diskMs_ = static_cast<int32_t>(decodedAt - start);
    const bool tiled =
        decoded == 0 && grids_[channel].loadImage(image_.Pixels(), image_.Width(), image_.Height(),
                                                  static_cast<int>(image_.pitch()));
    // The atlases hold the picture now; the decoded copy would only double it in memory.
    image_.Release();
    vramMs_ = millisecondsSince(*clock_, decodedAt);
    if (!tiled) {
        logLine(formatText(sjis("指定されたファイル %s のロードに失敗"), path.c_str()),
                kLoaderSource, /*line=*/0);
        return false;
    }
    report(formatText("@bg_load load time. %d", millisecondsSince(*clock_, start)));
    return true;
}

BackgroundLayer::LoadOutcome BackgroundLayer::commandLoad(const std::string& name,
                                                          bool scenarioMode) {
    const int channel = 1 - current_;
    LoadOutcome outcome;
    outcome.loaded = loadBackground(channel, "BG\\" + name, scenarioMode);
    if (outcome.loaded) {
        report(formatText("@bg_load. channel%d : %s (DISK %dms/VRAM %dms)", channel, name.c_str(),
                          diskMs_, vramMs_));
        savedName_[channel] = cutToSavedName(name);
        if (record_ != nullptr) {
            record_->setBackgroundName(channel, savedName_[channel]);
        }
    } else {
        report(formatText("@bg_load failed. channel%d : %s", channel, name.c_str()));
    }
    outcome.cgKey = cgKeyOf(name);
    outcome.marksCg = !isBlackKey(outcome.cgKey);
    return outcome;
}

std::string BackgroundLayer::cgKeyOf(const std::string& name) {
    return name.substr(0, name.find('.'));
}

bool BackgroundLayer::isBlackKey(const std::string& key) {
    static constexpr char kBlack[] = "black";
    if (key.size() != sizeof(kBlack) - 1) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kBlack[i]) {
            return false;
        }
    }
    return true;
}

bool BackgroundLayer::commandChange(int32_t durationMs) {
    if (durationMs < 2) {
        flipCurrent();
        return false;
    }
    crossfade_.on = true;
    crossfade_.remaining = durationMs;
    crossfade_.alpha = 0;
    crossfade_.rate = 255.0f / static_cast<float>(durationMs);
    return true;
}

bool BackgroundLayer::commandScroll(const std::string& direction, int32_t durationMs) {
    struct Word {
        const char* word;
        ScrollDirection direction;
    };
    static constexpr Word kWords[] = {{"up", ScrollDirection::Up},
                                      {"down", ScrollDirection::Down},
                                      {"left", ScrollDirection::Left},
                                      {"right", ScrollDirection::Right}};
    // The whole distance in durationMs; a duration of 0 or less covers it in one millisecond,
    // so the next frame reaches the end instead of dividing by zero.
    auto speedOf = [durationMs](ScrollDirection d) {
        const float distance =
            d == ScrollDirection::Up || d == ScrollDirection::Down ? kHeight : kWidth;
        return durationMs > 0 ? distance / static_cast<float>(durationMs) : distance;
    };
    bool known = false;
    for (const Word& w : kWords) {
        if (direction == w.word) {
            scroll_.direction = w.direction;
            scroll_.speed = speedOf(w.direction);
            known = true;
            break;
        }
    }
    // An unknown word keeps what the last scroll used; with no speed yet the scroll would never
    // end and hold the script for good.
    if (!known && !(scroll_.speed > 0)) {
        scroll_.speed = speedOf(scroll_.direction);
    }
    scroll_.on = true;
    scroll_.offset = 0;
    scroll_.pages = 2;
    scroll_.sync = true;
    scroll_.running = true;
    for (TileGrid& grid : grids_) {
        grid.setAlpha(255);
    }
    return true;
}

bool BackgroundLayer::commandSync() {
    if (scroll_.on) {
        scroll_.sync = true;
        return true;
    }
    scroll_.running = true;
    scroll_.sync = false;
    return false;
}

bool BackgroundLayer::commandWipe3(int32_t durationMs) {
    // Two outer bands sweep from the right edge to the left, the middle one from the left edge
    // to the right; each cell starts fading once its level drops below 255.
    static constexpr int kMiddleFirstRow = 12;
    static constexpr int kMiddleLastRow = 25;
    for (int row = 0; row < kRows; ++row) {
        const bool middle = row >= kMiddleFirstRow && row <= kMiddleLastRow;
        for (int column = 0; column < kColumns; ++column) {
            const int lead = middle ? column : kColumns - 1 - column;
            wipe_.cells[row * kColumns + column] = static_cast<float>(255 + 10 * lead);
        }
    }
    // 755 = 255 + 10 x 49 + 10: the last cell is clear just before the time is up. A duration
    // of 0 or less clears every cell and ends on the next frame.
    static constexpr float kLevelSpan = 755.0f;
    wipe_.remaining = durationMs > 0 ? static_cast<float>(durationMs) : 0.0f;
    wipe_.rate = durationMs > 0 ? kLevelSpan / static_cast<float>(durationMs) : kLevelSpan;
    wipe_.on = true;
    return true;
}

bool BackgroundLayer::commandRaster(float rowStep, float amplitude, float durationMs,
                                    float fourth) {
    if (wave_ == nullptr) {
        return false;
    }
    wave_->start(rowStep, amplitude, durationMs, fourth, RasterWave::Target::Background);
    if (record_ != nullptr) {
        record_->setBackgroundRaster(true);
    }
    return true;
}

bool BackgroundLayer::rasterOn() const {
    return wave_ != nullptr && wave_->backgroundOn;
}

bool BackgroundLayer::update(const SceneTiming& timing) {
    bool ended = false;
    if (crossfade_.on) {
        ended = updateCrossfade(timing) || ended;
    }
    if (scroll_.on) {
        ended = updateScroll(timing) || ended;
    }
    if (wipe_.on) {
        ended = updateWipe(timing) || ended;
    }
    return ended;
}

bool BackgroundLayer::updateCrossfade(const SceneTiming& timing) {
    // Only channel 1 changes: it fades in when it holds the new picture and fades out (showing
    // channel 0 below) when channel 0 does.
    TileGrid& upper = grids_[1];
    if (crossfade_.remaining <= 0) {
        crossfade_.alpha = current_ == 1 ? 0.0f : 255.0f;
        upper.setAlpha(static_cast<int32_t>(crossfade_.alpha));
        crossfade_.on = false;
        flipCurrent();
        return true;
    }
    const float h = static_cast<float>(crossfade_.remaining) * crossfade_.rate;
    crossfade_.alpha = current_ == 1 ? h : 255.0f - h;
    upper.setAlpha(static_cast<int32_t>(crossfade_.alpha));

    if (timing.suspended) {
        return false;
    }
    if (timing.endingSequence) {
        crossfade_.remaining -= timing.frameDelta;
    } else if (timing.skipsEffects()) {
        crossfade_.remaining = 0;
    } else {
        crossfade_.remaining -= timing.fastDelta();
    }
    return false;
}

float BackgroundLayer::scrollEnd() const {
    const bool vertical =
        scroll_.direction == ScrollDirection::Up || scroll_.direction == ScrollDirection::Down;
    return static_cast<float>(scroll_.pages - 1) * static_cast<float>(vertical ? kHeight : kWidth);
}

bool BackgroundLayer::updateScroll(const SceneTiming& timing) {
    const float end = scrollEnd();
    if (scroll_.offset >= end) {
        scroll_.on = false;
        scroll_.running = false;
        flipCurrent();
        return true;
    }
    if (timing.suspended) {
        return false;
    }
    // The ending sequence leaves the scroll's speed setting in force.
    scroll_.offset += static_cast<float>(timing.fastDelta()) * scroll_.speed;
    if (scroll_.sync && timing.skipsEffects()) {
        scroll_.offset = end;
    }
    scroll_.offset = std::min(scroll_.offset, end);
    return false;
}

bool BackgroundLayer::updateWipe(const SceneTiming& timing) {
    // The wipe runs on plain time whatever the speed setting; only a suspended scene stops it,
    // so that nothing moves under a confirmation box.
    if (timing.suspended) {
        return false;
    }
    const float step = std::trunc(static_cast<float>(timing.frameDelta) * wipe_.rate);
    for (float& cell : wipe_.cells) {
        cell -= step;
    }
    wipe_.remaining -= static_cast<float>(timing.frameDelta);
    if (wipe_.remaining < 0) {
        wipe_.on = false;
        flipCurrent();
        for (TileGrid& grid : grids_) {
            grid.setAlpha(255);
        }
        return true;
    }
    return false;
}

bool BackgroundLayer::draw(float quakeX, float quakeY) {
    if (batch_ == nullptr) {
        return false;
    }
    batch_->resetLastBound();
    if (crossfade_.on) {
        return drawCrossfade();
    }
    bool ok = true;
    if (wipe_.on) {
        ok = drawWipe() && ok;
    }
    // Under a wipe the shown channel is drawn a second time with the same per-tile alphas;
    // otherwise it is opaque, whatever alpha an earlier crossfade left on channel 1.
    const int32_t alpha = wipe_.on ? 0 : 255;
    if (rasterOn()) {
        float offsets[kRows + 1];
        wave_->rowOffsets(offsets, kRows + 1);
        ok = grids_[current_].drawRaster(0, 0, alpha, offsets) && ok;
    } else if (scroll_.on) {
        ok = drawScroll() && ok;
    } else {
        ok = grids_[current_].draw(quakeX, quakeY, alpha) && ok;
    }
    return ok;
}

bool BackgroundLayer::drawCrossfade() {
    // Channel 0 always lies below channel 1, whichever of them is the new picture.
    bool ok = grids_[0].draw(0, 0, /*alpha=*/255);
    ok = grids_[1].draw(0, 0, /*alpha=*/0) && ok;
    return ok;
}

bool BackgroundLayer::drawWipe() {
    bool ok = grids_[1 - current_].draw(0, 0, /*alpha=*/255);
    TileGrid& shown = grids_[current_];
    for (int k = 0; k < kCells; ++k) {
        shown.tile(k).setAlpha(TileGrid::levelToAlpha(wipe_.cells[k]));
    }
    ok = shown.draw(0, 0, /*alpha=*/0) && ok;
    return ok;
}

bool BackgroundLayer::drawScroll() {
    // The old picture leaves by q pixels while the new one follows a screen behind it.
    const float q = std::trunc(scroll_.offset);
    float oldX = 0;
    float oldY = 0;
    float newX = 0;
    float newY = 0;
    switch (scroll_.direction) {
    case ScrollDirection::Up:
        oldY = -q;
        newY = kHeight - q;
        break;
    case ScrollDirection::Down:
        oldY = q;
        newY = q - kHeight;
        break;
    case ScrollDirection::Left:
        oldX = -q;
        newX = kWidth - q;
        break;
    case ScrollDirection::Right:
        oldX = q;
        newX = q - kWidth;
        break;
    }
    const int shown = current_;
    const float x[kChannels] = {shown == 0 ? oldX : newX, shown == 0 ? newX : oldX};
    const float y[kChannels] = {shown == 0 ? oldY : newY, shown == 0 ? newY : oldY};
    bool ok = true;
    for (int channel = 0; channel < kChannels; ++channel) {
        ok = grids_[channel].draw(x[channel], y[channel], /*alpha=*/0) && ok;
    }
    return ok;
}

bool BackgroundLayer::restore(int32_t shownChannel, const std::string& name0,
                              const std::string& name1) {
    crossfade_.on = false;
    scroll_.on = false;
    scroll_.running = false;
    scroll_.sync = false;
    wipe_.on = false;
    if (wave_ != nullptr) {
        wave_->backgroundOn = false;
    }
    const std::string* names[kChannels] = {&name0, &name1};
    bool ok = true;
    for (int channel = 0; channel < kChannels; ++channel) {
        const std::string& name = *names[channel];
        if (name.empty()) {
            grids_[channel].clearImage();
            fileName_[channel].clear();
        } else {
            ok = loadBackground(channel, "BG\\" + name, /*scenarioMode=*/false) && ok;
        }
        savedName_[channel] = cutToSavedName(name);
        grids_[channel].setAlpha(255);
    }
    current_ = shownChannel == 1 ? 1 : 0;
    return ok;
}

void BackgroundLayer::snapshot(SaveRecord& record) const {
    record.setBackgroundShownChannel(current_);
}

bool BackgroundLayer::restore(const SaveRecord& record) {
    // A read record names its own images: the cache must not stand in for them.
    for (std::string& name : fileName_) {
        name.clear();
    }
    return restore(record.backgroundShownChannel(), record.backgroundName(0),
                   record.backgroundName(1));
}

void BackgroundLayer::showHidden() {
    flipCurrent();
    if (current_ == 1) {
        // Channel 1 lies above channel 0: an alpha left by a crossfade would let the old
        // picture through.
        for (TileGrid& grid : grids_) {
            grid.setAlpha(255);
        }
    }
}

void BackgroundLayer::release() {
    for (TileGrid& grid : grids_) {
        grid.release();
    }
}

void BackgroundLayer::report(const std::string& message) const {
    if (logFile_.empty()) {
        logLine(message);
    } else {
        logLine(message, logFile_, logLine_);
    }
}

} // namespace kagami
