/*
 * Lays out and runs pages of up to ten thumbnails, with page buttons, a page counter and an exit
 * button. setup fixes the count, the page size and which thumbnails are unlocked; showPage then
 * loads the visible page's pictures and records each slot's state in slots_. logic and draw only
 * read slots_, page_ and hoveredSlot_, so pictures are loaded once per page change and not every
 * frame. Without a batch from init nothing is loaded or drawn, but the page and slot logic still
 * runs.
 */
#include "screens/thumbnail_pages.h"

#include "core/engine_log.h"
#include "core/triggered.h"
#include "platform/text_encoding.h"
#include "render/system_fonts.h"
#include "resource/pkd_archive.h"
#include "screens/extra_mode_host.h"

#include <algorithm>
#include <utility>

namespace kagami {
namespace {

constexpr const char* kPlaceholderName = "CONFIG\\no_release.png";
constexpr uint32_t kBackdrop = 0x0C1226;
constexpr uint32_t kMissingBox = 0x3A3A3A;
constexpr uint32_t kLockedBox = 0x202530;
constexpr uint32_t kPageButton = 0x3C4A7A;
constexpr uint32_t kCurrentPageButton = 0xFFB060;
// Where the thumbnail frame (176 x 136) lies in a screen's sheet: at (0, 64), below the exit
// button.
constexpr int kFrameMargin = 8;
// Thumbnails per row: 4, 4, 2.
constexpr int kRowStarts[] = {0, 4, 8, 10};

} // namespace

// The row comes from the slot number and the column from that row's first slot in kRowStarts. Slot
// 9, for example, is row 2, column 1, so its thumbnail spans x 230 to 390 and y 414 to 534.
ScreenRect ThumbnailPages::slotRect(int slot) {
    const int row = slot < 4 ? 0 : slot < 8 ? 1 : 2;
    const int column = slot - kRowStarts[row];
    const int left = 53 + 177 * column;
    const int top = 144 + 135 * row;
    return {left, top, left + kThumbWidth, top + kThumbHeight};
}

// Page buttons stand in one row at y 512, each kPageButtonSize wide with no gap between them: page
// 2 spans x 672 to 704.
ScreenRect ThumbnailPages::pageButtonRect(int page) {
    const int left = 608 + kPageButtonSize * page;
    return {left, 512, left + kPageButtonSize, 512 + kPageButtonSize};
}

void ThumbnailPages::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
                          const PkdArchive* thumbArchive, SystemFonts* fonts) {
    batch_ = batch;
    renderer_ = renderer;
    thumbArchive_ = thumbArchive;
    fonts_ = fonts;
    // Clearing batch_ here is what draw and showPage both read as "draw nothing". A sheet or
    // placeholder that fails to load only leaves its ready() false, and draw then falls back to
    // plain boxes.
    if (!batch || !renderer || !systemArchive) {
        batch_ = nullptr;
        return;
    }
    frame_.init(batch);
    if (sheet_.load(renderer, *systemArchive, kind_.sheetName, 256, 256)) {
        frame_.cutExitButton(sheet_, batch);
        sheet_.cut(frameQuad_, batch, 0, 64, kThumbWidth + 2 * kFrameMargin,
                   kThumbHeight + 2 * kFrameMargin);
    }
    if (placeholder_.load(renderer, *systemArchive, kPlaceholderName, 256, 128)) {
        placeholder_.cut(placeholderQuad_, batch, 0, 0, kThumbWidth, kThumbHeight);
    }
}

// With batch_ cleared, later draw calls do nothing and showPage counts unlocked thumbnails as
// shown without loading them.
void ThumbnailPages::release() {
    sheet_.release();
    placeholder_.release();
    for (ImageSheet& thumb : thumbs_) {
        thumb.release();
    }
    batch_ = nullptr;
}

// Clamping first keeps the page count free of division by zero and within kMaxPages: perPage 0
// becomes 1, and count 35 with perPage 10 becomes 30. With count 25 and perPage 10 there are (25 +
// 9) / 10 = 3 pages. unlocked is padded with false (locked) or cut to count.
void ThumbnailPages::setup(int count, int perPage, std::vector<bool> unlocked) {
    perPage_ = std::clamp(perPage, 1, kSlots);
    count_ = std::clamp(count, 0, perPage_ * kMaxPages);
    unlocked_ = std::move(unlocked);
    unlocked_.resize(static_cast<size_t>(count_), false);
    // One page per started group; an empty list still has its one (empty) page.
    pageCount_ = std::max(1, (count_ + perPage_ - 1) / perPage_);
    // Keeps the current page when it still exists and otherwise shows the last page, rather than
    // always the first.
    showPage(std::min(page_, pageCount_ - 1));
}

void ThumbnailPages::showPage(int page) {
    page_ = std::clamp(page, 0, pageCount_ - 1);
    hoveredSlot_ = -1;
    for (int s = 0; s < kSlots; ++s) {
        // Slot s shows thumbnail page_ * perPage_ + s. With perPage 8 on page 1, slot 3 is
        // thumbnail 11, loaded from the pattern numbered 12.
        const int index = page_ * perPage_ + s;
        if (s >= perPage_ || index >= count_) {
            slots_[s] = Slot::kEmpty;
            continue;
        }
        if (!unlocked_[static_cast<size_t>(index)]) {
            slots_[s] = Slot::kLocked;
            continue;
        }
        // kMissing stays unless the load succeeds, so a failed load leaves a slot that can still
        // be clicked but is drawn as a "NO IMAGE" box.
        slots_[s] = Slot::kMissing;
        if (!batch_ || !thumbArchive_) {
            // Nothing can be drawn: the thumbnail counts as shown.
            slots_[s] = Slot::kShown;
            continue;
        }
        ImageSheet& thumb = thumbs_[s];
        const std::string name = formatText(kind_.thumbPattern, index + 1);
        if (thumb.load(renderer_, *thumbArchive_, name, 256, 128)) {
            thumb.cut(thumbQuad_[s], batch_, 0, 0, kThumbWidth, kThumbHeight);
            slots_[s] = Slot::kShown;
        } else if (!thumb.hasTexture()) {
            logLine(formatText(sjis("テクスチャーの作成に失敗しました。(tex_no=%d)"), index),
                    kind_.textureSource, 0);
        }
    }
}

void ThumbnailPages::logic(ExtraModeHost& host) {
    const FrameInput& frame = host.frame();
    if (frame.confirmOpen) {
        return;
    }
    const int x = frame.cursorX;
    const int y = frame.cursorY;
    // The hover comes from the pointer alone each frame and covers every non-empty slot; locked
    // slots can be hovered but never replayed.
    hoveredSlot_ = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (slots_[s] != Slot::kEmpty && slotRect(s).containsStrictly(x, y)) {
            hoveredSlot_ = s;
        }
    }
    const bool onExit = frame_.hoverExit(x, y);
    const ScreenRect mouseOnly{0, 0, -1, -1};
    // A decide does at most one thing, checked in order: exit button, page button, then thumbnail.
    // A decide that hits none of them still ends the frame, so the cancel check is skipped.
    if (host.Triggered(TriggerKind::kDecide, &mouseOnly)) {
        if (onExit) {
            ExtraModeFrame::leave(host);
            return;
        }
        for (int p = 0; p < pageCount_; ++p) {
            if (pageButtonRect(p).containsStrictly(x, y)) {
                // Clicking the page already shown runs showPage again, which reloads its pictures.
                showPage(p);
                return;
            }
        }
        if (hoveredSlot_ >= 0 &&
            (slots_[hoveredSlot_] == Slot::kShown || slots_[hoveredSlot_] == Slot::kMissing)) {
            host.playSystemSound(kOkSound);
            const int index = page_ * perPage_ + hoveredSlot_;
            host.startReplay(formatText(kind_.scriptPattern, index + 1), kind_.origin);
        }
        return;
    }
    if (host.Triggered(TriggerKind::kCancel, nullptr)) {
        ExtraModeFrame::leave(host);
    }
}

void ThumbnailPages::drawText(int font, const std::string& sjisText, const ScreenRect& rect,
                              uint32_t argb) {
    if (!fonts_) {
        return;
    }
    (*fonts_)[static_cast<SystemFonts::Index>(font)].drawText(
        sjisText, {rect.left, rect.top, rect.right, rect.bottom},
        TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine | TextFormat::kNoClip,
        argb);
}

// Draw order: the backdrop, the title, each slot's frame and then its content, the page counter
// and buttons, and the exit button last.
void ThumbnailPages::draw() {
    if (!batch_) {
        return;
    }
    // The screen hides whatever scene a replay left behind.
    frame_.drawBox({0, 0, 800, 600}, kBackdrop);
    if (fonts_) {
        (*fonts_)[SystemFonts::kGothic20Bold].drawText(sjis(kind_.title), {53, 72, 700, 100},
                                                       TextFormat::kLeft | TextFormat::kSingleLine,
                                                       0xFFFFFFFF);
    }
    for (int s = 0; s < kSlots; ++s) {
        if (slots_[s] == Slot::kEmpty) {
            continue;
        }
        const ScreenRect r = slotRect(s);
        const auto left = static_cast<float>(r.left);
        const auto top = static_cast<float>(r.top);
        if (sheet_.ready()) {
            // The frame is tinted only for a hovered slot that is not locked, the same slots logic
            // lets the player replay.
            frameQuad_.setColor(s == hoveredSlot_ && slots_[s] != Slot::kLocked ? 0xFFE080
                                                                                : 0xFFFFFF);
            frameQuad_.drawAt(left - kFrameMargin, top - kFrameMargin,
                              kThumbWidth + 2 * kFrameMargin, kThumbHeight + 2 * kFrameMargin);
        }
        switch (slots_[s]) {
        case Slot::kShown:
            thumbQuad_[s].drawAt(left, top, kThumbWidth, kThumbHeight);
            break;
        case Slot::kLocked:
            if (placeholder_.ready()) {
                placeholderQuad_.drawAt(left, top, kThumbWidth, kThumbHeight);
            } else {
                frame_.drawBox(r, kLockedBox);
            }
            break;
        case Slot::kMissing:
            frame_.drawBox(r, kMissingBox);
            drawText(SystemFonts::kSans12, "NO IMAGE", r, 0xFFC0C0C0);
            break;
        case Slot::kEmpty:
            break;
        }
    }
    // The counter shows 1-based pages, for example "2/3" on the second of three.
    drawText(SystemFonts::kGothic18, formatText("%d/%d", page_ + 1, pageCount_),
             {608, 476, 704, 504}, 0xFFFFFFFF);
    for (int p = 0; p < pageCount_; ++p) {
        const ScreenRect r = pageButtonRect(p);
        frame_.drawBox({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2},
                       p == page_ ? kCurrentPageButton : kPageButton);
        drawText(SystemFonts::kGothic16, formatText("%d", p + 1), r,
                 p == page_ ? 0xFF000000 : 0xFFFFFFFF);
    }
    frame_.drawExitButton(sheet_.ready(), kPageButton);
}

} // namespace kagami
