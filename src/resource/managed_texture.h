#pragma once

#include "platform/renderer.h"

#include <cstdint>

namespace kagami {

// A texture the game fills by upload and keeps for the run (the atlases, system textures and
// thumbnails). Its contents survive a device reset: the renderer restores them.
class ManagedTexture {
public:
    ManagedTexture() = default;
    ~ManagedTexture();
    ManagedTexture(const ManagedTexture&) = delete;
    ManagedTexture& operator=(const ManagedTexture&) = delete;

    // Creates a texture of the size and format. An unsupported format fails without a message
    // box; a creation failure of the device shows the box for its error and fails.
    bool Create(Renderer* renderer, int width, int height, TextureFormat format);

    // Copies height rows of pitch bytes (width x bytesPerPixel) from source into the whole
    // texture. -1 if the texture was never created, else 0.
    int Upload(const void* source);

    // Copies `rows` rows of width x bytesPerPixel bytes each, one after the other in source,
    // into the texture at column x, row y. -1 if not created or the rectangle does not fit.
    int UploadRect(const void* source, int x, int y, int width, int rows);

    void Release();

    TextureHandle handle() const { return handle_; }
    bool created() const { return created_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return bytesPerPixel_; }

    // Bytes per pixel of a format, 0 for a format that is refused.
    static int bytesPerPixelOf(TextureFormat format);

private:
    Renderer* renderer_ = nullptr;
    TextureHandle handle_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool created_ = false;
    int bytesPerPixel_ = 0;
};

} // namespace kagami
