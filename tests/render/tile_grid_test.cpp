/*
 * Checks TileGrid, a grid of 16-pixel tiles whose images sit in 256 x 256 atlases of 256 tiles
 * each, drawn through a QuadBatch into a RecordingRenderer that keeps every texture, upload and
 * draw call for inspection. Each test sets the grid up with create() or createShadowOf() before
 * loading or drawing, and quads reach the renderer only when batch.flush() runs. The tests cover
 * where a tile's atlas cell and screen spot lie, one draw call per atlas, alpha handling, cutting
 * an image into atlas cells, clearing, a half-alpha offset shadow that reuses another grid's
 * atlases, per-row raster shifts and per-cell corner alphas.
 */
#include "render/tile_grid.h"

#include "render/quad_batch.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kagami {
namespace {

// The renderer keeps each created texture under its handle, plus the upload count and the draw
// calls, and the batch sends its quads there. atlasPixels returns the renderer's copy of one
// atlas's pixels, four bytes per texel.
class TileGridTest : public ::testing::Test {
protected:
    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};

    const std::vector<uint8_t>& atlasPixels(const TileGrid& grid, int atlas) {
        return renderer.textures.at(grid.atlas(atlas).handle()).pixels;
    }
};

// A tile's atlas is k / 256, and its cell in that atlas is column k % 256 % 16, row k % 256 / 16,
// so texture coordinates step by 1/16. Its screen spot is column k % columns, row k / columns, 16
// px apart. For example, tile 1899 of a 50-column grid is in atlas 7 with remainder 107, which
// gives cell (11, 6) and screen column 49, row 37.
TEST_F(TileGridTest, TileLiesInAtlasKDiv256AtCellKMod256) {
    struct Case {
        int columns, rows, tile, atlas;
        float texLeft, texTop, x, y;
    };
    const Case cases[] = {
        {50, 38, 0, 0, 0, 0, 0, 0},
        {50, 38, 255, 0, 15 / 16.f, 15 / 16.f, 5 * 16, 5 * 16},
        {50, 38, 257, 1, 1 / 16.f, 0, 7 * 16, 5 * 16},
        {50, 38, 1899, 7, 11 / 16.f, 6 / 16.f, 49 * 16, 37 * 16},
        {32, 38, 1215, 4, 15 / 16.f, 11 / 16.f, 31 * 16, 37 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        TileGrid grid;
        ASSERT_TRUE(grid.create(&batch, c.columns, c.rows));
        // 50 x 38 = 1900 tiles needs 8 atlases, and 32 x 38 = 1216 needs 5; the last atlas is
        // partly used.
        EXPECT_EQ(grid.atlasCount(), (c.columns * c.rows + 255) / 256);
        const SpriteQuad& q = grid.tile(c.tile);
        EXPECT_EQ(q.texture, grid.atlas(c.atlas).handle());
        EXPECT_EQ(q.texLeft, c.texLeft);
        EXPECT_EQ(q.texTop, c.texTop);
        EXPECT_EQ(q.texRight, c.texLeft + 1 / 16.f);
        EXPECT_EQ(q.texBottom, c.texTop + 1 / 16.f);
        EXPECT_EQ(q.x, c.x);
        EXPECT_EQ(q.y, c.y);
        EXPECT_EQ(q.w, 16);
        EXPECT_EQ(q.h, 16);
    }
}

TEST_F(TileGridTest, BackgroundDrawIsOneCallPerAtlasWithTilesInRowOrder) {
    TileGrid grid;
    ASSERT_TRUE(grid.create(&batch, 50, 38));
    grid.tile(3).setAlpha(7);
    // Alpha 0 leaves each tile with its own alpha, so tile 3 keeps the 7 set above. The negative x
    // shows that the origin may lie off screen.
    ASSERT_TRUE(grid.draw(-4, 10, /*alpha=*/0));
    ASSERT_TRUE(batch.flush());

    // Draws come out one per atlas, in atlas order. The first seven hold 256 tiles each and the
    // last holds 1900 - 1792 = 108.
    ASSERT_EQ(renderer.draws.size(), 8u);
    std::vector<QuadVertex> all;
    for (int a = 0; a < 8; ++a) {
        const auto& call = renderer.draws[a];
        EXPECT_EQ(call.texture, grid.atlas(a).handle());
        EXPECT_EQ(call.vertices.size(), (a < 7 ? 256u : 1900u - 7 * 256) * 4);
        all.insert(all.end(), call.vertices.begin(), call.vertices.end());
    }
    ASSERT_EQ(all.size(), 1900u * 4);
    // When the atlas calls are joined they give the tiles in row order. Vertex 0 is the top-left
    // corner and vertex 3 the bottom-right. For example, k = 51 is column 1, row 1, at (12, 26).
    for (int k = 0; k < 1900; ++k) {
        const QuadVertex& topLeft = all[k * 4];
        const QuadVertex& bottomRight = all[k * 4 + 3];
        ASSERT_EQ(topLeft.x, -4 + k % 50 * 16) << k;
        ASSERT_EQ(topLeft.y, 10 + k / 50 * 16) << k;
        ASSERT_EQ(bottomRight.x, topLeft.x + 16) << k;
        ASSERT_EQ(bottomRight.y, topLeft.y + 16) << k;
        ASSERT_EQ(topLeft.diffuse >> 24, k == 3 ? 7u : 255u) << k; // alpha 0 kept each tile's
    }

    renderer.draws.clear();
    // A non-zero alpha overrides every tile's own alpha, tile 3's 7 included. It is also written
    // into the tiles' corner alphas and stays there after the draw, as tile 1899 shows.
    ASSERT_TRUE(grid.draw(0, 0, /*alpha=*/40));
    ASSERT_TRUE(batch.flush());
    EXPECT_EQ(renderer.draws[0].vertices[3 * 4].diffuse >> 24, 40u);
    EXPECT_EQ(grid.tile(1899).alpha[3], 40);
}

// Pixel (x, y) of the test images: distinct in every pixel, alpha never 0.
std::array<uint8_t, 4> pixelAt(int x, int y) {
    // Byte 2 packs the high bits of x into its low nibble and those of y into its high nibble, so
    // pixels stay distinct up to 4095 on a side. Alpha is 0xFF, so no pixel equals an all-zero,
    // transparent texel.
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
            static_cast<uint8_t>((x >> 8) | (y >> 8) << 4), 0xFF};
}

TEST_F(TileGridTest, LoadImageCutsTheImageIntoAtlasCellsUploadingEachAtlasOnce) {
    struct Case {
        int columns, rows, width, height;
    };
    const Case cases[] = {
        {50, 38, 800, 600},                 // row 37: the last 8 image rows over 8 transparent rows
        {32, 38, 512, 600}, {3, 2, 37, 20}, // ragged right and bottom edges
        {2, 2, 40, 40},                     // larger than the grid: the rest is dropped
        {16, 16, 256, 256},                 // exactly one full atlas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.columns << "x" << c.rows << " " << c.width << "x" << c.height);
        TileGrid grid;
        ASSERT_TRUE(grid.create(&batch, c.columns, c.rows));
        // Each row carries 12 extra bytes of 0xEE. loadImage has to step by the stride, or these
        // bytes would show up in the atlases.
        const int stride = c.width * 4 + 12; // padded rows
        std::vector<uint8_t> image(static_cast<size_t>(stride) * c.height, 0xEE);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const auto p = pixelAt(x, y);
                std::copy(p.begin(), p.end(), &image[y * stride + x * 4]);
            }
        }
        renderer.uploadCount = 0;
        ASSERT_TRUE(grid.loadImage(image.data(), c.width, c.height, stride));
        // Each atlas is uploaded once, after all of its cells are filled, not once per tile.
        EXPECT_EQ(renderer.uploadCount, grid.atlasCount());

        for (int k = 0; k < grid.tileCount(); ++k) {
            const std::vector<uint8_t>& atlas = atlasPixels(grid, k / 256);
            // This is the tile's cell inside its atlas. For example, k = 300 is in atlas 1 with
            // remainder 44, so the cell starts at (192, 32).
            const int cellX = k % 256 % 16 * 16;
            const int cellY = k % 256 / 16 * 16;
            for (int ty = 0; ty < 16; ++ty) {
                for (int tx = 0; tx < 16; ++tx) {
                    const int x = k % c.columns * 16 + tx;
                    const int y = k / c.columns * 16 + ty;
                    const std::array<uint8_t, 4> want =
                        x < c.width && y < c.height ? pixelAt(x, y) : std::array<uint8_t, 4>{};
                    const uint8_t* got = &atlas[((cellY + ty) * 256 + cellX + tx) * 4];
                    ASSERT_EQ((std::array<uint8_t, 4>{got[0], got[1], got[2], got[3]}), want)
                        << "tile " << k << " pixel " << tx << "," << ty;
                }
            }
        }
    }
}

TEST_F(TileGridTest, ClearImageMakesEveryAtlasTransparent) {
    TileGrid grid;
    ASSERT_TRUE(grid.create(&batch, 32, 38));
    // A 512 x 600 image fills the 32 columns exactly and 600 of the grid's 608 rows.
    const std::vector<uint8_t> opaque(512 * 600 * 4, 0xFF);
    ASSERT_TRUE(grid.loadImage(opaque.data(), 512, 600, 512 * 4));
    ASSERT_TRUE(grid.clearImage());
    for (int a = 0; a < grid.atlasCount(); ++a) {
        EXPECT_EQ(atlasPixels(grid, a), std::vector<uint8_t>(256 * 256 * 4, 0)) << a;
    }
}

TEST_F(TileGridTest, ShadowDrawsHalfTheCharacterAlphaOffsetAndDarkenOverSharedAtlases) {
    TileGrid character;
    TileGrid shadow;
    ASSERT_TRUE(character.create(&batch, 32, 38));
    const int texturesBefore = static_cast<int>(renderer.textures.size());
    ASSERT_TRUE(shadow.createShadowOf(&batch, character));
    // The shadow creates no textures of its own; it draws from the character grid's atlases.
    EXPECT_EQ(static_cast<int>(renderer.textures.size()), texturesBefore);
    // A shadow grid refuses to load pixels.
    EXPECT_FALSE(shadow.loadImage(std::vector<uint8_t>(16).data(), 1, 1, 4));

    const int32_t alphas[4] = {255, 101, 3, 0};
    // The four corner alphas of tile 33 are set directly. Tile 33 of a 32-column grid is column 1,
    // row 1.
    std::copy(std::begin(alphas), std::end(alphas), character.tile(33).alpha);
    ASSERT_TRUE(shadow.drawShadow(100, 0));
    ASSERT_TRUE(batch.flush());

    ASSERT_EQ(renderer.draws.size(), 5u);
    for (int a = 0; a < 5; ++a) {
        EXPECT_EQ(renderer.draws[a].texture, character.atlas(a).handle());
        EXPECT_EQ(renderer.draws[a].blend, RenderBlend::Darken);
    }
    const QuadVertex* tile33 = &renderer.draws[0].vertices[33 * 4];
    // The tile's screen spot (16, 16), moved by the draw origin (100, 0) and by a further 8 px on
    // both axes.
    EXPECT_EQ(tile33[0].x, 100 + 16 + 8);
    EXPECT_EQ(tile33[0].y, 16 + 8);
    // Each corner gets half the character's alpha, with the remainder dropped: 255 gives 127, 101
    // gives 50 and 3 gives 1.
    const uint32_t halves[4] = {127, 50, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tile33[i].diffuse >> 24, halves[i]) << i;
    }
    // Tile 0 keeps its default alpha of 255, which halves to 127.
    EXPECT_EQ(renderer.draws[0].vertices[0].diffuse >> 24, 127u);
}

TEST_F(TileGridTest, RasterShiftsTopEdgeByItsRowAndBottomEdgeByTheNext) {
    TileGrid grid;
    ASSERT_TRUE(grid.create(&batch, 2, 3));
    // There is one offset per row plus one, so 3 rows take 4. Row r's top edge moves by offsets[r]
    // and its bottom edge by offsets[r + 1]. For example, tile 2 (row 1) at left 10 gets top
    // corners at x 7 and 23 and bottom corners at x 12 and 28.
    const float offsets[4] = {0.5f, -3, 2, 7};
    ASSERT_TRUE(grid.drawRaster(10, 20, /*alpha=*/0, offsets));
    ASSERT_TRUE(batch.flush());
    const auto& v = renderer.draws.at(0).vertices;
    ASSERT_EQ(v.size(), 6u * 4);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const float left = 10.f + k % 2 * 16;
        const float top = 20.f + k / 2 * 16;
        const float up = offsets[k / 2];
        const float down = offsets[k / 2 + 1];
        // Corner order is top-left, top-right, bottom-left, bottom-right.
        const QuadCorner want[4] = {{left + up, top},
                                    {left + up + 16, top},
                                    {left + down, top + 16},
                                    {left + down + 16, top + 16}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[k * 4 + i].x, want[i].x);
            EXPECT_EQ(v[k * 4 + i].y, want[i].y);
        }
    }
}

TEST_F(TileGridTest, CellLevelsGiveCornerAlphasWithEdgesCarriedFromThePreviousCell) {
    TileGrid grid;
    ASSERT_TRUE(grid.create(&batch, 3, 2));
    // One level per cell, in row order. 40.9 truncates to 40, -5 clamps to 0 and 300 clamps to
    // 255.
    const float levels[6] = {10, 20, 300, 40.9f, -5, 60};
    // Corners from the cell, its right, lower and lower-right neighbours, truncated and clamped;
    // a corner past the right or bottom edge repeats what the previous cell gave it.
    const int32_t expected[6][4] = {
        {10, 20, 40, 0}, {20, 255, 0, 60}, {255, 255, 60, 60},
        {40, 0, 60, 60}, {0, 60, 60, 60},  {60, 60, 60, 60},
    };
    ASSERT_TRUE(grid.drawCellLevels(0, 0, levels));
    ASSERT_TRUE(batch.flush());
    const auto& v = renderer.draws.at(0).vertices;
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(static_cast<int32_t>(v[k * 4 + i].diffuse >> 24), expected[k][i])
                << "tile " << k << " vertex " << i;
        }
    }
}

} // namespace
} // namespace kagami
