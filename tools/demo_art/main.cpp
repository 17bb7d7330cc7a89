// kagami-demo-art: draws the demo game's pictures at build time, so the repository holds no
// binary art. Every picture is made from a few software-rasterised shapes (rectangles, rounded
// rectangles, ellipses, polygons, thick polylines, gradients) with fixed seeds: two runs write
// byte-identical PNG files (libpng adds no time stamp unless asked).
//
//   kagami-demo-art OUTDIR
//
// writes OUTDIR/bg/BG/*.png, OUTDIR/system/SYSTEM/*.png, OUTDIR/chr/CHR/*.png and
// OUTDIR/thumb/THUMB/*/01.png (and the message window's images and special-glyph sheet under
// OUTDIR/system/textbox/), creating the folders; an existing file is replaced. Exit status
// 0 on success, 1 when a file cannot be written, 2 on a usage error.

#include "history_art.h"
#include "movie_room_art.h"
#include "png_file.h"
#include "resource/png_encoder.h"
#include "save_load_art.h"
#include "screen_art.h"
#include "title_items.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;

// Straight (not premultiplied) colour, each component 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color hex(uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

struct Point {
    float x, y;
};

// A float canvas; quantised to 8 bits only when written, so layered blending does not lose
// precision. hasAlpha picks the PNG colour type (RGBA or RGB).
struct Image {
    int width;
    int height;
    bool hasAlpha;
    std::vector<Color> pixels;

    Image(int w, int h, bool alpha, Color fill)
        : width(w), height(h), hasAlpha(alpha), pixels(static_cast<size_t>(w) * h, fill) {}

    Color& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Source-over compositing of c, scaled by coverage, onto pixel (x, y).
    void blend(int x, int y, Color c, float coverage) {
        const float sa = c.a * coverage;
        if (sa <= 0.0f) {
            return;
        }
        Color& d = at(x, y);
        const float outA = sa + d.a * (1.0f - sa); // > 0 because sa > 0
        const float keep = d.a * (1.0f - sa) / outA;
        const float add = sa / outA;
        d = {c.r * add + d.r * keep, c.g * add + d.g * keep, c.b * add + d.b * keep, outA};
    }
};

// Coverage of a pixel whose centre lies at signed distance sd from a shape's edge (negative
// inside): a one-pixel ramp, which is all the anti-aliasing these pictures need.
float edgeCoverage(float sd) {
    return std::clamp(0.5f - sd, 0.0f, 1.0f);
}

// Blends c over every pixel of the box [x0, x1) × [y0, y1) (clipped), weighted by
// signedDistance(pixel centre) through edgeCoverage.
void shade(Image& img, float x0, float y0, float x1, float y1, Color c,
           const std::function<float(float, float)>& signedDistance) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(img.width, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(img.height, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const float coverage = edgeCoverage(signedDistance(x + 0.5f, y + 0.5f));
            if (coverage > 0.0f) {
                img.blend(x, y, c, coverage);
            }
        }
    }
}

float roundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    const float qx = std::abs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius);
    const float qy = std::abs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void fillRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, Color c) {
    shade(img, x0, y0, x1, y1, c,
          [=](float px, float py) { return roundRectDistance(px, py, x0, y0, x1, y1, radius); });
}

// A band of the given width centred on a rounded rectangle's edge.
void strokeRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, float width,
                     Color c) {
    const float m = width / 2 + 1;
    shade(img, x0 - m, y0 - m, x1 + m, y1 + m, c, [=](float px, float py) {
        return std::abs(roundRectDistance(px, py, x0, y0, x1, y1, radius)) - width / 2;
    });
}

void fillRect(Image& img, float x0, float y0, float x1, float y1, Color c) {
    fillRoundRect(img, x0, y0, x1, y1, 0.0f, c);
}

// Signed distance to an ellipse, first-order approximation (f / |grad f|): close to exact near
// the edge, which is the only place the anti-aliasing looks at.
float ellipseDistance(float px, float py, float cx, float cy, float rx, float ry) {
    const float dx = px - cx, dy = py - cy;
    const float f = dx * dx / (rx * rx) + dy * dy / (ry * ry) - 1.0f;
    const float gx = 2 * dx / (rx * rx), gy = 2 * dy / (ry * ry);
    const float grad = std::hypot(gx, gy);
    return grad < 1e-6f ? -std::min(rx, ry) : f / grad;
}

void fillEllipse(Image& img, float cx, float cy, float rx, float ry, Color c) {
    shade(img, cx - rx, cy - ry, cx + rx, cy + ry, c,
          [=](float px, float py) { return ellipseDistance(px, py, cx, cy, rx, ry); });
}

// An elliptic band of the given width centred on the ellipse's edge.
void strokeEllipse(Image& img, float cx, float cy, float rx, float ry, float width, Color c) {
    const float m = width / 2 + 1;
    shade(img, cx - rx - m, cy - ry - m, cx + rx + m, cy + ry + m, c, [=](float px, float py) {
        return std::abs(ellipseDistance(px, py, cx, cy, rx, ry)) - width / 2;
    });
}

float segmentDistance(float px, float py, Point a, Point b) {
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float len2 = vx * vx + vy * vy;
    const float t =
        len2 > 0 ? std::clamp(((px - a.x) * vx + (py - a.y) * vy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (a.x + vx * t), py - (a.y + vy * t));
}

void bounds(const std::vector<Point>& pts, float margin, float* box) {
    box[0] = box[2] = pts[0].x;
    box[1] = box[3] = pts[0].y;
    for (const Point& p : pts) {
        box[0] = std::min(box[0], p.x), box[2] = std::max(box[2], p.x);
        box[1] = std::min(box[1], p.y), box[3] = std::max(box[3], p.y);
    }
    box[0] -= margin, box[1] -= margin, box[2] += margin, box[3] += margin;
}

// A simple (non-self-intersecting) polygon, filled by the even-odd rule.
void fillPolygon(Image& img, const std::vector<Point>& pts, Color c) {
    float box[4];
    bounds(pts, 1.0f, box);
    shade(img, box[0], box[1], box[2], box[3], c, [&pts](float px, float py) {
        float dist = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point a = pts[j], b = pts[i];
            dist = std::min(dist, segmentDistance(px, py, a, b));
            if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y)) {
                inside = !inside;
            }
        }
        return inside ? -dist : dist;
    });
}

// A thick polyline with round joins and caps, drawn as one shape so translucent strokes do not
// darken where segments overlap.
void strokePolyline(Image& img, const std::vector<Point>& pts, float width, Color c) {
    float box[4];
    bounds(pts, width / 2 + 1, box);
    shade(img, box[0], box[1], box[2], box[3], c, [&pts, width](float px, float py) {
        float dist = pts.size() == 1 ? std::hypot(px - pts[0].x, py - pts[0].y) : 1e9f;
        for (size_t i = 1; i < pts.size(); ++i) {
            dist = std::min(dist, segmentDistance(px, py, pts[i - 1], pts[i]));
        }
        return dist - width / 2;
    });
}

void strokeLine(Image& img, Point a, Point b, float width, Color c) {
    strokePolyline(img, {a, b}, width, c);
}

// Points on an elliptic arc, angles in degrees counter-clockwise from +x (y grows downwards).
std::vector<Point> arc(float cx, float cy, float rx, float ry, float from, float to, int steps) {
    std::vector<Point> pts;
    for (int i = 0; i <= steps; ++i) {
        const float t = (from + (to - from) * static_cast<float>(i) / steps) * kPi / 180.0f;
        pts.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
    return pts;
}

// Blends a vertical gradient from top (at y0) to bottom (at y1) over the box.
void gradient(Image& img, int x0, int y0, int x1, int y1, Color top, Color bottom) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        const Color c = mix(top, bottom, (y - y0 + 0.5f) / static_cast<float>(y1 - y0));
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            img.blend(x, y, c, 1.0f);
        }
    }
}

// Mirrors the rows above horizon into the rows below it, tinted and fading with distance, the
// way a polished floor or a still mirror reflects a scene.
void reflectBelow(Image& img, int horizon, Color tint, float strength) {
    for (int y = horizon; y < img.height; ++y) {
        const int src = std::max(0, 2 * horizon - 1 - y);
        const float fade =
            strength * (1.0f - static_cast<float>(y - horizon) / (img.height - horizon));
        for (int x = 0; x < img.width; ++x) {
            img.at(x, y) = mix(tint, mix(img.at(x, src), tint, 0.3f), fade);
        }
    }
}

// splitmix64: tiny, fully specified, so the noise and the stars are the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return static_cast<float>(next() >> 40) / 16777216.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

// Box-filters img down by an integer factor (thumbnails).
Image scaledDown(const Image& img, int factor) {
    Image out(img.width / factor, img.height / factor, img.hasAlpha, Color{});
    const float n = static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Color sum{0, 0, 0, 0};
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    const Color& c = img.at(x * factor + i, y * factor + j);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            }
            out.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    }
    return out;
}

// ---- backgrounds (800 × 600 RGB) ----

constexpr int kScreenW = 800, kScreenH = 600;

// A wall of tall mirror panels in gilt frames above a polished floor that reflects them.
Image makeHall() {
    Image img(kScreenW, kScreenH, false, hex(0x1A1626));
    const int horizon = 470;
    gradient(img, 0, 0, kScreenW, horizon, hex(0x2B2440), hex(0x3A3152));
    for (int i = 0; i < 6; ++i) {
        const float x0 = 22.0f + i * 128.0f, x1 = x0 + 116.0f;
        fillRoundRect(img, x0 - 8, 54, x1 + 8, horizon - 14, 10, hex(0xB08A3E));
        fillRoundRect(img, x0 - 4, 58, x1 + 4, horizon - 18, 7, hex(0x6E5226));
        gradient(img, static_cast<int>(x0), 62, static_cast<int>(x1), horizon - 22, hex(0xDDE6F4),
                 i % 2 ? hex(0x7C8AB0) : hex(0x8A7FB2));
        // Diagonal sheens and bright edges make the flat panels read as glass.
        const float bottom = horizon - 22.0f;
        fillPolygon(img, {{x0 + 70, 62}, {x0 + 96, 62}, {x0 + 30, bottom}, {x0 + 4, bottom}},
                    hex(0xFFFFFF, 0.22f));
        fillPolygon(img, {{x0 + 104, 62}, {x0 + 112, 62}, {x0 + 46, bottom}, {x0 + 38, bottom}},
                    hex(0xFFFFFF, 0.16f));
        fillRect(img, x0, 62, x0 + 3, horizon - 22, hex(0xFFFFFF, 0.85f));
        fillRect(img, x1 - 2, 62, x1, horizon - 22, hex(0xF4F0FF, 0.6f));
        for (int r = 4; r >= 1; --r) {
            fillEllipse(img, (x0 + x1) / 2, 30, 14.0f + 9 * r, 9.0f + 5 * r, hex(0xFFD890, 0.1f));
        }
        fillEllipse(img, (x0 + x1) / 2, 30, 14, 9, hex(0xFFF2C8));
    }
    fillRect(img, 0, 0, kScreenW, 12, hex(0x120F1C));
    fillRect(img, 0, horizon - 6, kScreenW, horizon, hex(0x8C6C30));
    reflectBelow(img, horizon, hex(0x1C1830), 0.7f);
    return img;
}

void drawTree(Image& img, float x, float ground, float size, Color leaves) {
    fillRect(img, x - size * 0.12f, ground - size * 1.1f, x + size * 0.12f, ground, hex(0x6B4A2E));
    fillEllipse(img, x, ground - size * 1.5f, size * 0.75f, size * 0.7f, leaves);
    fillEllipse(img, x - size * 0.4f, ground - size * 1.2f, size * 0.5f, size * 0.45f,
                mix(leaves, hex(0x000000), 0.15f));
    fillEllipse(img, x + size * 0.35f, ground - size * 1.75f, size * 0.4f, size * 0.38f,
                mix(leaves, hex(0xFFFFFF), 0.18f));
}

// A day sky over two soft hills with round trees and a scatter of flowers.
Image makeGarden() {
    Image img(kScreenW, kScreenH, false, hex(0x000000));
    gradient(img, 0, 0, kScreenW, 420, hex(0x5E9FE0), hex(0xD8ECF8));
    fillEllipse(img, 640, 110, 90, 90, hex(0xFFF8D0, 0.25f));
    fillEllipse(img, 640, 110, 44, 44, hex(0xFFF6C8));
    fillEllipse(img, 180, 120, 70, 22, hex(0xFFFFFF, 0.8f));
    fillEllipse(img, 230, 105, 50, 26, hex(0xFFFFFF, 0.8f));
    fillEllipse(img, 470, 170, 60, 16, hex(0xFFFFFF, 0.6f));
    fillEllipse(img, 200, 560, 520, 260, hex(0x7DBB5A));
    fillEllipse(img, 680, 600, 480, 250, hex(0x5FA046));
    gradient(img, 0, 470, kScreenW, kScreenH, hex(0x4E8A3A, 0.0f), hex(0x3F7A30, 0.9f));
    drawTree(img, 130, 360, 70, hex(0x3F8F3A));
    drawTree(img, 560, 420, 90, hex(0x2F7A34));
    drawTree(img, 700, 410, 60, hex(0x48994A));
    Random random(0x6A617264656E); // "garden"
    for (int i = 0; i < 70; ++i) {
        const float x = random.range(0, kScreenW), y = random.range(440, 590);
        const Color petals[] = {hex(0xFFFFFF), hex(0xF7C6D9), hex(0xFFE27A)};
        fillEllipse(img, x, y, 3.5f, 3.5f, petals[random.next() % 3]);
    }
    return img;
}

// A deep blue night sky: a haloed moon, seeded stars and dark hills.
Image makeNight() {
    Image img(kScreenW, kScreenH, false, hex(0x000000));
    gradient(img, 0, 0, kScreenW, kScreenH, hex(0x060A24), hex(0x1C2E66));
    Random random(0x6E69676874); // "night"
    for (int i = 0; i < 260; ++i) {
        const float x = random.range(0, kScreenW), y = random.range(0, 470);
        const float brightness = random.range(0.35f, 1.0f);
        const float radius = random.uniform() < 0.08f ? 1.8f : 0.9f;
        fillEllipse(img, x, y, radius, radius, hex(0xFFFFFF, brightness));
    }
    for (int i = 10; i >= 1; --i) {
        fillEllipse(img, 600, 140, 50.0f + i * 9, 50.0f + i * 9, hex(0xBFD4FF, 0.035f));
    }
    fillEllipse(img, 600, 140, 50, 50, hex(0xF4F1DC));
    fillEllipse(img, 584, 128, 12, 10, hex(0xDCD8C0));
    fillEllipse(img, 616, 160, 8, 7, hex(0xDCD8C0));
    fillEllipse(img, 250, 640, 520, 190, hex(0x0A1230));
    fillEllipse(img, 720, 660, 420, 170, hex(0x070D24));
    return img;
}

// A warm room: papered wall, a window onto the evening, a wooden floor.
Image makeRoom() {
    Image img(kScreenW, kScreenH, false, hex(0x000000));
    gradient(img, 0, 0, kScreenW, 440, hex(0xE8C48E), hex(0xC99A62));
    for (int x = 20; x < kScreenW; x += 60) {
        fillRect(img, static_cast<float>(x), 0, x + 3.0f, 440, hex(0xFFFFFF, 0.12f));
    }
    fillRect(img, 250, 70, 550, 330, hex(0xF6EBD6));
    gradient(img, 264, 84, 536, 316, hex(0xF29A5C), hex(0xFBD89A));
    fillEllipse(img, 470, 280, 34, 34, hex(0xFFF2C0));
    fillRect(img, 396, 84, 404, 316, hex(0xF6EBD6));
    fillRect(img, 264, 196, 536, 204, hex(0xF6EBD6));
    fillRoundRect(img, 220, 60, 280, 360, 12, hex(0xB0413E));
    fillRoundRect(img, 520, 60, 580, 360, 12, hex(0xB0413E));
    fillRect(img, 236, 340, 564, 352, hex(0x8A6440));
    gradient(img, 0, 440, kScreenW, kScreenH, hex(0x8A5A32), hex(0x5E3A1E));
    for (int y = 440; y < kScreenH; y += 32) {
        fillRect(img, 0, static_cast<float>(y), kScreenW, y + 2.0f, hex(0x3E2412, 0.5f));
    }
    fillRect(img, 0, 428, kScreenW, 444, hex(0x7A4E2C));
    return img;
}

// Per-pixel noise: splitmix64 from state 0x4B4147414D49, one output per pixel in row order, bits
// 16-23, 8-15 and 0-7 as R, G and B. Any resampling or colour change in the renderer shows up.
Image makeNoise() {
    Image img(kScreenW, kScreenH, false, hex(0x000000));
    Random random(0x4B4147414D49); // "KAGAMI"
    for (Color& c : img.pixels) {
        const uint64_t v = random.next();
        c = hex(static_cast<uint32_t>(v & 0xFFFFFF));
    }
    return img;
}

// ---- system pictures ----

void drawButton(Image& img, float x0, float y0, float x1, float y1, Color face, Color rim) {
    const float r = std::min(14.0f, (y1 - y0) / 2);
    fillRoundRect(img, x0, y0, x1, y1, r, rim);
    fillRoundRect(img, x0 + 2, y0 + 2, x1 - 2, y1 - 2, r - 2, face);
    fillRoundRect(img, x0 + 4, y0 + 3, x1 - 4, (y0 + y1) / 2, r - 4, hex(0xFFFFFF, 0.25f));
}

// systex1: buttons in four states, one state per band — normal, highlighted, pressed,
// disabled. Wide buttons 240×40 at (8, 4 + 48 * state); round buttons 56×56 at (8 + 64 * state,
// 196).
Image makeSystex1() {
    Image img(256, 256, true, Color{0, 0, 0, 0});
    const Color faces[] = {hex(0x3C4A7A, 0.9f), hex(0x5C74C0, 0.95f), hex(0x2A3358, 0.95f),
                           hex(0x50535E, 0.6f)};
    const Color rims[] = {hex(0xC8D4F0), hex(0xFFFFFF), hex(0x9AA8D0), hex(0x8A8D96, 0.6f)};
    for (int s = 0; s < 4; ++s) {
        const float y = 4.0f + 48 * s;
        drawButton(img, 8, y, 248, y + 40, faces[s], rims[s]);
        const float x = 8.0f + 64 * s;
        fillEllipse(img, x + 28, 224, 28, 28, rims[s]);
        fillEllipse(img, x + 28, 224, 25, 25, faces[s]);
        fillEllipse(img, x + 28, 214, 16, 10, hex(0xFFFFFF, 0.22f));
    }
    return img;
}

// systex2: a window frame 128×128 at (0, 0) for nine-slice drawing (16-pixel corners); check
// boxes off/on 32×32 at (128, 0) and (160, 0); radio buttons off/on at (192, 0) and (224, 0);
// a slider track 128×16 at (128, 48); a slider knob 32×32 at (128, 80); scroll arrows up/down
// 32×32 at (160, 80) and (192, 80).
Image makeSystex2() {
    Image img(256, 256, true, Color{0, 0, 0, 0});
    fillRoundRect(img, 0, 0, 128, 128, 16, hex(0xD8C08A));
    fillRoundRect(img, 4, 4, 124, 124, 12, hex(0x1E2440, 0.92f));
    strokeRoundRect(img, 10, 10, 118, 118, 6, 1.5f, hex(0xD8C08A, 0.5f));
    for (int on = 0; on < 2; ++on) {
        const float x = 128.0f + 32 * on;
        fillRoundRect(img, x + 4, 4, x + 28, 28, 4, hex(0xE8ECF8));
        fillRoundRect(img, x + 7, 7, x + 25, 25, 2, hex(0x2A3358));
        if (on) {
            strokePolyline(img, {{x + 9, 16}, {x + 14, 22}, {x + 24, 9}}, 3.5f, hex(0xFFD27A));
        }
        fillEllipse(img, x + 80, 16, 12, 12, hex(0xE8ECF8));
        fillEllipse(img, x + 80, 16, 9, 9, hex(0x2A3358));
        if (on) {
            fillEllipse(img, x + 80, 16, 5, 5, hex(0xFFD27A));
        }
    }
    fillRoundRect(img, 128, 52, 256, 60, 4, hex(0x0E1226, 0.85f));
    fillRoundRect(img, 129, 53, 200, 59, 3, hex(0x7A94E0));
    fillEllipse(img, 144, 96, 13, 13, hex(0xFFFFFF));
    fillEllipse(img, 144, 96, 9, 9, hex(0x5C74C0));
    fillPolygon(img, {{176, 104}, {184, 88}, {192, 104}}, hex(0xE8ECF8));
    fillPolygon(img, {{208, 88}, {224, 88}, {216, 104}}, hex(0xE8ECF8));
    return img;
}

// systex3: the mouse cursor 32×32 at (0, 0) (hot spot at its top-left pixel); the line-end
// marker in four frames 32×32 at (32 * frame, 32) — a triangle bobbing down and back; the
// page-end marker in four frames at (32 * frame, 64) — a ring that grows; a save-slot
// highlight 256×64 at (0, 128).
Image makeSystex3() {
    Image img(256, 256, true, Color{0, 0, 0, 0});
    const std::vector<Point> arrow = {{2, 2},   {2, 24},  {8, 18}, {13, 28},
                                      {17, 26}, {12, 17}, {20, 17}};
    strokePolyline(img, {arrow.begin(), arrow.end()}, 2.5f, hex(0x101018));
    strokeLine(img, arrow.back(), arrow.front(), 2.5f, hex(0x101018));
    fillPolygon(img, arrow, hex(0xFFFFFF));
    const float bob[] = {0, 2, 4, 2};
    for (int f = 0; f < 4; ++f) {
        const float x = 32.0f * f, y = 32 + bob[f];
        fillPolygon(img, {{x + 8, y + 10}, {x + 24, y + 10}, {x + 16, y + 22}}, hex(0xFFE7A0));
        fillEllipse(img, x + 16, 64 + 16, 3, 3, hex(0xFFE7A0));
        strokeEllipse(img, x + 16, 64 + 16, 5.0f + 2.5f * f, 5.0f + 2.5f * f, 2,
                      hex(0xFFE7A0, 1.0f - 0.2f * f));
    }
    gradient(img, 0, 128, 256, 192, hex(0x9AB4FF, 0.55f), hex(0x5C74C0, 0.25f));
    fillRect(img, 0, 128, 256, 130, hex(0xFFFFFF, 0.8f));
    fillRect(img, 0, 190, 256, 192, hex(0xFFFFFF, 0.5f));
    return img;
}

// A translucent rounded panel with a thin light border: the text window's base.
Image makeDialogBase() {
    Image img(256, 256, true, Color{0, 0, 0, 0});
    fillRoundRect(img, 3, 3, 253, 253, 22, hex(0x141A34, 0.72f));
    fillRoundRect(img, 10, 8, 246, 64, 16, hex(0xFFFFFF, 0.06f));
    strokeRoundRect(img, 3, 3, 253, 253, 22, 2.5f, hex(0xC8D4F0, 0.85f));
    strokeRoundRect(img, 9, 9, 247, 247, 17, 1.0f, hex(0xC8D4F0, 0.3f));
    return img;
}

// The word KAGAMI as stroke polylines in a box one unit high (x grows to about 4).
std::vector<std::vector<Point>> titleStrokes() {
    std::vector<Point> g = arc(1.8f, 0.5f, 0.36f, 0.5f, 40, 350, 24);
    g.push_back({2.15f, 0.56f});
    g.push_back({1.86f, 0.56f});
    return {{{0, 0}, {0, 1}},
            {{0.58f, 0}, {0.02f, 0.58f}},
            {{0.2f, 0.4f}, {0.6f, 1}},
            {{0.68f, 1}, {1.01f, 0}, {1.34f, 1}},
            {{0.81f, 0.64f}, {1.21f, 0.64f}},
            g,
            {{2.28f, 1}, {2.61f, 0}, {2.94f, 1}},
            {{2.41f, 0.64f}, {2.81f, 0.64f}},
            {{3.04f, 1}, {3.04f, 0}, {3.41f, 0.62f}, {3.78f, 0}, {3.78f, 1}},
            {{3.98f, 0}, {3.98f, 1}}};
}

void drawTitleText(Image& img, float x, float baseline, float size, float width, Color c) {
    for (std::vector<Point> stroke : titleStrokes()) {
        for (Point& p : stroke) {
            p = {x + p.x * size, baseline - size + p.y * size};
        }
        strokePolyline(img, stroke, width, c);
    }
}

// The title: nested diamonds and rings around a centre above a mirror line, the name in
// stroke letters, and the whole upper half reflected below the line.
Image makeTitle() {
    Image img(kScreenW, kScreenH, false, hex(0x000000));
    const int horizon = 400;
    gradient(img, 0, 0, kScreenW, horizon, hex(0x0C0F2A), hex(0x3A2E62));
    const float cx = 400, cy = 250;
    for (int i = 7; i >= 1; --i) {
        const float r = 26.0f * i;
        const Color c = i % 2 ? hex(0x8FA8FF, 0.10f + 0.03f * (7 - i)) : hex(0xF0C6FF, 0.08f);
        fillPolygon(img, {{cx, cy - r}, {cx + r * 1.3f, cy}, {cx, cy + r}, {cx - r * 1.3f, cy}}, c);
        strokeEllipse(img, cx, cy, r * 1.1f, r * 0.8f, 1.5f, hex(0xDDE6FF, 0.35f));
    }
    fillEllipse(img, cx, cy, 18, 18, hex(0xFFF4D8));
    fillEllipse(img, cx, cy, 40, 40, hex(0xFFF4D8, 0.15f));
    const float size = 64, textWidth = 3.98f * size;
    drawTitleText(img, cx - textWidth / 2 + 3, 386, size, 9, hex(0x05060F, 0.6f));
    drawTitleText(img, cx - textWidth / 2, 382, size, 8, hex(0xFFF1D6));
    reflectBelow(img, horizon, hex(0x101430), 0.6f);
    fillRect(img, 0, horizon, kScreenW, horizon + 2, hex(0xE8ECFF, 0.7f));
    return img;
}

// ---- characters (512 × 600 RGBA) ----

struct Look {
    Color hair, skin, top, bottom, trim, eyes;
    bool longHair; // long hair and a ribbon, or short hair and a necktie
    bool smile;
    // 1 open, 0 shut: the frames of a blink.
    float eyeOpen = 1.0f;
    // Twin tails instead of a plain bob (with short hair).
    bool tails = false;
};

// A stylised figure from the head to the knees, standing on the picture's centre line.
Image makeFigure(const Look& look) {
    Image img(512, 600, true, Color{0, 0, 0, 0});
    const float cx = 256;
    const Color shadow = mix(look.skin, hex(0xC06A5A), 0.3f);
    const Color fold = mix(look.top, hex(0x000000), 0.15f);
    if (look.longHair) {
        fillEllipse(img, cx, 190, 106, 116, look.hair);
        fillRoundRect(img, cx - 106, 190, cx + 106, 430, 48, look.hair);
    } else {
        fillEllipse(img, cx, 166, 90, 98, look.hair);
        fillRoundRect(img, cx - 90, 150, cx + 90, 236, 36, look.hair);
    }
    if (look.tails) {
        for (int side = -1; side <= 1; side += 2) {
            fillEllipse(img, cx + side * 112.0f, 150, 22, 22, look.trim);
            fillPolygon(img,
                        {{cx + side * 100.0f, 150},
                         {cx + side * 150.0f, 170},
                         {cx + side * 158.0f, 330},
                         {cx + side * 128.0f, 380},
                         {cx + side * 112.0f, 250}},
                        look.hair);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        strokeLine(img, {cx + side * 86.0f, 320}, {cx + side * 110.0f, 490}, 40, fold);
        fillEllipse(img, cx + side * 112.0f, 506, 17, 21, look.skin);
    }
    fillRect(img, cx - 18, 236, cx + 18, 300, shadow);
    // A flared skirt or coat tail, the upper body, the collar and the belt.
    fillPolygon(img, {{cx - 80, 440}, {cx + 80, 440}, {cx + 138, 600}, {cx - 138, 600}},
                look.bottom);
    fillPolygon(img, {{cx - 96, 320}, {cx + 96, 320}, {cx + 80, 458}, {cx - 80, 458}}, look.top);
    fillRoundRect(img, cx - 104, 284, cx + 104, 370, 42, look.top);
    strokeLine(img, {cx - 60, 340}, {cx - 66, 440}, 3, fold);
    strokeLine(img, {cx + 60, 340}, {cx + 66, 440}, 3, fold);
    fillPolygon(img, {{cx - 38, 286}, {cx + 38, 286}, {cx, 348}}, look.trim);
    fillPolygon(img, {{cx - 22, 286}, {cx + 22, 286}, {cx, 324}}, look.skin);
    fillRect(img, cx - 82, 446, cx + 82, 460, look.trim);
    if (look.longHair) {
        fillPolygon(img, {{cx, 348}, {cx - 36, 328}, {cx - 36, 368}}, hex(0xD8324A));
        fillPolygon(img, {{cx, 348}, {cx + 36, 328}, {cx + 36, 368}}, hex(0xD8324A));
        fillEllipse(img, cx, 348, 9, 9, hex(0xF04A60));
    } else {
        fillPolygon(img, {{cx - 8, 322}, {cx + 8, 322}, {cx + 14, 420}, {cx, 436}, {cx - 14, 420}},
                    hex(0x7A2A3A));
    }
    // Head and ears, then the fringe: an arc over the brow closed by a zigzag of locks.
    fillEllipse(img, cx - 76, 190, 12, 18, look.skin);
    fillEllipse(img, cx + 76, 190, 12, 18, look.skin);
    fillEllipse(img, cx, 175, 78, 88, look.skin);
    std::vector<Point> fringe = arc(cx, 172, 92, 104, 195, -15, 30);
    const float tips[] = {150, 186, 146, 176, 140, 172, 150, 188, 152};
    for (int i = 0; i < 9; ++i) {
        fringe.push_back({cx + 88 - 22.0f * i, tips[i]});
    }
    fillPolygon(img, fringe, look.hair);
    fillEllipse(img, cx - 30, 112, 30, 10, hex(0xFFFFFF, 0.2f));
    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + side * 30.0f;
        const float open = look.eyeOpen;
        if (open > 0.05f) {
            // A closing lid squeezes the eye towards its lower edge.
            const float ey = 198 + 17 * (1 - open);
            fillEllipse(img, ex, ey, 13, 17 * open, hex(0xFFFFFF));
            fillEllipse(img, ex, ey + 2 * open, 10, 14 * open, look.eyes);
            fillEllipse(img, ex, ey + 5 * open, 5, 7 * open, hex(0x101018));
            if (open > 0.6f) {
                fillEllipse(img, ex - 4, ey - 4 * open, 3.5f, 4.5f * open, hex(0xFFFFFF));
            }
            strokePolyline(img, arc(ex, ey + 1, 15, 18 * open, 20, 160, 12), 3.5f, hex(0x2A1A1A));
        } else {
            strokePolyline(img, arc(ex, 208, 15, 6, 200, 340, 12), 3.5f, hex(0x2A1A1A));
        }
        fillEllipse(img, ex + side * 14.0f, 226, 14, 7, hex(0xFF7A8A, 0.35f));
    }
    if (look.smile) {
        fillPolygon(img, arc(cx, 232, 14, 12, 180, 360, 16), hex(0x9A3040));
        strokePolyline(img, arc(cx, 232, 15, 12, 180, 360, 16), 2.5f, hex(0x5A2020));
        strokeLine(img, {cx - 15, 232}, {cx + 15, 232}, 2.5f, hex(0x5A2020));
    } else {
        strokePolyline(img, arc(cx, 228, 9, 3, 200, 340, 8), 2.5f, hex(0x5A2020));
    }
    return img;
}

Image blinkFrame(Look look, float eyeOpen) {
    look.eyeOpen = eyeOpen;
    return makeFigure(look);
}

// ---- output ----

uint8_t quantise(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Writes img as 8-bit RGB (colour type 2) or RGBA (colour type 6). Fully transparent pixels are
// written as zero so their hidden colour does not depend on how they were drawn.
bool writePng(const fs::path& path, const Image& img) {
    const int channels = img.hasAlpha ? 4 : 3;
    std::vector<uint8_t> bytes;
    bytes.reserve(img.pixels.size() * channels);
    for (const Color& c : img.pixels) {
        const uint8_t a = quantise(c.a);
        const bool clear = img.hasAlpha && a == 0;
        bytes.push_back(clear ? 0 : quantise(c.r));
        bytes.push_back(clear ? 0 : quantise(c.g));
        bytes.push_back(clear ? 0 : quantise(c.b));
        if (img.hasAlpha) {
            bytes.push_back(a);
        }
    }
    kagami::PngEncoder::Format format;
    format.width = img.width;
    format.height = img.height;
    format.colourType = img.hasAlpha ? kagami::PngEncoder::kRgba : kagami::PngEncoder::kRgb;
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, bytes.data());
}

// The message window, 800 x 128: a translucent night-blue panel with a pale rim and a thin inner
// line, as the game cuts it into its two window images.
Image makeMessageWindow() {
    Image img(kScreenW, 128, true, Color{0, 0, 0, 0});
    fillRoundRect(img, 6, 4, 794, 124, 14, hex(0x141C38, 0.80f));
    gradient(img, 12, 8, 788, 40, hex(0x3A4C8A, 0.22f), hex(0x3A4C8A, 0.0f));
    strokeRoundRect(img, 6, 4, 794, 124, 14, 2.5f, hex(0xD8E0F4, 0.85f));
    strokeRoundRect(img, 12, 10, 788, 118, 10, 1.0f, hex(0x8898C8, 0.55f));
    return img;
}

// Copies a w x h block of src at (sx, sy) to dst at (dx, dy).
void copyBlock(Image& dst, const Image& src, int dx, int dy, int sx, int sy, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            dst.at(dx + x, dy + y) = src.at(sx + x, sy + y);
        }
    }
}

// "textbox\textbox_bg1.png": window x 0-255 in the top half, x 256-511 in the bottom half.
Image makeTextboxBg1() {
    const Image window = makeMessageWindow();
    Image img(256, 256, true, Color{0, 0, 0, 0});
    copyBlock(img, window, 0, 0, 0, 0, 256, 128);
    copyBlock(img, window, 0, 128, 256, 0, 256, 128);
    return img;
}

// "textbox\textbox_bg2.png": window x 512-767 on top, x 768-799 bottom left, and the 224 x 48
// name plate at (32, 128).
Image makeTextboxBg2() {
    const Image window = makeMessageWindow();
    Image img(256, 256, true, Color{0, 0, 0, 0});
    copyBlock(img, window, 0, 0, 512, 0, 256, 128);
    copyBlock(img, window, 0, 128, 768, 0, 32, 128);
    Image plate(224, 48, true, Color{0, 0, 0, 0});
    fillRoundRect(plate, 4, 6, 220, 46, 10, hex(0x1E2850, 0.85f));
    strokeRoundRect(plate, 4, 6, 220, 46, 10, 2.0f, hex(0xE8D8A8, 0.9f));
    fillEllipse(plate, 14, 26, 3, 3, hex(0xE8D8A8, 0.9f));
    fillEllipse(plate, 210, 26, 3, 3, hex(0xE8D8A8, 0.9f));
    copyBlock(img, plate, 32, 128, 0, 0, 224, 48);
    return img;
}

// "textbox\text_table1.png": the 14 frames of the click-wait cursor (row 3 cells 2-7, row 4
// cells 0-7): a small mirror-shard diamond turning about its vertical axis and glinting.
Image makeTextTable() {
    Image img(256, 256, true, Color{0, 0, 0, 0});
    for (int f = 0; f < 14; ++f) {
        const int cell = 3 * 8 + 2 + f;
        const float cx = static_cast<float>((cell % 8) * 32 + 16);
        const float cy = static_cast<float>((cell / 8) * 32 + 16);
        const float turn = std::cos(2 * kPi * static_cast<float>(f) / 14.0f);
        const float half = 2.0f + 7.0f * std::abs(turn);
        const float bob = 2.0f * std::sin(2 * kPi * static_cast<float>(f) / 14.0f);
        const std::vector<Point> diamond = {
            {cx, cy - 10 + bob}, {cx + half, cy + bob}, {cx, cy + 10 + bob}, {cx - half, cy + bob}};
        fillPolygon(img, diamond, turn > 0 ? hex(0xE8EEFF) : hex(0xA8B8E8));
        strokePolyline(img, {diamond[0], diamond[1], diamond[2], diamond[3], diamond[0]}, 1.2f,
                       hex(0x3A4C8A));
    }
    return img;
}

// The special-glyph sheet "textbox\special.bmp": 16 circled numbers 1-16 in a 128 x 128 sheet
// of 4-bit grey levels (cells of 32 x 32 in rows of four), written as a 4-bit BMP.
std::vector<uint8_t> makeSpecialGlyphBmp() {
    // Seven-segment digits: segments a b c d e f g as bits 0..6.
    constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Image sheet(128, 128, true, Color{0, 0, 0, 0});
    const Color ink = hex(0xFFFFFF);
    for (int i = 0; i < 16; ++i) {
        const float x0 = static_cast<float>((i % 4) * 32);
        const float y0 = static_cast<float>((i / 4) * 32);
        strokeEllipse(sheet, x0 + 16, y0 + 16, 12.5f, 12.5f, 1.6f, ink);
        const int number = i + 1;
        const std::string digits = std::to_string(number);
        const float w = digits.size() == 1 ? 7.0f : 5.0f;
        const float gap = 2.5f;
        float left = x0 + 16 - (static_cast<float>(digits.size()) * (w + gap) - gap) / 2;
        for (char d : digits) {
            const uint8_t seg = kSegments[d - '0'];
            const float t = y0 + 9, m = y0 + 16, b = y0 + 23, l = left, r = left + w;
            const Point lines[7][2] = {{{l, t}, {r, t}}, {{r, t}, {r, m}}, {{r, m}, {r, b}},
                                       {{l, b}, {r, b}}, {{l, m}, {l, b}}, {{l, t}, {l, m}},
                                       {{l, m}, {r, m}}};
            for (int s = 0; s < 7; ++s) {
                if (seg & (1 << s)) {
                    strokeLine(sheet, lines[s][0], lines[s][1], 1.6f, ink);
                }
            }
            left += w + gap;
        }
    }
    std::vector<uint8_t> bmp(118 + 8192, 0);
    auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            bmp[at + k] = static_cast<uint8_t>(v >> (8 * k));
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 118);
    put32(14, 40);
    put32(18, 128);
    put32(22, 128);
    bmp[26] = 1;
    bmp[28] = 4;
    put32(34, 8192);
    put32(46, 16);
    for (int level = 0; level < 16; ++level) {
        const auto grey = static_cast<uint8_t>(level * 17);
        bmp[54 + level * 4] = bmp[55 + level * 4] = bmp[56 + level * 4] = grey;
    }
    // Rows bottom up; the level is the coverage in sixteenths.
    for (int y = 0; y < 128; ++y) {
        uint8_t* row = &bmp[118 + static_cast<size_t>(127 - y) * 64];
        for (int x = 0; x < 128; ++x) {
            const int level = std::min(15, static_cast<int>(std::lround(sheet.at(x, y).a * 15)));
            row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? level << 4 : level);
        }
    }
    return bmp;
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

struct Output {
    const char* path;
    std::function<Image()> make;
};

int run(const fs::path& outDir) {
    const Look akane{.hair = hex(0xB8323A),
                     .skin = hex(0xFBE2D2),
                     .top = hex(0xF4F1EA),
                     .bottom = hex(0x34406E),
                     .trim = hex(0x3A4A7A),
                     .eyes = hex(0x8A3A2A),
                     .longHair = true,
                     .smile = false};
    Look akaneSmile = akane;
    akaneSmile.smile = true;
    const Look ren{.hair = hex(0x2A3050),
                   .skin = hex(0xF2D8C4),
                   .top = hex(0x3E6A68),
                   .bottom = hex(0x345A58),
                   .trim = hex(0xE8E2D0),
                   .eyes = hex(0x2E7A5A),
                   .longHair = false,
                   .smile = false};
    Look renSmile = ren;
    renSmile.smile = true;
    const Look mio{.hair = hex(0xE8C46A),
                   .skin = hex(0xFFE8DA),
                   .top = hex(0xF2A8C0),
                   .bottom = hex(0x6A4A8A),
                   .trim = hex(0xFFFFFF),
                   .eyes = hex(0x4A6AC8),
                   .longHair = false,
                   .smile = false,
                   .tails = true};
    Look mioSmile = mio;
    mioSmile.smile = true;
    // Akane's blink, one frame per animation buffer: open, half shut, shut, half open.
    const float blink[] = {1.0f, 0.45f, 0.0f, 0.6f};
    const std::vector<Output> outputs = {
        {"bg/BG/hall.png", makeHall},
        {"bg/BG/garden.png", makeGarden},
        {"bg/BG/night.png", makeNight},
        {"bg/BG/room.png", makeRoom},
        {"bg/BG/noise.png", makeNoise},
        {"bg/BG/black.png", [] { return Image(kScreenW, kScreenH, false, hex(0x000000)); }},
        {"system/SYSTEM/blank.png",
         [] {
             return Image(kScreenW, kScreenH, true, Color{0, 0, 0, 0});
         }},
        {"system/SYSTEM/systex1.png", makeSystex1},
        {"system/SYSTEM/systex2.png", makeSystex2},
        {"system/SYSTEM/systex3.png", makeSystex3},
        {"system/SYSTEM/dialog_base1.png", makeDialogBase},
        {"system/textbox/textbox_bg1.png", makeTextboxBg1},
        {"system/textbox/textbox_bg2.png", makeTextboxBg2},
        {"system/textbox/text_table1.png", makeTextTable},
        {"system/SYSTEM/TITLE/title.png", makeTitle},
        {"chr/CHR/akane_normal.png", [&] { return makeFigure(akane); }},
        {"chr/CHR/akane_smile.png", [&] { return makeFigure(akaneSmile); }},
        {"chr/CHR/ren_normal.png", [&] { return makeFigure(ren); }},
        {"chr/CHR/ren_smile.png", [&] { return makeFigure(renSmile); }},
        {"chr/CHR/mio_normal.png", [&] { return makeFigure(mio); }},
        {"chr/CHR/mio_smile.png", [&] { return makeFigure(mioSmile); }},
        {"chr/CHR/akane_blink0.png", [&] { return blinkFrame(akane, blink[0]); }},
        {"chr/CHR/akane_blink1.png", [&] { return blinkFrame(akane, blink[1]); }},
        {"chr/CHR/akane_blink2.png", [&] { return blinkFrame(akane, blink[2]); }},
        {"chr/CHR/akane_blink3.png", [&] { return blinkFrame(akane, blink[3]); }},
        {"thumb/THUMB/CGMODE/01.png", [] { return scaledDown(makeGarden(), 5); }},
        {"thumb/THUMB/CGMODE/02.png", [] { return scaledDown(makeRoom(), 5); }},
        {"thumb/THUMB/OMOIDEMODE/01.png", [] { return scaledDown(makeNight(), 5); }},
    };
    for (const Output& out : outputs) {
        const fs::path path = outDir / out.path;
        if (!writePng(path, out.make())) {
            std::fprintf(stderr, "kagami-demo-art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!writeTitleItems(outDir)) {
        return 1;
    }
    if (!writeHistoryButtons(outDir / "system/SYSTEM/history.png")) {
        std::fprintf(stderr, "kagami-demo-art: cannot write the history buttons\n");
        return 1;
    }
    if (!writeSaveLoadArt(outDir)) {
        std::fprintf(stderr, "kagami-demo-art: cannot write the save/load pictures\n");
        return 1;
    }
    if (!demo_art::writeScreenArt(outDir)) {
        std::fprintf(stderr, "kagami-demo-art: cannot write the system screens' sheets\n");
        return 1;
    }
    if (!demo_art::writeMovieRoomArt(outDir)) {
        std::fprintf(stderr, "kagami-demo-art: cannot write the movie room's sheet\n");
        return 1;
    }
    if (!writeFile(outDir / "system/textbox/special.bmp", makeSpecialGlyphBmp())) {
        std::fprintf(stderr, "kagami-demo-art: cannot write the special-glyph sheet\n");
        return 1;
    }
    return 0;
}

} // namespace
} // namespace kagami

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "Usage: kagami-demo-art OUTDIR\n"
                     "Writes the demo game's pictures under OUTDIR/{bg,chr,system,thumb}.\n");
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    return kagami::run(argv[1]);
}
