#pragma once

#include "platform/renderer.h"
#include "resource/managed_texture.h"

#include <cstdint>

namespace kagami {

// A 256 x 256 A8R8G8B8 texture holding 256 tiles of 16 x 16 pixels, 16 to a row, cell c at
// column c mod 16, row c div 16. Created once at start-up by the tile grid that owns it; loading
// an image only rewrites its contents.
class TileAtlas {
public:
    static constexpr int kSize = 256;
    static constexpr int kTileSize = 16;
    static constexpr int kTilesPerRow = kSize / kTileSize;
    static constexpr int kCellCount = kTilesPerRow * kTilesPerRow;
    static constexpr int kBytesPerPixel = 4;
    static constexpr int kPitch = kSize * kBytesPerPixel;
    static constexpr int kByteSize = kSize * kPitch;

    // Creates the texture; false when the renderer cannot.
    bool create(Renderer* renderer);

    // Replaces the whole texture with kSize rows of kPitch bytes (B, G, R, A per pixel).
    // False when the atlas was never created.
    bool upload(const uint8_t* pixels);
    // Gives the texture back to the device (at shutdown).
    void release() { texture_.Release(); }

    // Texture rectangle of a cell (0..255): left/top edge, each cell 1/16 wide and tall.
    static float cellLeft(int cell) {
        return static_cast<float>(cell % kTilesPerRow) / kTilesPerRow;
    }
    static float cellTop(int cell) {
        return static_cast<float>(cell / kTilesPerRow) / kTilesPerRow;
    }
    static constexpr float kCellSpan = 1.0f / kTilesPerRow;

    TextureHandle handle() const { return texture_.handle(); }
    const ManagedTexture& texture() const { return texture_; }

private:
    ManagedTexture texture_;
};

} // namespace kagami
