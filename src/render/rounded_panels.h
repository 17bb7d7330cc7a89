#pragma once

#include "render/panel_painter.h"
#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <cstdint>
#include <vector>

namespace kagami {

class QuadBatch;
class Renderer;

// The rounded panels of a system screen, ready to draw: a small corner texture made in memory
// (a filled quarter circle and its outline), the two corner quads cut from it and the painter
// that draws with them. Each screen that draws panels owns one, created with the device.
class RoundedPanels {
public:
    // Makes the corner texture and sets up the painter. False (the painter then draws nothing)
    // without a batch or a renderer, or when the texture cannot be made.
    bool create(QuadBatch* batch, Renderer* renderer);
    void release();

    // The corner pieces, white with the coverage in alpha: the filled quarter circle in the
    // left 8 x 8, its 3-pixel outline in the right 8 x 8 (16 x 8 in all).
    static std::vector<uint32_t> cornerPixels();

    bool ready() const { return ready_; }
    PanelPainter& painter() { return painter_; }

private:
    ManagedTexture texture_;
    SpriteQuad corner_;
    SpriteQuad frameCorner_;
    PanelPainter painter_;
    bool ready_ = false;
};

} // namespace kagami
