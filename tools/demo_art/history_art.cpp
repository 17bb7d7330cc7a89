#include "history_art.h"

#include "png_file.h"
#include "resource/png_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <system_error>
#include <vector>

namespace kagami {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 32;

struct Rgba {
    float r, g, b, a;
};

Rgba hexColor(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
}

// A small straight-alpha canvas with source-over blending.
struct Sheet {
    std::vector<Rgba> pixels = std::vector<Rgba>(kWidth * kHeight, Rgba{0, 0, 0, 0});

    void blend(int x, int y, Rgba c, float coverage) {
        const float sa = c.a * std::clamp(coverage, 0.0f, 1.0f);
        if (sa <= 0 || x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            return;
        }
        Rgba& d = pixels[static_cast<size_t>(y) * kWidth + x];
        const float outA = sa + d.a * (1 - sa);
        const float keep = d.a * (1 - sa) / outA;
        const float add = sa / outA;
        d = {c.r * add + d.r * keep, c.g * add + d.g * keep, c.b * add + d.b * keep, outA};
    }

    // Fills every pixel of the box whose centre lies inside the shape given by its signed
    // distance (negative inside), with a one-pixel soft edge.
    void shape(int x0, int y0, int x1, int y1, Rgba c,
               const std::function<float(float, float)>& sd) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                blend(x, y, c, 0.5f - sd(x + 0.5f, y + 0.5f));
            }
        }
    }
};

float roundRect(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// A button face: a dark panel with a pale rim; the highlighted face is lighter with a warm rim.
void buttonFace(Sheet& s, int x, int y, int w, bool lit) {
    const Rgba face = lit ? hexColor(0x3A5AA8, 0.95f) : hexColor(0x1C2648, 0.88f);
    const Rgba rim = lit ? hexColor(0xFFD8A0, 1.0f) : hexColor(0xC8D0EC, 0.9f);
    const float x0 = x + 0.5f, y0 = y + 0.5f, x1 = x + w - 0.5f, y1 = y + 15.5f;
    s.shape(x, y, x + w, y + 16, face,
            [&](float px, float py) { return roundRect(px, py, x0, y0, x1, y1, 5); });
    s.shape(x, y, x + w, y + 16, rim, [&](float px, float py) {
        return std::abs(roundRect(px, py, x0, y0, x1, y1, 5)) - 0.6f;
    });
}

// The return button: a turning-back arrow and, beside it, a page of three lines.
void returnButton(Sheet& s, int y, bool lit) {
    buttonFace(s, 0, y, 128, lit);
    const Rgba ink = hexColor(0xFFFFFF, 1.0f);
    const float cx = 14, cy = y + 8.5f;
    s.shape(4, y, 26, y + 16, ink, [&](float px, float py) {
        // Three quarters of a ring, open at the top left.
        const float ring = std::abs(std::hypot(px - cx, py - cy) - 4.5f) - 0.8f;
        const bool gap = px < cx && py < cy;
        return gap ? 9.0f : ring;
    });
    s.shape(4, y, 26, y + 16, ink, [&](float px, float py) {
        // The arrow head at the ring's open end, pointing left.
        return std::min(segment(px, py, cx - 4.5f, cy, cx - 7, cy - 2.5f),
                        segment(px, py, cx - 4.5f, cy, cx - 2, cy - 2.5f)) -
               0.8f;
    });
    for (int line = 0; line < 3; ++line) {
        const float ly = y + 4.5f + 3.5f * line;
        const float end = line == 2 ? 88.0f : 116.0f;
        s.shape(30, y, 124, y + 16, hexColor(0xE8ECF8, 0.9f),
                [&](float px, float py) { return segment(px, py, 32, ly, end, ly) - 0.7f; });
    }
}

// The close button: a cross in the middle.
void closeButton(Sheet& s, int y, bool lit) {
    buttonFace(s, 128, y, 64, lit);
    const float cx = 160, cy = y + 8;
    s.shape(128, y, 192, y + 16, hexColor(0xFFFFFF, 1.0f), [&](float px, float py) {
        return std::min(segment(px, py, cx - 4, cy - 4, cx + 4, cy + 4),
                        segment(px, py, cx - 4, cy + 4, cx + 4, cy - 4)) -
               1.0f;
    });
}

void arrowUp(Sheet& s) {
    // A triangle pointing up, apex (200, 3), base from (194, 13) to (206, 13): the largest of
    // the signed distances to its three edges, each measured along its outward normal.
    s.shape(192, 0, 208, 16, hexColor(0xFFFFFF, 1.0f), [](float px, float py) {
        const float norm = std::hypot(10.0f, 6.0f);
        const float dx = px - 200, dy = py - 3;
        const float left = (-dx * 10 - dy * 6) / norm;
        const float right = (dx * 10 - dy * 6) / norm;
        const float bottom = py - 13;
        return std::max({left, right, bottom});
    });
}

void thumb(Sheet& s) {
    s.shape(208, 0, 224, 16, hexColor(0xFFFFFF, 1.0f),
            [](float px, float py) { return roundRect(px, py, 210, 4, 222, 12, 3); });
}

uint8_t quantise(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

bool writeHistoryButtons(const std::filesystem::path& path) {
    Sheet sheet;
    for (int lit = 0; lit < 2; ++lit) {
        returnButton(sheet, 16 * lit, lit != 0);
        closeButton(sheet, 16 * lit, lit != 0);
    }
    arrowUp(sheet);
    thumb(sheet);

    std::vector<uint8_t> bytes;
    bytes.reserve(sheet.pixels.size() * 4);
    for (const Rgba& c : sheet.pixels) {
        const uint8_t a = quantise(c.a);
        // Fully transparent pixels are written as zero so their hidden colour is fixed.
        bytes.push_back(a ? quantise(c.r) : 0);
        bytes.push_back(a ? quantise(c.g) : 0);
        bytes.push_back(a ? quantise(c.b) : 0);
        bytes.push_back(a);
    }
    PngEncoder::Format format;
    format.width = kWidth;
    format.height = kHeight;
    format.colourType = PngEncoder::kRgba;
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, bytes.data());
}

} // namespace kagami
