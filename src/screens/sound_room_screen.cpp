/*
 * Lists the sound tracks from the extra-mode configuration as rows and plays or stops one track at
 * a time through the host. SOUNDMODE_Init copies at most kMaxTracks entries and, once per visit,
 * marks the tracks whose file the host cannot find. SOUNDMODE_Proc maps the cursor to a hovered
 * row and, on a decide, leaves through the exit button, stops the track that is playing, or starts
 * a new one. SOUNDMODE_Draw colors each row by its state, missing first, then playing, then
 * hovered. With a null batch_ the logic still runs and nothing is drawn.
 */
#include "screens/sound_room_screen.h"

#include "core/engine_log.h"
#include "core/triggered.h"
#include "platform/text_encoding.h"
#include "render/system_fonts.h"
#include "resource/pkd_archive.h"
#include "screens/extra_mode_config.h"
#include "screens/extra_mode_host.h"

#include <algorithm>

namespace kagami {
namespace {

constexpr uint32_t kBackdrop = 0x0C1226;
constexpr uint32_t kRowColor = 0x2C3A68;
constexpr uint32_t kHoveredRow = 0x4A5C98;
constexpr uint32_t kPlayingRow = 0xFFB060;
constexpr uint32_t kMissingRow = 0x303030;

} // namespace

ScreenRect SoundRoomScreen::rowRect(int row) {
    // Rows are stacked kRowPitch apart from kRowTop; row 0 starts at kRowTop itself.
    const int top = kRowTop + kRowPitch * row;
    return {kRowLeft, top, kRowRight, top + kRowHeight};
}

void SoundRoomScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
                           SystemFonts* fonts) {
    batch_ = batch;
    fonts_ = fonts;
    if (!batch || !renderer || !systemArchive) {
        batch_ = nullptr;
        return;
    }
    frame_.init(batch);
    if (sheet_.load(renderer, *systemArchive, kSheetName, 256, 256)) {
        frame_.cutExitButton(sheet_, batch);
    }
}

void SoundRoomScreen::release() {
    sheet_.release();
    batch_ = nullptr;
}

void SoundRoomScreen::SOUNDMODE_Init(const ExtraModeConfig& config, ExtraModeHost& host) {
    const auto& listed = config.soundTracks();
    const int count = static_cast<int>(listed.size());
    // Tracks past kMaxTracks are logged with their count and then dropped from the list.
    if (count > kMaxTracks) {
        logLine(formatText(sjis("サウンドモード %d曲のうち表示できるのは%d曲までです。"
                                "残りの%d曲は表示しません。"),
                           count, kMaxTracks, count - kMaxTracks));
    }
    tracks_.clear();
    for (int i = 0; i < std::min(count, kMaxTracks); ++i) {
        const ExtraModeConfig::SoundTrack& t = listed[static_cast<size_t>(i)];
        Track track;
        track.musicFile = t.musicFile;
        // An empty label falls back on the file name.
        track.label = t.label.empty() ? t.musicFile : t.label;
        // An empty file name counts as missing without asking the host.
        track.missing = t.musicFile.empty() || !host.musicExists(t.musicFile);
        tracks_.push_back(std::move(track));
    }
    // The playing and hover marks restart on each entry.
    playing_ = -1;
    hovered_ = -1;
}

void SoundRoomScreen::SOUNDMODE_Proc(ExtraModeHost& host) {
    const FrameInput& frame = host.frame();
    // Only the confirm dialog blocks input here.
    if (frame.confirmOpen) {
        return;
    }
    hovered_ = -1;
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
        if (rowRect(i).containsStrictly(frame.cursorX, frame.cursorY)) {
            hovered_ = i;
        }
    }
    const bool onExit = frame_.hoverExit(frame.cursorX, frame.cursorY);
    const ScreenRect mouseOnly{0, 0, -1, -1};
    if (host.Triggered(TriggerKind::kDecide, &mouseOnly)) {
        if (onExit) {
            ExtraModeFrame::leave(host);
        } else if (hovered_ >= 0 && hovered_ == playing_) {
            host.stopMusic();
            playing_ = -1;
        } else if (hovered_ >= 0 && !tracks_[static_cast<size_t>(hovered_)].missing) {
            playing_ =
                host.playMusic(tracks_[static_cast<size_t>(hovered_)].musicFile) ? hovered_ : -1;
        }
        return;
    }
    if (host.Triggered(TriggerKind::kCancel, nullptr)) {
        ExtraModeFrame::leave(host);
    }
}

void SoundRoomScreen::SOUNDMODE_Draw() {
    if (!batch_) {
        return;
    }
    frame_.drawBox({0, 0, 800, 600}, kBackdrop);
    if (fonts_) {
        (*fonts_)[SystemFonts::kGothic20Bold].drawText(
            sjis("サウンドモード"), {kRowLeft, 72, kRowRight, 100},
            TextFormat::kLeft | TextFormat::kSingleLine, 0xFFFFFFFF);
    }
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
        const Track& t = tracks_[static_cast<size_t>(i)];
        const ScreenRect r = rowRect(i);
        // Missing outranks playing, which outranks hovered, so a hovered missing row stays grey.
        frame_.drawBox(r, t.missing       ? kMissingRow
                          : i == playing_ ? kPlayingRow
                          : i == hovered_ ? kHoveredRow
                                          : kRowColor);
        if (!fonts_) {
            continue;
        }
        // The playing row gets dark text against its light fill; missing rows are dimmed.
        const uint32_t argb = t.missing ? 0xFF909090 : i == playing_ ? 0xFF000000 : 0xFFFFFFFF;
        const uint32_t format = TextFormat::kVCenter | TextFormat::kSingleLine;
        (*fonts_)[SystemFonts::kGothic18].drawText(formatText("%02d  %s", i + 1, t.label.c_str()),
                                                   {r.left + 12, r.top, r.right, r.bottom},
                                                   TextFormat::kLeft | format, argb);
        if (t.missing) {
            (*fonts_)[SystemFonts::kGothic16].drawText(sjis("ファイルがありません"),
                                                       {r.left, r.top, r.right - 12, r.bottom},
                                                       TextFormat::kRight | format, argb);
        }
    }
    // The exit button is drawn last, over the rows.
    frame_.drawExitButton(sheet_.ready(), kRowColor);
}

} // namespace kagami
