/*
 * Lays out the five bar buttons right to left from the menu button, tests the pointer against them
 * and paints each as a rounded panel with a centred caption, all at the message window's alpha.
 * hit is static and needs no init, so the scenario can test clicks even when nothing can be drawn;
 * draw calls hit itself to choose the hovered button.
 */
#include "screens/button_bar.h"

#include "render/system_font.h"

#include <algorithm>

namespace kagami {
namespace {

constexpr uint32_t kFill = 0x101830;
constexpr uint32_t kHoverFill = 0x0040A0;
constexpr uint32_t kLitFill = 0x806020;
constexpr uint32_t kCaption = 0xFFFFFF;

} // namespace

void ButtonBar::init(QuadBatch* batch, Renderer* renderer, SystemFont* font) {
    font_ = font;
    panels_.create(batch, renderer);
}

// Edges do not count: the save button spans x 592 to 624 (752 - 40 * 4 = 592), so a pointer at
// exactly 592 or 624 hits nothing.
int ButtonBar::hit(const FrameInput& frame) {
    if (!frame.cursorInside) {
        return -1;
    }
    for (int button = 0; button < kButtonCount; ++button) {
        const ScreenRect r = rect(button);
        if (r.left < frame.cursorX && frame.cursorX < r.right && r.top < frame.cursorY &&
            frame.cursorY < r.bottom) {
            return button;
        }
    }
    return -1;
}

void ButtonBar::draw(const FrameInput& frame, bool skipOn, bool autoOn, int32_t alpha) {
    if (!panels_.ready() || alpha <= 0) {
        return;
    }
    static const char* const kCaptions[kButtonCount] = {"SAVE", "LOAD", "SKIP", "AUTO", "MENU"};
    const int pointed = hit(frame);
    constexpr float c = PanelPainter::kCorner;
    // The panels fade with the bar: at alpha 255 they get the full kPanelAlpha, and at alpha 0 the
    // method has already returned.
    const int32_t panelAlpha = std::clamp(alpha, 0, 255) * PanelPainter::kPanelAlpha / 255;
    for (int button = 0; button < kButtonCount; ++button) {
        const ScreenRect r = rect(button);
        const bool lit = (button == kSkip && skipOn) || (button == kAuto && autoOn);
        // Hover takes precedence over the lit colour of an active skip or auto mode.
        const uint32_t fill = button == pointed ? kHoverFill : lit ? kLitFill : kFill;
        panels_.painter().drawPanel(r.left + c, r.top + c, kButtonSize - 2 * c, kButtonSize - 2 * c,
                                    fill, panelAlpha);
        if (font_) {
            // The caption's alpha goes in the colour's top byte, so alpha 128 gives 0x80FFFFFF.
            const auto a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
            font_->drawText(kCaptions[button], {r.left - 4, r.top, r.right + 4, r.bottom},
                            TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine |
                                TextFormat::kNoClip,
                            a << 24 | kCaption);
        }
    }
}

} // namespace kagami
