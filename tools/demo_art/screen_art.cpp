#include "screen_art.h"

#include "png_file.h"
#include "resource/png_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace kagami::demo_art {
namespace {

namespace fs = std::filesystem;

// A straight-alpha RGBA canvas with anti-aliased rounded rectangles, enough for interface art.
struct Canvas {
    int width;
    int height;
    std::vector<float> px; // r, g, b, a per pixel, 0..1

    Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0.0f) {}

    void blend(int x, int y, uint32_t rgb, float alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0f) {
            return;
        }
        float* d = &px[(static_cast<size_t>(y) * width + x) * 4];
        const float c[3] = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(rgb & 0xFF) / 255.0f};
        const float outA = alpha + d[3] * (1.0f - alpha);
        for (int i = 0; i < 3; ++i) {
            d[i] = (c[i] * alpha + d[i] * d[3] * (1.0f - alpha)) / outA;
        }
        d[3] = outA;
    }

    // A rounded rectangle from (x0, y0) to (x1, y1) with corner radius r.
    void roundRect(float x0, float y0, float x1, float y1, float r, uint32_t rgb, float alpha) {
        for (int y = std::max(0, static_cast<int>(y0) - 1);
             y < std::min(height, static_cast<int>(y1) + 1); ++y) {
            for (int x = std::max(0, static_cast<int>(x0) - 1);
                 x < std::min(width, static_cast<int>(x1) + 1); ++x) {
                const float px0 = static_cast<float>(x) + 0.5f;
                const float py0 = static_cast<float>(y) + 0.5f;
                const float qx =
                    std::max(std::abs(px0 - (x0 + x1) / 2) - ((x1 - x0) / 2 - r), 0.0f);
                const float qy =
                    std::max(std::abs(py0 - (y0 + y1) / 2) - ((y1 - y0) / 2 - r), 0.0f);
                const float inside =
                    std::min(std::max(std::abs(px0 - (x0 + x1) / 2) - (x1 - x0) / 2,
                                      std::abs(py0 - (y0 + y1) / 2) - (y1 - y0) / 2),
                             0.0f);
                const float d = std::sqrt(qx * qx + qy * qy) + inside - r;
                blend(x, y, rgb, alpha * std::clamp(0.5f - d, 0.0f, 1.0f));
            }
        }
    }

    // A vertical gradient over the rectangle, painted over what is there.
    void gradient(int x0, int y0, int x1, int y1, uint32_t top, uint32_t bottom, float alpha) {
        for (int y = y0; y < y1; ++y) {
            const float t =
                y1 - y0 > 1 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0 - 1) : 0.0f;
            uint32_t rgb = 0;
            for (int shift : {16, 8, 0}) {
                const float a = static_cast<float>((top >> shift) & 0xFF);
                const float b = static_cast<float>((bottom >> shift) & 0xFF);
                rgb |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
            }
            for (int x = x0; x < x1; ++x) {
                blend(x, y, rgb, alpha);
            }
        }
    }
};

bool writeCanvas(const fs::path& path, const Canvas& canvas) {
    std::vector<uint8_t> bytes;
    bytes.reserve(canvas.px.size());
    for (size_t i = 0; i < canvas.px.size(); i += 4) {
        const auto q = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        const uint8_t a = q(canvas.px[i + 3]);
        for (int c = 0; c < 3; ++c) {
            bytes.push_back(a == 0 ? 0 : q(canvas.px[i + c]));
        }
        bytes.push_back(a);
    }
    PngEncoder::Format format;
    format.width = canvas.width;
    format.height = canvas.height;
    format.colourType = PngEncoder::kRgba;
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, bytes.data());
}

// The configuration sheet, 256 x 256: the page tab and the current page's tab (48 x 96) at
// (0, 0) and (48, 0), the exit button and its hovered look (64 x 64) at (96, 0) and (160, 0),
// and the panel's 8 x 8 corner, a white quarter disc, at (224, 0).
Canvas makeOptionSheet() {
    Canvas c(256, 256);
    c.roundRect(2, 2, 46, 94, 8, 0xC8D4F0, 1.0f);
    c.roundRect(4, 4, 44, 92, 6, 0x2C3A68, 0.95f);
    c.roundRect(50, 2, 94, 94, 8, 0xFFFFFF, 1.0f);
    c.roundRect(52, 4, 92, 92, 6, 0xFFC880, 1.0f);
    c.gradient(54, 6, 90, 40, 0xFFFFFF, 0xFFC880, 0.35f);
    for (int i = 0; i < 2; ++i) {
        const float x = 96.0f + 64.0f * static_cast<float>(i);
        const uint32_t face = i == 0 ? 0x3C4A7A : 0x5C74C0;
        c.roundRect(x + 2, 2, x + 62, 62, 30, 0xE0E8F8, 1.0f);
        c.roundRect(x + 5, 5, x + 59, 59, 27, face, 1.0f);
        // A return arrow: a bar with a head pointing left.
        c.roundRect(x + 22, 28, x + 46, 36, 3, 0xFFFFFF, 1.0f);
        for (int k = 0; k < 12; ++k) {
            const float h = 1.0f + static_cast<float>(k);
            c.roundRect(x + 14 + static_cast<float>(k), 32 - h, x + 15 + static_cast<float>(k),
                        32 + h, 0, 0xFFFFFF, 1.0f);
        }
    }
    // The corner piece: its round side faces up and left (circle centre at the piece's
    // bottom right).
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float dx = 8.0f - (static_cast<float>(x) + 0.5f);
            const float dy = 8.0f - (static_cast<float>(y) + 0.5f);
            const float d = std::sqrt(dx * dx + dy * dy);
            c.blend(224 + x, y, 0xFFFFFF, std::clamp(8.5f - d, 0.0f, 1.0f));
        }
    }
    return c;
}

// The exit button and its hovered look, 64 x 64, at (x, y) and (x + 64, y).
void drawExitButtons(Canvas& c, float x0, float y) {
    for (int i = 0; i < 2; ++i) {
        const float x = x0 + 64.0f * static_cast<float>(i);
        const uint32_t face = i == 0 ? 0x3C4A7A : 0x5C74C0;
        c.roundRect(x + 2, y + 2, x + 62, y + 62, 30, 0xE0E8F8, 1.0f);
        c.roundRect(x + 5, y + 5, x + 59, y + 59, 27, face, 1.0f);
        c.roundRect(x + 22, y + 28, x + 46, y + 36, 3, 0xFFFFFF, 1.0f);
        for (int k = 0; k < 12; ++k) {
            const float h = 1.0f + static_cast<float>(k);
            const float kx = static_cast<float>(k);
            c.roundRect(x + 14 + kx, y + 32 - h, x + 15 + kx, y + 32 + h, 0, 0xFFFFFF, 1.0f);
        }
    }
}

// The sheet of a thumbnail screen (gallery or memories), 256 x 256: the exit buttons at (0, 0)
// and the frame around a thumbnail, 176 x 136 with an 8-pixel border, at (0, 64).
Canvas makeThumbnailSheet(uint32_t rim) {
    Canvas c(256, 256);
    drawExitButtons(c, 0, 0);
    c.roundRect(0, 64, 176, 200, 6, rim, 1.0f);
    c.roundRect(3, 67, 173, 197, 4, 0xFFFFFF, 0.85f);
    c.roundRect(6, 70, 170, 194, 2, 0x000000, 1.0f);
    return c;
}

// The sound room's sheet: the exit buttons at (0, 0).
Canvas makeSoundRoomSheet() {
    Canvas c(256, 256);
    drawExitButtons(c, 0, 0);
    return c;
}

// What a locked thumbnail shows, 160 x 120: a dark plate with a padlock.
Canvas makeLockedThumbnail() {
    Canvas c(160, 120);
    c.gradient(0, 0, 160, 120, 0x283450, 0x141A2C, 1.0f);
    c.roundRect(62, 38, 98, 78, 14, 0xB8C0D8, 1.0f);
    c.roundRect(68, 44, 92, 78, 9, 0x1E2740, 1.0f);
    c.roundRect(56, 58, 104, 94, 6, 0xB8C0D8, 1.0f);
    c.roundRect(76, 68, 84, 84, 3, 0x1E2740, 1.0f);
    return c;
}

} // namespace

bool writeScreenArt(const fs::path& outDir) {
    const fs::path config = outDir / "system" / "CONFIG";
    return writeCanvas(config / "OPTION.png", makeOptionSheet()) &&
           writeCanvas(config / "CGMODE.png", makeThumbnailSheet(0xC8A050)) &&
           writeCanvas(config / "OMOIDEMODE.png", makeThumbnailSheet(0x8FA8D8)) &&
           writeCanvas(config / "SOUNDMODE.png", makeSoundRoomSheet()) &&
           writeCanvas(config / "no_release.png", makeLockedThumbnail());
}

} // namespace kagami::demo_art
