#pragma once

#include "render/sprite_quad.h"
#include "render/tile_atlas.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kagami {

class QuadBatch;

// An image cut into tiles of 16 x 16 pixels, each tile a SpriteQuad of its own so that effects
// can give every tile (and every tile corner) its own alpha and position. Tile k = row x
// columns + column lies in atlas k div 256, cell k mod 256. Created once at start-up (the
// background channels, the character channels and their shadows); the tile quads are never
// reallocated and loading an image only rewrites the atlases.
class TileGrid {
public:
    static constexpr int kTileSize = TileAtlas::kTileSize;
    // How far a shadow falls right of and below its character tile.
    static constexpr int kShadowOffset = 8;

    TileGrid() = default;
    TileGrid(const TileGrid&) = delete;
    TileGrid& operator=(const TileGrid&) = delete;

    // Creates columns x rows tiles and the atlases that hold them. Each tile's quad is 16 x 16
    // at (column x 16, row x 16), alpha 255, blend Normal. False when the grid already exists,
    // the size is not positive or an atlas cannot be created.
    bool create(QuadBatch* batch, int columns, int rows);

    // Creates the shadow of a character grid: the same tiles over the character's atlases (it
    // owns none), drawn with blend Darken. The character grid must be created and outlive it.
    bool createShadowOf(QuadBatch* batch, const TileGrid& character);

    // Cuts a B, G, R, A image (rows `stride` bytes apart) into the tiles from its top-left
    // corner: pixels beyond the image are transparent black, pixels beyond the grid dropped.
    // Each atlas is uploaded once. False for a shadow grid, an uncreated grid, no pixels or a
    // failed upload.
    bool loadImage(const uint8_t* bgra, int width, int height, int stride);
    // Makes the whole image transparent black.
    bool clearImage();

    // Every tile's alpha (clamped to 0..255). The layers' first-tile alpha is tile(0).alpha[0].
    void setAlpha(int32_t a);

    // Gives the atlases' textures back to the device (at shutdown); the tiles stay.
    void release();

    // Draws the tiles in row order (which keeps each atlas's tiles together) with the top-left
    // tile at (ox, oy). alpha != 0 first sets every tile to that alpha; 0 keeps the tiles' own.
    bool draw(float ox, float oy, int32_t alpha);

    // Draws with the corner alphas of each tile taken from `levels`, one float per tile in row
    // order (the wipe cells): see cornerAlphasFromLevels.
    bool drawCellLevels(float ox, float oy, const float* levels);

    // Draws a horizontal wave: tile row r has its top edge shifted by rowOffsets[r] and its
    // bottom edge by rowOffsets[r + 1], so rows join without gaps. rowOffsets holds rows + 1
    // values. alpha as for draw.
    bool drawRaster(float ox, float oy, int32_t alpha, const float* rowOffsets);

    // For a shadow grid: draws each tile with half (rounded down) of its character tile's
    // vertex alphas, kShadowOffset right of and below where (ox, oy) puts the character.
    bool drawShadow(float ox, float oy);

    // Updates the four corner alphas of cell (column, row) from a grid of cell levels:
    // vertex 0 from the cell, 1 from its right neighbour, 2 from the one below, 3 from the one
    // below-right, each truncated and clamped to 0..255. A corner whose neighbour lies beyond
    // the right or bottom edge keeps the value already in `alphas`: drawing the cells in row
    // order with one carried array makes the last column repeat its own level on the right and
    // the last row take the bottom-right cell's level at the bottom.
    // A wipe level is any float (levels start far above 255 or below 0 so that cells begin to
    // fade at different times); the alpha is its whole part within 0..255.
    static int32_t levelToAlpha(float level);

    static void cornerAlphasFromLevels(const float* levels, int columns, int rows, int column,
                                       int row, int32_t (&alphas)[4]);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int tileCount() const { return columns_ * rows_; }
    int atlasCount() const { return atlasCount_; }
    const TileAtlas& atlas(int index) const { return atlases_[index]; }
    SpriteQuad& tile(int index) { return tiles_[index]; }
    const SpriteQuad& tile(int index) const { return tiles_[index]; }
    SpriteQuad& tile(int column, int row) { return tiles_[row * columns_ + column]; }
    bool isShadow() const { return character_ != nullptr; }

private:
    bool createTiles(QuadBatch* batch, int columns, int rows, BlendMode blend);

    int columns_ = 0;
    int rows_ = 0;
    int atlasCount_ = 0;
    std::unique_ptr<TileAtlas[]> ownAtlases_;
    // ownAtlases_ or, for a shadow, the character grid's.
    const TileAtlas* atlases_ = nullptr;
    const TileGrid* character_ = nullptr;
    std::vector<SpriteQuad> tiles_;
};

} // namespace kagami
