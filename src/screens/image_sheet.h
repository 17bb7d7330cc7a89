#pragma once

#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <string>

namespace kagami {

class PkdArchive;
class QuadBatch;
class Renderer;

// A picture of an archive held in one texture, from which a system screen cuts its pieces
// (buttons, frames, a thumbnail). Owned by the screen that shows it; loaded when the screen is
// set up or a page changes, main thread only.
class ImageSheet {
public:
    ImageSheet() = default;
    ImageSheet(const ImageSheet&) = delete;
    ImageSheet& operator=(const ImageSheet&) = delete;

    // Fills a width x height texture (created on first use) with the PNG entry name of the
    // archive, placed at the top left; what lies beyond the texture is cut. False when the
    // texture cannot be created or the picture cannot be read; the latter is logged with the
    // file's name. Either way ready() tells whether the sheet can be drawn.
    bool load(Renderer* renderer, const PkdArchive& archive, const std::string& name, int width,
              int height);
    void release();
    bool ready() const { return ready_; }
    // Whether the texture exists (a picture that could not be read leaves it empty).
    bool hasTexture() const { return texture_.created(); }
    // Makes quad show the sheet's rectangle (x, y, w, h), drawn w x h pixels large.
    void cut(SpriteQuad& quad, QuadBatch* batch, int x, int y, int w, int h);

private:
    ManagedTexture texture_;
    int width_ = 0;
    int height_ = 0;
    bool ready_ = false;
};

} // namespace kagami
