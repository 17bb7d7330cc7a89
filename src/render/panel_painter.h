#pragma once

#include "render/sprite_quad.h"

#include <cstdint>

namespace kagami {

class QuadBatch;

// Draws the rounded panels behind the dialogs and menus of the system screens: four 8 x 8
// corner pieces turned into place around a plain fill. Each screen owns one painter, set up
// once with the corner quads cut from its own image; drawn every frame the panel shows.
class PanelPainter {
public:
    static constexpr int kCorner = 8;
    static constexpr int32_t kPanelAlpha = 192;
    static constexpr int kFrameThickness = 3;

    // corner: textured 8 x 8 quad whose top-left holds a quarter circle, drawn as the top-left
    // corner and turned 90, 180 and 270 degrees for the others. frameCorner: the same for the
    // outline of a framed panel (may be null when the screen draws no framed panel). The
    // screen keeps both alive; the painter sets their colour and alpha when it draws.
    void init(QuadBatch* batch, SpriteQuad* corner, SpriteQuad* frameCorner = nullptr);

    // The panel around the rectangle (x, y, w, h): corners outside it, fill from x - 8 to
    // x + w + 8 and y - 8 to y + h + 8. False when the painter has no corner quad or a draw
    // failed.
    bool drawPanel(float x, float y, float w, float h, uint32_t rgb, int32_t alpha);
    bool drawPanel192(float x, float y, float w, float h, uint32_t rgb) {
        return drawPanel(x, y, w, h, rgb, kPanelAlpha);
    }
    // drawPanel192 in fillRgb, then, in frameRgb at alpha 192, the frame corners at the same
    // places and four bars 3 pixels thick along the inner side of the outer edges.
    bool drawFramedPanel(float x, float y, float w, float h, uint32_t fillRgb, uint32_t frameRgb);

    SpriteQuad& fill() { return fill_; }

private:
    bool drawCorners(SpriteQuad& corner, float x, float y, float w, float h);

    SpriteQuad* corner_ = nullptr;
    SpriteQuad* frameCorner_ = nullptr;
    // Untextured; stretched over each rectangle of the panel.
    SpriteQuad fill_;
};

} // namespace kagami
