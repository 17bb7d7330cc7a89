#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kagami {

namespace {

const PixelRect kWholeScreen{0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight};

} // namespace

void DrawList::reset(uint32_t clearColor) {
    clearColor_ = clearColor;
    // clear() keeps the capacity: after the first frames recording allocates nothing.
    keys_.clear();
    vertices_.clear();
}

void DrawList::append(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                      int quadCount) {
    if (quadCount <= 0) {
        return;
    }
    keys_.insert(keys_.end(), static_cast<size_t>(quadCount), Key{texture, blend});
    vertices_.insert(vertices_.end(), vertices, vertices + static_cast<size_t>(quadCount) * 4);
}

PixelRect DrawList::bounds(int quad) const {
    const QuadVertex* v = vertices(quad);
    float minX = v[0].x;
    float maxX = v[0].x;
    float minY = v[0].y;
    float maxY = v[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY)) {
        return kWholeScreen;
    }
    // A pixel is covered when its centre lies inside, so the covered pixels lie within the
    // corners rounded outwards, even after the rasteriser snaps the corners to its sub-pixel
    // grid (a shift far below the half pixel to the nearest centre). Clamped first so that
    // far-off quads cannot overflow.
    auto toPixel = [](float value, bool up) {
        const float clamped = std::clamp(value, -4096.0f, 4096.0f);
        return static_cast<int>(up ? std::ceil(clamped) : std::floor(clamped));
    };
    return {toPixel(minX, false), toPixel(minY, false), toPixel(maxX, true), toPixel(maxY, true)};
}

bool DrawList::sameQuad(const DrawList& other, int mine, int theirs) const {
    return keys_[mine] == other.keys_[theirs] &&
           std::memcmp(vertices(mine), other.vertices(theirs), sizeof(QuadVertex) * 4) == 0;
}

void DrawList::damageAgainst(const DrawList& shown, const std::vector<TextureChange>& changes,
                             DamageRegion& damage) const {
    if (clearColor_ != shown.clearColor_) {
        damage.addAll();
        return;
    }
    const int mine = quadCount();
    const int theirs = shown.quadCount();
    if (mine == theirs) {
        // The same number of quads: most frames keep their structure and change some quads
        // in place (an alpha, a position, an animation frame).
        for (int i = 0; i < mine; ++i) {
            if (!sameQuad(shown, i, i)) {
                damage.add(bounds(i));
                damage.add(shown.bounds(i));
            }
        }
    } else {
        // Quads came or went: what both lists share at the front and at the back is kept,
        // everything between (in either list) is redrawn.
        const int shorter = std::min(mine, theirs);
        int front = 0;
        while (front < shorter && sameQuad(shown, front, front)) {
            ++front;
        }
        int back = 0;
        while (back < shorter - front && sameQuad(shown, mine - 1 - back, theirs - 1 - back)) {
            ++back;
        }
        for (int i = front; i < mine - back; ++i) {
            damage.add(bounds(i));
        }
        for (int i = front; i < theirs - back; ++i) {
            damage.add(shown.bounds(i));
        }
    }
    if (changes.empty() || damage.full()) {
        return;
    }
    // Rewritten texels show wherever a quad samples them.
    for (int i = 0; i < mine; ++i) {
        const TextureHandle texture = keys_[i].texture;
        if (texture == 0) {
            continue;
        }
        for (const TextureChange& change : changes) {
            if (change.texture != texture) {
                continue;
            }
            const QuadVertex* v = vertices(i);
            float minU = v[0].u;
            float maxU = v[0].u;
            float minV = v[0].v;
            float maxV = v[0].v;
            for (int k = 1; k < 4; ++k) {
                minU = std::min(minU, v[k].u);
                maxU = std::max(maxU, v[k].u);
                minV = std::min(minV, v[k].v);
                maxV = std::max(maxV, v[k].v);
            }
            // Nearest sampling reads texel floor(u x width) for u in [u0, u1).
            auto toTexel = [](float value, int size, bool up) {
                const float scaled = std::clamp(value, -1.0f, 2.0f) * static_cast<float>(size);
                return static_cast<int>(up ? std::ceil(scaled) : std::floor(scaled));
            };
            const bool finite = std::isfinite(minU) && std::isfinite(maxU) && std::isfinite(minV) &&
                                std::isfinite(maxV);
            const PixelRect sampled = finite ? PixelRect{toTexel(minU, change.width, false),
                                                         toTexel(minV, change.height, false),
                                                         toTexel(maxU, change.width, true),
                                                         toTexel(maxV, change.height, true)}
                                             : PixelRect{0, 0, change.width, change.height};
            if (sampled.intersects(change.texels)) {
                damage.add(bounds(i));
            }
        }
    }
}

} // namespace kagami
