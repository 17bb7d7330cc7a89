#pragma once

#include "platform/damage_region.h"
#include "platform/renderer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kagami {

// Texels of one texture rewritten since the picture on screen was drawn.
struct TextureChange {
    TextureHandle texture = 0;
    int width = 0;
    int height = 0;
    PixelRect texels;
};

// One frame's drawing as the game asked for it: the clear colour, then the quads in order, each
// with its texture and blend. The renderer records the frame into one and keeps the list of the
// picture it holds, so that a frame is drawn only where the two differ.
class DrawList {
public:
    struct Key {
        TextureHandle texture = 0;
        RenderBlend blend = RenderBlend::Normal;
        bool operator==(const Key&) const = default;
    };

    // Starts a new picture: everything below is the clear colour (0xAARRGGBB).
    void reset(uint32_t clearColor);
    // Adds quads (four vertices each) drawn with one texture and blend.
    void append(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                int quadCount);

    uint32_t clearColor() const { return clearColor_; }
    int quadCount() const { return static_cast<int>(keys_.size()); }
    const Key& key(int quad) const { return keys_[quad]; }
    const QuadVertex* vertices(int quad) const { return &vertices_[static_cast<size_t>(quad) * 4]; }
    // The pixels a quad can touch (its corners' bounding box rounded outwards); the whole
    // screen when a corner is not a number.
    PixelRect bounds(int quad) const;

    // Marks in damage every pixel whose picture under this list may differ from its picture
    // under `shown`: quads added, removed or changed (position, colour, alpha, texture
    // rectangle, texture, blend), and quads whose texels were rewritten. A different clear
    // colour marks everything.
    void damageAgainst(const DrawList& shown, const std::vector<TextureChange>& changes,
                       DamageRegion& damage) const;

private:
    bool sameQuad(const DrawList& other, int mine, int theirs) const;

    uint32_t clearColor_ = 0xFF000000u;
    std::vector<Key> keys_;
    std::vector<QuadVertex> vertices_;
};

} // namespace kagami
