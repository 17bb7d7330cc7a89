// The headless backend keeps its picture between frames and draws only where a frame differs
// from it. These tests draw a sequence of frames that change in the ways a game's frames do and
// compare each picture with the same frame drawn whole, and count what is presented.
#include "platform/platform.h"
#include "platform/sdl_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kagami {
namespace {

// The atlas is 256 texels square, split by draw into a 16 by 16 grid of 16-texel cells.
constexpr int kAtlas = 256;
constexpr int kTile = 16;

// Same corner order as the quads read back elsewhere: top-left, top-right, bottom-left,
// bottom-right.
void addQuad(std::vector<QuadVertex>& out, float x, float y, float w, float h, uint32_t argb,
             float u0, float v0, float u1, float v1) {
    out.push_back({x, y, argb, u0, v0});
    out.push_back({x + w, y, argb, u1, v0});
    out.push_back({x, y + h, argb, u0, v1});
    out.push_back({x + w, y + h, argb, u1, v1});
}

// What a frame shows, changed step by step.
struct Scene {
    uint32_t clear = 0xFF000000u;
    // 50 columns by 38 rows of 16-pixel tiles, 800 by 608 pixels; one colour per tile, indexed row
    // by row.
    uint32_t tileColour[50 * 38];
    bool overlay = false;
    float overlayX = 300;
    float overlayY = 200;
    bool turned = false;
    bool blends = false;

    // Opaque white leaves the atlas noise untinted until a step changes a tile.
    Scene() {
        for (uint32_t& c : tileColour) {
            c = 0xFFFFFFFF;
        }
    }
};

class PartialRedrawTest : public ::testing::Test {
protected:
    // Noise from a fixed seed makes the atlas the same on every run, and any texel sampled wrongly
    // shows up as differing bytes; random() >> 24 keeps the top 8 bits of each 32-bit draw.
    void SetUp() override {
        PlatformOptions options;
        options.headless = true;
        platform_ = createPlatform(options);
        std::string error;
        ASSERT_TRUE(platform_->init(error)) << error;
        ASSERT_TRUE(platform_->createWindow("partial-redraw-test"));
        ASSERT_TRUE(platform_->createRenderer(true));
        atlas_ = renderer().createTexture(kAtlas, kAtlas, TextureFormat::A8R8G8B8);
        // A handle of 0 counts as failure here.
        ASSERT_NE(atlas_, 0u);
        std::mt19937 random(7);
        std::vector<uint8_t> noise(static_cast<size_t>(kAtlas) * kAtlas * 4);
        for (uint8_t& b : noise) {
            b = static_cast<uint8_t>(random() >> 24);
        }
        ASSERT_TRUE(
            renderer().updateTexture(atlas_, 0, 0, kAtlas, kAtlas, noise.data(), kAtlas * 4));
    }
    void TearDown() override {
        // Guarded so a missing platform is not dereferenced.
        if (platform_) {
            platform_->shutdown();
        }
    }

    Renderer& renderer() { return platform_->renderer(); }

    // Describes the whole frame, as the game does every frame.
    void draw(const Scene& s) {
        Renderer& r = renderer();
        ASSERT_TRUE(r.clear(s.clear));
        std::vector<QuadVertex> tiles;
        // Every tile goes into one drawQuads call. For example, k = 300 gives cell 44, so u =
        // 12/16 and v = 2/16, drawn at x = 0 and y = 18 x 16 = 288.
        for (int k = 0; k < 50 * 38; ++k) {
            const int cell = k % 256;
            const float u = static_cast<float>(cell % 16) / 16;
            const float v = static_cast<float>(cell / 16) / 16;
            addQuad(tiles, static_cast<float>(k % 50 * kTile), static_cast<float>(k / 50 * kTile),
                    kTile, kTile, s.tileColour[k], u, v, u + 1.0f / 16, v + 1.0f / 16);
        }
        ASSERT_TRUE(r.drawQuads(atlas_, RenderBlend::Normal, tiles.data(), 50 * 38));
        if (s.overlay) {
            std::vector<QuadVertex> q;
            // Untextured, with alpha 0x64, so the tiles beneath show through and must be redrawn
            // under it.
            addQuad(q, s.overlayX, s.overlayY, 50, 40, 0x64FF0000u, 0, 0, 1, 1);
            ASSERT_TRUE(r.drawQuads(0, RenderBlend::Normal, q.data(), 1));
        }
        if (s.turned) {
            // A textured quad turned by 30 degrees about (500, 400).
            const float c = std::cos(0.5236f);
            const float sn = std::sin(0.5236f);
            auto at = [&](float dx, float dy, float uu, float vv) {
                return QuadVertex{500 + dx * c - dy * sn, 400 + dx * sn + dy * c, 0xC0FFFFFFu, uu,
                                  vv};
            };
            const QuadVertex q[4] = {at(-40, -30, 0, 0), at(40, -30, 0.5f, 0), at(-40, 30, 0, 0.5f),
                                     at(40, 30, 0.5f, 0.5f)};
            ASSERT_TRUE(r.drawQuads(atlas_, RenderBlend::Normal, q, 1));
        }
        if (s.blends) {
            std::vector<QuadVertex> add;
            addQuad(add, 620, 60, 64, 32, 0x80406080u, 0, 0, 1, 1);
            ASSERT_TRUE(r.drawQuads(0, RenderBlend::Additive, add.data(), 1));
            std::vector<QuadVertex> dark;
            // Fractional corners put the quad's edges between pixels.
            addQuad(dark, 40.5f, 500.25f, 100, 30, 0x90FFFFFFu, 0, 0, 0.25f, 0.25f);
            ASSERT_TRUE(r.drawQuads(atlas_, RenderBlend::Darken, dark.data(), 1));
        }
    }

    std::vector<uint8_t> read() {
        std::vector<uint8_t> pixels;
        // EXPECT rather than ASSERT, so a failed read returns whatever the vector holds and the
        // comparison goes on.
        EXPECT_TRUE(renderer().readBackBuffer(pixels));
        return pixels;
    }

    std::unique_ptr<Platform> platform_;
    TextureHandle atlas_ = 0;
};

size_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) {
        // Differing sizes count as the larger size, so the frame comparison fails.
        return std::max(a.size(), b.size());
    }
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        n += a[i] != b[i];
    }
    return n;
}

// Each step draws partially over the previous picture and reads it, then draws the same scene
// whole and reads again. The whole draw then becomes the picture that the next step's partial draw
// starts from.
TEST_F(PartialRedrawTest, EveryFrameEqualsTheSameFrameDrawnWhole) {
    struct Step {
        const char* name;
        std::function<void(Scene&, Renderer&, TextureHandle)> change;
    };
    const std::vector<Step> steps = {
        {"first frame", [](Scene&, Renderer&, TextureHandle) {}},
        {"one tile half transparent",
         [](Scene& s, Renderer&, TextureHandle) { s.tileColour[123] = 0x80FFFFFFu; }},
        {"overlay appears", [](Scene& s, Renderer&, TextureHandle) { s.overlay = true; }},
        {"overlay moves by a fraction of a pixel",
         [](Scene& s, Renderer&, TextureHandle) {
             s.overlayX += 7.5f;
             s.overlayY += 3.25f;
         }},
        {"a turned quad appears", [](Scene& s, Renderer&, TextureHandle) { s.turned = true; }},
        {"texels under some tiles rewritten",
         [](Scene&, Renderer& r, TextureHandle atlas) {
             const std::vector<uint32_t> white(20 * 12, 0xFFFFFFFFu);
             // Rewrites texels 40..60 by 70..82 between frames with no change to the scene, so
             // only the texture update can tell the renderer which tiles to redraw; the pitch is
             // 20 texels of 4 bytes.
             r.updateTexture(atlas, 40, 70, 20, 12, white.data(), 20 * 4);
         }},
        {"additive and darkening quads",
         [](Scene& s, Renderer&, TextureHandle) { s.blends = true; }},
        {"tiles tinted in two places",
         [](Scene& s, Renderer&, TextureHandle) {
             s.tileColour[0] = 0xFF808080u;
             // The first and last tiles, with the last mostly transparent.
             s.tileColour[50 * 38 - 1] = 0x40FF00FFu;
         }},
        {"overlay goes", [](Scene& s, Renderer&, TextureHandle) { s.overlay = false; }},
        {"nothing changes", [](Scene&, Renderer&, TextureHandle) {}},
        {"clear colour changes", [](Scene& s, Renderer&, TextureHandle) { s.clear = 0xFF203040u; }},
    };
    Scene scene;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The change runs before draw, so the texture rewrite happens between the previous picture
        // and this frame.
        step.change(scene, renderer(), atlas_);
        draw(scene);
        const std::vector<uint8_t> partial = read();
        // Switched off again after the whole draw so the next step draws partially.
        renderer().setFullRedraw(true);
        draw(scene);
        const std::vector<uint8_t> whole = read();
        renderer().setFullRedraw(false);
        EXPECT_EQ(differingBytes(partial, whole), 0u);
    }
}

TEST_F(PartialRedrawTest, AChangedTileRedrawsOnlyWhatTouchesItsCell) {
    // The drawn-quad count belongs to the SDL renderer, so the test needs that concrete type.
    auto* sdl = dynamic_cast<SdlRenderer*>(&renderer());
    ASSERT_NE(sdl, nullptr);
    Scene scene;
    scene.overlay = true;
    draw(scene);
    // This first present establishes the kept picture; the count is taken after it.
    platform_->present();
    const uint64_t before = sdl->drawnQuadCount();
    // Index 154 is column 4 and row 3, 16 pixels each, far from the overlay at (300, 200).
    scene.tileColour[50 * 3 + 4] = 0x80FFFFFFu; // the tile at (64, 48), clear of the overlay
    draw(scene);
    EXPECT_TRUE(platform_->present());
    // The tile alone: its neighbours end where its cell begins.
    EXPECT_EQ(sdl->drawnQuadCount() - before, 1u);
}

// Thirty identical frames raise the present count by one: only the first has anything to show.
TEST_F(PartialRedrawTest, AStillSceneIsPresentedOnce) {
    Scene scene;
    scene.overlay = true;
    const uint64_t start = platform_->presentCount();
    for (int frame = 0; frame < 30; ++frame) {
        draw(scene);
        platform_->present();
    }
    EXPECT_EQ(platform_->presentCount() - start, 1u);
    // Forgetting the picture (an exposed or resized window) shows it once more.
    renderer().invalidate();
    draw(scene);
    EXPECT_TRUE(platform_->present());
    draw(scene);
    EXPECT_FALSE(platform_->present());
}

} // namespace
} // namespace kagami
