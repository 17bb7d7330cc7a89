/*
 * Draws a polyline as one quad per segment, extended by half of kWidth on each side, all through
 * the single SpriteQuad that Create attaches to the batch.
 */
#include "render/cdirect_line.h"

#include "core/engine_log.h"
#include "render/quad_batch.h"

#include <cmath>

namespace kagami {

bool CDirectLine::Create(QuadBatch* batch) {
    if (!batch) {
        logLine("D3DERR_INVALIDCALL", "CDirectLine::Create", 0);
        return false;
    }
    batch_ = batch;
    quad_.setDevice(batch);
    quad_.init(0, 0, 0, 0);
    return true;
}

bool CDirectLine::Draw(const QuadCorner* points, int count, uint32_t argb) {
    if (!batch_ || !points || count < 2) {
        return false;
    }
    // The colour takes the low 24 bits and the alpha the top 8.
    quad_.setColor(argb & 0xFFFFFF);
    quad_.setAlpha(static_cast<int32_t>(argb >> 24));
    bool ok = true;
    for (int i = 0; i + 1 < count; ++i) {
        const QuadCorner a = points[i];
        const QuadCorner b = points[i + 1];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::hypot(dx, dy);
        // Two equal points give no direction, so that segment is skipped without counting as a
        // failure.
        if (length <= 0.0f) {
            continue;
        }
        // Half the width on each side of the segment.
        const float nx = -dy / length * kWidth / 2;
        // The unit normal is scaled to half the width: for a segment from (0,0) to (10,0), nx is 0
        // and ny is 1.5, so the quad spans y -1.5 to 1.5.
        const float ny = dx / length * kWidth / 2;
        // ok comes after the call, so one failure does not stop later segments from drawing.
        ok = quad_.drawCorners({a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {a.x - nx, a.y - ny},
                               {b.x - nx, b.y - ny}) &&
             ok;
    }
    return ok;
}

} // namespace kagami
