/*
 * Builds in memory the 16 x 8 corner texture the rounded panels draw from, cuts its left half into
 * the fill corner quad and its right half into the outline quad, and hands both to the painter.
 * create must succeed before the painter can draw; release frees the texture and marks the panels
 * not ready.
 */
#include "render/rounded_panels.h"

#include <algorithm>
#include <cmath>

namespace kagami {

std::vector<uint32_t> RoundedPanels::cornerPixels() {
    constexpr int kSize = PanelPainter::kCorner;
    // Rows are 16 pixels wide: the fill piece in columns 0..7, the outline in 8..15, all white so
    // the quad's colour tints them.
    std::vector<uint32_t> pixels(2 * kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distance of the pixel centre from the circle's centre at the piece's bottom right,
            // so that the piece drawn as a top-left corner rounds up and to the left.
            const double dx = kSize - (x + 0.5);
            const double dy = kSize - (y + 0.5);
            const double d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over one pixel around radius 8.5: a pixel centre at
            // distance 8 gets 0.5, alpha 128.
            const double fill = std::clamp(kSize + 0.5 - d, 0.0, 1.0);
            // The ring is where inside the outer edge meets outside radius 5: at distance 6.5 both
            // terms exceed 1, full coverage; at distance 5 the inner term gives 0.5.
            const double ring = std::clamp(
                std::min(kSize + 0.5 - d, d - (kSize - PanelPainter::kFrameThickness) + 0.5), 0.0,
                1.0);
            const auto alpha = [](double c) { return static_cast<uint32_t>(std::lround(c * 255)); };
            pixels[y * 2 * kSize + x] = alpha(fill) << 24 | 0xFFFFFF;
            pixels[y * 2 * kSize + kSize + x] = alpha(ring) << 24 | 0xFFFFFF;
        }
    }
    return pixels;
}

bool RoundedPanels::create(QuadBatch* batch, Renderer* renderer) {
    ready_ = false;
    // ready_ is cleared first, so every failure leaves the panels marked not ready.
    if (!batch || !renderer) {
        return false;
    }
    constexpr int kSize = PanelPainter::kCorner;
    if (!texture_.Create(renderer, 2 * kSize, kSize, TextureFormat::A8R8G8B8)) {
        return false;
    }
    texture_.Upload(cornerPixels().data());
    constexpr float c = kSize;
    // u 0..0.5 picks the fill piece, 0.5..1 the outline piece.
    corner_.initTextured(0, 0, c, c, 0, 0, 0.5f, 1, &texture_);
    corner_.setDevice(batch);
    frameCorner_.initTextured(0, 0, c, c, 0.5f, 0, 1, 1, &texture_);
    frameCorner_.setDevice(batch);
    painter_.init(batch, &corner_, &frameCorner_);
    ready_ = true;
    return true;
}

void RoundedPanels::release() {
    texture_.Release();
    ready_ = false;
}

} // namespace kagami
