/*
 * Creates one fixed-size tile texture and refills it; upload counts a zero Upload result as
 * success.
 */
#include "render/tile_atlas.h"

namespace kagami {

bool TileAtlas::create(Renderer* renderer) {
    return texture_.Create(renderer, kSize, kSize, TextureFormat::A8R8G8B8);
}

bool TileAtlas::upload(const uint8_t* pixels) {
    return texture_.Upload(pixels) == 0;
}

} // namespace kagami
