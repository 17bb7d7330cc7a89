/*
 * Shows and runs the yes/no box that asks before returning to the title or quitting, with open,
 * run and close driving frame.confirmOpen. open preselects "no" and records where the pointer
 * rests. Each open frame, run lets the pointer and Left/Right choose, closes on Esc or a held
 * button, draws the box, then tests a decide. A click decides only inside the selected button.
 */
#include "screens/confirm_box.h"

#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/system_font.h"

namespace kagami {
namespace {

constexpr uint32_t kPanelFill = 0x101830;
constexpr uint32_t kButtonFill = 0x000000;
constexpr uint32_t kButtonFrame = 0x0040A0;
constexpr uint32_t kSelectedFill = 0x0040A0;
constexpr uint32_t kSelectedFrame = 0xFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kDimText = 0xFFA0A0A0;
// The pointer picks a button when an 8 x 8 square around it overlaps the button.
constexpr int kPointerHalf = 4;

// A point hits when the 8 x 8 square centred on it overlaps r. Example with kYesButton.left = 256:
// a cursor at x 252 gives 256 > 256, false, while x 253 hits.
bool overlaps(const ScreenRect& r, int x, int y) {
    return x + kPointerHalf > r.left && x - kPointerHalf < r.right && y + kPointerHalf > r.top &&
           y - kPointerHalf < r.bottom;
}

} // namespace

void ConfirmBox::init(QuadBatch* batch, Renderer* renderer, SystemFont* font) {
    font_ = font;
    panels_.create(batch, renderer);
}

void ConfirmBox::open(FrameInput& frame, bool returnToTitle) {
    returnToTitle_ = returnToTitle;
    selection_ = kSelectNo;
    // The pointer where it rests picks nothing until it moves.
    lastMouseX_ = frame.cursorX;
    lastMouseY_ = frame.cursorY;
    frame.confirmOpen = true;
}

// The last position is updated first so each frame compares against the previous frame. A pointer
// outside both buttons leaves the selection as it was, and "yes" is tested first.
void ConfirmBox::pickByPointer(const FrameInput& frame) {
    const bool moved = frame.cursorX != lastMouseX_ || frame.cursorY != lastMouseY_;
    lastMouseX_ = frame.cursorX;
    lastMouseY_ = frame.cursorY;
    if (!frame.cursorInside || !(moved || frame.leftClicked)) {
        return;
    }
    if (overlaps(kYesButton, frame.cursorX, frame.cursorY)) {
        selection_ = kSelectYes;
    } else if (overlaps(kNoButton, frame.cursorX, frame.cursorY)) {
        selection_ = kSelectNo;
    }
}

ConfirmBox::Outcome ConfirmBox::run(InputDevices& input, FrameInput& frame) {
    if (!frame.confirmOpen) {
        return Outcome::None;
    }
    pickByPointer(frame);
    // The keys are read after the pointer, so a key pressed on the same frame overrides the
    // pointer's pick.
    if (input.KeyPressed(key::kLeft)) {
        selection_ = kSelectYes;
    }
    if (input.KeyPressed(key::kRight)) {
        selection_ = kSelectNo;
    }
    // This exit returns before draw, so the box is not drawn on the frame it is cancelled.
    if (input.KeyPressed(key::kEscape) || (frame.active && input.ButtonHeld(1))) {
        close(frame);
        return Outcome::Closed;
    }
    draw();
    // A click counts inside the selected button only; the keys decide anywhere.
    const ScreenRect& button = selection_ == kSelectYes ? kYesButton : kNoButton;
    if (!Triggered(input, frame, TriggerKind::kDecideEvenUnderConfirm, &button)) {
        return Outcome::None;
    }
    close(frame);
    // A decide on "no" reports Closed, the same as Esc, so callers act only on Yes.
    return selection_ == kSelectYes ? Outcome::Yes : Outcome::Closed;
}

void ConfirmBox::draw() {
    constexpr float c = PanelPainter::kCorner;
    // The painter draws its corners outside the rectangle it is given.
    auto inner = [](const ScreenRect& r, float& x, float& y, float& w, float& h) {
        x = static_cast<float>(r.left) + c;
        y = static_cast<float>(r.top) + c;
        w = static_cast<float>(r.right - r.left) - 2 * c;
        h = static_cast<float>(r.bottom - r.top) - 2 * c;
    };
    float x, y, w, h;
    PanelPainter& painter = panels_.painter();
    inner(kPanel, x, y, w, h);
    painter.drawPanel(x, y, w, h, kPanelFill, 224);
    const ScreenRect* buttons[2] = {&kYesButton, &kNoButton};
    const char* captions[2] = {sjis("はい"), sjis("いいえ")};
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == selection_;
        inner(*buttons[i], x, y, w, h);
        painter.drawFramedPanel(x, y, w, h, selected ? kSelectedFill : kButtonFill,
                                selected ? kSelectedFrame : kButtonFrame);
        if (font_) {
            const ScreenRect& b = *buttons[i];
            font_->drawText(captions[i], {b.left, b.top, b.right, b.bottom},
                            TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine,
                            selected ? kWhite : kDimText);
        }
    }
    if (font_) {
        const char* question =
            returnToTitle_ ? sjis("タイトルに戻りますか？") : sjis("本当に終了しますか？");
        font_->drawText(
            question, {kQuestion.left, kQuestion.top, kQuestion.right, kQuestion.bottom},
            TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine, kWhite);
    }
}

} // namespace kagami
