#pragma once

#include <cstdint>
#include <vector>

namespace kagami {

// Pixel formats a texture can be created in (the names give the bit layout, high to low).
enum class TextureFormat { A8R8G8B8, X8R8G8B8, R5G6B5, A1R5G5B5, A4R4G4B4, A8P8, P8, Unsupported };

// How a quad's colour meets what lies below it.
//   Normal:   src * srcAlpha + dst * (1 - srcAlpha)
//   Darken:   dst * (1 - srcAlpha)            (the quad's colour is ignored)
//   Additive: src * srcAlpha + dst
enum class RenderBlend { Normal, Darken, Additive };

// One corner of a screen-space quad: position in logical pixels, colour 0xAARRGGBB, texture
// coordinates 0..1.
struct QuadVertex {
    float x = 0;
    float y = 0;
    uint32_t diffuse = 0xFFFFFFFF;
    float u = 0;
    float v = 0;
};

using TextureHandle = uint32_t; // 0 means none

// The drawing seam of the engine: textures, textured quads and the 800 x 600 back buffer.
// Every frame is drawn into the back buffer, which the backend presents scaled to the window.
// Owned by the platform; the game draws through it on the main thread only.
//
// The game describes its whole picture every frame (clear, then every quad). A backend may keep
// the back buffer between frames and draw only where the new description differs from the one
// it holds (and present nothing when nothing differs); the pixels are the same either way.
class Renderer {
public:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    virtual ~Renderer() = default;

    // Creates a texture of the given size and format with undefined contents; 0 on failure.
    virtual TextureHandle createTexture(int width, int height, TextureFormat format) = 0;
    virtual void destroyTexture(TextureHandle texture) = 0;
    // Replaces a rectangle of the texture. pixels holds `rows` rows of width pixels, `pitch`
    // bytes apart, in the texture's format (A8R8G8B8 is B, G, R, A in memory).
    virtual bool updateTexture(TextureHandle texture, int x, int y, int width, int rows,
                               const void* pixels, int pitch) = 0;

    // Clears the back buffer to a colour 0xAARRGGBB: the start of a frame's picture. False when
    // the device cannot draw.
    virtual bool clear(uint32_t argb) = 0;

    // Draws quadCount quads, four vertices each in the order top-left, top-right, bottom-left,
    // bottom-right, with one texture (or none) and one blend mode. Sampling is nearest-texel,
    // so a 16 x 16 tile drawn at integer coordinates lands texel for pixel. False for an
    // unknown texture.
    virtual bool drawQuads(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                           int quadCount) = 0;

    // Reads the 800 x 600 back buffer as B, G, R, A bytes, rows top down (alpha 255), with
    // everything drawn so far in it.
    virtual bool readBackBuffer(std::vector<uint8_t>& bgra) = 0;

    // Forgets what the back buffer holds: the next frame is drawn whole and presented. For
    // whatever may have spoilt the picture or the window (exposure, resizing, a display-mode
    // switch, a device reset).
    virtual void invalidate() {}
    // On: every frame is drawn whole and presented, kept pictures or not (for comparisons).
    virtual void setFullRedraw(bool on) { (void)on; }

    // Number of drawQuads calls since the counter was last reset (for tests and benchmarks).
    virtual uint64_t drawCallCount() const = 0;
    virtual void resetDrawCallCount() = 0;
};

} // namespace kagami
