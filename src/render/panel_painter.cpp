/*
 * Draws a rounded panel as four corner quads turned into place around three fill rectangles, and a
 * framed panel as that panel with a second set of corners and four thin bars drawn over it. init
 * must run before drawing: it keeps the screen's corner quads and gives the painter's own
 * untextured fill quad its batch. Each draw call sets colour and alpha on the quads it uses just
 * before queuing them, so the shared corner quads keep whatever the last call set.
 */
#include "render/panel_painter.h"

namespace kagami {

void PanelPainter::init(QuadBatch* batch, SpriteQuad* corner, SpriteQuad* frameCorner) {
    corner_ = corner;
    frameCorner_ = frameCorner;
    // The fill quad's own rectangle is only a starting value; every fill goes through drawAt with
    // its own bounds.
    fill_.init(0, 0, kCorner, kCorner);
    fill_.setDevice(batch);
}

// Each piece sits 8 pixels outside one corner of the rectangle and turns about its own centre, so
// its quarter circle faces outwards: for x = 10, y = 20, w = 100 the top-right piece covers
// 110..118 by 12..20, turned 90 degrees.
bool PanelPainter::drawCorners(SpriteQuad& corner, float x, float y, float w, float h) {
    constexpr float c = kCorner;
    bool ok = corner.drawRotated(x - c, y - c, c, c, /*degrees=*/0);
    // The draw call is on the left of &&, so every corner is still queued after an earlier
    // failure.
    ok = corner.drawRotated(x + w, y - c, c, c, /*degrees=*/90) && ok;
    ok = corner.drawRotated(x + w, y + h, c, c, /*degrees=*/180) && ok;
    ok = corner.drawRotated(x - c, y + h, c, c, /*degrees=*/270) && ok;
    return ok;
}

bool PanelPainter::drawPanel(float x, float y, float w, float h, uint32_t rgb, int32_t alpha) {
    // Without a corner quad (init not called, or given null) nothing is queued.
    if (corner_ == nullptr) {
        return false;
    }
    constexpr float c = kCorner;
    corner_->setColor(rgb);
    corner_->setAlpha(alpha);
    fill_.setColor(rgb);
    fill_.setAlpha(alpha);
    bool ok = drawCorners(*corner_, x, y, w, h);
    // Left strip, middle column (full height including the top and bottom strips), right strip:
    // three rectangles that never overlap, so a translucent panel shades evenly.
    ok = fill_.drawAt(x - c, y, c, h) && ok;
    // For (10, 20, 100, 50) the column spans 10..110 by 12..78 and the side strips 2..10 and
    // 110..118 by 20..70.
    ok = fill_.drawAt(x, y - c, w, h + 2 * c) && ok;
    ok = fill_.drawAt(x + w, y, c, h) && ok;
    return ok;
}

bool PanelPainter::drawFramedPanel(float x, float y, float w, float h, uint32_t fillRgb,
                                   uint32_t frameRgb) {
    // Without the outline quad not even the fill is drawn.
    if (frameCorner_ == nullptr) {
        return false;
    }
    // The fill is queued first so the frame pieces blend over it.
    bool ok = drawPanel192(x, y, w, h, fillRgb);
    constexpr float c = kCorner;
    constexpr float t = kFrameThickness;
    frameCorner_->setColor(frameRgb);
    frameCorner_->setAlpha(kPanelAlpha);
    fill_.setColor(frameRgb);
    fill_.setAlpha(kPanelAlpha);
    ok = drawCorners(*frameCorner_, x, y, w, h) && ok;
    // The bars lie inside the outer edge: for y = 20, h = 50 they cover 12..15 and 75..78; the
    // side bars start at x - 8 and x + w + 5.
    ok = fill_.drawAt(x, y - c, w, t) && ok;
    ok = fill_.drawAt(x, y + h + c - t, w, t) && ok;
    ok = fill_.drawAt(x - c, y, t, h) && ok;
    ok = fill_.drawAt(x + w + c - t, y, t, h) && ok;
    return ok;
}

} // namespace kagami
