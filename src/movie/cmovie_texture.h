#pragma once

#include "platform/renderer.h"

#include <cstdint>

namespace kagami {

// The movie's picture on the device: two X8R8G8B8 textures of the smallest power-of-two size
// that holds a frame. Each new frame is uploaded into the one that is not being drawn, and then
// the two swap, so the picture on screen is always a whole frame. Owned by the MoviePlayer;
// main thread only.
class CMovieTexture {
public:
    CMovieTexture() = default;
    CMovieTexture(const CMovieTexture&) = delete;
    CMovieTexture& operator=(const CMovieTexture&) = delete;
    ~CMovieTexture() { release(); }

    // The texture edge for a frame edge: the smallest power of two not below it, at least 2.
    static int textureSizeFor(int videoSize);

    // Takes the frame size, logs the texture size and creates both textures (black). False,
    // with a log line, when a size is not positive or a texture cannot be created.
    bool SetMediaType(Renderer* renderer, int videoWidth, int videoHeight);

    // Copies one frame (videoWidth x videoHeight pixels of 4 bytes, rows pitch bytes apart) into
    // the texture being written and makes it the one drawn. A failed upload drops the frame
    // and leaves the picture as it was.
    bool DoRenderSample(const uint8_t* pixels, int pitch);

    // The texture to draw (0 before SetMediaType).
    TextureHandle drawingTexture() const { return textures_[1 - writeIndex_]; }

    int videoWidth() const { return videoWidth_; }
    int videoHeight() const { return videoHeight_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }

    // Gives the textures back to the renderer.
    void release();

private:
    Renderer* renderer_ = nullptr;
    TextureHandle textures_[2] = {0, 0};
    int writeIndex_ = 0;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

} // namespace kagami
