#include "screens/history_screen.h"

#include "core/engine_log.h"
#include "core/frame_input.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "render/quad_batch.h"
#include "resource/image_buffer.h"
#include "save/rollback_history.h"
#include "script/text_history.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kagami {
namespace {

constexpr int kSheetSize = 256;
// Where the pieces lie in the button sheet (pixels).
constexpr int kReturnSheetX = 0;
constexpr int kCloseSheetX = 128;
constexpr int kArrowSheetX = 192;
constexpr int kThumbSheetX = 208;
constexpr int kHighlightedSheetY = 16;

// The pointer's hit areas (inclusive screen pixels).
constexpr int kBandTop = 557;
constexpr int kBandBottom = 603;
constexpr int kReturnHitLeft = 577;
constexpr int kReturnHitRight = 703;
constexpr int kCloseHitLeft = 705;
constexpr int kCloseHitRight = 767;
constexpr int kBarLeft = 761;
constexpr int kBarRight = 775;
constexpr int kBarTop = 465;
constexpr int kBarBottom = 530;
// The drag and thumb arithmetic measures from here down the track.
constexpr int kTrackOrigin = 468;
constexpr int kDragSpan = 63;
constexpr float kThumbSpan = 55;
constexpr float kThumbLift = 6;
// The pointer's probe square around the cursor, for the arrows.
constexpr int kProbeHalf = 4;

// Plain shapes drawn when the sheet is missing: dark buttons, lighter when highlighted.
constexpr uint32_t kPlainButton = 0x303850;
constexpr uint32_t kPlainButtonLit = 0x6070A8;

float u(int x) {
    return static_cast<float>(x) / kSheetSize;
}

bool arrowHit(int x, int y, int top) {
    // The probe square [x - 4, x + 4) x [y - 4, y + 4) against the arrow's 16 x 16 square.
    return x - kProbeHalf < HistoryScreen::kArrowLeft + HistoryScreen::kArrowSize &&
           HistoryScreen::kArrowLeft < x + kProbeHalf &&
           y - kProbeHalf < top + HistoryScreen::kArrowSize && top < y + kProbeHalf;
}

std::string fieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace

void HistoryScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive& system) {
    batch_ = batch;
    sheetLoaded_ = false;
    if (!batch || !renderer) {
        return;
    }
    if (sheet_.Create(renderer, kSheetSize, kSheetSize, TextureFormat::A8R8G8B8)) {
        ImageBuffer image;
        ImageBuffer sheet;
        if (image.LoadPng(kImageName, system) == 0 && sheet.Create(kSheetSize, kSheetSize)) {
            const int w = std::min(image.Width(), kSheetSize);
            const int h = std::min(image.Height(), kSheetSize);
            sheet.Blit(image, 0, 0, w, h, 0, 0);
            sheetLoaded_ = sheet_.Upload(sheet.Pixels()) == 0;
        }
        if (!sheetLoaded_) {
            logLine("history.png Load failed.", "CADV::History_Init", 0);
        }
    }
    const ManagedTexture* texture = sheetLoaded_ ? &sheet_ : nullptr;
    const float top = u(0);
    const float mid = u(kHighlightedSheetY);
    const float bottom = u(2 * kHighlightedSheetY);
    for (int lit = 0; lit < 2; ++lit) {
        const float v0 = lit ? mid : top;
        const float v1 = lit ? bottom : mid;
        returnButton_[lit].initTextured(0, kButtonTop, kReturnButtonWidth, kButtonHeight,
                                        u(kReturnSheetX), v0, u(kReturnSheetX + 128), v1, texture);
        closeButton_[lit].initTextured(0, kButtonTop, kCloseButtonWidth, kButtonHeight,
                                       u(kCloseSheetX), v0, u(kCloseSheetX + 64), v1, texture);
        if (!texture) {
            returnButton_[lit].setColor(lit ? kPlainButtonLit : kPlainButton);
            closeButton_[lit].setColor(lit ? kPlainButtonLit : kPlainButton);
        }
        returnButton_[lit].setDevice(batch);
        closeButton_[lit].setDevice(batch);
    }
    arrow_.initTextured(kArrowLeft, kUpArrowTop, kArrowSize, kArrowSize, u(kArrowSheetX), top,
                        u(kArrowSheetX + kArrowSize), mid, texture);
    arrow_.setDevice(batch);
    thumb_.initTextured(kArrowLeft, 0, kArrowSize, kArrowSize, u(kThumbSheetX), top,
                        u(kThumbSheetX + kArrowSize), mid, texture);
    thumb_.setDevice(batch);
    track_.initTextured(kArrowLeft, kTrackTop, kArrowSize, kTrackHeight, 0, 0, 1, 1,
                        static_cast<const ManagedTexture*>(nullptr));
    track_.setAlpha(kTrackAlpha);
    track_.setDevice(batch);
}

void HistoryScreen::release() {
    sheet_.Release();
    sheetLoaded_ = false;
    batch_ = nullptr;
}

void HistoryScreen::showEntry(CTEXTBOX& box, const TextHistory& history, int i) {
    if (i < 0 || i >= history.count()) {
        return;
    }
    const TextHistory::Entry& entry = history.entry(i);
    box.advance(CTEXTBOX::kResetPage);
    box.setNameVisible(entry.nameVisible);
    box.setName(fieldText(entry.name, TextHistory::kNameBytes - 1));
    for (int n = 0; n < CTEXTBOX::kLines; ++n) {
        box.setLine(n, fieldText(entry.lines[n], TextHistory::kLineSlot));
    }
    // A page is typed out whole; each stop marker takes one more run. There are at most as many
    // markers as glyphs, so the loop ends.
    for (int run = 0; run <= CTEXTBOX::kMaxGlyphs; ++run) {
        if (box.advance(CTEXTBOX::kShowAll) == CTEXTBOX::kPageComplete) {
            break;
        }
    }
    // The click-wait mark belongs to the page being read, not to the history.
    box.setCursorVisible(false);
}

int HistoryScreen::dragIndex(int cursorY, int count) {
    if (count < 2) {
        return 0;
    }
    const int step = std::max(kDragSpan / (count - 1), 1);
    // Truncated toward zero, as the position above the first step still means entry 0.
    const int i = static_cast<int>(static_cast<double>(cursorY - kTrackOrigin - step / 2) / step);
    return std::clamp(i, 0, count - 2);
}

float HistoryScreen::thumbTop(int index, int count) {
    if (count < 3) {
        return kTrackOrigin - kThumbLift;
    }
    return kTrackOrigin + static_cast<float>(index) / static_cast<float>(count - 2) * kThumbSpan -
           kThumbLift;
}

bool HistoryScreen::open(CTEXTBOX& box, const TextHistory& history, int32_t currentMode) {
    const int count = history.count();
    if (count < 2) {
        return false;
    }
    saved_ = box.snapshot();
    savedAlpha_ = box.alpha();
    // A window the script has faded out would show nothing of the history.
    box.setAlpha(255);
    index_ = count - 2;
    showEntry(box, history, index_);
    returnMode_ = currentMode;
    slideState_ = 1;
    returnButtonX_ = kSlideStartReturn;
    closeButtonX_ = kSlideStartClose;
    selected_ = kCloseButton;
    lastDragIndex_ = -1;
    returnShown_ = false;
    return true;
}

void HistoryScreen::leave(CTEXTBOX& box, int32_t frameMs) {
    box.restore(saved_);
    box.setAlpha(savedAlpha_);
    if (batch_) {
        box.draw(frameMs);
    }
}

void HistoryScreen::pageBack(const Frame& f) {
    index_ = std::max(index_ - 1, 0);
    showEntry(f.box, f.history, index_);
}

bool HistoryScreen::pageForward(const Frame& f, bool mayLeave) {
    if (index_ >= f.history.count() - 2) {
        return !mayLeave;
    }
    ++index_;
    showEntry(f.box, f.history, index_);
    return true;
}

HistoryScreen::Outcome HistoryScreen::run(const Frame& f) {
    const FrameInput& in = f.frame;
    InputDevices& input = f.input;
    const int count = f.history.count();
    // The history cannot shrink while the screen is open; a call without pages is a bug.
    if (count < 2) {
        return Outcome::Leave;
    }
    index_ = std::clamp(index_, 0, count - 2);

    // The buttons slide in from the right; the close button's arrival ends the slide.
    if (slideState_ == 1) {
        const float step = kSlidePerMs * static_cast<float>(in.frameDelta);
        returnButtonX_ = std::max(returnButtonX_ - step, kReturnButtonLeft);
        closeButtonX_ -= step;
        if (closeButtonX_ < kCloseButtonLeft) {
            closeButtonX_ = kCloseButtonLeft;
            slideState_ = 0;
        }
    } else {
        returnButtonX_ = kReturnButtonLeft;
        closeButtonX_ = kCloseButtonLeft;
    }
    // Only a page whose record allows it can be returned to.
    returnShown_ = f.rollback.entry(index_).rollbackFlag();

    // The pointer and the Left / Right keys pick a button or an arrow.
    bool overControl = false;
    if (slideState_ == 0 && !in.confirmOpen) {
        const bool left = input.KeyPressed(key::kLeft);
        const bool right = input.KeyPressed(key::kRight);
        if (left && returnShown_) {
            selected_ = kReturnButton;
        }
        if (right) {
            selected_ = kCloseButton;
        }
        if (in.cursorInside) {
            const int x = in.cursorX;
            const int y = in.cursorY;
            if (kBandTop <= y && y <= kBandBottom) {
                if (returnShown_ && kReturnHitLeft <= x && x <= kReturnHitRight) {
                    selected_ = kReturnButton;
                    overControl = true;
                } else if (kCloseHitLeft <= x && x <= kCloseHitRight) {
                    selected_ = kCloseButton;
                    overControl = true;
                }
            }
            if (arrowHit(x, y, kUpArrowTop)) {
                selected_ = kUpArrow;
                overControl = true;
            } else if (arrowHit(x, y, kDownArrowTop)) {
                selected_ = kDownArrow;
                overControl = true;
            }
        }
    }
    // A selection left on the return button of a page that does not allow it moves to close,
    // so that no key can take the hidden button.
    if (!returnShown_ && selected_ == kReturnButton) {
        selected_ = kCloseButton;
    }

    drawButtons();

    // The scroll bar: hovering selects it, holding the left button drags through the pages.
    bool dragging = false;
    if (!overControl && count > 2 && in.cursorInside && kBarLeft <= in.cursorX &&
        in.cursorX <= kBarRight && kBarTop <= in.cursorY && in.cursorY <= kBarBottom) {
        selected_ = kScrollBar;
        if (input.ButtonHeld(0)) {
            dragging = true;
            const int i = dragIndex(in.cursorY, count);
            if (i != lastDragIndex_) {
                index_ = i;
                showEntry(f.box, f.history, index_);
                lastDragIndex_ = i;
            }
        }
    }

    // A click decides only over a button or an arrow; the keys decide anywhere.
    static constexpr ScreenRect kKeysOnly{-1, -1, 0, 0};
    const bool decide = overControl ? Triggered(input, in, TriggerKind::kDecide, nullptr)
                                    : Triggered(input, in, TriggerKind::kDecide, &kKeysOnly);

    // Every key is asked, so that none lingers into a later frame.
    const int wheel = input.Wheel();
    const bool pageUp = input.KeyPressed(key::kPageUp);
    const bool keypad9 = input.KeyPressed(key::kKeypad9);
    const bool pageDown = input.KeyPressed(key::kPageDown);
    const bool keypad3 = input.KeyPressed(key::kKeypad3);
    if (pageUp || keypad9 || wheel > 0) {
        pageBack(f);
    }
    if (pageDown || keypad3 || wheel < 0) {
        if (!pageForward(f, /*mayLeave=*/true)) {
            return Outcome::Leave;
        }
    }

    if (decide) {
        switch (selected_) {
        case kReturnButton:
            if (f.rollback.entry(index_).rollbackFlag()) {
                return Outcome::ReturnToPage;
            }
            break;
        case kCloseButton:
            return Outcome::Leave;
        case kUpArrow:
            pageBack(f);
            break;
        case kDownArrow:
            pageForward(f, /*mayLeave=*/false);
            break;
        default:
            break;
        }
    }

    // Esc always leaves; the right button leaves as a cancel does everywhere.
    static constexpr ScreenRect kMouseOnly{0, 0, -1, -1};
    const bool escape = input.KeyPressed(key::kEscape);
    if (escape || Triggered(input, in, TriggerKind::kCancel, &kMouseOnly)) {
        return Outcome::Leave;
    }

    if (batch_) {
        f.box.draw(in.frameDelta);
    }
    drawBar(count, dragging || selected_ == kScrollBar);
    return Outcome::Stay;
}

void HistoryScreen::drawButtons() {
    if (!batch_) {
        return;
    }
    if (returnShown_) {
        SpriteQuad& quad = returnButton_[selected_ == kReturnButton ? 1 : 0];
        quad.drawAt(returnButtonX_, kButtonTop, kReturnButtonWidth, kButtonHeight);
    }
    SpriteQuad& close = closeButton_[selected_ == kCloseButton ? 1 : 0];
    close.drawAt(closeButtonX_, kButtonTop, kCloseButtonWidth, kButtonHeight);
}

void HistoryScreen::drawBar(int count, bool thumbLit) {
    if (!batch_) {
        return;
    }
    track_.draw();
    arrow_.setColor(selected_ == kUpArrow ? kHighlight : SpriteQuad::kWhite);
    arrow_.drawAt(kArrowLeft, kUpArrowTop, kArrowSize, kArrowSize);
    arrow_.setColor(selected_ == kDownArrow ? kHighlight : SpriteQuad::kWhite);
    arrow_.drawRotated(kArrowLeft, kDownArrowTop, kArrowSize, kArrowSize, 180);
    if (count >= 3) {
        thumbY_ = thumbTop(index_, count);
        thumb_.setColor(thumbLit ? kHighlight : SpriteQuad::kWhite);
        thumb_.drawAt(kArrowLeft, thumbY_, kArrowSize, kArrowSize);
    }
}

} // namespace kagami
