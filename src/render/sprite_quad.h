#pragma once

#include "platform/renderer.h"
#include "render/blend_mode.h"

#include <cstdint>

namespace kagami {

class ManagedTexture;
class QuadBatch;

// A point on screen, in logical pixels.
struct QuadCorner {
    float x = 0;
    float y = 0;
};

// The one 2D drawing primitive: a screen-space quad with per-vertex alpha and colour, one
// texture (or none) and one blend mode. Every tile, overlay and UI element is one of these,
// created once and redrawn every frame into the shared QuadBatch.
class SpriteQuad {
public:
    static constexpr uint32_t kWhite = 0xFFFFFF;

    // Position and size; texture rectangle 0, 0, 1, 1; no texture; alphas 255; colours white.
    // Blend mode and specular colours keep their values.
    void init(float left, float top, float width, float height);
    // As init, with the texture rectangle and texture given; also resets the specular colours
    // to 0 and the blend mode to Normal. A null texture (or handle 0) draws untextured.
    void initTextured(float left, float top, float width, float height, float u0, float v0,
                      float u1, float v1, TextureHandle tex);
    void initTextured(float left, float top, float width, float height, float u0, float v0,
                      float u1, float v1, const ManagedTexture* tex);

    // The batch the quad draws into; a quad without one fails to draw.
    void setDevice(QuadBatch* batch) { device = batch; }
    void setBlend(BlendMode mode) { blend = mode; }

    // Alphas are kept within 0..255: values below become 0, above 255.
    void setAlpha(int32_t a);
    // An index outside 0..3 is a bug (asserts) and is ignored.
    void setVertexAlpha(int index, int32_t a);
    // Adds delta to each vertex alpha, clamping each on its own; returns vertex 0's alpha.
    int32_t addAlpha(int32_t delta);

    void setPosition(float left, float top) {
        x = left;
        y = top;
    }
    // Sets all four vertex colours to the low 24 bits of rgb (0xRRGGBB).
    void setColor(uint32_t color);

    // The draw operations queue the quad into the batch and return false when there is no
    // batch or the renderer failed a draw.
    bool draw();
    bool drawAt(float left, float top, float width, float height);
    // The rectangle turned by degrees about its centre; with y growing downwards a positive
    // angle turns clockwise.
    bool drawRotated(float left, float top, float width, float height, float degrees);
    // A free quadrilateral; the texture rectangle is stretched over it.
    bool drawCorners(QuadCorner topLeft, QuadCorner topRight, QuadCorner bottomLeft,
                     QuadCorner bottomRight);

    int32_t alpha[4] = {255, 255, 255, 255};
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float texLeft = 0;
    float texTop = 0;
    float texRight = 1;
    float texBottom = 1;
    // The vertex block last handed to the batch.
    QuadVertex vertices[4];
    TextureHandle texture = 0;
    BlendMode blend = BlendMode::Normal;
    QuadBatch* device = nullptr;
    uint32_t rgb[4] = {kWhite, kWhite, kWhite, kWhite};
    // Kept for the callers that set it; the renderer draws no specular colour.
    uint32_t specular[4] = {0, 0, 0, 0};
};

} // namespace kagami
