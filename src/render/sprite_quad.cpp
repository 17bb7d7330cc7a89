/*
 * Fills a quad's four vertices from its corners, texture rectangle and per-vertex colour and
 * alpha, and queues them into the batch set with setDevice. draw, drawAt and drawRotated only work
 * out four corners and pass them to drawCorners, which writes the vertex block the quad keeps and
 * hands it to QuadBatch::add. The alpha setters clamp to 0..255, so the alpha they store fits the
 * top byte of each packed vertex colour.
 */
#include "render/sprite_quad.h"

#include "render/quad_batch.h"
#include "resource/managed_texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kagami {

namespace {

constexpr float kRadiansPerDegree = 0.01745328f;

// Taking int64_t lets addAlpha add a delta near the int32 limits without overflowing before the
// clamp.
int32_t clampAlpha(int64_t a) {
    return static_cast<int32_t>(std::clamp<int64_t>(a, 0, 255));
}

} // namespace

void SpriteQuad::init(float left, float top, float width, float height) {
    x = left;
    y = top;
    w = width;
    h = height;
    texLeft = 0;
    texTop = 0;
    texRight = 1;
    texBottom = 1;
    texture = 0;
    for (int i = 0; i < 4; ++i) {
        alpha[i] = 255;
        rgb[i] = kWhite;
    }
}

void SpriteQuad::initTextured(float left, float top, float width, float height, float u0, float v0,
                              float u1, float v1, TextureHandle tex) {
    // The base init sets the texture to 0; the handle given here replaces it, so handle 0 leaves
    // the quad untextured.
    init(left, top, width, height);
    texLeft = u0;
    texTop = v0;
    texRight = u1;
    texBottom = v1;
    texture = tex;
    blend = BlendMode::Normal;
    for (uint32_t& s : specular) {
        s = 0;
    }
}

void SpriteQuad::initTextured(float left, float top, float width, float height, float u0, float v0,
                              float u1, float v1, const ManagedTexture* tex) {
    // The handle is read now; if the texture's handle changes later, the quad keeps the old one
    // until initTextured runs again.
    initTextured(left, top, width, height, u0, v0, u1, v1, tex ? tex->handle() : 0);
}

void SpriteQuad::setAlpha(int32_t a) {
    const int32_t clamped = clampAlpha(a);
    for (int32_t& v : alpha) {
        v = clamped;
    }
}

void SpriteQuad::setVertexAlpha(int index, int32_t a) {
    assert(index >= 0 && index < 4 && "SpriteQuad::setVertexAlpha: vertex index out of range");
    // The check stays for builds where assert compiles away.
    if (index < 0 || index >= 4) {
        return;
    }
    alpha[index] = clampAlpha(a);
}

int32_t SpriteQuad::addAlpha(int32_t delta) {
    for (int32_t& v : alpha) {
        // Each vertex is clamped on its own: alphas 250 and 10 with delta 20 become 255 and 30.
        v = clampAlpha(static_cast<int64_t>(v) + delta);
    }
    return alpha[0];
}

void SpriteQuad::setColor(uint32_t color) {
    for (uint32_t& c : rgb) {
        c = color & 0xFFFFFF;
    }
}

bool SpriteQuad::draw() {
    return drawAt(x, y, w, h);
}

bool SpriteQuad::drawAt(float left, float top, float width, float height) {
    const float right = left + width;
    const float bottom = top + height;
    return drawCorners({left, top}, {right, top}, {left, bottom}, {right, bottom});
}

bool SpriteQuad::drawRotated(float left, float top, float width, float height, float degrees) {
    const float radians = degrees * kRadiansPerDegree;
    // Each corner offset is turned about the centre; at 90 degrees the top-left offset (-hw, -hh)
    // lands at (hh, -hw), so for a square the piece's top-left corner goes to the top right.
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float hw = width / 2;
    const float hh = height / 2;
    const float cx = left + hw;
    const float cy = top + hh;
    auto turn = [&](float dx, float dy) {
        return QuadCorner{cx + dx * c - dy * s, cy + dx * s + dy * c};
    };
    return drawCorners(turn(-hw, -hh), turn(hw, -hh), turn(-hw, hh), turn(hw, hh));
}

bool SpriteQuad::drawCorners(QuadCorner topLeft, QuadCorner topRight, QuadCorner bottomLeft,
                             QuadCorner bottomRight) {
    // The renderer samples at pixel centres, so corners go out as given: no half-pixel shift.
    const QuadCorner corners[4] = {topLeft, topRight, bottomLeft, bottomRight};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = corners[i].x;
        vertices[i].y = corners[i].y;
        // The colour is masked again because rgb is a public field; alpha fills the top byte.
        vertices[i].diffuse = (rgb[i] & 0xFFFFFF) | static_cast<uint32_t>(alpha[i]) << 24;
    }
    // Untextured quads skip the texture coordinates, so u and v keep whatever the block last held.
    if (texture != 0) {
        vertices[0].u = texLeft;
        vertices[0].v = texTop;
        vertices[1].u = texRight;
        vertices[1].v = texTop;
        vertices[2].u = texLeft;
        vertices[2].v = texBottom;
        vertices[3].u = texRight;
        vertices[3].v = texBottom;
    }
    // The vertex block is filled even without a batch, so vertices reflects the last attempt.
    if (device == nullptr) {
        return false;
    }
    return device->add(texture, blend, vertices);
}

} // namespace kagami
