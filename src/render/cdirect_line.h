#pragma once

#include "render/sprite_quad.h"

#include <cstdint>

namespace kagami {

class QuadBatch;

// The line object of the system screens: polylines of a fixed width (3 pixels) in one colour,
// each segment drawn as an untextured quad. Created with the drawing device by the game object
// and re-created after a device reset; main thread only.
class CDirectLine {
public:
    static constexpr float kWidth = 3.0f;

    // False (logged with the source "CDirectLine::Create") when there is no device to draw on.
    bool Create(QuadBatch* batch);
    void Release() { batch_ = nullptr; }

    // Draws the segments between count points in order, colour 0xAARRGGBB. False when the line
    // is not created or fewer than two points are given.
    bool Draw(const QuadCorner* points, int count, uint32_t argb);

private:
    QuadBatch* batch_ = nullptr;
    SpriteQuad quad_;
};

} // namespace kagami
