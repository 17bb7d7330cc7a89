/*
 * Runs the in-game system menu one frame at a time: open and reset set its state, and run moves
 * the panel by the frame's elapsed time, draws it at that offset and then reads keys and pointer.
 * The highlight changes after drawing, so draw always shows the highlight left by the previous
 * frame's input. slide_, highlighted_ and available_ are shared by run and draw.
 */
#include "screens/system_menu.h"

#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/system_font.h"

#include <algorithm>

namespace kagami {
namespace {

constexpr uint32_t kPanelFill = 0x101830;
constexpr uint32_t kItemFill = 0x000000;
constexpr uint32_t kItemFrame = 0x0040A0;
constexpr uint32_t kHighlightFill = 0x0040A0;
constexpr uint32_t kHighlightFrame = 0xFFFFFF;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kDimText = 0xFF707070;
// How far above its place the panel starts, out of sight.
constexpr float kHiddenOffset = -(SystemMenu::kTop + SystemMenu::kItemHeight + 24);

} // namespace

// Items sit side by side, kItemPitch apart; with five items kLeft is 400 - (520 - 8) / 2 = 144, so
// item 0 spans x 144 to 240 and item 4 spans x 560 to 656, centred on x 400 with 8-pixel gaps.
ScreenRect SystemMenu::itemRect(int item) {
    const int left = kLeft + kItemPitch * item;
    return {left, kTop, left + kItemWidth, kTop + kItemHeight};
}

void SystemMenu::init(QuadBatch* batch, Renderer* renderer, SystemFont* font) {
    font_ = font;
    panels_.create(batch, renderer);
}

// The stored pointer position lets run treat a pointer that has not moved since opening as idle,
// so it cannot take the highlight from item 0.
void SystemMenu::open(const FrameInput& frame) {
    open_ = true;
    closing_ = false;
    highlighted_ = 0;
    slide_ = 0;
    lastMouseX_ = frame.cursorX;
    lastMouseY_ = frame.cursorY;
}

void SystemMenu::reset() {
    open_ = false;
    closing_ = false;
    slide_ = 0;
}

// Adding kItemCount before the modulo keeps the result non-negative for direction -1: from item 0
// this gives (0 - 1 + 5) % 5 = 4, the close item.
void SystemMenu::step(int direction) {
    highlighted_ = (highlighted_ + direction + kItemCount) % kItemCount;
}

SystemMenu::Action SystemMenu::run(InputDevices& input, const FrameInput& frame) {
    if (!open_) {
        return Action::None;
    }
    if (closing_) {
        slide_ -= frame.frameDelta;
        if (slide_ <= 0) {
            reset();
            return Action::None;
        }
    } else {
        slide_ = std::min(slide_ + frame.frameDelta, kSlideMs);
    }
    // The offset is kHiddenOffset (-84 with these sizes) scaled by the part of the slide still to
    // go. At slide_ 0 the panel's bottom edge is at 24 + 36 - 84 = -24, off screen; at 80 of 160
    // ms the offset is -42; at kSlideMs it is 0.
    const float offset = kHiddenOffset * (1.0f - static_cast<float>(slide_) / kSlideMs);
    draw(offset);
    // Drawing happens before any input is read, so while closing or under the confirmation box the
    // panel still moves and shows but nothing can be chosen.
    if (closing_ || frame.confirmOpen) {
        return Action::None;
    }
    if (input.KeyPressed(key::kLeft)) {
        step(-1);
    }
    if (input.KeyPressed(key::kRight)) {
        step(+1);
    }
    // A pointer resting over an item takes the highlight only when it moves or clicks, so a still
    // pointer does not undo keyboard moves every frame.
    const bool moved = frame.cursorX != lastMouseX_ || frame.cursorY != lastMouseY_;
    lastMouseX_ = frame.cursorX;
    lastMouseY_ = frame.cursorY;
    int pointed = -1;
    for (int i = 0; i < kItemCount && frame.cursorInside; ++i) {
        if (itemRect(i).containsStrictly(frame.cursorX, frame.cursorY)) {
            pointed = i;
        }
    }
    if (pointed >= 0 && (moved || frame.leftClicked)) {
        highlighted_ = pointed;
    }
    // Esc and the right button anywhere, Backspace too, close the menu.
    const bool backspace = input.KeyPressed(key::kBackspace);
    if (backspace || Triggered(input, frame, TriggerKind::kCancel, nullptr)) {
        highlighted_ = kClose;
        startClosing();
        return Action::None;
    }
    // A click decides on an item only when it lands on it; the keys decide anywhere.
    const ScreenRect area = itemRect(highlighted_);
    if (!Triggered(input, frame, TriggerKind::kDecide, &area) || !available_[highlighted_]) {
        return Action::None;
    }
    switch (highlighted_) {
    case kSave:
        return Action::Save;
    case kLoad:
        return Action::Load;
    case kConfig:
        return Action::Config;
    case kTitle:
        return Action::ReturnToTitle;
    // Only kClose reaches this case, since the other four items return above.
    default:
        startClosing();
        return Action::None;
    }
}

// The backing panel spans all items, and each item is inset by the panel corner on every side;
// captions use offsetY truncated to whole pixels.
void SystemMenu::draw(float offsetY) {
    static const char* const kCaptions[kItemCount] = {
        sjis("セーブ"), sjis("ロード"), sjis("設定"), sjis("タイトルへ"), sjis("閉じる"),
    };
    constexpr float c = PanelPainter::kCorner;
    PanelPainter& painter = panels_.painter();
    const ScreenRect first = itemRect(0);
    const ScreenRect last = itemRect(kItemCount - 1);
    painter.drawPanel(static_cast<float>(first.left), first.top + offsetY,
                      static_cast<float>(last.right - first.left), static_cast<float>(kItemHeight),
                      kPanelFill, 224);
    for (int i = 0; i < kItemCount; ++i) {
        const ScreenRect r = itemRect(i);
        const bool lit = i == highlighted_;
        painter.drawFramedPanel(r.left + c, r.top + c + offsetY, kItemWidth - 2 * c,
                                kItemHeight - 2 * c, lit ? kHighlightFill : kItemFill,
                                lit ? kHighlightFrame : kItemFrame);
        if (font_) {
            const int dy = static_cast<int>(offsetY);
            font_->drawText(kCaptions[i], {r.left, r.top + dy, r.right, r.bottom + dy},
                            TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine,
                            available_[i] ? kText : kDimText);
        }
    }
}

} // namespace kagami
