/*
 * Holds a movie's picture in two power-of-two textures on the renderer. SetMediaType sizes and
 * creates both, cleared to black, and must come before DoRenderSample; DoRenderSample uploads a
 * frame into textures_[writeIndex_] and then flips the index, so drawingTexture returns the
 * texture just filled. release gives both back through the renderer kept since SetMediaType.
 */
#include "movie/cmovie_texture.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"

#include <vector>

namespace kagami {

// Doubles from 2 upward: 640 gives 1024, 512 stays 512, and 0 or 1 give 2. The cap at 1 << 30
// stops the doubling before int overflow.
int CMovieTexture::textureSizeFor(int videoSize) {
    int size = 2;
    while (size < videoSize && size < (1 << 30)) {
        size *= 2;
    }
    return size;
}

bool CMovieTexture::SetMediaType(Renderer* renderer, int videoWidth, int videoHeight) {
    // Released first, so a second call does not leak the first textures, and a rejected size
    // leaves the object empty.
    release();
    if (!renderer || videoWidth <= 0 || videoHeight <= 0) {
        return false;
    }
    renderer_ = renderer;
    videoWidth_ = videoWidth;
    videoHeight_ = videoHeight;
    textureWidth_ = textureSizeFor(videoWidth);
    textureHeight_ = textureSizeFor(videoHeight);
    logLine(formatText("movie texture size(%d x %d)", textureWidth_, textureHeight_),
            "CMovieTexture::SetMediaType", __LINE__);
    // Until the first frame arrives the movie shows black, not what the memory held.
    const std::vector<uint8_t> black(static_cast<size_t>(textureWidth_) * textureHeight_ * 4, 0);
    for (TextureHandle& texture : textures_) {
        texture = renderer_->createTexture(textureWidth_, textureHeight_, TextureFormat::X8R8G8B8);
        // If either creation fails, both handles are released, so no half-built pair is left
        // behind.
        if (!texture) {
            logLine("Could not create the D3DX texture!  hr=0x80004005",
                    "CMovieTexture::SetMediaType", __LINE__);
            release();
            return false;
        }
        renderer_->updateTexture(texture, 0, 0, textureWidth_, textureHeight_, black.data(),
                                 textureWidth_ * 4);
    }
    writeIndex_ = 0;
    return true;
}

bool CMovieTexture::DoRenderSample(const uint8_t* pixels, int pitch) {
    const TextureHandle target = textures_[writeIndex_];
    // The pitch must cover one row of 4-byte pixels. Only the video-sized top-left area is
    // written; the rest of the texture stays black.
    if (!renderer_ || !target || !pixels || pitch < videoWidth_ * 4) {
        return false;
    }
    if (!renderer_->updateTexture(target, 0, 0, videoWidth_, videoHeight_, pixels, pitch)) {
        return false;
    }
    // Flips between 0 and 1, so textures_[1 - writeIndex_] is now the frame just written.
    writeIndex_ = 1 - writeIndex_;
    return true;
}

void CMovieTexture::release() {
    if (renderer_) {
        for (TextureHandle& texture : textures_) {
            if (texture) {
                renderer_->destroyTexture(texture);
            }
        }
    }
    // The handles are zeroed even without a renderer.
    textures_[0] = textures_[1] = 0;
    renderer_ = nullptr;
    writeIndex_ = 0;
}

} // namespace kagami
