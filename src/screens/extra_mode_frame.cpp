/*
 * Shared pieces of the extra rooms: a unit colour box stretched to any rectangle, and a two-state
 * exit button whose hover flag is set by hoverExit and then read by drawExitButton. The button's
 * pictures come from a sheet only after cutExitButton; drawExitButton's caller says whether that
 * sheet is ready.
 */
#include "screens/extra_mode_frame.h"

#include "screens/extra_mode_host.h"
#include "screens/image_sheet.h"

namespace kagami {

void ExtraModeFrame::init(QuadBatch* batch) {
    // A 1 x 1 quad, so drawAt's width and height alone set the box's size.
    box_.init(0, 0, 1, 1);
    box_.setDevice(batch);
}

void ExtraModeFrame::cutExitButton(ImageSheet& sheet, QuadBatch* batch) {
    sheet.cut(exitQuad_[0], batch, 0, 0, 64, 64);
    sheet.cut(exitQuad_[1], batch, 64, 0, 64, 64);
}

bool ExtraModeFrame::hoverExit(int x, int y) {
    // Strict containment, so a cursor on the rectangle's edge pixels does not hover.
    exitHovered_ = kExitRect.containsStrictly(x, y);
    return exitHovered_;
}

void ExtraModeFrame::leave(ExtraModeHost& host) {
    host.playSystemSound(kCancelSound);
    host.returnToTitle();
}

void ExtraModeFrame::drawBox(const ScreenRect& rect, uint32_t rgb, int32_t alpha) {
    box_.setColor(rgb);
    box_.setAlpha(alpha);
    // Width and height come from the rectangle's edges: kExitRect gives 784 - 720 = 64 by 584 -
    // 520 = 64.
    box_.drawAt(static_cast<float>(rect.left), static_cast<float>(rect.top),
                static_cast<float>(rect.right - rect.left),
                static_cast<float>(rect.bottom - rect.top));
}

void ExtraModeFrame::drawExitButton(bool sheetReady, uint32_t fallbackRgb) {
    if (sheetReady) {
        exitQuad_[exitHovered_ ? 1 : 0].drawAt(static_cast<float>(kExitRect.left),
                                               static_cast<float>(kExitRect.top), 64, 64);
    } else {
        drawBox(kExitRect, fallbackRgb);
    }
}

} // namespace kagami
