#include "render/quad_batch.h"

#include <cstddef>

namespace kagami {

namespace {
// The longest run a frame makes is the wipe overlay, one untextured quad per 50 x 38 cell; a
// tile run is at most one atlas (256 quads). Reserving that once keeps play allocation-free.
constexpr size_t kInitialQuads = 2048;
} // namespace

QuadBatch::QuadBatch(Renderer* renderer) : renderer_(renderer) {
    pending_.reserve(kInitialQuads * 4);
}

bool QuadBatch::add(TextureHandle texture, BlendMode blend, const QuadVertex* vertices) {
    if (texture == 0) {
        lastBound_ = 0;
    } else if (texture != lastBound_) {
        lastBound_ = texture;
        ++bindCount_;
    }

    bool ok = true;
    if (!pending_.empty() && (texture != pendingTexture_ || blend != pendingBlend_)) {
        ok = flush();
    }
    if (pending_.empty()) {
        pendingTexture_ = texture;
        pendingBlend_ = blend;
    }
    pending_.insert(pending_.end(), vertices, vertices + 4);
    return ok && renderer_ != nullptr;
}

bool QuadBatch::flush() {
    if (pending_.empty()) {
        return true;
    }
    bool ok = renderer_ != nullptr &&
              renderer_->drawQuads(pendingTexture_, toRenderBlend(pendingBlend_), pending_.data(),
                                   static_cast<int>(pending_.size() / 4));
    // clear() keeps the capacity, so the frames after the first allocate nothing.
    pending_.clear();
    return ok;
}

} // namespace kagami
