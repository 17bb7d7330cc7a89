/*
 * Cuts an image into 16-pixel tile quads whose texture cells live in 256-cell atlases. create
 * allocates the atlases and createTiles lays out the quads. loadImage and clearImage rewrite the
 * atlas contents, and the draw methods walk the quads in row order with per-tile alpha, corner
 * alpha or edge offsets. A shadow grid shares its character's atlases through atlases_ and copies
 * the character tiles' vertex alphas when it is drawn.
 */
#include "render/tile_grid.h"

#include "render/quad_batch.h"

#include <algorithm>
#include <cstring>

namespace kagami {

int32_t TileGrid::levelToAlpha(float level) {
    // Written as !(level > 0) so that NaN also gives 0. For example, -5 gives 0, 127.9 gives 127
    // and 300 gives 255.
    if (!(level > 0)) {
        return 0;
    }
    if (level >= 255) {
        return 255;
    }
    return static_cast<int32_t>(level);
}

bool TileGrid::createTiles(QuadBatch* batch, int columns, int rows, BlendMode blend) {
    columns_ = columns;
    rows_ = rows;
    tiles_.resize(static_cast<size_t>(columns) * rows);
    for (int k = 0; k < tileCount(); ++k) {
        // With 40 columns, tile 300 sits at column 20, row 7, so its screen position is (320,
        // 112). It lies in atlas 1, cell 44, whose texture left edge is 12/16 = 0.75 and top edge
        // is 2/16 = 0.125.
        const int cell = k % TileAtlas::kCellCount;
        const float left = TileAtlas::cellLeft(cell);
        const float top = TileAtlas::cellTop(cell);
        SpriteQuad& quad = tiles_[k];
        quad.initTextured(static_cast<float>(k % columns * kTileSize),
                          static_cast<float>(k / columns * kTileSize), kTileSize, kTileSize, left,
                          top, left + TileAtlas::kCellSpan, top + TileAtlas::kCellSpan,
                          atlases_[k / TileAtlas::kCellCount].handle());
        // atlases_ must already point at the atlases before this call, since every quad takes its
        // texture handle from atlases_.
        quad.setDevice(batch);
        quad.setBlend(blend);
    }
    return true;
}

bool TileGrid::create(QuadBatch* batch, int columns, int rows) {
    if (!tiles_.empty() || columns <= 0 || rows <= 0 || batch == nullptr) {
        return false;
    }
    // Rounds up to whole atlases: 40 x 30 = 1200 tiles need (1200 + 255) / 256 = 5 atlases.
    const int count = (columns * rows + TileAtlas::kCellCount - 1) / TileAtlas::kCellCount;
    ownAtlases_ = std::make_unique<TileAtlas[]>(count);
    for (int i = 0; i < count; ++i) {
        if (!ownAtlases_[i].create(batch->renderer())) {
            // On failure tiles_ stays empty and atlasCount_ stays 0, so the grid counts as
            // uncreated and create can be called again.
            ownAtlases_.reset();
            return false;
        }
    }
    atlasCount_ = count;
    atlases_ = ownAtlases_.get();
    return createTiles(batch, columns, rows, BlendMode::Normal);
}

bool TileGrid::createShadowOf(QuadBatch* batch, const TileGrid& character) {
    // A shadow cannot be made from another shadow, and the character must already have tiles to
    // copy its size from.
    if (!tiles_.empty() || character.tiles_.empty() || character.isShadow()) {
        return false;
    }
    character_ = &character;
    atlasCount_ = character.atlasCount_;
    atlases_ = character.atlases_;
    return createTiles(batch, character.columns_, character.rows_, BlendMode::Darken);
}

bool TileGrid::loadImage(const uint8_t* bgra, int width, int height, int stride) {
    if (tiles_.empty() || isShadow() || bgra == nullptr || width < 0 || height < 0 ||
        stride < width * TileAtlas::kBytesPerPixel) {
        return false;
    }
    // One atlas is assembled at a time and uploaded whole when its last cell is filled (or the
    // image ends), so every atlas goes to the device exactly once per image.
    std::vector<uint8_t> staging(TileAtlas::kByteSize);
    bool ok = true;
    const int last = tileCount() - 1;
    for (int k = 0; k <= last; ++k) {
        const int cell = k % TileAtlas::kCellCount;
        // The staging buffer starts zeroed, so it only needs clearing when a new atlas begins
        // after the first one.
        if (cell == 0 && k > 0) {
            std::fill(staging.begin(), staging.end(), uint8_t{0});
        }
        const int x0 = k % columns_ * kTileSize;
        const int y0 = k / columns_ * kTileSize;
        // The clamp handles tiles past the image edge. With an image 100 pixels wide, the tile at
        // x0 = 96 copies 4 pixels and leaves 12 zero; tiles starting at or beyond the edge copy
        // nothing and stay transparent.
        const int copyWidth = std::clamp(width - x0, 0, kTileSize);
        const int copyRows = std::clamp(height - y0, 0, kTileSize);
        uint8_t* dst =
            staging.data() +
            static_cast<size_t>(cell / TileAtlas::kTilesPerRow) * kTileSize * TileAtlas::kPitch +
            static_cast<size_t>(cell % TileAtlas::kTilesPerRow) * kTileSize *
                TileAtlas::kBytesPerPixel;
        // The stride check above guarantees each source row holds width pixels, which bounds every
        // copy of copyWidth pixels.
        const uint8_t* src = bgra + static_cast<size_t>(y0) * stride +
                             static_cast<size_t>(x0) * TileAtlas::kBytesPerPixel;
        for (int r = 0; r < copyRows; ++r) {
            std::memcpy(dst + static_cast<size_t>(r) * TileAtlas::kPitch,
                        src + static_cast<size_t>(r) * stride,
                        static_cast<size_t>(copyWidth) * TileAtlas::kBytesPerPixel);
        }
        // Uploads when the atlas's last cell is done, or when the grid ends partway through an
        // atlas.
        if (cell == TileAtlas::kCellCount - 1 || k == last) {
            ok = ownAtlases_[k / TileAtlas::kCellCount].upload(staging.data()) && ok;
        }
    }
    return ok;
}

bool TileGrid::clearImage() {
    if (tiles_.empty() || isShadow()) {
        return false;
    }
    // One zeroed buffer is enough for every atlas, because each upload replaces the whole texture.
    const std::vector<uint8_t> blank(TileAtlas::kByteSize);
    bool ok = true;
    for (int i = 0; i < atlasCount_; ++i) {
        ok = ownAtlases_[i].upload(blank.data()) && ok;
    }
    return ok;
}

void TileGrid::setAlpha(int32_t a) {
    for (SpriteQuad& quad : tiles_) {
        quad.setAlpha(a);
    }
}

bool TileGrid::draw(float ox, float oy, int32_t alpha) {
    bool ok = true;
    // Advancing one quad per column matches tile index k = row x columns + column.
    SpriteQuad* quad = tiles_.data();
    for (int row = 0; row < rows_; ++row) {
        const float top = oy + static_cast<float>(row * kTileSize);
        for (int column = 0; column < columns_; ++column, ++quad) {
            if (alpha != 0) {
                quad->setAlpha(alpha);
            }
            const float left = ox + static_cast<float>(column * kTileSize);
            ok = quad->drawAt(left, top, kTileSize, kTileSize) && ok;
        }
    }
    return ok;
}

void TileGrid::cornerAlphasFromLevels(const float* levels, int columns, int rows, int column,
                                      int row, int32_t (&alphas)[4]) {
    auto at = [&](int c, int r) { return levelToAlpha(levels[r * columns + c]); };
    const bool right = column + 1 < columns;
    const bool below = row + 1 < rows;
    alphas[0] = at(column, row);
    if (right) {
        alphas[1] = at(column + 1, row);
    }
    if (below) {
        alphas[2] = at(column, row + 1);
    }
    if (right && below) {
        alphas[3] = at(column + 1, row + 1);
    }
}

bool TileGrid::drawCellLevels(float ox, float oy, const float* levels) {
    if (tiles_.empty()) {
        return false;
    }
    const int32_t first = levelToAlpha(levels[0]);
    // Seeding the carried corners with the first cell's level gives every corner a value. This
    // covers a one-cell grid, where no neighbour ever overwrites them.
    int32_t carried[4] = {first, first, first, first};
    bool ok = true;
    SpriteQuad* quad = tiles_.data();
    for (int row = 0; row < rows_; ++row) {
        const float top = oy + static_cast<float>(row * kTileSize);
        for (int column = 0; column < columns_; ++column, ++quad) {
            cornerAlphasFromLevels(levels, columns_, rows_, column, row, carried);
            // Writes the vertex alphas directly, replacing whatever setAlpha or draw last left in
            // this quad.
            std::copy(std::begin(carried), std::end(carried), quad->alpha);
            const float left = ox + static_cast<float>(column * kTileSize);
            ok = quad->drawAt(left, top, kTileSize, kTileSize) && ok;
        }
    }
    return ok;
}

bool TileGrid::drawRaster(float ox, float oy, int32_t alpha, const float* rowOffsets) {
    bool ok = true;
    SpriteQuad* quad = tiles_.data();
    for (int row = 0; row < rows_; ++row) {
        const float top = oy + static_cast<float>(row * kTileSize);
        const float bottom = top + kTileSize;
        for (int column = 0; column < columns_; ++column, ++quad) {
            const float left = ox + static_cast<float>(column * kTileSize);
            const float upper = left + rowOffsets[row];
            // Row r's bottom edge and row r + 1's top edge both use rowOffsets[r + 1]. With
            // offsets {0, 4, ...}, row 0 shifts 0 at the top and 4 at the bottom, and row 1 starts
            // at 4.
            const float lower = left + rowOffsets[row + 1];
            if (alpha != 0) {
                quad->setAlpha(alpha);
            }
            ok = quad->drawCorners({upper, top}, {upper + kTileSize, top}, {lower, bottom},
                                   {lower + kTileSize, bottom}) &&
                 ok;
        }
    }
    return ok;
}

bool TileGrid::drawShadow(float ox, float oy) {
    if (character_ == nullptr) {
        return false;
    }
    bool ok = true;
    SpriteQuad* quad = tiles_.data();
    const SpriteQuad* source = character_->tiles_.data();
    for (int row = 0; row < rows_; ++row) {
        const float top = oy + static_cast<float>(row * kTileSize + kShadowOffset);
        // The shadow and character tiles advance together. Their counts match because
        // createShadowOf copied the character's columns and rows.
        for (int column = 0; column < columns_; ++column, ++quad, ++source) {
            for (int i = 0; i < 4; ++i) {
                // Uses the character's current vertex alphas, so the character should be drawn
                // first in the frame. Integer halving turns 255 into 127.
                quad->alpha[i] = source->alpha[i] / 2;
            }
            const float left = ox + static_cast<float>(column * kTileSize + kShadowOffset);
            ok = quad->drawAt(left, top, kTileSize, kTileSize) && ok;
        }
    }
    return ok;
}

void TileGrid::release() {
    // A shadow owns no atlases: its character grid gives them back.
    if (ownAtlases_) {
        // Only the atlas textures are returned; the quads and atlas objects remain until the grid
        // is destroyed.
        for (int i = 0; i < atlasCount_; ++i) {
            ownAtlases_[i].release();
        }
    }
}

} // namespace kagami
