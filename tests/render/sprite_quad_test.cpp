/*
 * Checks SpriteQuad's per-vertex state and how it draws. The tests cover alpha clamping, the
 * vertices a drawn quad hands to QuadBatch, which fields init and initTextured reset, rotation
 * about the centre, and drawing from four given corners. Drawing tests bind the quad to a batch
 * over a RecordingRenderer, then flush before reading the recorded vertices.
 */
#include "render/sprite_quad.h"

#include "render/quad_batch.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

namespace kagami {
namespace {

using Alphas = std::array<int32_t, 4>;

// Copies the four public alpha fields into an array so a whole quad can be compared in one
// EXPECT_EQ.
Alphas alphasOf(const SpriteQuad& q) {
    return {q.alpha[0], q.alpha[1], q.alpha[2], q.alpha[3]};
}

TEST(SpriteQuadTest, AlphaOperationsClampEachVertexTo0To255) {
    struct Case {
        const char* name;
        std::function<int32_t(SpriteQuad&)> op; // returns what the operation returned, or -1
        Alphas expected;
    };
    // Every case starts from alphas {0, 100, 250, 255}. addAlpha(10) gives {10, 110, 260, 265},
    // clamped to {10, 110, 255, 255}. addAlpha(-150) gives {0, 0, 100, 105}. The INT32_MAX and
    // INT32_MIN cases must clamp rather than wrap. The void operations return -1 through the comma
    // operator.
    const Case cases[] = {
        {"setAlpha above", [](SpriteQuad& q) { return q.setAlpha(300), -1; }, {255, 255, 255, 255}},
        {"setAlpha below", [](SpriteQuad& q) { return q.setAlpha(-5), -1; }, {0, 0, 0, 0}},
        {"setVertexAlpha",
         [](SpriteQuad& q) { return q.setVertexAlpha(2, 999), -1; },
         {0, 100, 255, 255}},
        {"addAlpha up", [](SpriteQuad& q) { return q.addAlpha(10); }, {10, 110, 255, 255}},
        {"addAlpha down", [](SpriteQuad& q) { return q.addAlpha(-150); }, {0, 0, 100, 105}},
        {"addAlpha huge",
         [](SpriteQuad& q) { return q.addAlpha(INT32_MAX); },
         {255, 255, 255, 255}},
        {"addAlpha tiny", [](SpriteQuad& q) { return q.addAlpha(INT32_MIN); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteQuad q;
        q.init(0, 0, 8, 8);
        q.alpha[0] = 0;
        q.alpha[1] = 100;
        q.alpha[2] = 250;
        q.alpha[3] = 255;
        const int32_t returned = c.op(q);
        EXPECT_EQ(alphasOf(q), c.expected);
        if (returned != -1) {
            EXPECT_EQ(returned, c.expected[0]); // addAlpha reports vertex 0
        }
    }
}

TEST(SpriteQuadTest, DrawnVertexCarriesColourAlphaAndTextureRectangle) {
    test::RecordingRenderer renderer;
    QuadBatch batch(&renderer);
    SpriteQuad q;
    q.setDevice(&batch);
    // The texture rectangle runs from (0.25, 0.5) to (0.75, 1.0). The corners come out as top-left
    // (10, 20), top-right (10 + 30, 20), bottom-left (10, 20 + 40) and bottom-right. setColor
    // stores only the low 24 bits as rgb: the 0xAB byte does not reach the alphas, which stay 255.
    q.initTextured(10, 20, 30, 40, 0.25f, 0.5f, 0.75f, 1.0f, TextureHandle{7});
    q.setColor(0xAB123456);
    q.setVertexAlpha(3, 0x40);
    ASSERT_TRUE(q.draw());
    ASSERT_TRUE(batch.flush());

    for (uint32_t c : q.rgb) {
        EXPECT_EQ(c, 0x123456u);
    }
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& call = renderer.draws[0];
    EXPECT_EQ(call.texture, 7u);
    EXPECT_EQ(call.blend, RenderBlend::Normal);
    struct Expected {
        float x, y, u, v;
        uint32_t diffuse;
    };
    // Each diffuse is the vertex alpha in the top byte over rgb, so vertex 3 with alpha 0x40
    // becomes 0x40123456.
    const Expected expected[4] = {{10, 20, 0.25f, 0.5f, 0xFF123456},
                                  {40, 20, 0.75f, 0.5f, 0xFF123456},
                                  {10, 60, 0.25f, 1.0f, 0xFF123456},
                                  {40, 60, 0.75f, 1.0f, 0x40123456}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QuadVertex& v = call.vertices[i];
        EXPECT_EQ(v.x, expected[i].x);
        EXPECT_EQ(v.y, expected[i].y);
        EXPECT_EQ(v.u, expected[i].u);
        EXPECT_EQ(v.v, expected[i].v);
        EXPECT_EQ(v.diffuse, expected[i].diffuse);
    }
}

// init leaves blend and specular as they were. initTextured resets them, and a later init sets the
// texture back to 0.
TEST(SpriteQuadTest, InitKeepsBlendAndSpecularWhileInitTexturedResetsThem) {
    SpriteQuad q;
    q.setBlend(BlendMode::Additive);
    q.specular[1] = 0x123;
    q.init(0, 0, 4, 4);
    EXPECT_EQ(q.blend, BlendMode::Additive);
    EXPECT_EQ(q.specular[1], 0x123u);
    q.initTextured(0, 0, 4, 4, 0, 0, 1, 1, TextureHandle{3});
    EXPECT_EQ(q.blend, BlendMode::Normal);
    EXPECT_EQ(q.specular[1], 0u);
    q.init(0, 0, 4, 4);
    EXPECT_EQ(q.texture, 0u);
}

// The rotation is about the centre (50, 25), clockwise on a y-down screen. The top-left corner (0,
// 0) lies at (-50, -25) from the centre, turns to (25, -50) and lands at (75, -25). EXPECT_NEAR
// absorbs the float error of the sine and cosine.
TEST(SpriteQuadTest, DrawRotatedTurnsClockwiseAboutTheCentre) {
    struct Case {
        float degrees;
        QuadCorner corners[4]; // top-left, top-right, bottom-left, bottom-right of the texture
    };
    // A 100 x 50 quad at (0, 0). At 0 degrees it lies as drawAt puts it; at 90 its texture's
    // top-left corner has turned to the top-right of a 50 x 100 box centred on (50, 25).
    const Case cases[] = {
        {0, {{0, 0}, {100, 0}, {0, 50}, {100, 50}}},
        {90, {{75, -25}, {75, 75}, {25, -25}, {25, 75}}},
        {180, {{100, 50}, {0, 50}, {100, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        test::RecordingRenderer renderer;
        QuadBatch batch(&renderer);
        SpriteQuad q;
        q.setDevice(&batch);
        q.init(0, 0, 100, 50);
        ASSERT_TRUE(q.drawRotated(0, 0, 100, 50, c.degrees));
        ASSERT_TRUE(batch.flush());
        ASSERT_EQ(renderer.draws.size(), 1u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(renderer.draws[0].vertices[i].x, c.corners[i].x, 1e-3);
            EXPECT_NEAR(renderer.draws[0].vertices[i].y, c.corners[i].y, 1e-3);
        }
    }
}

// draw returns false while no batch is set. drawCorners takes top-left, top-right, bottom-left and
// bottom-right in vertex order, and the checks read them back exactly.
TEST(SpriteQuadTest, DrawCornersUsesThePointsUnchangedAndFailsWithoutDevice) {
    test::RecordingRenderer renderer;
    QuadBatch batch(&renderer);
    SpriteQuad q;
    q.init(0, 0, 1, 1);
    EXPECT_FALSE(q.draw());
    q.setDevice(&batch);
    ASSERT_TRUE(q.drawCorners({1.5f, 2}, {20, 3}, {-4, 30}, {25, 31.25f}));
    ASSERT_TRUE(batch.flush());
    const auto& v = renderer.draws.at(0).vertices;
    EXPECT_EQ(v[0].x, 1.5f);
    EXPECT_EQ(v[1].y, 3);
    EXPECT_EQ(v[2].x, -4);
    EXPECT_EQ(v[3].y, 31.25f);
}

} // namespace
} // namespace kagami
