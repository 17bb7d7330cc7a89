#pragma once

#include "platform/renderer.h"
#include "render/blend_mode.h"

#include <cstdint>
#include <vector>

namespace kagami {

// Collects the quads of a frame and hands consecutive quads with the same texture and blend to
// the renderer in one drawQuads call. One batch, created at start-up, is shared by every quad
// drawn on the main thread; drawing order and the picture are the same as drawing quad by quad.
// It also keeps the last-bound texture, which decides when a quad counts as a texture bind.
class QuadBatch {
public:
    explicit QuadBatch(Renderer* renderer);
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Queues one quad (vertices in the order top-left, top-right, bottom-left, bottom-right).
    // A texture or blend other than the pending run's first sends that run out. texture 0 draws
    // untextured and resets the last-bound texture to none. Returns false when the run sent out
    // here failed or there is no renderer; the quad itself is queued either way.
    bool add(TextureHandle texture, BlendMode blend, const QuadVertex* vertices);

    // Sends the pending run to the renderer. Call before reading the back buffer, before
    // drawing through the renderer directly and at the end of every frame. True when nothing
    // was pending or the renderer drew it.
    bool flush();

    // Forgets the last-bound texture, so the next textured quad binds again. The background
    // layer calls it at the start of each frame's drawing.
    void resetLastBound() { lastBound_ = 0; }
    TextureHandle lastBound() const { return lastBound_; }

    // Textured quads whose texture differed from the last-bound one, since construction or
    // resetBindCount (for tests and benchmarks).
    uint64_t bindCount() const { return bindCount_; }
    void resetBindCount() { bindCount_ = 0; }

    int pendingQuads() const { return static_cast<int>(pending_.size() / 4); }
    Renderer* renderer() const { return renderer_; }

private:
    Renderer* renderer_;
    std::vector<QuadVertex> pending_;
    TextureHandle pendingTexture_ = 0;
    BlendMode pendingBlend_ = BlendMode::Normal;
    TextureHandle lastBound_ = 0;
    uint64_t bindCount_ = 0;
};

} // namespace kagami
