/*
 * Checks how QuadBatch groups quads into renderer calls and when it counts a texture bind.
 * drawSteps draws one 1 x 1 SpriteQuad per step at x equal to the step's index, so the recorded x
 * values show both the order and the grouping. Each test then reads the calls and vertices kept by
 * the RecordingRenderer, together with the batch's bindCount and pendingQuads.
 */
#include "render/quad_batch.h"

#include "render/sprite_quad.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kagami {
namespace {

// Texture 0 is an untextured quad.
struct Step {
    TextureHandle texture;
    BlendMode blend = BlendMode::Normal;
};

// Draws one 1 x 1 quad per step at x = its index, so the order of the vertices shows.
void drawSteps(QuadBatch& batch, const std::vector<Step>& steps) {
    // A single quad is reused for every step. setBlend must follow initTextured, because
    // initTextured resets the blend to Normal.
    SpriteQuad q;
    q.setDevice(&batch);
    for (size_t i = 0; i < steps.size(); ++i) {
        q.initTextured(static_cast<float>(i), 0, 1, 1, 0, 0, 1, 1, steps[i].texture);
        q.setBlend(steps[i].blend);
        ASSERT_TRUE(q.draw());
    }
}

// The first step is drawn on its own so that resetLastBound can be called before the rest. In the
// reset case the same texture 1 is bound twice. The case counts show that 1, 0, 1 gives 2 binds
// while 1, 2, 1 gives 3.
TEST(QuadBatchTest, BindsATextureOnlyWhenItDiffersFromTheLastBound) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool resetBetween; // resetLastBound after the first step
        uint64_t binds;
    };
    const Case cases[] = {
        {"same texture twice", {{1}, {1}}, false, 1},
        {"untextured between", {{1}, {0}, {1}}, false, 2},
        {"other texture between", {{1}, {2}, {1}}, false, 3},
        {"blend change is no bind", {{1}, {1, BlendMode::Darken}}, false, 1},
        {"frame start reset", {{1}, {1}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingRenderer renderer;
        QuadBatch batch(&renderer);
        drawSteps(batch, {c.steps.front()});
        if (c.resetBetween) {
            batch.resetLastBound();
        }
        drawSteps(batch, {c.steps.begin() + 1, c.steps.end()});
        EXPECT_EQ(batch.bindCount(), c.binds);
    }
}

// The seven steps form five runs. Each change of texture or blend sends the run before it, so four
// calls exist before flush and the Additive quad is still pending. A second flush with nothing
// pending returns true and adds no call.
TEST(QuadBatchTest, SendsEachRunOfOneTextureAndBlendAsOneCallInOrder) {
    test::RecordingRenderer renderer;
    QuadBatch batch(&renderer);
    drawSteps(batch, {{1}, {1}, {2}, {2, BlendMode::Darken}, {0}, {0}, {1, BlendMode::Additive}});

    // The last run waits for flush.
    EXPECT_EQ(renderer.draws.size(), 4u);
    EXPECT_EQ(batch.pendingQuads(), 1);
    ASSERT_TRUE(batch.flush());
    EXPECT_EQ(batch.pendingQuads(), 0);
    EXPECT_TRUE(batch.flush()); // nothing pending: no call

    struct Run {
        TextureHandle texture;
        RenderBlend blend;
        std::vector<float> xs; // x of each quad's top-left vertex
    };
    const Run expected[] = {
        {1, RenderBlend::Normal, {0, 1}}, {2, RenderBlend::Normal, {2}},
        {2, RenderBlend::Darken, {3}},    {0, RenderBlend::Normal, {4, 5}},
        {1, RenderBlend::Additive, {6}},
    };
    ASSERT_EQ(renderer.draws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& call = renderer.draws[i];
        EXPECT_EQ(call.texture, expected[i].texture);
        EXPECT_EQ(call.blend, expected[i].blend);
        std::vector<float> xs;
        for (size_t v = 0; v < call.vertices.size(); v += 4) {
            xs.push_back(call.vertices[v].x);
        }
        EXPECT_EQ(xs, expected[i].xs);
    }
}

} // namespace
} // namespace kagami
