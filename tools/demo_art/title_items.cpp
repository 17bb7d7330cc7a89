/*
 * Renders the nine title-menu captions as white 256 x 48 plates whose alpha is accumulated
 * coverage from a diamond, a fading rule and the caption's glyphs. writeTitleItems first finds one
 * Japanese font that can draw every caption, then draws and writes the plates in caption order, so
 * a caption's index in kCaptions is its file number. A missing font or an undrawable glyph stops
 * without error; only a failed write returns false.
 */
#include "title_items.h"

#include "platform/font_rasterizer.h"
#include "png_file.h"
#include "resource/png_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kagami {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 48;
constexpr int kBaseline = 32;
constexpr int kTextLeft = 34;

const std::array<std::u32string, 9> kCaptions = {
    U"はじめから", U"つづきから", U"ギャラリー", U"思い出",   U"サウンド",
    U"設定",       U"終了",       U"特別編",     U"ムービー",
};

// A white, straight-alpha RGBA plate; coverage is added up to full.
struct Plate {
    std::vector<float> alpha = std::vector<float>(kWidth * kHeight, 0.0f);
    void cover(int x, int y, float a) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            return;
        }
        float& d = alpha[static_cast<size_t>(y) * kWidth + x];
        // Coverage adds like alpha over: 0.5 followed by 0.5 gives 0.75, and the value never
        // exceeds 1, so where the rule meets a glyph the pixel stays in range.
        d = d + a * (1.0f - d);
    }
};

void drawDiamond(Plate& plate) {
    const float cx = 16.0f, cy = 22.0f, r = 6.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Manhattan distance, so pixels within r form a diamond. The 0.5 offsets sample pixel
            // centres, and the clamp gives a one-pixel soft edge.
            const float d = std::fabs(x + 0.5f - cx) + std::fabs(y + 0.5f - cy);
            plate.cover(x, y, std::clamp(r + 0.5f - d, 0.0f, 1.0f));
        }
    }
}

void drawRule(Plate& plate) {
    // A hairline under the caption that fades out towards the right.
    for (int x = kTextLeft; x < kWidth - 8; ++x) {
        // t runs from 0 at the caption's left edge to 213/214 at x = 247, so the rule's opacity
        // falls from 0.7 to almost 0.
        const float t = static_cast<float>(x - kTextLeft) / (kWidth - 8 - kTextLeft);
        plate.cover(x, kBaseline + 8, 0.7f * (1.0f - t));
    }
}

bool drawCaption(Plate& plate, FontFace& face, const std::u32string& text) {
    int pen = kTextLeft;
    for (char32_t c : text) {
        GlyphBitmap glyph;
        if (!face.rasterize(c, glyph)) {
            return false;
        }
        for (int row = 0; row < glyph.rows; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                const float a =
                    glyph.coverage[static_cast<size_t>(row) * glyph.pitch + col] / 255.0f;
                // left and top place the bitmap relative to the pen and the baseline; rows above
                // the baseline are offset by top.
                plate.cover(pen + glyph.left + col, kBaseline - glyph.top + row, a);
            }
        }
        // One extra pixel of spacing between glyphs.
        pen += glyph.advance + 1;
    }
    return true;
}

bool writePlate(const std::filesystem::path& path, const Plate& plate) {
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
    for (float a : plate.alpha) {
        // The colour is always white, so the game's tint decides the hue and only alpha carries
        // the shapes.
        samples.insert(samples.end(), {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))});
    }
    PngEncoder::Format format;
    format.width = kWidth;
    format.height = kHeight;
    format.colourType = PngEncoder::kRgba;
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, samples.data());
}

} // namespace

bool writeTitleItems(const std::filesystem::path& outDir) {
    std::unique_ptr<FontRasterizer> fonts = createFontRasterizer();
    std::u32string all;
    for (const std::u32string& caption : kCaptions) {
        all += caption;
    }
    // Querying with all captions at once asks for a font that covers every character needed.
    const std::string file = fonts->matchFile(":lang=ja", all);
    std::string error;
    std::unique_ptr<FontFace> face =
        file.empty() ? nullptr : fonts->openFace(file, FontStyle{.cellHeight = 26}, error);
    if (!face) {
        std::fprintf(stderr, "kagami-demo-art: no Japanese font; the title items are left out\n");
        // A missing font is not a failure, so the tool's other art still counts as written.
        return true;
    }
    for (size_t item = 0; item < kCaptions.size(); ++item) {
        Plate plate;
        drawDiamond(plate);
        drawRule(plate);
        if (!drawCaption(plate, *face, kCaptions[item])) {
            std::fprintf(stderr, "kagami-demo-art: the font cannot draw a title item\n");
            // Plates written before this caption stay on disk.
            return true;
        }
        const std::filesystem::path path =
            outDir / "system/SYSTEM/TITLE" / (std::to_string(item) + ".png");
        if (!writePlate(path, plate)) {
            std::fprintf(stderr, "kagami-demo-art: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace kagami
