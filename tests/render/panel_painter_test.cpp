/*
 * Checks the rounded panels that PanelPainter builds from quads. Each test draws a panel, flushes
 * the batch so the last pending run reaches the RecordingRenderer, then calls drawnQuads to reduce
 * every recorded quad to a rounded box, texture, colour and the landing point of its first vertex.
 * The fixture gives the painter two 8 x 8 SpriteQuads on the same batch, with texture 5 for the
 * panel corners and 6 for the frame corners. The tests then compare each quad against boxes worked
 * out from the inner rectangle (98, 50, 52, 30) and the 8-pixel corner size.
 */
#include "render/panel_painter.h"

#include "render/quad_batch.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kagami {
namespace {

struct Rect {
    float x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// Lets gtest print a Rect when an EXPECT_EQ on boxes fails.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// One drawn quad: its bounding box (rounded, to absorb the rotation's float error), texture,
// colour and where the texture's top-left corner landed.
struct Drawn {
    Rect box;
    TextureHandle texture;
    uint32_t diffuse;
    float u0x, u0y;
};

// Each quad is four consecutive vertices. The box is the min/max over all four, so a rotated
// corner gives the same box as an unrotated one. Vertex 0 carries the texture's top-left, so its
// rounded position shows which way the corner was turned.
std::vector<Drawn> drawnQuads(const test::RecordingRenderer& renderer) {
    std::vector<Drawn> out;
    for (const auto& call : renderer.draws) {
        for (size_t q = 0; q < call.vertices.size(); q += 4) {
            const QuadVertex* v = &call.vertices[q];
            float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
            for (int i = 1; i < 4; ++i) {
                x0 = std::min(x0, v[i].x);
                x1 = std::max(x1, v[i].x);
                y0 = std::min(y0, v[i].y);
                y1 = std::max(y1, v[i].y);
            }
            out.push_back(
                {{std::round(x0), std::round(y0), std::round(x1 - x0), std::round(y1 - y0)},
                 call.texture,
                 v[0].diffuse,
                 std::round(v[0].x),
                 std::round(v[0].y)});
        }
    }
    return out;
}

class PanelPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        corner.initTextured(0, 0, 8, 8, 0, 0, 1, 1, TextureHandle{5});
        corner.setDevice(&batch);
        frame.initTextured(0, 0, 8, 8, 0, 0, 1, 1, TextureHandle{6});
        frame.setDevice(&batch);
        painter.init(&batch, &corner, &frame);
    }

    // Checks the four corners drawn from index `first`: 8 x 8 each, outside the rectangle,
    // the texture's top-left (the quarter circle's outer point) on the panel's outer corner.
    void expectCorners(const std::vector<Drawn>& d, size_t first, TextureHandle texture,
                       uint32_t diffuse) {
        // The inner rectangle's edges are left 98, top 50, right 150 and bottom 80. Each corner is
        // 8 pixels outside them, so left is 98 - 8 = 90 and top is 50 - 8 = 42. The outer points
        // are the far corners, for example (150 + 8, 42) = (158, 42) for the top-right corner.
        const Rect boxes[4] = {{90, 42, 8, 8}, {150, 42, 8, 8}, {150, 80, 8, 8}, {90, 80, 8, 8}};
        const float outer[4][2] = {{90, 42}, {158, 42}, {158, 88}, {90, 88}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Drawn& q = d.at(first + i);
            EXPECT_EQ(q.box, boxes[i]);
            EXPECT_EQ(q.texture, texture);
            EXPECT_EQ(q.diffuse, diffuse);
            EXPECT_EQ(q.u0x, outer[i][0]);
            EXPECT_EQ(q.u0y, outer[i][1]);
        }
    }

    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};
    SpriteQuad corner;
    SpriteQuad frame;
    PanelPainter painter;
};

// The panel around (98, 50, 52, 30).
TEST_F(PanelPainterTest, PanelIsFourTurnedCornersAndThreeFillRectangles) {
    // The alpha argument 100 replaces the colour's top byte, so 0xFF102030 is drawn as 0x64102030.
    // The centre fill runs from y 42 to 88, a height of 46, and covers the gaps between the top
    // and bottom corners.
    ASSERT_TRUE(painter.drawPanel(98, 50, 52, 30, 0xFF102030, 100));
    ASSERT_TRUE(batch.flush());
    const std::vector<Drawn> d = drawnQuads(renderer);
    ASSERT_EQ(d.size(), 7u);
    expectCorners(d, 0, 5, 0x64102030);
    const Rect fills[3] = {{90, 50, 8, 30}, {98, 42, 52, 46}, {150, 50, 8, 30}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[4 + i].box, fills[i]);
        EXPECT_EQ(d[4 + i].texture, 0u);
        EXPECT_EQ(d[4 + i].diffuse, 0x64102030u);
    }
}

TEST_F(PanelPainterTest, FramedPanelAddsFrameCornersAndThreePixelBarsAt192) {
    // The first 7 quads are the panel in the fill colour (index 5 is its centre fill). Indices 7
    // to 10 are the frame corners and 11 to 14 are the bars. The bottom and right bars sit 3
    // pixels inside the outer edge: 88 - 3 = 85 and 158 - 3 = 155.
    ASSERT_TRUE(painter.drawFramedPanel(98, 50, 52, 30, 0x000040, 0xFFFFFF));
    ASSERT_TRUE(batch.flush());
    const std::vector<Drawn> d = drawnQuads(renderer);
    ASSERT_EQ(d.size(), 7u + 8u);
    expectCorners(d, 0, 5, 0xC0000040);
    EXPECT_EQ(d[5].diffuse, 0xC0000040u);
    expectCorners(d, 7, 6, 0xC0FFFFFF);
    const Rect bars[4] = {{98, 42, 52, 3}, {98, 85, 52, 3}, {90, 50, 3, 30}, {155, 50, 3, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[11 + i].box, bars[i]) << i;
        EXPECT_EQ(d[11 + i].texture, 0u);
        EXPECT_EQ(d[11 + i].diffuse, 0xC0FFFFFFu);
    }
}

} // namespace
} // namespace kagami
