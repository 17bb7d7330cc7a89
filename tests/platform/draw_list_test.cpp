/*
 * Tests how a DrawList works out which 16-pixel screen cells differ from the list already shown,
 * and how a DamageRegion turns those cells into rectangles. The helpers build a list with a clear
 * colour and one append per quad. They then compare it with a baseline list, together with any
 * texture rewrites, and read back the damaged cells as rectangles. The expected results show the
 * cases that must cause damage: moved, faded, added, removed or re-blended quads, a new clear
 * colour, rewritten texels that a quad samples, and corners that are not finite. They also show
 * the cases that must not. A region is clipped to an 800 by 600 screen.
 */
#include "platform/draw_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace kagami {

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints each
// rectangle as its two corners instead of raw bytes.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ") - (" << r.right << ", " << r.bottom << ")";
}

namespace {

// An axis-aligned quad with one colour and the texture rectangle u0..u1, v0..v1.
std::vector<QuadVertex> quad(float x, float y, float w, float h, uint32_t argb = 0xFFFFFFFF,
                             float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // Corners go top-left, top-right, bottom-left, bottom-right: vertex 1 minus vertex 0 gives the
    // width and vertex 2 minus vertex 0 gives the height.
    return {{x, y, argb, u0, v0},
            {x + w, y, argb, u1, v0},
            {x, y + h, argb, u0, v1},
            {x + w, y + h, argb, u1, v1}};
}

// One quad to append; texture 0 is the scene's quad drawn without a texture.
struct Drawn {
    TextureHandle texture = 0;
    RenderBlend blend = RenderBlend::Normal;
    std::vector<QuadVertex> vertices;
};

// Each Drawn is appended as its own one-quad call, so its vertices must hold at least four
// corners; the default clear matches the baseline, so only cases that pass another colour differ
// in it.
DrawList listOf(const std::vector<Drawn>& quads, uint32_t clear = 0xFF000000u) {
    DrawList list;
    list.reset(clear);
    for (const Drawn& d : quads) {
        list.append(d.texture, d.blend, d.vertices.data(), 1);
    }
    return list;
}

// The damaged cells as rectangles.
std::vector<PixelRect> damageOf(const DrawList& next, const DrawList& shown,
                                const std::vector<TextureChange>& changes = {}) {
    // A fresh region on each call keeps one comparison's cells out of the next.
    DamageRegion damage;
    next.damageAgainst(shown, changes, damage);
    std::vector<PixelRect> rects;
    damage.rectangles(rects);
    return rects;
}

// A background of two 16 x 16 tiles side by side with a texture, and a 10 x 10 marker at
// (100, 100) without one.
std::vector<Drawn> scene() {
    // The marker is opaque green, so the faded case changes only its alpha byte, from 0xFF to
    // 0x80.
    return {{1, RenderBlend::Normal, quad(0, 0, 16, 16, 0xFFFFFFFF, 0, 0, 0.0625f, 0.0625f)},
            {1, RenderBlend::Normal, quad(16, 0, 16, 16, 0xFFFFFFFF, 0.0625f, 0, 0.125f, 0.0625f)},
            {0, RenderBlend::Normal, quad(100, 100, 10, 10, 0xFF00FF00)}};
}

TEST(DrawListTest, DamageCoversWhatChangedAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<Drawn> next;
        uint32_t clear;
        std::vector<TextureChange> changes;
        std::vector<PixelRect> expected;
    };
    std::vector<Drawn> moved = scene();
    // From x 100 to 200: the old place damages cell 96..112, and the new one, spanning 200..210,
    // crosses the 208 boundary and damages 192..224.
    moved[2].vertices = quad(200, 100, 10, 10, 0xFF00FF00);
    std::vector<Drawn> faded = scene();
    faded[2].vertices = quad(100, 100, 10, 10, 0x8000FF00);
    std::vector<Drawn> added = scene();
    // Inserting before the marker moves it to index 3, yet only the new 8 x 8 quad's cell 32..48
    // is damaged, so quads are not matched by their index alone.
    added.insert(added.begin() + 2, {0, RenderBlend::Additive, quad(40, 40, 8, 8)});
    std::vector<Drawn> removed = scene();
    // The second tile becomes index 0 but keeps its place and look, so only the removed tile's
    // cell is damaged.
    removed.erase(removed.begin());
    std::vector<Drawn> reblended = scene();
    reblended[2].blend = RenderBlend::Darken;
    // A new clear colour repaints everything, giving the whole 800 x 600 screen. Texels 128..144
    // and texture 7 are sampled by no quad, so rewriting them damages nothing.
    const std::vector<Case> cases = {
        {"unchanged", scene(), 0xFF000000u, {}, {}},
        // Cells are 16 pixels.
        {"moved", moved, 0xFF000000u, {}, {{96, 96, 112, 112}, {192, 96, 224, 112}}},
        {"alpha changed", faded, 0xFF000000u, {}, {{96, 96, 112, 112}}},
        {"quad added in the middle", added, 0xFF000000u, {}, {{32, 32, 48, 48}}},
        {"quad removed", removed, 0xFF000000u, {}, {{0, 0, 16, 16}}},
        {"blend changed", reblended, 0xFF000000u, {}, {{96, 96, 112, 112}}},
        {"clear colour changed", scene(), 0xFF102030u, {}, {{0, 0, 800, 600}}},
        // Texels 0..15 of a 256-wide atlas are the first tile's; the second samples 16..31.
        {"texels under the first tile rewritten",
         scene(),
         0xFF000000u,
         {{1, 256, 256, {2, 2, 6, 6}}},
         {{0, 0, 16, 16}}},
        {"texels no quad samples rewritten",
         scene(),
         0xFF000000u,
         {{1, 256, 256, {128, 128, 144, 144}}},
         {}},
        {"another texture rewritten", scene(), 0xFF000000u, {{7, 256, 256, {0, 0, 256, 256}}}, {}},
    };
    // Built once, so every case is compared against the same unchanged scene.
    const DrawList shown = listOf(scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors are compared in order, so each expected list also fixes the order in which
        // rectangles() emits them, left to right along a row in the moved case.
        EXPECT_EQ(damageOf(listOf(c.next, c.clear), shown, c.changes), c.expected);
    }
}

// An infinite x leaves the quad with no cells it can be placed in, and the expected result is the
// whole screen rather than none.
TEST(DrawListTest, QuadsWithoutFiniteCornersDamageTheWholeScreen) {
    std::vector<Drawn> broken = scene();
    broken[2].vertices[1].x = std::numeric_limits<float>::infinity();
    EXPECT_EQ(damageOf(listOf(broken), listOf(scene())),
              (std::vector<PixelRect>{{0, 0, 800, 600}}));
}

TEST(DamageRegionTest, JoinsCellsIntoFewRectangles) {
    struct Case {
        const char* name;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"inside one cell", {{3, 3, 5, 5}}, {{0, 0, 16, 16}}},
        {"a block over rows", {{10, 10, 40, 40}}, {{0, 0, 48, 48}}},
        // Rows with different runs stay apart; the bottom edge is the screen's.
        {"an L shape", {{0, 0, 16, 32}, {0, 16, 48, 32}}, {{0, 0, 16, 16}, {0, 16, 48, 32}}},
        {"off the screen edge", {{790, 590, 900, 700}}, {{784, 576, 800, 600}}},
        {"wholly off screen", {{-50, -50, -10, -10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh region per case keeps earlier cases' cells out.
        DamageRegion region;
        for (const PixelRect& r : c.added) {
            region.add(r);
        }
        std::vector<PixelRect> rects;
        region.rectangles(rects);
        EXPECT_EQ(rects, c.expected);
    }
}

} // namespace
} // namespace kagami
